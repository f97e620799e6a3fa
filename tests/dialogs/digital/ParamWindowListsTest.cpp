// The parameter window with this library's lists over the linkage module: the lists it makes talk
// to the module, and the window can be looked at.
#include "dialogs/digital/CDlgDI_DIModeList.h"
#include "dialogs/digital/CDlgDO_LockDoubleList.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "pages/base/CParamTreeView.h"
#include "tests/dialogs/digital/BatchListFixture.h"

#include <QTest>

namespace batchtest {
namespace {

using namespace kiv::batch;

class ParamWindowLists : public BatchLists {
 protected:
  void SetUp() override {
    BatchLists::SetUp();
    m_page = std::make_unique<CBaseDlgClass>();
    m_page->SetContext(Context());
    m_page->m_nAddress = k3877;
    m_page->m_nComPort = kCom;
    ASSERT_TRUE(m_page->Create(0, nullptr));
    ASSERT_EQ(m_page->Port(), m_port);
    m_page->resize(760, 420);  // a page of the host: the list and its row of buttons fit
    for (auto& d : m_di) d.bHasModeFilter = 1;
    for (auto& d : m_do) {
      d.bHasMode = d.bHasExtendedModes = 1;
      d.bHasDualNonLatching = d.bHasDualSelfLatching = 1;
    }
    m_di[1].nMode = 3;
    kiv::param::OpenParamWindow(m_page.get(), m_window,
                                {.lists = {kiv::dialogs_digital::ParamListMakers()}, .addCategories = [this](CDlgParam& w) {
                                   w.AddDICategories(m_di.data(), 2, kCode3877, m_port, "QMR-3877D", k3877);
                                   w.AddDOCategories(m_do.data(), 2, "QMR-3877D");
                                 }});
  }
  void TearDown() override {
    m_window.reset();
    m_page.reset();
    BatchLists::TearDown();
  }
  CFrameParamView* View() const { return m_window->Frame()->m_pFormView; }
  void Select(const QString& text) {
    CParamTreeView* tree = m_window->Frame()->m_pTreeView;
    tree->setCurrentItem(tree->FindItem(text));
  }

  std::array<SDIChannelData, 2> m_di{};
  std::array<SDigitalChannelParam, 2> m_do{};
  std::unique_ptr<CBaseDlgClass> m_page;
  std::unique_ptr<CDlgParam> m_window;  // after the records: it goes first
};

TEST_F(ParamWindowLists, TheWindowsListsEditTheRecordsAndTheModule) {
  auto* modes = qobject_cast<CDlgDI_DIModeList*>(View()->List("DI模式"));
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->RowCount(), 2);
  EXPECT_EQ(Shown(modes, 1), "高到低锁存");
  // Channel 0's mode never read: applying it writes nothing (no 0xFFFFFFFF to every channel) and
  // says so.
  SetValue(k3877, qmrmap::bDiMode, 1, 3);
  Requests();
  kiv::test::click(modes, IDC_APPLY_ALL);
  kiv::test::processEvents();
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Value(k3877, qmrmap::bDiMode, 1), 3u);
  EXPECT_EQ(LogTexts(), QStringList{"DI0未读取,未应用到所有通道"});
  ClearLog();
  m_di[0].nMode = 0;
  ASSERT_TRUE(RunWorker(modes, IDC_APPLY_ALL));
  EXPECT_EQ(Value(k3877, qmrmap::bDiMode, 1), 0u);
  EXPECT_EQ(m_di[1].nMode, 0);

  auto* lock = qobject_cast<CDlgDO_LockDoubleList*>(View()->List("双机自锁联动"));
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->RowCount(), 1);
  WithModule(k3877, [](sim::SimModule&, sim::CallModule& c) { c.scalar(qmrmap::sDoDualMode) = 1; });
  ASSERT_TRUE(RunWorker(lock, IDC_GET_ALL));
  EXPECT_EQ(m_do[0].nDualMode, 1);
  EXPECT_EQ(m_do[1].nDualMode, 0) << "the window's lock list has one row";
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(ParamWindowLists, ClosingTheWindowDuringAWorkerWaitsForIt) {
  auto* modes = qobject_cast<CBatchList*>(View()->List("DO模式"));
  ASSERT_NE(modes, nullptr);
  ASSERT_TRUE(kiv::test::choose(modes->Row(1), 1345, 3));
  Requests();
  ASSERT_TRUE(kiv::test::click(modes, IDC_SET_ALL));  // channel 0 never read, nothing chosen
  kiv::test::processEvents();
  EXPECT_TRUE(Requests().empty());
  m_do[0].nMode = 0;
  ASSERT_TRUE(kiv::test::click(modes, IDC_SET_ALL));
  m_window.reset();  // as the page does when it goes
  EXPECT_EQ(Value(k3877, qmrmap::bDoMode, 1), 7u);
  EXPECT_EQ(m_do[1].nMode, 7);
}

// Esc in a list hides it, Enter does nothing; a click on its category, or choosing it again, shows
// it again. The keys
// reach the list from a row's control, as a user presses them.
TEST_F(ParamWindowLists, EscHidesAListAndItsCategoryShowsItAgain) {
  m_window->show();
  for (const char* item : {"DI模式", "DO模式", "滤波"}) {
    SCOPED_TRACE(item);
    Select(item);
    kiv::test::processEvents();
    auto* list = qobject_cast<CBatchList*>(View()->List(QString::fromUtf8(item)));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    QWidget* control = list->Row(0)->findChildren<QWidget*>().value(1);
    ASSERT_NE(control, nullptr);
    QTest::keyClick(control, Qt::Key_Return);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(m_window->isVisible());
    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(m_window->isVisible()) << "the window stays";
    // A click on the category still chosen shows the list again.
    CParamTreeView* tree = m_window->Frame()->m_pTreeView;
    QTreeWidgetItem* chosen = tree->FindItem(QString::fromUtf8(item));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(chosen).center());
    kiv::test::processEvents();
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    Select(QString::fromUtf8(item) == "DI模式" ? "DO模式" : "DI模式");
    Select(item);
    kiv::test::processEvents();
    EXPECT_TRUE(list->isVisible());
  }
}

TEST_F(ParamWindowLists, Screens) {
  for (const char* item : {"DO模式", "滤波"}) {
    Select(item);
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(m_window.get(), kiv::test::screenFile(QString("param-window-%1.png").arg(
                                                          item == QString("滤波") ? "di-latch" : "do-mode"))));
  }
}

}  // namespace
}  // namespace batchtest
