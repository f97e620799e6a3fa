// The eight-channel register-map input pages (rows of the register-level page) against the
// simulated modules: the parameter pass, converted and plain readings, the CSV header, the safe
// time and the re-read of all parameters.
#include "dialogs/analog/CAIList.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include <algorithm>

using namespace twtest;
using namespace qmrmap;
namespace regids = kiv::register_ai::regids;

namespace {

QStringList Fields(const QString& line) {
  QStringList fields = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (QString& f : fields) f = f.trimmed();
  return fields;
}

// The first data row a recording of the page writes.
QStringList FirstRow(const QString& path) {
  if (!kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; })) return {};
  return Fields(kiv::test::RecordedLines(path)[1]);
}

}  // namespace

TEST_F(Temperature, RegisterMapPagesTakeEnablesAndUnitsFromTheModule) {
  for (const RegisterMember& m : kRegisterMembers) {
    SCOPED_TRACE(m.model);
    for (int ch = 0; ch < 8; ++ch) SetValue(m.address, bAiEnable, ch, (0x00A5 >> ch) & 1);  // word 220 = 0x00A5
    WithModule(m.address, [](sim::SimModule&, sim::CallModule& c) {
      c.unit(0) = "kg";  // 0x6B67
      c.unit(1) = "  ";
      return 0;
    });
    CRegisterAIPage* page = OpenRegister(m, m.address);
    EXPECT_EQ(page->AIList()->ChannelCount(), m.channels);
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(page->Record(ch).bEnabled, (0x00A5 >> ch) & 1) << ch;
    EXPECT_EQ(page->Record(0).wRange, Value(m.address, bAiRange, 0));
    if (m.row->units) {
      EXPECT_EQ(page->Record(0).strUnit, QStringLiteral("kg"));
      EXPECT_EQ(page->Record(1).strUnit, QString());
    }
    EXPECT_TRUE(AcquireRegister(page, 2));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Every read of the pass fails on its own: nine rows each, in the model's order of reads (the
// QMR-3790's K/B after the limits, the QMR-3769KS's units after the ranges), and the page becomes
// ready.
TEST_F(Temperature, SilentRegisterMapModuleLogsEachReadOnceInItsOrder) {
  const QStringList common = {"读取安全通信时间失败", "读取AI量程失败", "读取AI通道使能失败", "读取换算使能失败",
                              "读取换算数据类型失败", "读取字节顺序失败", "读取倍率系数失败", "读取上下限值失败"};
  const struct {
    const RegisterMember& m;
    const char* own;
    int at;  // its place among the rows
  } cases[] = {{kRegisterMembers[0], "读取KB值失败", 8}, {kRegisterMembers[1], "读取自定义单位失败", 2}};
  for (const auto& [m, own, at] : cases) {
    SCOPED_TRACE(m.model);
    ClearLog();
    auto* page = MakePage<CRegisterAIPage>(m.code, m.silentAddress);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
    QStringList expected = common;
    expected.insert(at, QString::fromUtf8(own));
    EXPECT_EQ(LogTexts(), expected);
    EXPECT_TRUE(kiv::isItemEnabled(page, regids::kStart));
    EXPECT_TRUE(kiv::isItemEnabled(page, regids::kParamConfig));
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(page->Record(ch).bEnabled, 0);
    ClosePage(page);
  }
}

// With the module converting, record 0's data type and byte order read every channel; the row
// gives the value by type ("%.2f" for floats).
TEST_F(Temperature, ConvertedReadingsFollowTypeAndByteOrder) {
  const RegisterMember& m = kRegisterMembers[0];
  const struct {
    uint16_t type, order;
    double code;  // the module's code; a float module reports it as the float
    const char* row;
  } cases[] = {{4, 0, 1, "1.00"},     {4, 1, 1, "1.00"},    {4, 2, 1, "1.00"}, {4, 3, 1, "1.00"},
               {1, 0, 32766, "-2"},   {0, 0, 65534, "65534"}, {2, 2, 70, "70"}, {3, 3, 32000, "-768"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " order " << c.order);
    SetHolding(m.address, 5100, 1);
    SetHolding(m.address, 5101, c.type);
    SetHolding(m.address, 5102, c.order);
    HoldRaw(m.address, 0, c.code);
    CRegisterAIPage* page = OpenRegister(m, m.address);
    const QString path = Record(page);
    ASSERT_TRUE(AcquireRegister(page, 1));
    const QStringList row = FirstRow(path);
    ASSERT_EQ(row.size(), 1 + 8);
    EXPECT_EQ(row[1], QString::fromUtf8(c.row));
    ClosePage(page);
  }
}

// Without conversion the codes become values by each channel's display format: by range (the
// 3790 with four decimals), the code itself, or the custom limits over the model's full scale.
TEST_F(Temperature, PlainCodesFollowTheDisplayFormat) {
  const struct {
    const RegisterMember& m;
    int format;
    uint32_t range;
    double code;
    const char* text;
  } cases[] = {{kRegisterMembers[0], 1, 6, 12345, "12345"},
               {kRegisterMembers[0], 0, 6, 65535, "1.0000"},
               {kRegisterMembers[0], 2, 6, 2048, "50.0122"},  // twelve-bit full scale
               {kRegisterMembers[1], 2, 13, 32768, "50.001"},
               {kRegisterMembers[1], 1, 13, 7, "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m.model << " format " << c.format);
    SetValue(c.m.address, bAiRange, 0, c.range);
    HoldRaw(c.m.address, 0, c.code);
    CRegisterAIPage* page = OpenRegister(c.m, c.m.address);
    page->m_ChannelFormat[0].nFormat = c.format;
    page->m_ChannelFormat[0].dMax = 100;
    page->m_ChannelFormat[0].dMin = 0;
    const QString path = Record(page);
    ASSERT_TRUE(AcquireRegister(page, 1));
    const QStringList row = FirstRow(path);
    ASSERT_GE(row.size(), 2);
    EXPECT_EQ(row[1], QString::fromUtf8(c.text));
    ClosePage(page);
  }
}

TEST_F(Temperature, RegisterMapHeaderNamesTheEnabledChannels) {
  const RegisterMember& m = kRegisterMembers[0];
  for (int ch = 0; ch < 8; ++ch) SetValue(m.address, bAiEnable, ch, ch == 0 || ch == 3);
  SetValue(m.address, bAiRange, 3, 13);  // 0..5 V
  SetValue(m.address, bAiRange, 0, 200);  // no such range
  CRegisterAIPage* page = OpenRegister(m, m.address);
  page->m_ChannelFormat[0].nFormat = 1;
  EXPECT_EQ(page->CsvHeader(), kiv::test::CsvFields({"Time", "AI0", "AI3(V)"}));
  page->m_ChannelFormat[0].nFormat = 0;
  EXPECT_EQ(page->CsvHeader(), kiv::test::CsvFields({"Time", "AI0()", "AI3(V)"}));
  EXPECT_TRUE(page->Recorder()->GetPath(CSaveFile::kAI).endsWith(QStringLiteral("_AI.csv")));
  ClosePage(page);

  // A range the module never gave names no unit.
  SetSilent(m.address, true);
  page = OpenRegister(m, m.address);
  page->m_ChannelParam[3].bEnabled = 1;
  page->m_ChannelParam[3].wRange = 13;
  page->m_ChannelFormat[3].nFormat = 0;
  EXPECT_EQ(page->CsvHeader(), kiv::test::CsvFields({"Time", "AI3()"}));
}

// The safe time goes through the library's watchdog calls; a text that is no number or past the
// register is refused with the range box and nothing is sent (the template's 5~65535 is a note).
TEST_F(Temperature, RegisterMapSafeTimeIsCheckedBeforeItIsWritten) {
  const RegisterMember& m = kRegisterMembers[0];
  CRegisterAIPage* page = OpenRegister(m, m.address);
  const QString box = QStringLiteral("请输入0~65535范围内的整数");
  const struct {
    const char* text;
    int written;  // -1: refused
  } cases[] = {{"12abc", 12}, {"3", 3}, {"70000", -1}, {"", -1}, {"abc", -1}, {"0", 0}, {"65535", 65535}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetScalar(m.address, sSafeTime, 99);
    m_boxes.clear();
    SentFrames();
    kiv::setItemText(page, regids::kSafeTime, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(page, regids::kSetSafeTime));
    if (c.written < 0) {
      EXPECT_EQ(m_boxes.messages(), QStringList{box});
      EXPECT_TRUE(SentFrames().empty());
      EXPECT_EQ(Scalar(m.address, sSafeTime), 99u);
    } else {
      EXPECT_TRUE(m_boxes.messages().isEmpty());
      EXPECT_EQ(Scalar(m.address, sSafeTime), uint32_t(c.written));
    }
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// "获取所有参数" reads the whole block again, the safe time first, and shows it when done.
TEST_F(Temperature, ReadAllParamsOfTheKsShowsTheNewSafeTime) {
  const RegisterMember& m = kRegisterMembers[1];
  SetScalar(m.address, sSafeTime, 40);
  CRegisterAIPage* page = OpenRegister(m, m.address);
  EXPECT_EQ(kiv::itemText(page, regids::kSafeTime), QStringLiteral("40"));
  SetScalar(m.address, sSafeTime, 75);
  SetValue(m.address, bAiRange, 2, 130);
  ASSERT_TRUE(kiv::test::click(page, regids::kReadAll));
  EXPECT_FALSE(kiv::isItemEnabled(page, regids::kReadAll));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
  EXPECT_EQ(kiv::itemText(page, regids::kSafeTime), QStringLiteral("75"));
  EXPECT_EQ(page->Record(2).wRange, 130);
  EXPECT_TRUE(kiv::isItemEnabled(page, regids::kReadAll));
}
