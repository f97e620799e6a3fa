// The polling input pages with a channel panel on the simulator: the QMR-3342's four and the
// QMR-3342+'s two channels, and the QMR-3342+'s ambient values by the read type.
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include "pages/base/CDialogWaveForm.h"
#include "pages/temperature_weighing/CQMR3342Plus.h"

#include <bit>
#include <tuple>

using namespace twtest;

namespace {

constexpr uint32_t k3342 = 0x3342, k3342Plus = 0xC7BCBCBD;
constexpr int kPlain = 71, kPlus = 72, kPlusNoHumidity = 73;

class Polling : public Temperature {
 protected:
  void SetUp() override {
    for (auto [address, code, extra] : {std::tuple{kPlain, k3342, ""}, {kPlus, k3342Plus, ""},
                                        {kPlusNoHumidity, k3342Plus, "RefuseRegister=5005"}}) {
      kiv::test::BusModule& module = m_modules.emplace_back();  // filled in place: GCC 12 warns falsely on a moved one
      module.address = address;
      module.code = code;
      module.extra = extra;
    }
    Temperature::SetUp();
  }
  COneTemplatePage* Open(uint32_t code, int address) { return OpenOneTemplate({"", code, nullptr, address}); }
  // The last data row of the recorded file once `rows` rows are in.
  QStringList Row(const QString& path, int rows = 2) {
    EXPECT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= rows + 1; }));
    const QStringList lines = FileLines(path);
    return lines.size() > rows ? CsvLineFields(lines[rows]) : QStringList{};
  }
};

// Every channel in the columns with its range unit and "%0.3f" of the twelve-bit code's value; the
// QMR-3342+ adds the temperature and the humidity.
TEST_F(Polling, ColumnsAndValuesOfEveryChannel) {
  struct Case {
    uint32_t code;
    int address;
    QStringList header;
    int channel;
    uint32_t range;
    double raw;
    const char* value;
  };
  const Case cases[] = {
      {k3342, kPlain, {"Time", "AI0(mA)", "AI1(mA)", "AI2(V)", "AI3(V)"}, 0, 11, 4095, "20.000"},
      {k3342Plus, kPlus, {"Time", "AI0(V)", "AI1(V)", "温度", "湿度"}, 1, 13, 4095, "5.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    SetValue(c.address, qmrmap::bAiRange, c.channel, c.range);
    HoldRaw(c.address, c.channel, c.raw);
    COneTemplatePage* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(StartOneTemplate(page));
    const QString path = Record(page);
    const QStringList row = Row(path);
    EXPECT_EQ(CsvLineFields(FileLines(path)[0]), c.header);
    ASSERT_EQ(row.size(), c.header.size());
    EXPECT_EQ(row[c.channel + 1], QString::fromUtf8(c.value));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Integer form: signed tenths (0xFFCB = -5.3); float form from the next reading on; a humidity
// register that cannot be read is logged while the temperature still follows the module.
TEST_F(Polling, AmbientValuesFollowTheReadType) {
  for (int address : {kPlus, kPlusNoHumidity}) {
    SCOPED_TRACE(address);
    SetHolding(address, 5004, 0xFFCB);
    SetHolding(address, 5005, 456);
    auto* page = dynamic_cast<CQMR3342Plus*>(Open(k3342Plus, address));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(StartOneTemplate(page));
    const QString path = Record(page);
    QStringList row = Row(path);
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row[3], QStringLiteral("-5.3"));
    EXPECT_EQ(row[4], address == kPlus ? QStringLiteral("45.6") : QString()) << "a refused register: not read, not 0.0";
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, CQMR3342Plus::IDC_TEMPERATURE) == "-5.3"; }));
    EXPECT_EQ(LogCount(QStringLiteral("读取环境湿度失败")) > 0, address == kPlusNoHumidity);

    SetHolding(address, 5004, 123);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return CsvLineFields(FileLines(path).last()).value(3) == "12.3"; }));

    const float degrees = 21.5f;
    const auto bits = std::bit_cast<uint32_t>(degrees);
    SetHolding(address, 5000, uint16_t(bits));
    SetHolding(address, 5001, uint16_t(bits >> 16));
    ASSERT_TRUE(kiv::test::choose(page, CQMR3342Plus::IDC_READ_TYPE, 1));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, CQMR3342Plus::IDC_TEMPERATURE) == "21.5"; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    EXPECT_FALSE(LogTexts().contains(QStringLiteral("读取环境温度失败")));
    ClearLog();
    ClosePage(page);
  }
}

// A module that falls silent: the ambient values are not read (empty, not the last ones) until
// it answers again.
TEST_F(Polling, AmbientValuesAreNotReadWhileTheModuleIsSilent) {
  SetHolding(kPlus, 5004, 0xFFCB);
  SetHolding(kPlus, 5005, 456);
  auto* page = dynamic_cast<CQMR3342Plus*>(Open(k3342Plus, kPlus));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(StartOneTemplate(page));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, CQMR3342Plus::IDC_HUMIDITY) == "45.6"; }));
  SetSilent(kPlus, true);
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    return Text(page, CQMR3342Plus::IDC_TEMPERATURE).isEmpty() && Text(page, CQMR3342Plus::IDC_HUMIDITY).isEmpty();
  })) << Text(page, CQMR3342Plus::IDC_TEMPERATURE).toStdString();
  SetSilent(kPlus, false);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, CQMR3342Plus::IDC_TEMPERATURE) == "-5.3"; })) << "back";
  EXPECT_EQ(Text(page, CQMR3342Plus::IDC_HUMIDITY), "45.6");
  ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  ClosePage(page);
}

class PollingDemoBus : public Temperature {
 protected:
  PollingDemoBus() { m_demoBus = true; }
};

TEST_F(PollingDemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  const VariantMember pages[] = {{"QMR-3342", k3342, nullptr, 33}, {"QMR-3342+", k3342Plus, nullptr, 34}};
  for (const VariantMember& m : pages) {
    SCOPED_TRACE(m.model);
    COneTemplatePage* page = OpenOneTemplate(m);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->WaveForm()->m_strModelText, QString::fromUtf8(m.model));
    EXPECT_LE(page->sizeHint().width(), 960);
    kiv::setItemText(page, page->ModelRow().ids.interval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Displays() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

namespace {

// Every channel of these modules is on: after a run the panel's boxes are usable again, but
// switching one sends nothing and leaves the channel in the display and the columns.
TEST_F(Polling, SwitchingAFixedChannelChangesNothing) {
  HoldRaw(kPlain, 1, 4095);
  SetValue(kPlain, qmrmap::bAiRange, 1, 11);
  COneTemplatePage* page = Open(k3342, kPlain);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(StartOneTemplate(page));
  ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  const int box = CAIPanel::IDC_FIRST_CHECK + 1;
  ASSERT_TRUE(kiv::isItemEnabled(page->AIPanel(), box));
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page->AIPanel(), box));
  EXPECT_TRUE(SentFrames().empty());
  ASSERT_TRUE(StartOneTemplate(page));
  const QString path = Record(page);
  const QStringList row = Row(path);
  EXPECT_EQ(CsvLineFields(FileLines(path)[0]), (QStringList{"Time", "AI0(mA)", "AI1(mA)", "AI2(V)", "AI3(V)"}));
  ASSERT_EQ(row.size(), 5);
  EXPECT_EQ(row[2], QStringLiteral("20.000"));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page->AIPanel(), CAIPanel::IDC_FIRST_VALUE + 1) == "20.000"; }));
  ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  ClosePage(page);
}

}  // namespace
