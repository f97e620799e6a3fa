// The QMR-339D-K and QMR-339D-A pages against their simulated modules: the firmware gate of the
// conversion registers, units, converted data by byte order, the switch tab's writes and reads,
// the alarm clear and the watchdog time.
#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/CAIList.h"
#include "dialogs/digital/CBatchList.h"
#include "dialogs/digital/CDlgDO_SafeAndPowerList.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "pages/later_series/CAnalogSwitchPage.h"
#include "pages/later_series/CQMR339D_A.h"
#include "pages/later_series/CQMR339D_K.h"
#include "pages/later_series/CSwitchTabDlg.h"
#include "platform/StatePicture.h"
#include "tests/pages/later_series/AnalogComboFixture.h"
#include "tests/support/ReplyFaults.h"

#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <tuple>

using namespace later;
using namespace qmrmap;
namespace regids = kiv::register_ai::regids;
namespace sw = kiv::later_series::switchids;

namespace {

constexpr uint32_t kCodeK = 0x239D, kCodeA = 0x339DA;
constexpr int kK = 118, kA = 119, kOldK = 120;

struct Page339 {
  const char* name;
  uint32_t code;
  int address;
  int channels;
  bool gated;
};
const Page339 kPages339[] = {{"K at 0x606", kCodeK, kK, 4, true},
                             {"A at 0x603", kCodeA, kA, 6, true},
                             {"K at 0x605", kCodeK, kOldK, 4, false}};

class AnalogSwitch : public AnalogPages {
 protected:
  AnalogSwitch() {
    for (const auto& [address, code, keys] : {std::tuple{kK, kCodeK, "Firmware=0x606\nAIFull=400000000"},
                                              std::tuple{kA, kCodeA, "Firmware=0x603\nAIFull=400000000"},
                                              std::tuple{kOldK, kCodeK, "Firmware=0x605"}}) {
      m_modules.push_back({address, code, nullptr, ""});
      m_modules.back().extra = keys;
    }
  }
  // The page with its parameters and its start-up reads shown.
  CAnalogSwitchPage* Open(uint32_t code, int address) {
    auto* page = OpenPage<CAnalogSwitchPage>(code, address);
    EXPECT_TRUE(page && kiv::test::waitUntil([&] { return page->StartRead(); }));
    return page;
  }
  // (function, first register, count) of the register and bit reads sent since the last call.
  std::vector<std::tuple<int, int, int>> Reads() {
    std::vector<std::tuple<int, int, int>> reads;
    for (const Frame& f : Frames())
      if (f.function >= 1 && f.function <= 4) reads.push_back({f.function, f.reg, f.count});
    return reads;
  }
  static bool Has(const std::vector<std::tuple<int, int, int>>& reads, int function, int reg) {
    return std::any_of(reads.begin(), reads.end(),
                       [&](const auto& r) { return std::get<0>(r) == function && std::get<1>(r) == reg; });
  }
};

// Conversion, units and limits are read only from the variant's firmware on; the limits block holds
// the page's channels only; ranges, enables and alarms always.
TEST_F(AnalogSwitch, TheFirmwareGateDecidesTheConversionReads) {
  for (const Page339& p : kPages339) {
    SCOPED_TRACE(p.name);
    Frames();
    CAnalogSwitchPage* page = Open(p.code, p.address);
    ASSERT_NE(page, nullptr);
    const auto reads = Reads();
    for (int reg : {5100, 5101, 5102, 5103, 5457}) EXPECT_EQ(Has(reads, 3, reg), p.gated) << reg;
    EXPECT_EQ(Has(reads, 4, 7000), p.gated);
    if (p.gated) {
      EXPECT_TRUE(std::count(reads.begin(), reads.end(), std::tuple{3, 5457, 8 * p.channels}) == 1);
      EXPECT_TRUE(std::count(reads.begin(), reads.end(), std::tuple{4, 7000, 4 * p.channels}) == 1);
    }
    EXPECT_TRUE(std::count(reads.begin(), reads.end(), std::tuple{4, 200, p.channels}) == 1);
    for (int reg : {600, 289, 306}) EXPECT_TRUE(Has(reads, 3, reg)) << reg;
    EXPECT_TRUE(Has(reads, 2, 400));
    EXPECT_EQ(page->Record(0).bConvert, p.gated ? 1 : 0);
    EXPECT_EQ(page->Record(0).bAlarm, 1);
    EXPECT_EQ(kiv::itemText(page, regids::kWatchdog), QString::number(Scalar(p.address, sSafeTime)));
    EXPECT_TRUE(kiv::isItemEnabled(page, regids::kStart));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  // A refused identity is a row and stops nothing: the gated reads still go out and convert.
  const Page339& gated = *std::find_if(std::begin(kPages339), std::end(kPages339), [](const Page339& p) { return p.gated; });
  auto spans = kiv::test::FailedReadSpans(*m_bus, gated.address);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(9000, 200);  // the identity block
  }
  Frames();
  CAnalogSwitchPage* page = Open(gated.code, gated.address);
  ASSERT_NE(page, nullptr);
  const auto reads = Reads();
  for (int reg : {5100, 5101, 5102, 5103, 5457}) EXPECT_TRUE(Has(reads, 3, reg)) << reg;
  EXPECT_TRUE(Has(reads, 4, 7000));
  EXPECT_EQ(page->Record(0).bConvert, 1);
  EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1);
  ClosePage(page);
}

TEST_F(AnalogSwitch, UnitsEndAtTheirFirstZeroOrAreTakenWhole) {
  WithModule(kK, [](sim::SimModule&, sim::CallModule& c) {
    c.unit(0) = "mV";
    c.unit(1) = "12345678";
    c.unit(2) = " kPa ";
    return 0;
  });
  CAnalogSwitchPage* page = Open(kCodeK, kK);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Record(0).strUnit, QStringLiteral("mV"));
  EXPECT_EQ(page->Record(1).strUnit, QStringLiteral("12345678"));
  EXPECT_EQ(page->Record(2).strUnit, QStringLiteral("kPa"));
  EXPECT_EQ(page->Record(3).strUnit, QString());
}

// The wire bytes 12 34 56 78 by byte order on both pages; an order the table does not know keeps
// the previous values. With conversion on the titles carry the custom unit, the rows the raw number.
TEST_F(AnalogSwitch, ConvertedBytesFollowTheByteOrderOnBothPages) {
  const struct {
    uint16_t type, order;
    uint32_t raw;
    const char* row;  // null: no value (an order without a code), no row
  } cases[] = {{2, 0, 0x12345678, "305419896"}, {2, 1, 0x78563412, "2018915346"}, {2, 2, 0x34127856, "873625686"},
               {2, 3, 0x56781234, "1450709556"}, {2, 5, 0, nullptr}};
  for (int address : {kK, kA}) {
    HoldRaw(address, 0, double(0x12345678));
    WithModule(address, [](sim::SimModule&, sim::CallModule& c) { return c.unit(0) = "mV"; });
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << address << " order " << c.order);
      SetHolding(address, 5100, 1);
      SetHolding(address, 5101, c.type);
      SetHolding(address, 5102, c.order);
      CAnalogSwitchPage* page = Open(address == kK ? kCodeK : kCodeA, address);
      ASSERT_NE(page, nullptr);
      SetHolding(address, 5102, 0);  // the module sends its code's bytes as they stand
      const QString path = Record(page);
      ASSERT_TRUE(Acquire(page));
      EXPECT_EQ(page->Record(0).dwRaw, c.raw);
      EXPECT_EQ(Fields(kiv::test::RecordedLines(path).value(0)).value(1), QStringLiteral("AI0(mV)"));
      if (c.row) {
        EXPECT_EQ(FirstRow(path).value(1), QString::fromUtf8(c.row));
      } else {
        EXPECT_EQ(kiv::test::RecordedLines(path).size(), 1) << "the header alone";
      }
      ClosePage(page);
    }
  }
}

TEST_F(AnalogSwitch, ASwitchWritesItsRelayAndAFailedOneKeepsThePicture) {
  CAnalogSwitchPage* page = Open(kCodeA, kA);
  ASSERT_NE(page, nullptr);
  CSwitchTabDlg* tab = page->SwitchTab();
  auto* picture = kiv::itemAs<kiv::StatePicture>(tab, sw::kDOSwitch[4]);
  EXPECT_EQ(kiv::itemText(tab, sw::kDOLabel[5]), QStringLiteral("DO[5]"));
  ASSERT_TRUE(kiv::test::click(tab, sw::kDOSwitch[4]));
  EXPECT_EQ(Value(kA, bDoState, 4), 1u);
  EXPECT_EQ(picture->state(), kiv::PictureState::On);
  EXPECT_EQ(kiv::itemText(tab, sw::kDOState[4]), QStringLiteral("1"));

  Refuse(kA, true);
  ASSERT_TRUE(kiv::test::click(tab, sw::kDOSwitch[4]));
  EXPECT_EQ(picture->state(), kiv::PictureState::On);
  ASSERT_TRUE(page->m_DOStates.IsRead());
  EXPECT_EQ(page->m_DOStates.Value()[4], 1);
  EXPECT_EQ(LogCount(QStringLiteral("设置DO开关量失败")), 1);
  EXPECT_EQ(LogModel(QStringLiteral("设置DO开关量失败")), QStringLiteral("QMR339D-K"));
  Refuse(kA, false);

  // DO auto-read shows what the module reports; the button says which way it goes.
  SetValue(kA, bDoState, 0, 1);
  ASSERT_TRUE(kiv::test::click(tab, sw::kReadDO));
  EXPECT_EQ(kiv::itemText(tab, sw::kReadDO), QStringLiteral("停止读取"));
  EXPECT_TRUE(kiv::test::waitUntil(
      [&] { return kiv::itemAs<kiv::StatePicture>(tab, sw::kDOSwitch[0])->state() == kiv::PictureState::On; }));
  EXPECT_TRUE(kiv::isItemEnabled(page, regids::kParamConfig)) << "the switch tab's reading holds nothing";
  ASSERT_TRUE(kiv::test::click(tab, sw::kReadDO));
  EXPECT_EQ(kiv::itemText(tab, sw::kReadDO), QStringLiteral("开始读取"));
}

// Opened on a silent module, both pages show no relay or input state and no enable: the
// pictures are unknown (the grey picture) and an enable box changes nothing. A relay click reads
// the relays first: unanswered, a row and no switch; answered, the other state of the module's.
// Their reading switched on asks the start-up reads again (the power-on and safe values).
TEST_F(AnalogSwitch, StatesAndEnablesNeverReadShowNothingAndSwitchNothing) {
  for (const Page339& p : {kPages339[0], kPages339[1]}) {
    SCOPED_TRACE(p.name);
    SetValue(p.address, bDoState, 0, 1);
    SetSilent(p.address, true);
    CAnalogSwitchPage* page = Open(p.code, p.address);
    ASSERT_NE(page, nullptr);
    CSwitchTabDlg* tab = page->SwitchTab();
    for (int ch = 0; ch < tab->Outputs(); ++ch) {
      EXPECT_EQ(kiv::itemText(tab, sw::kDOState[ch]), QString()) << ch;
      EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(tab, sw::kDOSwitch[ch])->state(), kiv::PictureState::Unknown) << ch;
    }
    for (int ch = 0; ch < tab->Inputs(); ++ch) EXPECT_EQ(kiv::itemText(tab, sw::kDIState[ch]), QString()) << ch;
    for (int k = 0; k < p.channels; ++k)
      EXPECT_EQ(kiv::isChecked(page->AIList()->m_pRows[size_t(k)], CAIDlg::IDC_ENABLE), kiv::BST_INDETERMINATE) << k;
    ClearLog();
    ASSERT_TRUE(kiv::test::click(tab, sw::kDOSwitch[0]));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取DO当前输出失败")});
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(tab, sw::kDOSwitch[0])->state(), kiv::PictureState::Unknown);

    SetSilent(p.address, false);
    Frames();
    ASSERT_TRUE(kiv::test::click(page->AIList()->m_pRows[0], CAIDlg::IDC_ENABLE));
    EXPECT_TRUE(Frames().empty());
    ASSERT_TRUE(kiv::test::click(tab, sw::kDOSwitch[0]));  // read (on), written off
    EXPECT_EQ(Value(p.address, bDoState, 0), 0u);
    EXPECT_EQ(kiv::itemText(tab, sw::kDOState[0]), QStringLiteral("0"));
    EXPECT_EQ(kiv::itemText(tab, sw::kDOState[1]), QStringLiteral("0")) << "the other relays as read";

    SetValue(p.address, bDoState, 1, 1);
    ASSERT_TRUE(kiv::test::click(tab, sw::kReadDO));
    auto* second = kiv::itemAs<kiv::StatePicture>(tab, sw::kDOSwitch[1]);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return second->state() == kiv::PictureState::On; }));
    EXPECT_EQ(kiv::itemText(tab, sw::kDOState[0]), QStringLiteral("0"));
    EXPECT_EQ(kiv::itemText(tab, sw::kDOState[1]), QStringLiteral("1"));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->m_DOChannel[0].nSafeValue == 0; }));
    ASSERT_TRUE(kiv::test::click(tab, sw::kReadDO));
  }
}

// Enter and Esc on the switch tab are the page's (nothing happens): the tab is not closed like a
// dialog, its rows stay shown and nothing is written.
TEST_F(AnalogSwitch, EnterAndEscOnTheSwitchTabKeepItShown) {
  CAnalogSwitchPage* page = Open(kCodeK, kK);
  ASSERT_NE(page, nullptr);
  auto* tabs = kiv::itemAs<QTabWidget>(page, regids::kTab);
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);
  CSwitchTabDlg* tab = page->SwitchTab();
  ASSERT_TRUE(page->m_DOStates.IsRead());
  const uint8_t before = page->m_DOStates.Value()[0];
  for (QWidget* target : {static_cast<QWidget*>(tab), kiv::item(tab, sw::kDOSwitch[0]), kiv::item(tab, sw::kReadDO)})
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(target, key);
      EXPECT_FALSE(tab->isHidden()) << key;
      EXPECT_EQ(tabs->currentIndex(), 1) << key;
    }
  EXPECT_EQ(page->m_DOStates.Value()[0], before);
  EXPECT_EQ(kiv::itemText(tab, sw::kReadDO), QStringLiteral("开始读取"));
  EXPECT_EQ(Value(kK, bDoState, 0), uint32_t(before));
}

// The parameter window's "上电值和安全值" holds one row per relay and reads the module's values.
TEST_F(AnalogSwitch, TheParameterWindowListsTheRelaysSafeAndPowerOnValues) {
  for (const auto& [code, address, relays] : {std::tuple{kCodeK, kK, 4}, std::tuple{kCodeA, kA, 6}}) {
    SCOPED_TRACE(address);
    CAnalogSwitchPage* page = Open(code, address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::click(page, regids::kParamConfig));
    ASSERT_NE(page->ParamWindow(), nullptr);
    auto* list = dynamic_cast<CDlgDO_SafeAndPowerList*>(
        page->ParamWindow()->Frame()->m_pFormView->List(QStringLiteral("上电值和安全值")));
    ASSERT_NE(list, nullptr) << "an empty pane";
    EXPECT_EQ(list->RowCount(), relays);
    SetValue(address, bDoSafe, relays - 1, 1);
    ASSERT_TRUE(kiv::test::click(list, kiv::batch::IDC_GET_ALL));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !list->IsBusy(); }));
    EXPECT_EQ(page->m_DOChannel[size_t(relays - 1)].nSafeValue, 1);
    page->ParamWindow()->close();
    ClosePage(page);
  }
}

// The start-up pass asked again by a Start (its power-on read refused, so it is incomplete) on a
// module that no longer answers: the relays' and inputs' states the first pass read are not read
// any more.
TEST_F(AnalogSwitch, StatesTheStartUpPassReadsAgainInVainAreNotShown) {
  for (const Page339& p : {kPages339[0], kPages339[1]}) {
    SCOPED_TRACE(p.name);
    SetValue(p.address, bDoState, 0, 1);
    SetValue(p.address, bDiState, 0, 1);
    auto spans = kiv::test::FailedReadSpans(*m_bus, p.address);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->emplace_back(blockAddr(bDoPowerOn, 0), kBlockStride);
    }
    CAnalogSwitchPage* page = Open(p.code, p.address);
    ASSERT_NE(page, nullptr);
    CSwitchTabDlg* tab = page->SwitchTab();
    ASSERT_EQ(kiv::itemText(tab, sw::kDOState[0]), QStringLiteral("1"));
    EXPECT_GE(LogCount(QStringLiteral("获取DO上电值失败")), 1);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::isItemEnabled(page, regids::kStart); }));
    SetSilent(p.address, true);
    kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
    ASSERT_TRUE(kiv::test::click(page, regids::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      return kiv::itemText(tab, sw::kDOState[0]).isEmpty() &&
             (tab->Inputs() == 0 || kiv::itemText(tab, sw::kDIState[0]).isEmpty());
    }));
    EXPECT_FALSE(page->m_DOStates.IsRead());
    ASSERT_TRUE(kiv::test::click(page, regids::kStart));
    SetSilent(p.address, false);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
    }
    ClosePage(page);
  }
}

// Opened while its module was silent: the relays' power-on and safe values were not read, yet the
// parameter window still lists them (not read) and reads them once the module answers.
TEST_F(AnalogSwitch, SafeAndPowerOnValuesNotReadAtStartAreListedAndReadLater) {
  for (const auto& [code, address, relays] : {std::tuple{kCodeK, kK, 4}, std::tuple{kCodeA, kA, 6}}) {
    SCOPED_TRACE(address);
    SetValue(address, bDoSafe, 0, 1);
    SetSilent(address, true);
    CAnalogSwitchPage* page = Open(code, address);
    ASSERT_NE(page, nullptr);
    EXPECT_GE(LogCount(QStringLiteral("获取DO安全值失败")), 1);
    for (int ch = 0; ch < relays; ++ch) {
      EXPECT_EQ(page->m_DOChannel[size_t(ch)].nSafeValue, -1) << ch;
      EXPECT_EQ(page->m_DOChannel[size_t(ch)].nPowerOnValue, -1) << ch;
    }
    SetSilent(address, false);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::isItemEnabled(page, regids::kParamConfig); }));
    ASSERT_TRUE(kiv::test::click(page, regids::kParamConfig));
    ASSERT_NE(page->ParamWindow(), nullptr);
    auto* list = dynamic_cast<CDlgDO_SafeAndPowerList*>(
        page->ParamWindow()->Frame()->m_pFormView->List(QStringLiteral("上电值和安全值")));
    ASSERT_NE(list, nullptr) << "no list of the values never read";
    ASSERT_TRUE(kiv::test::click(list, kiv::batch::IDC_GET_ALL));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !list->IsBusy(); }));
    EXPECT_EQ(page->m_DOChannel[0].nSafeValue, 1);
    EXPECT_EQ(page->m_DOChannel[1].nPowerOnValue, 0);
    page->ParamWindow()->close();
    ClosePage(page);
  }
}

TEST_F(AnalogSwitch, TheKPageShowsItsInputsAndClearsAlarms) {
  SetValue(kK, bDiState, 2, 1);
  CAnalogSwitchPage* page = Open(kCodeK, kK);
  ASSERT_NE(page, nullptr);
  CSwitchTabDlg* tab = page->SwitchTab();
  EXPECT_EQ(kiv::itemText(tab, sw::kDIState[2]), QStringLiteral("开"));
  EXPECT_EQ(kiv::itemText(tab, sw::kDIState[1]), QStringLiteral("关"));
  SetValue(kK, bDiState, 2, 0);
  ASSERT_TRUE(kiv::test::click(tab, sw::kReadDI));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(tab, sw::kDIState[2]) == QStringLiteral("关"); }));
  ASSERT_TRUE(kiv::test::click(page, kiv::later_series::switchpageids::kClearAlarms));
  EXPECT_EQ(LogCount(QStringLiteral("清AI报警状态成功")), 1);
  EXPECT_EQ(LogModel(QStringLiteral("清AI报警状态成功")), QStringLiteral("QMR-339D-K"));
}

TEST_F(AnalogSwitch, WatchdogTimeGoesToItsRegisterInsideItsRange) {
  CAnalogSwitchPage* page = Open(kCodeA, kA);
  ASSERT_NE(page, nullptr);
  const struct {
    const char* text;
    uint32_t written;  // 99: refused
  } cases[] = {{"25", 25}, {"70000", 99}, {"abc", 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    SetScalar(kA, sSafeTime, 99);
    kiv::setItemText(page, regids::kWatchdog, QString::fromUtf8(c.text));
    kiv::test::click(page, regids::kSetWatchdog);
    EXPECT_EQ(Scalar(kA, sSafeTime), c.written);
    EXPECT_EQ(m_boxes.count(), c.written == 99 ? 1 : 0);
  }
}

// CSV titles by display format without conversion: the range's unit, the bare channel, the custom
// unit under the channel's own name, and no field for a format the page does not know.
TEST_F(AnalogSwitch, CsvTitlesFollowEachChannelsDisplayFormat) {
  CAnalogSwitchPage* page = Open(kCodeK, kOldK);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Record(3).wRange == 11; }));  // the ranges are read
  page->m_ChannelFormat[1].nFormat = kiv::analog::kShowCustom;
  page->m_ChannelFormat[1].strUnit = QStringLiteral("L/min");
  page->m_ChannelParam[1].strName = QStringLiteral("Flow");
  page->m_ChannelFormat[2].nFormat = 1;
  page->m_ChannelFormat[3].nFormat = 5;
  EXPECT_EQ(page->CsvHeader(), kiv::test::CsvFields({"Time", "AI0(V)", "Flow(L/min)", "AI2"}));
}

}  // namespace

namespace {

class AnalogSwitchDemo : public AnalogPages {
 protected:
  AnalogSwitchDemo() { m_demoBus = true; }
};

TEST_F(AnalogSwitchDemo, BothPagesReadTheirModulesAndAreSaved) {
  for (const auto& [code, address, name] : {std::tuple{kCodeK, 116, "QMR-339D-K"}, std::tuple{kCodeA, 117, "QMR-339D-A"}}) {
    SCOPED_TRACE(name);
    auto* page = OpenPage<CAnalogSwitchPage>(code, address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->StartRead(); }));
    // Every channel starts in one of the module's ranges, so every row names it.
    CAIList* list = page->AIList();
    ASSERT_NE(list, nullptr);
    for (int ch = 0; ch < list->ChannelCount(); ++ch)
      EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(list->m_pRows[size_t(ch)], CAIDlg::IDC_RANGE).isEmpty(); }))
          << "AI" << ch;
    kiv::setItemText(page, regids::kInterval, QStringLiteral("200"));
    ASSERT_TRUE(Acquire(page, 2));
    // Twelve-bit codes: every value lies inside its range (all of them within 0..20).
    for (int ch = 0; ch < list->ChannelCount(); ++ch) {
      EXPECT_GE(page->Record(ch).fValue, 0.0f) << "AI" << ch;
      EXPECT_LE(page->Record(ch).fValue, 20.0f) << "AI" << ch;
    }
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1_AI.png").arg(name))));
    auto* tab = kiv::itemAs<QTabWidget>(page, regids::kTab);
    ASSERT_NE(tab, nullptr);
    tab->setCurrentIndex(1);
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1_switch.png").arg(name))));
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

// Started while its module was silent: a Start after the module answers reads what the first pass
// could not (the settings, the relays' states, power-on and safe values, the inputs) and acquires.
TEST_F(AnalogSwitch, AStartAfterAFailedStartReadsAgainAndAcquires) {
  for (const Page339& p : kPages339) {
    SCOPED_TRACE(p.name);
    SetValue(p.address, bDoState, 0, 1);
    SetValue(p.address, bDoSafe, 0, 1);
    SetValue(p.address, bDiState, 0, 1);
    SetSilent(p.address, true);
    auto* page = OpenPage<CAnalogSwitchPage>(p.code, p.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Ready(page) && kiv::isItemEnabled(page, regids::kStart); }));
    kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
    const int failed = LogCount(QStringLiteral("读取AI量程失败"));
    ASSERT_TRUE(kiv::test::click(page, regids::kStart));  // on: the pass again, on the silent module
    ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取AI量程失败")) > failed && Ready(page); }));
    SetSilent(p.address, false);
    ASSERT_TRUE(kiv::test::click(page, regids::kStart));  // off
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::isItemEnabled(page, regids::kStart); }));
    EXPECT_TRUE(Acquire(page, 2));
    EXPECT_EQ(kiv::itemText(page, regids::kWatchdog), QString::number(Scalar(p.address, sSafeTime)));
    CSwitchTabDlg* tab = page->SwitchTab();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(tab, sw::kDOState[0]) == QStringLiteral("1"); }));
    EXPECT_EQ(kiv::itemText(tab, sw::kDOState[1]), QStringLiteral("0"));
    EXPECT_EQ(page->m_DOChannel[0].nSafeValue, 1);
    EXPECT_EQ(page->m_DOChannel[0].nPowerOnValue, 0);
    if (tab->Inputs() > 0) {
      EXPECT_EQ(kiv::itemText(tab, sw::kDIState[0]), QStringLiteral("开"));
    }
    ClosePage(page);
  }
}

// The inputs read on the page's cycle are not read while the module is silent, and come back with it.
TEST_F(AnalogSwitch, TheInputsReadOnTheCycleAreNotReadWhileTheModuleIsSilent) {
  SetValue(kK, bDiState, 2, 1);
  CAnalogSwitchPage* page = Open(kCodeK, kK);
  ASSERT_NE(page, nullptr);
  CSwitchTabDlg* tab = page->SwitchTab();
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(kiv::test::click(tab, sw::kReadDI));  // read on the cycle
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(tab, sw::kDIState[2]) == QStringLiteral("开"); }));
  SetSilent(kK, true);
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    for (int ch = 0; ch < 4; ++ch)
      if (!kiv::itemText(tab, sw::kDIState[ch]).isEmpty()) return false;
    return true;
  }));
  SetSilent(kK, false);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(tab, sw::kDIState[2]) == QStringLiteral("开"); }));
  ASSERT_TRUE(kiv::test::click(tab, sw::kReadDI));
  ClosePage(page);
}

// A live alarm lamp whose state read is refused goes to its unknown picture (not the state read
// before) and shows the module's state again with the next answered read.
TEST_F(AnalogSwitch, AnAlarmLampWhoseStateReadFailsIsUnknown) {
  constexpr int kStates = 400;  // discrete inputs of the alarm states
  for (const Page339& p : {kPages339[0], kPages339[1]}) {
    SCOPED_TRACE(p.name);
    CAnalogSwitchPage* page = Open(p.code, p.address);
    ASSERT_NE(page, nullptr);
    auto* lamp = kiv::itemAs<kiv::StatePicture>(page->AIList()->m_pRows[0], CAIDlg::IDC_LAMP);
    ASSERT_NE(lamp, nullptr);
    ASSERT_TRUE(Acquire(page, 1));
    const kiv::PictureState read = page->Record(0).byAlarmState ? kiv::PictureState::On : kiv::PictureState::Off;
    EXPECT_EQ(lamp->state(), read);
    const auto refuse = [&](int reg) {
      WithModule(p.address, [reg](sim::SimModule& m, sim::CallModule&) {
        m.faults.refuseFunction = reg ? 2 : 0;
        return m.faults.refuseRegister = reg;
      });
    };
    refuse(kStates);
    ASSERT_TRUE(Acquire(page, 2));
    EXPECT_EQ(lamp->state(), kiv::PictureState::Unknown);
    EXPECT_GE(LogCount(QStringLiteral("读取AI报警状态失败")), 1);
    refuse(0);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return lamp->state() == read; }));
    kiv::test::click(page, regids::kStart);  // off
    ClosePage(page);
  }
}
