// The frame's commands as a user reaches them: enabling by tree selection, the command tester entry,
// printing the current view (to a PDF file) and the print preview.
#include "app/CKivApp.h"
#include "app/CModuleView.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "app/CShellFunctions.h"
#include "app/ViewPrinting.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WindowSweep.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class FrameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    ASSERT_TRUE(theApp.InitInstance({QStringLiteral("--demo")}));
    frame = theApp.m_pMainWnd;
    doc = theApp.m_pDoc;
    tree = qobject_cast<CModuleView*>(frame->m_pPanes[0]);
    com = theApp.m_nDemoComPort;
    ASSERT_GT(com, 0);
  }
  void TearDown() override {
    if (theApp.m_pMainWnd) theApp.m_pMainWnd->close();
    theApp.ExitInstance();
  }
  // The demo port opened with its first module from address `from` on in the tree, as a search
  // leaves it.
  QTreeWidgetItem* AddFirstModule(int from = 1) {
    auto* port = new CQMR8642K_RS485;
    port->m_nComPort = com;
    port->m_hDevice = QMR8642K_CreateDevice(com);
    EXPECT_NE(QMR8642K_InitDevice(port->m_hDevice, 7, 8, 0, 0, 200, 0), 0);
    EXPECT_TRUE(AppendPortObject(port));
    _QMR8642K_DEVICE_INFO info{};
    for (int address = from; address < 20 && port->m_DeviceInfoList.empty(); ++address) {
      if (QMR8642K_GetDeviceInfo(port->m_hDevice, address, &info)) {
        port->m_DeviceInfoList.push_back(info);
        kiv::sendMessage(tree, WM_MODULE_FOUND, static_cast<WPARAM>(address), com);
      }
    }
    QTreeWidgetItem* portNode = tree->PortNode(com);
    return portNode && portNode->childCount() ? portNode->child(0) : nullptr;
  }
  // Names the menu entries of a command (menu title / item text).
  QStringList MenuPlaces(int id) const {
    QStringList places;
    for (QAction* top : frame->menuBar()->actions())
      if (QMenu* menu = top->menu())
        for (QAction* a : menu->actions())
          if (!a->isSeparator() && a->data().toInt() == id) places << top->text() + "/" + a->text();
    return places;
  }

  kiv::DialogHook hook;
  CRS485Frame* frame = nullptr;
  CRS485Doc* doc = nullptr;
  CModuleView* tree = nullptr;
  int com = 0;
};

// Selecting root, port and module in the tree enables search, delete and internal functions;
// the command tester stays enabled throughout.
TEST_F(FrameCommandsTest, TreeSelectionEnablesTheCommands) {
  QTreeWidgetItem* module = AddFirstModule();
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* node;
    QTreeWidgetItem* item;
    bool search, remove, internal;
  } cases[] = {{"port", tree->PortNode(com), true, false, true},
               {"module", module, false, true, false},
               {"root", tree->RootNode(), false, false, true}};
  for (const Case& c : cases) {
    tree->setCurrentItem(c.item);
    EXPECT_EQ(frame->Action(CRS485Doc::ID_SEARCH_MODULE)->isEnabled(), c.search) << c.node;
    EXPECT_EQ(frame->Action(CRS485Doc::ID_DELETE_MODULE)->isEnabled(), c.remove) << c.node;
    EXPECT_EQ(frame->Action(CRS485Doc::ID_INTERNAL_FUNCTIONS)->isEnabled(), c.internal) << c.node;
    EXPECT_TRUE(frame->Action(CRS485Doc::ID_COMMAND_TESTER)->isEnabled()) << c.node;
    for (int id : {int(CKivApp::ID_HISTORY_DATA), int(CKivApp::ID_APP_ABOUT), int(CRS485Frame::ID_APP_EXIT),
                   int(CRS485Frame::ID_FILE_PRINT),
                   int(CRS485Frame::ID_FILE_PRINT_DIRECT), int(CRS485Frame::ID_FILE_PRINT_PREVIEW)})
      EXPECT_TRUE(frame->Action(id)->isEnabled()) << c.node << " " << id;
  }
}

// "工具栏" / "状态栏" show and hide the bars; closing the tool bar from its own menu unchecks its item.
TEST_F(FrameCommandsTest, ViewMenuShowsAndHidesTheBars) {
  frame->show();
  kiv::test::processEvents();
  struct Case {
    int id;
    QWidget* bar;
  } cases[] = {{CRS485Frame::ID_VIEW_TOOLBAR, frame->m_wndToolBar}, {CRS485Frame::ID_VIEW_STATUS_BAR, frame->m_wndStatusBar}};
  for (const Case& c : cases) {
    QAction* action = frame->Action(c.id);
    ASSERT_TRUE(action->isChecked()) << c.id;
    action->trigger();
    EXPECT_FALSE(c.bar->isVisible()) << c.id;
    action->trigger();
    EXPECT_TRUE(c.bar->isVisible()) << c.id;
  }
  frame->m_wndToolBar->hide();
  EXPECT_FALSE(frame->Action(CRS485Frame::ID_VIEW_TOOLBAR)->isChecked());
}

// The command tester is offered in the device menu and opens the tester dialog modally.
TEST_F(FrameCommandsTest, CommandTesterEntryOpensTheTester) {
  EXPECT_EQ(MenuPlaces(CRS485Doc::ID_COMMAND_TESTER), QStringList({"设备操作/自定义通信命令"}));
  QString opened;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    opened = QString::fromLatin1(modal->metaObject()->className());
    qobject_cast<QDialog*>(modal)->reject();
  });
  frame->Action(CRS485Doc::ID_COMMAND_TESTER)->trigger();
  EXPECT_EQ(opened, QStringLiteral("CSelfCmdTest"));
}

// Direct print of the shown page, whichever pane had the focus, or of the tree when no page is
// shown. The file is a PDF with the picture; no printer at all gives a box, never a silent success.
TEST_F(FrameCommandsTest, PrintDirectWritesTheCurrentViewToThePrinter) {
  EXPECT_EQ(MenuPlaces(CRS485Frame::ID_FILE_PRINT), QStringList({"文件(&F)/打印(&P)..."}));
  EXPECT_EQ(MenuPlaces(CRS485Frame::ID_FILE_PRINT_DIRECT), QStringList({"文件(&F)/直接打印"}));
  EXPECT_EQ(MenuPlaces(CRS485Frame::ID_FILE_PRINT_PREVIEW), QStringList({"文件(&F)/打印预览(&V)"}));
  frame->resize(1280, 800);
  frame->show();
  tree->setCurrentItem(tree->PortNode(com));
  kiv::test::processEvents();
  ASSERT_NE(doc->m_pCurPage, nullptr);
  frame->activateWindow();
  frame->m_pPanes[0]->setFocus();  // the user clicked the node
  EXPECT_EQ(frame->PrintableView(), doc->m_pCurPage);
  tree->setCurrentItem(tree->RootNode());  // the page is hidden
  EXPECT_EQ(frame->PrintableView(), frame->m_pPanes[0]);
  tree->setCurrentItem(tree->PortNode(com));

  kiv::test::TempDir dir;
  struct Case {
    const char* view;
    QWidget* widget;
  } cases[] = {{"tree", frame->m_pPanes[0]}, {"page", doc->m_pCurPage}};
  for (const Case& c : cases) {
    const QString pdf = dir.file(QString::fromLatin1(c.view) + QStringLiteral(".pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(kiv::printView(printer, c.widget)) << c.view;
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.view;
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF")) << c.view;
    EXPECT_TRUE(bytes.contains("/Image")) << c.view << ": no picture in the file";
  }

  // Through the command, with the frame's printer set to a file.
  const QString pdf = dir.file(QStringLiteral("command.pdf"));
  frame->Printer()->setOutputFormat(QPrinter::PdfFormat);
  frame->Printer()->setOutputFileName(pdf);
  frame->Action(CRS485Frame::ID_FILE_PRINT_DIRECT)->trigger();
  EXPECT_EQ(hook.count(), 0);
  EXPECT_GT(QFileInfo(pdf).size(), 1000);

  // No printer and no file: the user is told.
  frame->Printer()->setOutputFileName(QString());
  frame->Printer()->setPrinterName(QStringLiteral("no such printer"));
  frame->Action(CRS485Frame::ID_FILE_PRINT_DIRECT)->trigger();
  EXPECT_EQ(hook.count(), 1);
}

// The shown page or the tree fills the paper's width or height, on a page turned by its shape.
TEST_F(FrameCommandsTest, PrintedViewFillsThePaperTurnedByItsShape) {
  QTreeWidgetItem* module = AddFirstModule(12);  // the first real page of the demo bus
  ASSERT_NE(module, nullptr);
  frame->resize(1280, 800);
  frame->show();
  tree->setCurrentItem(module);
  kiv::test::processEvents();
  ASSERT_NE(doc->m_pCurPage, nullptr);
  struct Case {
    const char* view;
    QWidget* widget;
    QPageLayout::Orientation orientation;
  } cases[] = {{"page", doc->m_pCurPage, QPageLayout::Landscape}, {"tree of four rows", frame->m_pPanes[0], QPageLayout::Landscape}};
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file(QString::fromLatin1(c.view) + QStringLiteral(".pdf")));
    kiv::orientPrinterForView(printer, c.widget);
    EXPECT_EQ(printer.pageLayout().orientation(), c.orientation);
    QPainter painter(&printer);
    const QRect target = kiv::paintViewOnPage(painter, printer, c.widget);
    painter.end();
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    EXPECT_TRUE(std::abs(target.width() - paper.width()) <= 1 || std::abs(target.height() - paper.height()) <= 1)
        << target.width() << "x" << target.height() << " on " << paper.width() << "x" << paper.height();
    EXPECT_GE(target.width() * target.height() * 3, paper.width() * paper.height()) << "a small picture";
  }
}

// The preview shows the page on paper turned by its shape and closes without printing.
TEST_F(FrameCommandsTest, PrintPreviewPaintsThePage) {
  QTreeWidgetItem* module = AddFirstModule(12);
  ASSERT_NE(module, nullptr);
  frame->resize(1280, 800);
  frame->show();
  tree->setCurrentItem(module);
  kiv::test::processEvents();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (!preview) return;
    shown = true;
    EXPECT_EQ(frame->Printer()->pageLayout().orientation(), QPageLayout::Landscape);
    kiv::test::processEvents();
    kiv::test::grabToPng(preview, kiv::test::screenFile(QStringLiteral("walk-10-print-preview.png")));
    preview->reject();
  });
  frame->Action(CRS485Frame::ID_FILE_PRINT_PREVIEW)->trigger();
  EXPECT_TRUE(shown);
  // The toolkit's print dialogs speak the program's language where the toolkit has the texts.
  if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm"))) {
    EXPECT_NE(QCoreApplication::translate("QPrintPreviewDialog", "Page setup"), QStringLiteral("Page setup"));
  }
}

// Takes the web addresses the windows would open in a browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

// Every window of the frame's menus (the printer's own dialog aside, a system dialog as the file
// dialogs are), with the port and then a module selected, the module information window of a
// double-clicked module and the factory functions; the windows theirs open as well. Each fits the
// usable 1280x760 and answers Enter and Esc as it was given.
TEST_F(FrameCommandsTest, EveryWindowOfTheFrameFitsTheScreenAndAnswersEnterAndEsc) {
  QTreeWidgetItem* module = AddFirstModule();
  ASSERT_NE(module, nullptr);
  frame->resize(1280, 760);
  frame->show();
  kiv::test::processEvents();
  UrlCatcher catcher;
  for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, &catcher, "open");
  kiv::test::WindowSweep sweep;
  sweep.keep(frame);
  sweep.pressButtonsInWindows(true);
  QElapsedTimer clock;
  clock.start();
  for (QTreeWidgetItem* node : {tree->PortNode(com), module}) {
    tree->setCurrentItem(node);
    kiv::test::processEvents();
    frame->UpdateCommandUI();
    for (QAction* top : frame->menuBar()->actions())
      if (QMenu* menu = top->menu())
        for (QAction* a : menu->actions()) {
          const int id = a->data().toInt();
          if (a->isSeparator() || !a->isEnabled() || a->isCheckable() || id == CRS485Frame::ID_APP_EXIT ||
              id == CRS485Frame::ID_FILE_PRINT)
            continue;
          sweep.run(node->text(0) + QStringLiteral(" / ") + a->text(), [a] { a->trigger(); });
        }
  }
  sweep.run(QStringLiteral("module information"), [&] { emit tree->itemDoubleClicked(module, 0); });
  sweep.run(QStringLiteral("factory functions"), [] {
    CShellFunctions functions(theApp.m_pMainWnd);
    functions.exec();
  });
  std::printf("%lld windows checked in %.1f s\n", static_cast<long long>(sweep.checked().size()),
              double(clock.elapsed()) / 1000.0);
  for (const QString& w : sweep.checked()) std::printf("  %s\n", qPrintable(w));
  EXPECT_GE(sweep.checked().size(), 5);
  for (const QString& problem : sweep.problems()) ADD_FAILURE() << problem.toStdString();
  for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace

#include "FrameCommandsTest.moc"
