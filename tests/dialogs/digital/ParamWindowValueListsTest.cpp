// The parameter window makes the DO value lists from their class names: the DO branch over the
// four-channel linkage module, the alarm branch over the AC current module.
#include "dialogs/digital/CDOAlarmList.h"
#include "dialogs/digital/CDOSingleFunList.h"
#include "dialogs/digital/CDelayList.h"
#include "dialogs/digital/CDlgDO_SafeAndPowerList.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "tests/dialogs/digital/BatchListFixture.h"

namespace batchtest {
namespace {

using namespace kiv::batch;

// Must differ from k3387, because one window drives both modules over the same port.
constexpr int k3650 = 5;

// Opens one parameter window on a page for k3387 and adds two branches to it: four DO records for
// that module and two alarm records for k3650.
class ParamWindowValueLists : public BatchLists {
 protected:
  // Filled in the constructor so that the extra module is already listed when BatchLists::SetUp
  // runs.
  ParamWindowValueLists() { m_modules = {{k3650, 0xC8452CE0, nullptr, "AI=8\nDO=2"}}; }
  void SetUp() override {
    BatchLists::SetUp();
    m_page = std::make_unique<CBaseDlgClass>();
    m_page->SetContext(Context());
    m_page->m_nAddress = k3387;
    m_page->m_nComPort = kCom;
    ASSERT_TRUE(m_page->Create(0, nullptr));
    // The flags are set before the window opens, because the categories are added from these
    // records during that call.
    for (auto& d : m_do)
      d.bHasSafePowerOn = d.bHasJogDelay = d.bHasFlashClose = d.bHasFlashBreak = d.bHasHighToLowDelay =
          d.bHasLowToHighDelay = 1;
    for (auto& d : m_alarm) d.bHasAlarm = 1;
    kiv::param::OpenParamWindow(m_page.get(), m_window,
                                {.lists = {kiv::dialogs_digital::ParamListMakers()}, .addCategories = [this](CDlgParam& w) {
                                   w.AddDOCategories(m_do.data(), 4, "QMR-3387D");
                                   // The page holds k3387's address, so the alarm branch is given
                                   // its own port, model and address.
                                   w.Frame()->AddDOAlarmCategories(m_alarm.data(), 2, m_port, "QMR-3650N", k3650, nullptr);
                                 }});
  }
  void TearDown() override {
    // The window goes before the page it was opened on, and both go before the fixture's own
    // teardown.
    m_window.reset();
    m_page.reset();
    BatchLists::TearDown();
  }
  // Each instantiation is a plain function, so the table below can store it as a pointer; a null
  // widget gives false.
  template <class List>
  static bool Is(QWidget* w) {
    return dynamic_cast<List*>(w) != nullptr;
  }
  QWidget* List(const char* text) const { return m_window->Frame()->m_pFormView->List(QString::fromUtf8(text)); }

  std::array<SDigitalChannelParam, 4> m_do{};
  std::array<SDigitalChannelParam, 2> m_alarm{};
  std::unique_ptr<CBaseDlgClass> m_page;
  std::unique_ptr<CDlgParam> m_window;
};

TEST_F(ParamWindowValueLists, EveryCategoryGetsItsList) {
  struct Expected {
    const char* text;
    bool (*is)(QWidget*);
    int rows;
  };
  // The row counts follow the record counts passed in SetUp: 4 for the DO branch, 2 for the alarm
  // branch.
  const Expected lists[] = {
      {"上电值和安全值", Is<CDlgDO_SafeAndPowerList>, 4}, {"点动延时", Is<CDlgDO_ClickDelayList>, 4},
      {"闪闭模式", Is<CDlgDO_FlashOFFList>, 4},          {"闪断模式", Is<CDlgDO_FlashBreakList>, 4},
      {"高到低延时", Is<CDOHiToLowDelayList>, 4},        {"低到高延时", Is<CDOLowToHiDelayList>, 4},
      {"DO报警设置", Is<CDOAlarmList>, 2},
  };
  for (const Expected& e : lists) {
    SCOPED_TRACE(e.text);
    EXPECT_TRUE(e.is(List(e.text)));
    auto* list = qobject_cast<CBatchList*>(List(e.text));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), e.rows);
  }
  // Checked apart from the table, whose loop also requires a CBatchList.
  auto* single = qobject_cast<CDOSingleFunList*>(List("DO参数设置"));
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->RowCount(), 2);

  auto* jog = qobject_cast<CBatchList*>(List("点动延时"));
  // 300 set in the module at channel 2 must arrive in m_do[2], which shows that the list reads
  // k3387 into the window's records.
  SetValue(k3387, qmrmap::bDoJogDelay, 2, 300);
  ASSERT_TRUE(RunWorker(jog, IDC_GET_ALL));
  EXPECT_EQ(m_do[2].nJogDelay, 300);
  auto* alarm = qobject_cast<CBatchList*>(List("DO报警设置"));
  // The same check at the other address: mode 2 on channel 1 of k3650 must reach m_alarm[1].
  SetValue(k3650, qmrmap::bDoAlarmMode, 1, 2);
  ASSERT_TRUE(RunWorker(alarm, IDC_GET_ALL));
  EXPECT_EQ(m_alarm[1].alarm.wAlarmMode, 2);
  EXPECT_TRUE(LogTexts().isEmpty());
}

}  // namespace
}  // namespace batchtest
