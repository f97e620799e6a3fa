#include "app/CCOMInfoDlg.h"
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/PageFactory.h"
#include "pages/base/CBaseDlgClass.h"
#include "platform/Dialogs.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>


#include <set>
#include <string>

using namespace kiv::pages;

namespace {

// Codes whose rows make plain pages here (placeholders while their classes are not built), so the
// host is tested apart from what a model's page does in its initialisation; once every row is
// built, two small digital pages (the tests size the host by the page, not the page by the host).
uint32_t SimplePageCode(int n) {
  const auto table = PageTable();
  for (auto it = table.rbegin(); it != table.rend(); ++it)
    if (!CreatorOf(*it) && it->box == PageBox::None && n-- == 0) return it->code;
  return n == 0 ? 0x3425 : 0x3116;
}
const uint32_t kCodeA = SimplePageCode(0);
const uint32_t kCodeB = SimplePageCode(1);

// A document with an operation log and a shown page host, as the frame wires them.
class PageHost : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    theApp.m_pDoc = &m_doc;
    m_log = new CErrorList(&m_doc);
    m_log->OnInitialUpdate();
    m_log->InitColumns();
    m_doc.m_pErrorList = m_log;
    m_host = new CModuleGUIView(&m_doc);
    m_host->OnInitialUpdate();
    m_host->resize(900, 700);
    m_host->show();
    kiv::test::processEvents();
  }
  void TearDown() override {
    m_host->DestroyAllPages();
    delete m_host;
    m_doc.m_pErrorList = nullptr;
    delete m_log;
    theApp.m_pDoc = nullptr;
    SetPortSettingsHooks({});
  }
  QWidget* Show(int address, int port, uint32_t code) {
    CModuleGUIView::ShowModulePage(address, port, m_host, code);
    return m_doc.m_pCurPage;
  }
  int VisiblePages() const {
    int n = 0;
    for (QWidget* page : m_host->m_PageList) n += page->isVisible() ? 1 : 0;
    return n;
  }

  kiv::DialogHook m_boxes;
  CRS485Doc m_doc;
  CErrorList* m_log = nullptr;
  CModuleGUIView* m_host = nullptr;
};

TEST_F(PageHost, InitialUpdateRegistersTheHostInTheDocument) { EXPECT_EQ(m_doc.m_pGUIView, m_host); }

TEST_F(PageHost, ReselectingAModuleShowsTheSamePageObject) {
  QWidget* a = Show(1, 3, kCodeA);
  ASSERT_NE(a, nullptr);
  a->setProperty("earlierInput", 42);  // stands for what the user typed
  QWidget* b = Show(2, 3, kCodeB);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());

  EXPECT_EQ(Show(1, 3, kCodeA), a);
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(a->property("earlierInput").toInt(), 42);
  EXPECT_EQ(m_host->m_PageList.size(), 2);
  EXPECT_EQ(a->parentWidget(), m_host->GetPageParent());
  EXPECT_EQ(a->pos(), QPoint(0, 0));
}

TEST_F(PageHost, PagesAreKeyedByPortAndAddress) {
  QWidget* first = Show(5, 1, kCodeA);
  QWidget* second = Show(5, 2, kCodeA);
  EXPECT_NE(first, second);
  EXPECT_EQ(m_host->m_PageList.size(), 2);
  // Found again on the same port (a second search): the one page is reused, whatever the code.
  EXPECT_EQ(Show(5, 1, kCodeA), first);
  EXPECT_EQ(m_host->m_PageList.size(), 2);
  EXPECT_EQ(m_host->FindModulePage(2, 5), second);
  EXPECT_EQ(m_host->FindModulePage(3, 5), nullptr);
}

TEST_F(PageHost, RootHidesThePageAndKeepsItCurrent) {
  QWidget* a = Show(1, 3, kCodeA);
  CModuleGUIView::ShowModulePage(0xFFFF, 0xFFFF, m_host, 0xFFFF);
  EXPECT_FALSE(a->isVisible());
  EXPECT_EQ(m_doc.m_pCurPage, a);
  EXPECT_EQ(Show(1, 3, kCodeA), a);
  EXPECT_TRUE(a->isVisible());
}

TEST_F(PageHost, UnsupportedModelShowsItsMessageAndAnEmptyHost) {
  SetWebSiteAddress("http://modules.test");
  QWidget* a = Show(1, 3, kCodeA);
  m_boxes.clear();
  CModuleGUIView::ShowModulePage(7, 3, m_host, 0x3908);  // model part 3908C has no page
  ASSERT_EQ(m_boxes.count(), 1);
  EXPECT_EQ(m_boxes.messages().front(),
            QStringLiteral("当前软件不支持此型号设备。\r\n请到官网下载最新版本软件。http://modules.test ->下载中心 "
                           "->产品驱动 ->搜索“8642K”。"));
  EXPECT_EQ(VisiblePages(), 0);
  EXPECT_EQ(m_host->m_PageList.size(), 1);
  EXPECT_EQ(m_doc.m_pCurPage, a);  // unchanged, only hidden
}

TEST_F(PageHost, NotSupportedRowsShowTheirBoxAfterCreationAndBeforeListing) {
  struct Case {
    uint32_t code;
    QString text;
  };
  const Case cases[] = {
      {0x237ED107, "此版本上位机程序尚不支持此型号，请联系您的供货商，我们会尽快处理此情况。"},
      {0xC79A6FE7, "此版本上位机程序暂不支持此型号，请联系您的供货商，我们会尽快处理此情况。"},
  };
  int address = 10;
  for (const Case& c : cases) {
    QWidget* shown = Show(1, 3, kCodeA);  // the page the user was on
    int listedAtBox = -1, pagesMadeAtBox = -1, visibleAtBox = -1;
    QString title;
    kiv::DialogHandler previous = kiv::setDialogHandler([&](const kiv::DialogRequest& r) {
      EXPECT_EQ(r.text, c.text);
      title = r.caption;
      listedAtBox = int(m_host->m_PageList.size());
      pagesMadeAtBox = int(m_host->GetPageParent()->findChildren<CBaseDlgClass*>(Qt::FindDirectChildrenOnly).size());
      visibleAtBox = VisiblePages();
      return kiv::DialogAnswer{kiv::IDOK, {}};
    });
    const int before = int(m_host->m_PageList.size());
    QWidget* page = Show(address, 1, c.code);
    kiv::setDialogHandler(previous);
    EXPECT_EQ(listedAtBox, before) << std::hex << c.code;
    EXPECT_EQ(pagesMadeAtBox, before + 1) << std::hex << c.code;
    EXPECT_EQ(visibleAtBox, 0) << "the box comes over no other module's page";
    EXPECT_FALSE(shown->isVisible());
    ASSERT_NE(FindPageRow(c.code), nullptr);
    EXPECT_EQ(title, CBaseDlgClass::ModuleTitle(QString::fromUtf8(FindPageRow(c.code)->model), 1, address));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(int(m_host->m_PageList.size()), before + 1);
    ++address;
  }
}

TEST_F(PageHost, PortSettingsPageIsMadeOnceAndRefreshedOnEverySelection) {
  int made = 0, refreshed = 0;
  SetPortSettingsHooks({[&](QWidget* parent) { ++made; return new QLabel("port settings", parent); },
                        [&](QWidget*) { ++refreshed; }});
  QWidget* module = Show(1, 3, kCodeA);
  QWidget* settings = Show(0, 3, 0);
  EXPECT_EQ(Show(0, 4, 0), settings);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(refreshed, 2);
  EXPECT_FALSE(module->isVisible());
  EXPECT_TRUE(settings->isVisible());
  EXPECT_EQ(m_host->GetPortSettingsPage(), settings);
  // Address 0 on the port never finds the port settings page as a module page.
  EXPECT_EQ(m_host->FindModulePage(3, 0), nullptr);
}

// A page chosen in the tree opens at its top left, not where the page before it was scrolled to;
// the page shown again after the root keeps its place.
TEST_F(PageHost, AnotherPageOpensAtItsTopLeft) {
  m_host->resize(120, 90);  // smaller than any page: the host scrolls
  QWidget* a = Show(1, 3, kCodeA);
  kiv::test::processEvents();
  QScrollBar* across = m_host->horizontalScrollBar();
  QScrollBar* down = m_host->verticalScrollBar();
  ASSERT_GT(down->maximum(), 40);
  ASSERT_GT(across->maximum(), 40);
  across->setValue(40);
  down->setValue(40);
  Show(0xFFFF, 0xFFFF, 0xFFFF);
  EXPECT_EQ(Show(1, 3, kCodeA), a);
  EXPECT_EQ(down->value(), 40);
  Show(2, 3, kCodeB);
  kiv::test::processEvents();
  EXPECT_EQ(across->value(), 0);
  EXPECT_EQ(down->value(), 0);
  down->setValue(40);
  m_doc.m_nCurComPort = 3;
  Show(0, 3, 0);
  kiv::test::processEvents();
  EXPECT_EQ(down->value(), 0);
}

TEST_F(PageHost, PortNodeShowsThePortSettingsPageAtTheOrigin) {
  QWidget* module = Show(1, 3, kCodeA);
  m_doc.m_nCurComPort = 3;
  QWidget* settings = Show(0, 3, 0);
  ASSERT_NE(qobject_cast<CCOMInfoDlg*>(settings), nullptr);
  EXPECT_TRUE(settings->isVisible());
  EXPECT_FALSE(module->isVisible());
  EXPECT_EQ(Show(0, 3, 0), settings);
  EXPECT_EQ(m_host->m_PageList.size(), 2);
  EXPECT_TRUE(kiv::test::grabToPng(m_host, kiv::test::screenFile("port_settings_page.png")));
}

TEST_F(PageHost, PagesGoWithTheirPortOrTheDocument) {
  SetPortSettingsHooks({[](QWidget* parent) { return new QLabel("port settings", parent); }, {}});
  Show(0, 1, 0);
  Show(1, 1, kCodeA);
  Show(2, 1, kCodeB);
  QWidget* other = Show(1, 2, kCodeA);
  QWidget* current = Show(2, 1, kCodeB);

  EXPECT_EQ(m_host->DestroyPagesOfPort(1), 2);
  EXPECT_EQ(m_doc.m_pCurPage, nullptr);  // the destroyed page was current
  EXPECT_EQ(m_host->m_PageList.size(), 2);
  EXPECT_EQ(m_host->FindModulePage(2, 1), other);
  EXPECT_NE(m_host->GetPortSettingsPage(), nullptr);
  (void)current;

  EXPECT_TRUE(m_host->DestroyModulePage(2, 1));
  EXPECT_FALSE(m_host->DestroyModulePage(2, 1));
  m_host->DestroyAllPages();
  EXPECT_TRUE(m_host->m_PageList.isEmpty());
  EXPECT_EQ(m_host->GetPortSettingsPage(), nullptr);
}

// Pages grow with the host (maximized) and go back to their own size when it shrinks (restored):
// never smaller than that size, so a small host scrolls over the page, and no scroll bars are left
// over from a larger window.
TEST_F(PageHost, PagesGrowWithTheHostAndReturnToTheirOwnSize) {
  QWidget* page = Show(1, 3, kCodeA);
  m_host->resize(120, 90);
  kiv::test::processEvents();
  const QSize own = page->size();  // larger than the tiny host: the view scrolls over it
  ASSERT_GT(own.width(), m_host->viewport()->width());
  EXPECT_GT(m_host->horizontalScrollBar()->maximum(), 0);
  const QSize frame = m_host->size() - m_host->viewport()->size();  // frame and scroll bars
  m_host->resize(1600, 1000);
  kiv::test::processEvents();
  EXPECT_EQ(page->size(), m_host->viewport()->size());
  m_host->resize(120, 90);
  kiv::test::processEvents();
  EXPECT_EQ(page->size(), own);
  m_host->resize(own + frame + QSize(20, 20));  // a host a little larger than the page
  kiv::test::processEvents();
  ASSERT_TRUE(QRect(QPoint(), m_host->viewport()->size()).contains(QRect(QPoint(), own)));
  EXPECT_EQ(page->size(), m_host->viewport()->size());
  EXPECT_EQ(m_host->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(m_host->horizontalScrollBar()->maximum(), 0);
  // A page that makes itself larger keeps that size when the host shrinks.
  const QSize larger = own + QSize(100, 100);
  page->resize(larger);
  m_host->resize(600, 400);
  kiv::test::processEvents();
  EXPECT_EQ(page->size(), larger);
}

// A page whose contents grow after it was shown (panels made when its first reads come in) is
// fitted again: nothing in it is squeezed and the view scrolls over all of it.
// A page's button that disables itself when pressed ("开始采集") hands the focus on to the next
// control: the page stays where the user sees it, however far that control lies. A Tab still brings
// the control it reaches into view.
TEST_F(PageHost, AControlThatGoesHandsTheFocusOnWithoutScrollingThePage) {
  QWidget* page = Show(1, 3, kCodeA);
  if (!page->layout()) new QVBoxLayout(page);
  auto* start = new QPushButton(QStringLiteral("开始采集"), page);
  auto* gap = new QWidget(page);
  gap->setMinimumHeight(3 * m_host->viewport()->height());
  auto* far = new QPushButton(QStringLiteral("停止采集"), page);
  page->layout()->addWidget(start);
  page->layout()->addWidget(gap);
  page->layout()->addWidget(far);
  m_host->activateWindow();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return m_host->verticalScrollBar()->maximum() > 0; }));
  page->setEnabled(true);  // a page of no port is disabled as a whole; the host's rule is what is tested
  QScrollBar* bar = m_host->verticalScrollBar();
  const int y = start->mapTo(m_host->widget(), QPoint(0, 0)).y();
  bar->setValue(std::min(bar->maximum(), std::max(0, y - 20)));
  const int before = bar->value();
  start->setFocus();
  ASSERT_TRUE(start->hasFocus());
  start->setEnabled(false);
  kiv::test::processEvents();
  EXPECT_TRUE(far->hasFocus());
  EXPECT_EQ(bar->value(), before);

  start->setEnabled(true);
  start->setFocus();
  QTest::keyClick(start, Qt::Key_Tab);
  kiv::test::processEvents();
  ASSERT_TRUE(far->hasFocus());
  EXPECT_GT(bar->value(), before) << "the control the Tab reached is brought into view";
}

TEST_F(PageHost, APageThatGrowsAfterItIsShownIsFittedAgain) {
  QWidget* page = Show(1, 3, kCodeA);
  m_host->resize(600, 400);
  kiv::test::processEvents();
  if (!page->layout()) new QVBoxLayout(page);
  auto* grown = new QWidget(page);
  grown->setMinimumSize(700, 1200);
  page->layout()->addWidget(grown);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->height() >= 1200; }));
  EXPECT_GE(page->width(), 700);
  EXPECT_GT(m_host->verticalScrollBar()->maximum(), 0);
  EXPECT_GT(m_host->horizontalScrollBar()->maximum(), 0);
}

// A shown page that grows later (its panels made when its first reads are in) is sized again to
// its new own size, and the host scrolls over the whole of it: nothing squashed or cut off.
TEST_F(PageHost, APageThatGrowsAfterItIsShownIsSizedAgainAndScrolled) {
  QWidget* page = Show(1, 3, kCodeA);
  ASSERT_NE(page->layout(), nullptr);
  const int viewportHeight = m_host->viewport()->height();
  ASSERT_LE(page->height(), viewportHeight);
  auto* frame = new QWidget(page);  // a frame of the page, empty until the late part comes
  auto* frameLayout = new QVBoxLayout(frame);
  page->layout()->addWidget(frame);
  kiv::test::processEvents();
  auto* late = new QWidget(frame);
  late->setMinimumSize(200, 2 * viewportHeight);
  frameLayout->addWidget(late);
  // Laid out: the late part has its height (on a page left at its old size it would be squashed
  // or past the page's bottom), the page holds it and the scrolled area the page.
  const auto sizedAgain = [&] {
    return late->height() >= 2 * viewportHeight && page->height() >= late->geometry().bottom() &&
           m_host->widget()->height() >= page->height();
  };
  EXPECT_TRUE(kiv::test::waitUntil(sizedAgain));
  EXPECT_EQ(m_host->verticalScrollBar()->maximum(), m_host->widget()->height() - m_host->viewport()->height());
}

TEST_F(PageHost, EscapeAndEnterNeverHideAPage) {
  QWidget* page = Show(1, 3, kCodeA);
  QTest::keyClick(page, Qt::Key_Escape);
  QTest::keyClick(page, Qt::Key_Return);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(m_doc.m_pCurPage, page);
}

TEST_F(PageHost, WorkersLogRowCarriesThePagesModelAndAddress) {
  auto* page = qobject_cast<CBaseDlgClass*>(Show(17, 3, kCodeA));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_strModel, QString::fromUtf8(FindPageRow(kCodeA)->model));
  const int before = m_log->RowCount();
  kiv::WorkerThread* worker = kiv::WorkerThread::AfxBeginThread(
      [page] {
        page->SendOperationLog(QStringLiteral("读取参数成功"));
        return 0u;
      },
      true);
  worker->ResumeThread();
  kiv::WaitAndDeleteThread(worker);  // serves the worker's synchronous send
  m_log->FlushPending();
  ASSERT_EQ(m_log->RowCount(), before + 1);
  const int row = m_log->RowCount() - 1;
  EXPECT_EQ(m_log->ItemText(row, 1), page->m_strModel);
  EXPECT_EQ(m_log->ItemText(row, 2), "17");
  EXPECT_EQ(m_log->ItemText(row, 3), "读取参数成功");
}

TEST_F(PageHost, BusyHandshakeMarksThePortAndHoldsCursorAndMouse) {
  auto* port = new CQMR8642K_RS485;
  port->m_nComPort = 9;
  ASSERT_TRUE(AppendPortObject(port));
  auto* page = qobject_cast<CBaseDlgClass*>(Show(1, 9, kCodeA));
  ASSERT_NE(page, nullptr);
  page->m_pPort = FindPortByCom(9);

  // A worker wraps its command in the handshake; each send returns once the UI thread handled it.
  int busySeen = -1;
  bool grabbedSeen = false, waitCursorSeen = false;
  kiv::WorkerThread* worker = kiv::WorkerThread::AfxBeginThread(
      [&] {
        kiv::sendMessage(page, WM_PAGE_BUSY, 0, 0);
        busySeen = port->m_bBusy;
        kiv::sendMessage(page, WM_USER + 1, 0, 0);  // a round trip, so the UI thread state is settled
        return 0u;
      },
      true);
  worker->ResumeThread();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return worker->finished(); }));
  grabbedSeen = QWidget::mouseGrabber() == page;
  waitCursorSeen = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  kiv::WaitAndDeleteThread(worker);
  EXPECT_EQ(busySeen, 1);
  EXPECT_TRUE(grabbedSeen);
  EXPECT_TRUE(waitCursorSeen);

  kiv::sendMessage(page, WM_PAGE_BUSY, 1, 0);
  EXPECT_EQ(port->m_bBusy, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  // Done while not busy ends all the same.
  kiv::sendMessage(page, WM_PAGE_BUSY, 1, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  m_host->DestroyAllPages();
  ClosePortObject(port);
}

TEST_F(PageHost, EveryFactoryRowMakesItsPage) {
  const auto table = PageTable();
  EXPECT_EQ(table.size(), 211u);  // with the port settings code: 212 (QMR-3927A is reached by its code only)
  std::set<uint32_t> codes;
  int address = 1;
  for (const PageRow& row : table) {
    EXPECT_TRUE(codes.insert(row.code).second) << "duplicate code " << std::hex << row.code;
    EXPECT_EQ(FindPageRow(row.code), &row);
    const int port = 1 + address / 250;  // addresses stay in 1..250 per port
    const int a = 1 + address % 250;
    QWidget* page = Show(a, port, row.code);
    ASSERT_NE(page, nullptr) << row.className;
    auto* module = qobject_cast<CBaseDlgClass*>(page);
    ASSERT_NE(module, nullptr) << row.className;
    EXPECT_EQ(module->m_nComPort, port) << row.className;
    EXPECT_EQ(module->m_nAddress, a) << row.className;
    // The QMR-3808D page works under the model text of its series, "QMR-3808" (its files are named so);
    // the QMR-339D-A page under its sibling's, "QMR-339D-K".
    const std::string model = row.className == std::string("CQMR3808D")   ? "QMR-3808"
                              : row.className == std::string("CQMR339D_A") ? "QMR-339D-K"
                                                                           : row.model;
    EXPECT_EQ(module->m_strModel.toStdString(), model) << row.className << ": its row's model text";
    EXPECT_EQ(module->Row(), &row) << row.className;
    EXPECT_EQ(module->GetTemplateId(), row.templateId) << row.className;
    EXPECT_TRUE(page->isVisible()) << row.className;
    if (IsPlaceholderPage(page)) {
      bool namesModel = false;
      for (QLabel* label : page->findChildren<QLabel*>()) namesModel |= label->text() == QString::fromUtf8(row.model);
      EXPECT_TRUE(namesModel) << row.className;
    }
    ++address;
  }
  EXPECT_EQ(int(m_host->m_PageList.size()), int(table.size()));
  EXPECT_EQ(VisiblePages(), 1);
  EXPECT_EQ(FindPageRow(0x3908), nullptr);
  EXPECT_EQ(FindPageRow(0), nullptr);

  // One screen of a placeholder page, to look at.
  QWidget* page = Show(1, 1, kCodeA);
  EXPECT_TRUE(kiv::test::grabToPng(m_host, kiv::test::screenFile("placeholder_page.png")));
  (void)page;
}

}  // namespace

namespace {

// Every creator a family lists has its row, marked built; every row marked built has its creator.
TEST(PageFactoryJoin, CreatorsAndRowsMatchBothWays) {
  std::set<std::string> listed;
  for (const PageCreatorTable& table : FamilyCreatorTables())
    for (const PageCreatorEntry& entry : table) {
      SCOPED_TRACE(entry.className);
      EXPECT_TRUE(listed.insert(entry.className).second) << "listed twice";
      const PageRow* row = FindPageRowByClass(entry.className);
      ASSERT_NE(row, nullptr) << "a creator without a row";
      EXPECT_TRUE(row->built) << "its row is not marked built";
    }
  for (const PageRow& row : PageTable()) {
    SCOPED_TRACE(row.className);
    EXPECT_EQ(CreatorOf(row) != nullptr, row.built);
  }
}

}  // namespace
