// A user's first session with the demo bus, step by step, saved as PNGs for looking at
// (screens/walk-*.png in the build folder): port page, search with its progress, module nodes and pages,
// module information, delete; the frame at 1280x800 and 1920x1080. Checks what a user would
// see break: texts cut, controls outside their window, panes without room.
#include "app/CAboutDlg.h"
#include "app/CCOMInfoDlg.h"
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CModuleInfoDlg.h"
#include "app/CModuleView.h"
#include "app/CPackageList.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "app/CSearchDlg.h"
#include "platform/DialogBuilder.h"
#include "tests/support/DialogHook.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString screenPath(const QString& name) {
  return kiv::test::screenFile(QStringLiteral("walk-") + name + QStringLiteral(".png"));
}

// Every visible label and button of a window shows its whole text and lies inside the window.
void ExpectTextsFit(QWidget* window, const char* what) {
  const QRect inside = window->rect();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->width() <= 0) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) text = label->text();
    else if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
      continue;
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    if (text.isEmpty() || text.contains(QLatin1Char('<'))) continue;
    text.remove(QLatin1Char('&'));
    const int need = w->fontMetrics().horizontalAdvance(text);
    EXPECT_LE(need, w->width() + 1) << what << ": \"" << text.toStdString() << "\" is cut";
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    EXPECT_TRUE(inside.contains(r)) << what << ": \"" << text.toStdString() << "\" lies outside";
  }
}

class WalkthroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    ASSERT_TRUE(theApp.InitInstance({QStringLiteral("--demo")}));
    frame = theApp.m_pMainWnd;
    doc = theApp.m_pDoc;
    tree = qobject_cast<CModuleView*>(frame->m_pPanes[0]);
    com = theApp.m_nDemoComPort;
    ASSERT_GT(com, 0);
    ASSERT_NE(tree, nullptr);
    frame->showNormal();
    frame->resize(1280, 800);
    kiv::test::processEvents();
  }
  void TearDown() override {
    if (theApp.m_pMainWnd) theApp.m_pMainWnd->close();
    theApp.ExitInstance();
  }
  void Grab(const QString& name, QWidget* w = nullptr) {
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(w ? w : frame, screenPath(name)));
  }
  // Selects the demo port and searches it from address 1 as the user does, with the dialog shown;
  // stops once `done` holds (by default: the first six modules are in; the rest of the addresses are silent).
  void SearchDemoPort(std::function<bool()> done = {}) {
    if (!done) done = [this] { return tree->PortNode(com)->childCount() >= 6; };
    tree->setCurrentItem(tree->PortNode(com));
    kiv::test::processEvents();
    CSearchDlg dlg(frame);
    dlg.show();
    ASSERT_TRUE(kiv::item(&dlg, 1016)->isEnabled());
    auto* search = qobject_cast<QPushButton*>(kiv::item(&dlg, 1016));
    search->click();
    ASSERT_TRUE(kiv::test::waitUntil(done));
    Grab(QStringLiteral("03-search-running"), &dlg);
    ExpectTextsFit(&dlg, "search dialog");
    search->click();  // "停止"
    ASSERT_TRUE(kiv::test::waitUntil([&] { return dlg.IsIdle(); }));
    qobject_cast<QPushButton*>(kiv::item(&dlg, 2591))->click();
    ASSERT_NE(FindPortByCom(com), nullptr);
  }

  kiv::DialogHook hook;
  CRS485Frame* frame = nullptr;
  CRS485Doc* doc = nullptr;
  CModuleView* tree = nullptr;
  int com = 0;
};

TEST_F(WalkthroughTest, PortSearchModulesInfoAndDeleteReadWell) {
  Grab(QStringLiteral("01-frame"));
  ExpectTextsFit(frame, "frame");
  EXPECT_FALSE(frame->windowIcon().pixmap(32, 32).isNull()) << "the frame has no icon";

  tree->setCurrentItem(tree->PortNode(com));
  kiv::test::processEvents();
  ASSERT_NE(doc->m_pCurPage, nullptr);
  Grab(QStringLiteral("02-port-page"));
  ExpectTextsFit(doc->m_pCurPage, "port settings page");

  SearchDemoPort();
  QTreeWidgetItem* portNode = tree->PortNode(com);
  ASSERT_GE(portNode->childCount(), 6);
  // Packets shown from the port page: the pages' polling fills the packet list.
  tree->setCurrentItem(portNode);
  kiv::test::processEvents();
  ASSERT_TRUE(kiv::test::click(doc->m_pCurPage, CCOMInfoDlg::IDC_SHOW_PACKETS));
  SearchDemoPort([&] { return doc->m_pPackageList->RowCount() >= 8; });
  Grab(QStringLiteral("04-modules"));

  // Each module node shows a page (or its placeholder) filling the host.
  for (int i = 0; i < portNode->childCount(); ++i) {
    tree->setCurrentItem(portNode->child(i));
    kiv::test::processEvents();
    ASSERT_NE(doc->m_pCurPage, nullptr) << portNode->child(i)->text(0).toStdString();
    EXPECT_TRUE(doc->m_pCurPage->isVisible());
    if (i == 0) Grab(QStringLiteral("05-module-page"));
  }

  // Module information of the first module, as a double click opens it.
  tree->setCurrentItem(portNode->child(0));
  bool infoSeen = false;
  QObject::connect(tree, &CModuleView::moduleInfoDialogOpened, tree, [&](CModuleInfoDlg* dlg) {
    infoSeen = true;
    dlg->show();
    Grab(QStringLiteral("06-module-info"), dlg);
    ExpectTextsFit(dlg, "module information");
    QMetaObject::invokeMethod(dlg, &QDialog::reject, Qt::QueuedConnection);
  });
  emit tree->itemDoubleClicked(portNode->child(0), 0);
  EXPECT_TRUE(infoSeen);

  {
    CAboutDlg about(frame);
    about.show();
    Grab(QStringLiteral("07-about"), &about);
    ExpectTextsFit(&about, "About box");
  }

  // Delete the selected module: its node and page go, closing is allowed again.
  const int before = portNode->childCount();
  tree->setCurrentItem(portNode->child(1));
  kiv::test::processEvents();
  ASSERT_TRUE(frame->Action(CRS485Doc::ID_DELETE_MODULE)->isEnabled());
  frame->Action(CRS485Doc::ID_DELETE_MODULE)->trigger();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return portNode->childCount() == before - 1; }));
  EXPECT_TRUE(frame->CloseEnabled());
  Grab(QStringLiteral("08-deleted"));
}

// A real module page (the older DI module at 12 on the demo bus) and the right-button menus of the
// tree's three node kinds and of both lists.
TEST_F(WalkthroughTest, RealPageAndContextMenusReadWell) {
  SearchDemoPort([this] { return tree->PortNode(com)->childCount() >= 12; });
  QTreeWidgetItem* module = tree->ModuleNode(com, 12);
  ASSERT_NE(module, nullptr);
  tree->setCurrentItem(module);
  kiv::test::processEvents();
  ASSERT_NE(doc->m_pCurPage, nullptr);
  Grab(QStringLiteral("11-real-page"));
  frame->resize(1920, 1080);
  Grab(QStringLiteral("11-real-page-1920x1080"));
  frame->resize(1280, 800);

  // The root and module nodes have a menu, a port node none.
  for (QTreeWidgetItem* node : {tree->RootNode(), module}) {
    tree->setCurrentItem(node);
    const QRect row = tree->visualItemRect(node);
    tree->OnRButtonDown(QPoint(row.left() + tree->iconSize().width() + 8, row.center().y()));
    QMenu* menu = tree->LastContextMenu();
    ASSERT_NE(menu, nullptr) << node->text(0).toStdString();
    kiv::test::processEvents();
    Grab(QStringLiteral("12-menu-%1").arg(node == module ? QStringLiteral("module") : QStringLiteral("root")), menu);
    ExpectTextsFit(menu, "tree menu");
    menu->close();
  }
  AddOperationLog(doc, QStringLiteral("串口"), com, QStringLiteral("打开串口成功"));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return doc->m_pErrorList->RowCount() > 0; }));
  const std::pair<const char*, QMenu*> lists[] = {{"log", doc->m_pErrorList->CreateContextMenu(frame)},
                                                  {"packets", doc->m_pPackageList->CreateContextMenu(frame)}};
  for (const auto& [name, menu] : lists) {
    menu->popup(frame->mapToGlobal(QPoint(400, 600)));
    Grab(QStringLiteral("12-menu-%1").arg(QLatin1String(name)), menu);
    delete menu;
  }
}

// The frame keeps its panes usable at the two common screen sizes: the tree shows a module's whole
// text, the page host and both lists keep room, the progress bar stays over its status pane.
TEST_F(WalkthroughTest, FrameLayoutHoldsAt1280x800And1920x1080) {
  SearchDemoPort();
  tree->setCurrentItem(tree->PortNode(com)->child(0));
  for (const QSize size : {QSize(1280, 800), QSize(1920, 1080), QSize(1280, 800)}) {
    frame->resize(size);
    kiv::test::processEvents();
    tree->setCurrentItem(tree->PortNode(com));
    Grab(QStringLiteral("09-port-page-%1x%2").arg(size.width()).arg(size.height()));
    tree->setCurrentItem(tree->PortNode(com)->child(0));
    Grab(QStringLiteral("09-frame-%1x%2").arg(size.width()).arg(size.height()));
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QWidget* treePane = frame->m_pPanes[0];
    const int textWidth = treePane->fontMetrics().horizontalAdvance(tree->PortNode(com)->child(0)->text(0));
    EXPECT_GE(treePane->width(), textWidth + 40) << name.toStdString();
    EXPECT_GE(frame->m_pPanes[1]->width(), size.width() / 2) << name.toStdString();
    EXPECT_GE(frame->m_pPanes[2]->height(), 120) << name.toStdString();
    EXPECT_GE(frame->m_pPanes[1]->height(), frame->m_pPanes[2]->height()) << name.toStdString();
    for (int pane = 2; pane < 4; ++pane) EXPECT_GE(frame->m_pPanes[pane]->width(), 300) << name.toStdString();
    const QRect bar = frame->m_wndProgress->geometry();
    EXPECT_TRUE(frame->m_wndStatusBar->rect().contains(bar)) << name.toStdString();
  }
}

// Every real page of the demo bus and the port page fit the page host at both screen sizes: no
// scroll bar, the page's frame whole inside the host, also after a wider page was shown.
TEST_F(WalkthroughTest, EveryRealPageFitsTheHost) {
  SearchDemoPort([this] { return tree->PortNode(com)->childCount() >= 16; });
  auto* host = qobject_cast<CModuleGUIView*>(frame->m_pPanes[1]);
  ASSERT_NE(host, nullptr);
  for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
    frame->resize(size);
    for (QTreeWidgetItem* node : {tree->ModuleNode(com, 12), tree->ModuleNode(com, 13), tree->ModuleNode(com, 14),
                                  tree->ModuleNode(com, 15), tree->ModuleNode(com, 16), tree->PortNode(com)}) {
      ASSERT_NE(node, nullptr);
      const QString name = QStringLiteral("%1-%2x%3").arg(node->text(0)).arg(size.width()).arg(size.height());
      SCOPED_TRACE(name.toStdString());
      tree->setCurrentItem(node);
      kiv::test::processEvents();
      QWidget* page = doc->m_pCurPage;
      ASSERT_NE(page, nullptr);
      EXPECT_LE(page->width(), host->viewport()->width());
      EXPECT_FALSE(host->horizontalScrollBar()->isVisible());
      for (QGroupBox* box : page->findChildren<QGroupBox*>()) {
        const QRect inHost(box->mapTo(host->viewport(), QPoint(0, 0)), box->size());
        EXPECT_TRUE(host->viewport()->rect().contains(inHost)) << box->title().toStdString();
      }
      if (node == tree->ModuleNode(com, 13))  // the widest page
        Grab(QStringLiteral("14-widest-page-%1x%2").arg(size.width()).arg(size.height()));
    }
  }
}

// Shrinking or growing the window keeps the shares of the page host and the operation log
// (height) and of the two lists (width); the tree keeps its width.
TEST_F(WalkthroughTest, ResizingTheWindowKeepsThePanesShares) {
  QWidget* const* panes = frame->m_pPanes;
  auto hostShare = [&] { return double(panes[1]->height()) / (panes[1]->height() + panes[2]->height()); };
  auto logShare = [&] { return double(panes[2]->width()) / (panes[2]->width() + panes[3]->width()); };
  const double host = hostShare();
  const double log = logShare();
  const int tree = panes[0]->width();
  for (const QSize size : {QSize(1920, 1080), QSize(1024, 600), QSize(800, 500), QSize(1280, 800)}) {
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    SCOPED_TRACE(name.toStdString());
    frame->resize(size);
    kiv::test::processEvents();
    Grab(QStringLiteral("13-resized-") + name);
    EXPECT_NEAR(hostShare(), host, 0.03);
    EXPECT_NEAR(logShare(), log, 0.03);
    EXPECT_EQ(panes[0]->width(), tree);
  }
}

}  // namespace
