// The register-level input pages against the simulated modules.
#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/CDlgAICommonList.h"
#include "dialogs/analog/CDlgCommonSet.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "pages/base/CParamTreeView.h"
#include "protocol/CallMap.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/ReplyFaults.h"
#include "tests/pages/analog_in_2/RegisterAIFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <QLineEdit>
#include <QRegularExpression>

using namespace regtest;
using namespace qmrmap;

namespace {

QStringList Fields(const QString& line) {
  QStringList fields = line.split(QLatin1Char(','));
  if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
  for (QString& f : fields) f = f.trimmed();
  return fields;
}

// The header line and the first data row of a recording.
struct Recorded {
  QStringList header, row;
};

}  // namespace

TEST_F(RegisterAI, EveryModelReadsItsBlockAndListsItsChannels) {
  for (const Module& m : kPages) {
    SCOPED_TRACE(m.model->caption);
    CRegisterAIPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->AIList()->ChannelCount(), m.channels);
    // Every channel enabled by the module (the resistance module's word is fixed) with its range.
    for (int k = 0; k < m.channels; ++k) {
      EXPECT_EQ(page->Record(k).bEnabled, 1);
      EXPECT_EQ(page->Record(k).wRange, Value(m.address, bAiRange, k));
    }
    EXPECT_TRUE(Acquire(page, 2));
    EXPECT_TRUE(kiv::isItemEnabled(page, ids::kStart));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RegisterAI, RtdPageNeverReadsTheSixteenthChannel) {
  CRegisterAIPage* page = Open(kPages[4]);
  ASSERT_TRUE(Acquire(page, 2));
  int dataReads = 0;
  for (const QByteArray& f : SentFrames()) {
    if (f.size() < 6 || uint8_t(f[1]) != 4 || f[2] != 0 || f[3] != 0) continue;  // input registers from 0
    ++dataReads;
    EXPECT_EQ(uint8_t(f[5]), 15);
  }
  EXPECT_GT(dataReads, 0);
}

TEST_F(RegisterAI, SilentModuleLeavesTheInitialRecords) {
  CRegisterAIPage* page = Open(kPages[0].code, addr::kSilent);
  ASSERT_NE(page, nullptr);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(page->Record(k).bEnabled, 0);
    EXPECT_EQ(page->Record(k).wRange, 0);
    EXPECT_EQ(page->Record(k).wConvertMode, 0);
  }
  // Nothing was read: no time, no range, no value, and the enable boxes neither ticked nor clear.
  EXPECT_EQ(kiv::itemText(page, ids::kWatchdog), QString());
  for (int k = 0; k < 16; ++k) {
    CAIDlg* row = page->AIList()->m_pRows[size_t(k)];
    EXPECT_EQ(kiv::itemText(row, CAIDlg::IDC_RANGE), QString()) << k;
    EXPECT_EQ(kiv::itemText(row, CAIDlg::IDC_UNIT), QString()) << k;
    EXPECT_EQ(ListValue(page, k), QString()) << k;
    EXPECT_EQ(kiv::isChecked(row, CAIDlg::IDC_ENABLE), kiv::BST_INDETERMINATE) << k;
  }
  // A click on a box writes no enable word made of bits never read.
  SentFrames();
  kiv::test::click(page->AIList()->m_pRows[0], CAIDlg::IDC_ENABLE);
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_EQ(kiv::isChecked(page->AIList()->m_pRows[0], CAIDlg::IDC_ENABLE), kiv::BST_INDETERMINATE);
  for (const char* text : {"取得看门狗时间失败", "读取安全通信时间失败", "读取AI量程失败", "读取AI数据失败",
                           "读取AI通道使能失败", "读取换算使能失败", "读取上下限值失败"})
    EXPECT_GE(LogCount(QString::fromUtf8(text)), 1) << text;
}

TEST_F(RegisterAI, LimitBlocksLandInTheirChannels) {
  // Four floats per channel: code lower, code upper, data lower, data upper.
  for (int k : {0, 7, 8, 15}) {
    const int base = k < 8 ? 5457 + 8 * k : 5521 + 8 * (k - 8);
    for (int j = 0; j < 4; ++j) SetFloat(addr::k3104M, base + 2 * j, float(10 * k + j));
  }
  SetFloat(addr::k3104M, 5103, 2.5f);
  CRegisterAIPage* page = Open(kPages[0]);
  for (int k : {0, 7, 8, 15}) {
    SCOPED_TRACE(k);
    const SAnalogChannelParam& r = page->Record(k);
    EXPECT_EQ(r.fCodeLower, float(10 * k));
    EXPECT_EQ(r.fCodeUpper, float(10 * k + 1));
    EXPECT_EQ(r.fDataLower, float(10 * k + 2));
    EXPECT_EQ(r.fDataUpper, float(10 * k + 3));
    EXPECT_EQ(r.fMultiplier, 2.5f);
  }
}

TEST_F(RegisterAI, ConvertedDataFollowsTypeAndByteOrder) {
  // Code 1000 of a twelve-bit module; the signed types report it less half scale (2048).
  const struct {
    uint16_t type, order;
    uint32_t raw;  // wCode for 16-bit types, dwRaw for 32-bit ones
    const char* row;
  } cases[] = {{0, 1, 1000, "1000"},       {1, 0, uint16_t(-1048), "-1048"}, {2, 0, 1000, "1000"},
               {2, 1, 1000, "1000"},       {2, 2, 1000, "1000"},             {2, 3, 1000, "1000"},
               {3, 2, uint32_t(-1048), "-1048"}, {4, 3, 0x447A0000u, "1000.000"}};
  HoldRaw(addr::k3104M, 0, 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " order " << c.order);
    Conversion(addr::k3104M, 1, c.type, c.order);
    CRegisterAIPage* page = Open(kPages[0]);
    const QString path = Record(page);
    ASSERT_TRUE(Acquire(page, 1));
    const SAnalogChannelParam& r = page->Record(0);
    EXPECT_EQ(c.type < 2 ? uint32_t(r.wCode) : r.dwRaw, c.raw);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
    const QStringList lines = kiv::test::RecordedLines(path);
    const QStringList header = Fields(lines[0]), row = Fields(lines[1]);
    // While the module converts, the list shows raw codes: titles without a unit.
    EXPECT_EQ(header.mid(0, 3), (QStringList{"Date", "Time", "AI0"}));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d$").match(row[0]).hasMatch()) << row[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(row[1]).hasMatch()) << row[1].toStdString();
    EXPECT_EQ(row[2], QString::fromUtf8(c.row));
    EXPECT_EQ(row.size(), 2 + 16);
    ClosePage(page);
  }
}

// The data registers hold codes or converted data by the conversion settings: while a setting that
// tells them apart was not read, a reading shows and records no value.
TEST_F(RegisterAI, DataOfAConversionNotReadShowNoValue) {
  const struct {
    uint16_t type;
    int failing;  // the setting's register whose read is refused
    bool shown;
  } cases[] = {{0, 5100, false}, {0, 5101, false}, {2, 5102, false}, {0, 5102, true}};
  HoldRaw(addr::k3104M, 0, 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " refused " << c.failing);
    Conversion(addr::k3104M, 1, c.type, 0);
    WithModule(addr::k3104M, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(c.failing, 1));
      return 0;
    });
    CRegisterAIPage* page = Open(kPages[0]);
    const QString path = Record(page);
    ASSERT_TRUE(Acquire(page, 2));
    EXPECT_EQ(ListValue(page, 0), c.shown ? QStringLiteral("1000") : QString());
    // A pass of no value writes no line.
    if (c.shown) {
      ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
    }
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_EQ(lines.size() > 1, c.shown);
    if (c.shown) {
      EXPECT_EQ(Fields(lines[1]).value(2), QStringLiteral("1000"));
    }
    ClosePage(page);  // the next case's refusal, attached last, decides for every request
  }
}

// The waveform draws a converted value as a code by the channel's range and limits: channels whose
// limits were not read have no curve (their boxes in no state) until a read brings them.
TEST_F(RegisterAI, ConvertedChannelsWithoutTheirLimitsHaveNoCurve) {
  Conversion(addr::k3104M, 1, 0, 0);
  WithModule(addr::k3104M, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(5457, 1));  // channels 0-7's block
    return 0;
  });
  CRegisterAIPage* page = Open(kPages[0]);
  ASSERT_TRUE(Acquire(page, 2));
  EXPECT_EQ(LogCount(QStringLiteral("读取上下限值失败")), 1);
  CDialogWaveForm* wave = page->AIList()->m_pWave;
  for (int k : {0, 7}) {
    EXPECT_FALSE(wave->IsShown(k)) << k;
    EXPECT_EQ(wave->ChannelCheck(k)->checkState(), Qt::PartiallyChecked) << k;
  }
  for (int k : {8, 15}) {
    EXPECT_TRUE(wave->IsShown(k)) << k;
    EXPECT_EQ(wave->ChannelCheck(k)->checkState(), Qt::Checked) << k;
  }
  ClosePage(page);
}

// A range code the list has no row for shows as its number, with no unit; a 32-bit value of a byte
// order the module has no code for shows nothing, not the values of the reading before.
TEST_F(RegisterAI, UnknownRangeAndByteOrderShowNothingOfTheirOwn) {
  SetValue(addr::k3104M, bAiRange, 3, 200);
  HoldRaw(addr::k3104M, 0, 1000);
  Conversion(addr::k3104M, 1, 2, 0);
  CRegisterAIPage* page = Open(kPages[0]);
  CAIDlg* row3 = page->AIList()->m_pRows[3];
  EXPECT_EQ(kiv::itemText(row3, CAIDlg::IDC_RANGE), QStringLiteral("200"));
  EXPECT_EQ(kiv::itemText(row3, CAIDlg::IDC_UNIT), QString());
  EXPECT_EQ(ListValue(page, 0), QString()) << "before the first reading";
  ASSERT_TRUE(Acquire(page, 1));
  EXPECT_EQ(ListValue(page, 0), QStringLiteral("1000"));
  kiv::test::click(page, ids::kStart);
  ClosePage(page);
  Conversion(addr::k3104M, 1, 2, 7);
  page = Open(kPages[0]);
  ASSERT_TRUE(Acquire(page, 2));
  EXPECT_EQ(ListValue(page, 0), QString());
}

// "获取所有参数" reads the safe time again with the rest: a time the module gained since shows.
TEST_F(RegisterAI, ReadAllReadsTheSafeTimeAgain) {
  const Module& m = kPages[5];  // the watchdog calls' time, read at start-up only
  ASSERT_TRUE(m.model->readAllButton);
  SetScalar(m.address, sSafeTime, 40);
  CRegisterAIPage* page = Open(m);
  EXPECT_EQ(kiv::itemText(page, ids::kSafeTime), QStringLiteral("40"));
  SetScalar(m.address, sSafeTime, 77);
  kiv::test::click(page, ids::kReadAll);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
  EXPECT_EQ(kiv::itemText(page, ids::kSafeTime), QStringLiteral("77"));
}

// A "获取所有参数" whose range or conversion-mode read is refused keeps the range and unit read
// before, each refusal a row; the next answered press reads them again.
TEST_F(RegisterAI, AFailedReadAllKeepsTheSettingsReadBeforeWithARow) {
  for (const Module& m : kPages) {
    if (!m.model->readAllButton) continue;
    SCOPED_TRACE(m.model->caption);
    CRegisterAIPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    CAIDlg* row = page->AIList()->m_pRows[0];
    const QString range = kiv::itemText(row, CAIDlg::IDC_RANGE), unit = kiv::itemText(row, CAIDlg::IDC_UNIT);
    ASSERT_FALSE(range.isEmpty());
    ASSERT_FALSE(unit.isEmpty());
    auto spans = kiv::test::FailedReadSpans(*m_bus, m.address);
    const auto refuse = [&](std::initializer_list<std::pair<int, int>> s) {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->assign(s);
    };
    const auto readAll = [&] {
      kiv::test::click(page, ids::kReadAll);
      return kiv::test::waitUntil([&] { return page->ParamsRead(); });
    };
    const std::pair<int, int> ranges{m.model->rangeRegister, m.channels};
    const std::pair<int, int> mode{5100, 1};
    for (const auto& [refused, failure] :
         {std::pair{ranges, "读取AI量程失败"}, std::pair{mode, "读取换算使能失败"}}) {
      if (refused == mode && !m.model->conversion) continue;
      const int rows = LogCount(QString::fromUtf8(failure));
      refuse({refused});
      ASSERT_TRUE(readAll());
      EXPECT_EQ(kiv::itemText(row, CAIDlg::IDC_UNIT), unit) << failure;
      EXPECT_EQ(kiv::itemText(row, CAIDlg::IDC_RANGE), range) << failure;
      EXPECT_EQ(LogCount(QString::fromUtf8(failure)), rows + 1);
      refuse({});
      ASSERT_TRUE(readAll());
      EXPECT_EQ(kiv::itemText(row, CAIDlg::IDC_RANGE), range);
      EXPECT_EQ(kiv::itemText(row, CAIDlg::IDC_UNIT), unit);
    }
    ClosePage(page);
  }
}

TEST_F(RegisterAI, TwinWritesItsOwnDateHeader) {
  CRegisterAIPage* page = Open(kPages[1]);
  EXPECT_TRUE(page->CsvHeader().startsWith(kiv::test::CsvFields({"Dete", "Time", "AI0(mA)"})));
}

// Register 514 takes what one register holds; 70000 and "abc" are refused with the range box
// (neither cut to 4464 nor written as 0).
TEST_F(RegisterAI, WatchdogTimeIsRefusedPastTheRegister) {
  CRegisterAIPage* page = Open(kPages[0]);
  EXPECT_EQ(kiv::itemText(page, ids::kWatchdog), QString::number(Scalar(addr::k3104M, sSafeTime)));
  const struct {
    const char* text;
    uint32_t written;  // 99: refused, the module keeps its time
  } cases[] = {{"25", 25}, {"70000", 99}, {"abc", 99}, {"65535", 65535}, {"3", 3}, {"0", 0}, {"-1", 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    SetScalar(addr::k3104M, sSafeTime, 99);
    kiv::setItemText(page, ids::kWatchdog, QString::fromUtf8(c.text));
    kiv::test::click(page, ids::kSetWatchdog);
    EXPECT_EQ(Scalar(addr::k3104M, sSafeTime), c.written);
    // The note's 5~65535 is no check: the box names what the register holds.
    EXPECT_EQ(m_boxes.messages(), c.written == 99 ? QStringList{QStringLiteral("请输入0~65535范围内的整数")} : QStringList{});
  }
  // The resistance page's safe time goes through the library's safe-time call.
  CRegisterAIPage* resistance = Open(kPages[3]);
  kiv::setItemText(resistance, ids::kSafeTime, QStringLiteral("30"));
  kiv::test::click(resistance, ids::kSetSafeTime);
  EXPECT_EQ(Scalar(addr::k3457R, sSafeTime), 30u);
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(RegisterAI, BipolarPageReadsUnitsAndSaysABadRangeOnce) {
  WithModule(addr::k3362H, [](sim::SimModule&, sim::CallModule& c) {
    c.unit(0) = "mV";
    c.unit(1) = " kPa";
    return 0;
  });
  SetValue(addr::k3362H, bAiRange, 0, 1);  // -15..+15 mV
  SetValue(addr::k3362H, bAiRange, 1, 4);  // no span
  HoldRaw(addr::k3362H, 0, 65535);
  CRegisterAIPage* page = Open(kPages[2]);
  EXPECT_EQ(page->Record(0).strUnit, QStringLiteral("mV"));
  EXPECT_EQ(page->Record(1).strUnit, QStringLiteral("kPa"));
  EXPECT_EQ(page->Record(2).strUnit, QString());
  ASSERT_TRUE(Acquire(page, 3));
  EXPECT_EQ(page->ValueText(0), QStringLiteral("15.000"));
  EXPECT_EQ(page->Record(1).fValue, 0.0f);
  EXPECT_EQ(LogCount(QStringLiteral("错误的模式")), 1);
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

// A range code the page has no row for converts nothing: the channel shows no value (not "0.0000"
// nor the last text), while the others read on.
TEST_F(RegisterAI, ARangeCodeWithoutARowShowsNoValue) {
  struct Case {
    const Module* page;
    uint32_t code;  // no row (no span) for it
  };
  for (const Case& c : {Case{&kPages[2], 4}, Case{&kPages[5], 250}}) {
    SCOPED_TRACE(c.page->model->caption);
    SetValue(c.page->address, bAiRange, 1, c.code);
    HoldRaw(c.page->address, 0, 30000);
    HoldRaw(c.page->address, 1, 30000);
    CRegisterAIPage* page = Open(*c.page);
    ASSERT_TRUE(Acquire(page, 2));
    EXPECT_TRUE(page->Value(0).IsRead());
    EXPECT_FALSE(page->Value(1).IsRead());
    EXPECT_EQ(ListValue(page, 1), QString());
  }
}

// The resistance page takes the parameter pass's codes as its first values, but the pass reads no
// status: until a reading brings one no channel shows a value (not "8888.8" by the record's
// default); then a range code without a row shows none while the others read on.
TEST_F(RegisterAI, ParamPassCodesShowNoValueWithoutAStatus) {
  SetValue(addr::k3457R, bAiRange, 1, 250);  // no row for it
  HoldRaw(addr::k3457R, 0, 30000);
  HoldRaw(addr::k3457R, 1, 30000);
  CRegisterAIPage* page = Open(kPages[3]);
  for (int ch : {0, 1}) {
    EXPECT_FALSE(page->Value(ch).IsRead()) << ch;
    EXPECT_EQ(ListValue(page, ch), QString()) << ch;
  }
  ASSERT_TRUE(Acquire(page, 1));
  EXPECT_TRUE(page->Value(0).IsRead());
  EXPECT_NE(ListValue(page, 0), QString());
  EXPECT_NE(ListValue(page, 0), QStringLiteral("8888.8"));
  EXPECT_FALSE(page->Value(1).IsRead());
  EXPECT_EQ(ListValue(page, 1), QString());
}

TEST_F(RegisterAI, InvalidReadingShowsAndRecordsEightThousands) {
  for (const Module& m : {kPages[3], kPages[4]}) {
    SCOPED_TRACE(m.model->caption);
    SetValue(m.address, bAiBurnout, 1, 1);
    CRegisterAIPage* page = Open(m);
    const QString path = Record(page);
    ASSERT_TRUE(Acquire(page, 1));
    EXPECT_EQ(ListValue(page, 1), QStringLiteral("8888.8"));
    EXPECT_NE(ListValue(page, 0), QStringLiteral("8888.8"));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
    const QStringList lines = kiv::test::RecordedLines(path);
    const QStringList header = Fields(lines[0]), row = Fields(lines[1]);
    EXPECT_EQ(header[0], QStringLiteral("Time"));  // one time column
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d-\\d\\d$").match(row[0]).hasMatch());
    EXPECT_EQ(row[2], QStringLiteral("8888.8"));
    EXPECT_NE(row[1], QStringLiteral("8888.8"));
    ClosePage(page);
  }
}

// The status decides whether a channel shows its reading or "8888.8": a reading whose status read
// was refused shows and records no value, and the refusal is a log row.
TEST_F(RegisterAI, AReadingWithoutItsStatusShowsAndRecordsNoValue) {
  for (const Module& m : {kPages[3], kPages[4]}) {
    SCOPED_TRACE(m.model->caption);
    SetValue(m.address, bAiBurnout, 1, 1);
    HoldRaw(m.address, 0, 1000);
    CRegisterAIPage* page = Open(m);
    const QString path = Record(page);
    ASSERT_TRUE(Acquire(page, 1));
    ASSERT_EQ(ListValue(page, 1), QStringLiteral("8888.8"));
    const QString good = ListValue(page, 0);
    ASSERT_FALSE(good.isEmpty());
    WithModule(m.address, [&](sim::SimModule& mod, sim::CallModule&) {
      mod.attach(std::make_unique<kiv::test::FailReadsAt>(200, 1));
      return 0;
    });
    HoldRaw(m.address, 0, 3000);  // read with no status: never shown nor recorded
    ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取AI状态失败")) > 0; }));
    ASSERT_TRUE(Acquire(page, 2));
    EXPECT_EQ(ListValue(page, 0), QString());
    EXPECT_EQ(ListValue(page, 1), QString());
    ClosePage(page);
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_GE(lines.size(), 2);  // the header and the rows of code 1000
    for (qsizetype k = 2; k < lines.size(); ++k)
      EXPECT_EQ(Fields(lines[k]).value(1), Fields(lines[1]).value(1)) << lines[k].toStdString();
  }
}

TEST_F(RegisterAI, RtdHeaderNamesTheRangeCaption) {
  SetValue(addr::k3914, bAiRange, 1, 68);  // in the window's table, not in the list's four rows
  CRegisterAIPage* page = Open(kPages[4]);
  const QString header = page->CsvHeader();
  EXPECT_TRUE(header.startsWith(kiv::test::CsvFields({"Time", "AI0(℃)(Pt100(-200℃～600℃))", "AI1(℃)(G53(-50℃～150℃))"})))
      << header.toStdString();
  EXPECT_EQ(Fields(header).size(), 1 + 15);
}

// Every channel's range field shows its whole caption, from its start.
TEST_F(RegisterAI, RangeFieldsShowTheirWholeCaption) {
  CRegisterAIPage* page = Open(kPages[4]);
  int fields = 0;
  for (QLineEdit* range : page->findChildren<QLineEdit*>()) {
    if (kiv::controlId(range) != CAIDlg::IDC_RANGE || !range->isVisible()) continue;
    SCOPED_TRACE(range->text().toStdString());
    ++fields;
    EXPECT_FALSE(range->text().isEmpty());
    EXPECT_LE(range->fontMetrics().horizontalAdvance(range->text()), range->width() - 6);
    EXPECT_EQ(range->cursorPosition(), 0);
  }
  EXPECT_EQ(fields, kPages[4].channels);
  ClosePage(page);
}

TEST_F(RegisterAI, ParamWindowLocksStartUntilItCloses) {
  for (const Module& m : kPages) {
    SCOPED_TRACE(m.model->caption);
    CRegisterAIPage* page = Open(m);
    kiv::test::click(page, ids::kParamConfig);
    ASSERT_NE(page->ParamWindow(), nullptr);
    EXPECT_TRUE(page->ParamWindow()->isVisible());
    EXPECT_FALSE(kiv::isItemEnabled(page, ids::kParamConfig));
    EXPECT_FALSE(kiv::isItemEnabled(page, ids::kStart));
    page->ParamWindow()->close();
    EXPECT_TRUE(kiv::isItemEnabled(page, ids::kParamConfig));
    EXPECT_TRUE(kiv::isItemEnabled(page, ids::kStart));
    ClosePage(page);
  }
}

// Closed by its title bar's X (the platform's close of its window, as the window manager asks),
// with a list on view: nothing of the window outlives it (no popup, modal window, grab, wait
// cursor or event loop of its own), and the page takes the next click on its window.
TEST_F(RegisterAI, ParamWindowClosedByItsTitleBarLeavesThePageTakingClicks) {
  CRegisterAIPage* page = Open(kPages[1]);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  const int loops = QThread::currentThread()->loopLevel();
  kiv::test::click(page, ids::kParamConfig);
  CDlgParam* window = page->ParamWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  CParamTreeView* tree = window->Frame()->m_pTreeView;
  tree->setCurrentItem(tree->FindItem(QStringLiteral("量程设置")));
  kiv::test::processEvents();

  ASSERT_TRUE(window->windowHandle()->close());
  kiv::test::processEvents();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QThread::currentThread()->loopLevel(), loops);
  ASSERT_TRUE(kiv::isItemEnabled(page, ids::kParamConfig));

  // A click on the page's window, delivered as the platform delivers one, opens the window again.
  QWidget* button = kiv::item(page, ids::kParamConfig);
  const QPoint at = button->mapTo(page->window(), button->rect().center());
  QTest::mouseClick(page->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  kiv::test::processEvents();
  ASSERT_NE(page->ParamWindow(), nullptr);
  EXPECT_TRUE(page->ParamWindow()->isVisible());
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kParamConfig));
  page->ParamWindow()->close();
  ClosePage(page);
}

// The conversion sub-lists and the line-resistance list come with the models that have them.
TEST_F(RegisterAI, ParamWindowOffersEachModelsLists) {
  const QString kLimits = QStringLiteral("上下限值设置"), kUnits = QStringLiteral("单位设置"),
                kLine = QStringLiteral("线阻补偿设置"), kKB = QStringLiteral("KB值设置");
  const std::pair<const Module&, QStringList> cases[] = {
      {kPages[0], {kLimits}}, {kPages[1], {kLimits}}, {kPages[2], {kLimits, kUnits}}, {kPages[3], {}}, {kPages[4], {kLine}},
      {kPages[5], {kLimits, kKB}}, {kPages[6], {kLimits, kUnits}}, {kPages[7], {kLimits}}};
  for (const auto& [m, lists] : cases) {
    SCOPED_TRACE(m.model->caption);
    CRegisterAIPage* page = Open(m);
    kiv::test::click(page, ids::kParamConfig);
    ASSERT_NE(page->ParamWindow(), nullptr);
    auto* view = page->ParamWindow()->Frame()->m_pFormView;
    for (const QString& name : {kLimits, kUnits, kLine, kKB})
      EXPECT_EQ(view->List(name) != nullptr, lists.contains(name)) << name.toStdString();
    page->ParamWindow()->close();
    ClosePage(page);
  }
}

TEST_F(RegisterAI, ResistanceRangesSwitchOnlyWithinTheirFamily) {
  SetValue(addr::k3457R, bAiRange, 1, 155);
  SetValue(addr::k3457R, bAiRange, 2, 0);  // in no family
  CRegisterAIPage* page = Open(kPages[3]);
  kiv::test::click(page, ids::kParamConfig);
  auto* common = dynamic_cast<CDlgAICommonList*>(
      page->ParamWindow()->Frame()->m_pFormView->List(QStringLiteral("量程设置")));
  ASSERT_NE(common, nullptr);
  auto texts = [&](int ch) {
    QStringList t;
    QComboBox* combo = kiv::comboItem(common->CommonRow(ch), CDlgCommonSet::IDC_RANGE);
    for (int i = 0; i < combo->count(); ++i) t << combo->itemText(i);
    return t;
  };
  EXPECT_EQ(texts(0), (QStringList{"0～10kΩ", "0～50kΩ"}));
  EXPECT_EQ(texts(1), QStringList{"0～200Ω"});
  EXPECT_EQ(texts(2), QStringList{"0"});
  // 153 -> 154 and back through the list's row.
  for (int row : {1, 0}) {
    kiv::test::choose(common->CommonRow(0), CDlgCommonSet::IDC_RANGE, row);
    common->CommonRow(0)->OnBnClickedSet();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Value(addr::k3457R, bAiRange, 0) == (row ? 154u : 153u); }));
  }
}
