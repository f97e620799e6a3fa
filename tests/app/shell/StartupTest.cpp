// Start-up order, the frame and its panes, command enabling, About box.
#include "app/CAboutDlg.h"
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CPackageList.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"
#include "sim/Bus.h"

#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <utility>
#include <gtest/gtest.h>

namespace {

// The program's settings file of every test of this program lies in a folder of its own, removed at
// the program's end: the port page's choices a test makes stay out of the user's settings.
const bool kSettingsOfTheirOwn = [] {
  // QSettings::setPath affects only settings objects created after it. The call therefore sits in
  // the initializer of a constant, which runs ahead of the tests; the constant's value itself is
  // not used.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, kiv::test::processTempDir());
  return true;
}();

// Read at each call of fakeVersion, so a test that wants another version has to set it before it
// calls InitInstance.
int32_t g_fakeVersion = 42;
// Takes the place of the library's version query through theApp.m_pfnGetDllVersion: the version
// goes out through the pointer, and the result is non-zero, as with the library calls that
// succeed.
int32_t fakeVersion(int32_t* v) {
  *v = g_fakeVersion;
  return 1;
}

// Compared as a whole with the text of the box, so a change to a single character or punctuation
// mark in the program's message fails the test.
const QString kVersionWarning = QStringLiteral(
    "当前dll版本可能过低或不适用。如若程序未能正常执行，请载卸本程序，并从官网重新下载QMR8642K程序安装。"
    "如若仍有问题，请联系我们技术人员，谢谢。");

class StartupTest : public ::testing::Test {
 protected:
  // Only the version query is replaced here. Each test calls InitInstance itself, which leaves it
  // room to choose the version or the arguments first.
  void SetUp() override {
    kiv::test::app();
    theApp.m_pfnGetDllVersion = &fakeVersion;
  }
  void TearDown() override {
    // Some tests never start the program and others have already closed its frame; the exit runs
    // only while a frame or document is still there. The version then returns to 42 so that the
    // next test starts without the warning.
    if (theApp.m_pMainWnd || theApp.m_pDoc) theApp.ExitInstance();
    g_fakeVersion = 42;
  }
  kiv::DialogHook hook;
};

TEST_F(StartupTest, VersionOtherThan42WarnsOnceThenShowsFrameWithFourPanes) {
  // One below the expected 42 is enough for the warning, yet InitInstance still returns true and
  // the frame is built.
  g_fakeVersion = 41;
  ASSERT_TRUE(theApp.InitInstance({}));
  // This has to stop the test on failure, since first() in the next lines needs a request in the
  // list.
  ASSERT_EQ(hook.count(), 1);
  const kiv::DialogRequest box = hook.requests().first();
  EXPECT_EQ(box.text, kVersionWarning);
  EXPECT_EQ(box.caption, QStringLiteral("Kiv"));

  CRS485Frame* frame = theApp.m_pMainWnd;
  CRS485Doc* doc = theApp.m_pDoc;
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("ZEL设备测试系统 QMR-8642K"));
  for (QWidget* pane : frame->m_pPanes) EXPECT_NE(pane, nullptr);
  // Each view recorded itself in the document.
  EXPECT_EQ(static_cast<QWidget*>(doc->m_pErrorList), frame->m_pPanes[2]);
  EXPECT_EQ(static_cast<QWidget*>(doc->m_pPackageList), frame->m_pPanes[3]);
  EXPECT_NE(doc->m_pModuleView, nullptr);
  EXPECT_NE(doc->m_pGUIView, nullptr);
  // Two rows: tree beside page host, log beside packet list.
  EXPECT_EQ(frame->m_wndSplitter->orientation(), Qt::Vertical);
  EXPECT_EQ(frame->m_wndSplitter->count(), 2);
  EXPECT_EQ(frame->m_wndSplitterTop->widget(0), frame->m_pPanes[0]);
  EXPECT_EQ(frame->m_wndSplitterTop->widget(1), frame->m_pPanes[1]);
  EXPECT_EQ(frame->m_wndSplitterBottom->widget(0), frame->m_pPanes[2]);
  EXPECT_EQ(frame->m_wndSplitterBottom->widget(1), frame->m_pPanes[3]);
  EXPECT_NE(frame->m_wndToolBar, nullptr);
  EXPECT_NE(frame->m_wndStatusBar, nullptr);
  ASSERT_NE(frame->m_wndProgress, nullptr);
  EXPECT_EQ(frame->m_wndProgress->maximum(), 100);
}

TEST_F(StartupTest, Version42ShowsNoBoxAndBottomListsGetTheirColumns) {
  ASSERT_TRUE(theApp.InitInstance({}));
  EXPECT_EQ(hook.count(), 0);
  CErrorList* log = theApp.m_pDoc->m_pErrorList;
  CPackageList* packets = theApp.m_pDoc->m_pPackageList;
  const QStringList logHeads = {"时间", "模块类型", "模块地址", "操作信息"};
  const int logWidths[] = {155, 100, 70, 500};
  // The loop below indexes four headings and four widths, so a different number of columns ends
  // the test here.
  ASSERT_EQ(log->model()->columnCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(log->model()->headerData(i, Qt::Horizontal).toString(), logHeads[i]);
    // The time column may be wider so that its text fits the font.
    if (i == 0) {
      EXPECT_GE(log->columnWidth(i), logWidths[i]);
    }
    else EXPECT_EQ(log->columnWidth(i), logWidths[i]);
  }
  const QStringList packetHeads = {"串号", "S/R", "通信数据"};
  const int packetWidths[] = {40, 40, 1000};
  ASSERT_EQ(packets->model()->columnCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(packets->model()->headerData(i, Qt::Horizontal).toString(), packetHeads[i]);
    EXPECT_EQ(packets->columnWidth(i), packetWidths[i]);
  }
  // State pictures are loaded; the white of the lamps became the button face.
  ASSERT_NE(theApp.m_hbmSwitchOn, nullptr);
  EXPECT_EQ(theApp.m_hbmSwitchOn->size(), QSize(56, 26));
  for (QPixmap* p : {theApp.m_hbmDIOn, theApp.m_hbmDIOff, theApp.m_hbmDIUnknown, theApp.m_hbmDOOn,
                     theApp.m_hbmDOOff, theApp.m_hbmDOUnknown, theApp.m_hbmDONone, theApp.m_hbmAlarmOn, theApp.m_hbmAlarmOff,
                     theApp.m_hbmAlarmUnknown}) {
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->isNull());
  }
  // A COLORREF keeps red in its lowest byte, a QRgb keeps blue there. The colour is therefore
  // taken apart and rebuilt channel by channel; comparing the raw numbers would mix up red and
  // blue.
  const QRgb face =
      qRgb(GetRValue(theApp.m_crButtonFace), GetGValue(theApp.m_crButtonFace), GetBValue(theApp.m_crButtonFace));
  const QRgb corner = theApp.m_hbmDIOn->toImage().pixel(0, 0);
  // Rebuilding the pixel with qRgb sets its alpha to 255, so only the three colour channels decide
  // the comparison.
  EXPECT_EQ(qRgb(qRed(corner), qGreen(corner), qBlue(corner)), face);
  // The alarm lamps: red 23 x 23, green and grey 22 x 22, on the face colour.
  const std::pair<QPixmap*, int> lamps[] = {{theApp.m_hbmLampRed, 23}, {theApp.m_hbmLampGreen, 22}, {theApp.m_hbmLampGrey, 22}};
  for (const auto& [lamp, side] : lamps) {
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->size(), QSize(side, side));
    const QRgb c = lamp->toImage().pixel(0, 0);
    EXPECT_EQ(qRgb(qRed(c), qGreen(c), qBlue(c)), face);
  }
  // Green and grey lamps have the same size and the same corner colour; a pixel in the middle of
  // the 22 x 22 picture is what tells them apart.
  EXPECT_NE(theApp.m_hbmLampGrey->toImage().pixel(11, 11), theApp.m_hbmLampGreen->toImage().pixel(11, 11));
}

// Each demo line is read once per start however the ports are listed, and works at its own settings.
TEST_F(StartupTest, DemoStartLoadsEachDemoLineOnce) {
  const QStringList lines = CKivApp::DemoLinePaths();
  ASSERT_GT(lines.size(), 1);
  // The counter runs on through the whole process, so only its growth since this point says
  // anything. With three lines it would have to grow by 3 after the first start and by 6 after the
  // second.
  const uint64_t before = sim::Bus::filesLoaded();
  ASSERT_TRUE(theApp.InitInstance({QStringLiteral("--demo")}));
  EXPECT_EQ(sim::Bus::filesLoaded() - before, uint64_t(lines.size()));
  ASSERT_EQ(theApp.m_DemoComPorts.size(), lines.size());
  ASSERT_EQ(theApp.m_nDemoComPort, theApp.m_DemoComPorts.first());
  int32_t baud = 0, dataBits = 0, stopBits = 0, parity = 0;
  // The device is opened below with the settings read back here rather than with fixed ones, which
  // shows that the reported settings really reach module 1.
  ASSERT_NE(QMR8642K_GetPortSimulatorLine(theApp.m_nDemoComPort, &baud, &dataBits, &stopBits, &parity), 0);
  EXPECT_EQ(baud, 7);  // 115200
  const int32_t handle = QMR8642K_CreateDevice(theApp.m_nDemoComPort);
  ASSERT_NE(handle, -1);
  ASSERT_NE(QMR8642K_InitDevice(handle, baud, dataBits, stopBits, parity, 200, 0), 0);
  _QMR8642K_DEVICE_INFO info{};
  EXPECT_NE(QMR8642K_GetDeviceInfo(handle, 1, &info), 0);
  // This handle was created by the test and is in no port list, so the test releases it itself
  // before the program exits.
  QMR8642K_ReleaseDevice(handle);
  theApp.ExitInstance();
  EXPECT_TRUE(theApp.m_DemoComPorts.isEmpty());
  // A second start reads them afresh, once each.
  ASSERT_TRUE(theApp.InitInstance({QStringLiteral("--demo")}));
  EXPECT_EQ(sim::Bus::filesLoaded() - before, 2 * uint64_t(lines.size()));
}

TEST_F(StartupTest, MenusAndToolBarCarryTheCommands) {
  ASSERT_TRUE(theApp.InitInstance({}));
  CRS485Frame* frame = theApp.m_pMainWnd;
  QStringList menus;
  for (QAction* a : frame->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"文件(&F)", "设备操作", "查看(&V)", "窗口(&W)", "帮助(&H)"}));
  QList<int> tools;
  // Separators enter the list as -1, which keeps their position in the order under test as well.
  for (QAction* a : frame->m_wndToolBar->actions()) tools << (a->isSeparator() ? -1 : a->data().toInt());
  // The ids are written as plain numbers, so renumbering a command fails here even if the code
  // that uses its name still compiles.
  EXPECT_EQ(tools, QList<int>({32771, -1, 32776, 57664, 32786}));
  for (int id : {32774, 57648, 57650, 57651, 57649}) EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
  EXPECT_EQ(frame->Action(32783)->text(), QStringLiteral("历史数据"));
}

// Root, port and module selections enable search, delete and internal functions as the flags say.
TEST_F(StartupTest, CommandsFollowTheDocumentFlags) {
  ASSERT_TRUE(theApp.InitInstance({}));
  CRS485Frame* frame = theApp.m_pMainWnd;
  CRS485Doc* doc = theApp.m_pDoc;
  struct Case {
    const char* node;
    int search, remove, internal;
  } cases[] = {{"root", 0, 0, 1}, {"port", 1, 0, 1}, {"module", 0, 1, 0}};
  for (const Case& c : cases) {
    doc->m_bCanSearch = c.search;
    doc->m_bCanDeleteModule = c.remove;
    doc->m_bCanInternal = c.internal;
    // The flags are set by hand, without a selection in the tree, and reach the actions through
    // this call. For "port" the values 1, 0, 1 leave search and internal functions enabled and
    // delete greyed.
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->Action(CRS485Doc::ID_SEARCH_MODULE)->isEnabled(), c.search != 0) << c.node;
    EXPECT_EQ(frame->Action(CRS485Doc::ID_DELETE_MODULE)->isEnabled(), c.remove != 0) << c.node;
    EXPECT_EQ(frame->Action(CRS485Doc::ID_INTERNAL_FUNCTIONS)->isEnabled(), c.internal != 0) << c.node;
  }
}

TEST_F(StartupTest, GreyedCloseKeepsTheFrameOpenUntilEnabledAgain) {
  ASSERT_TRUE(theApp.InitInstance({}));
  CRS485Frame* frame = theApp.m_pMainWnd;
  frame->EnableClose(false);
  // A refused close has to leave everything as it was: close() returns false and the document is
  // not marked closed.
  EXPECT_FALSE(frame->close());
  EXPECT_FALSE(frame->Action(CRS485Frame::ID_APP_EXIT)->isEnabled());
  EXPECT_FALSE(theApp.m_pDoc->IsClosed());
  frame->EnableClose(true);
  EXPECT_TRUE(frame->close());
  // The document can still be asked here because it outlives the frame's closing; ExitInstance in
  // TearDown comes later.
  EXPECT_TRUE(theApp.m_pDoc->IsClosed());
}

// Receives the addresses handed to QDesktopServices, which calls the slot by its name, "open".
// Being a Q_OBJECT class inside a .cpp file, it needs the .moc include at the end of the file.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

TEST_F(StartupTest, AboutBoxShowsVersionAndOpensOnlyWebAddresses) {
  g_fakeVersion = 42;
  EXPECT_EQ(CAboutDlg::VersionText(42), QStringLiteral("Kiv   V6.42.159"));
  // The box is built without InitInstance, so there is neither frame nor document and TearDown
  // skips the exit.
  CAboutDlg dlg;
  auto* version = kiv::itemAs<QLabel>(&dlg, CAboutDlg::IDC_VERSION);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text(), QStringLiteral("Kiv   V6.42.159"));
  EXPECT_EQ(version->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  auto* web = kiv::item(&dlg, CAboutDlg::IDC_WEB_SITE);
  ASSERT_NE(web, nullptr);

  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("http", &catcher, "open");
  QDesktopServices::setUrlHandler("https", &catcher, "open");
  // File addresses must be refused, but they are caught too: if one did get through, it would land
  // in the catcher and be counted instead of opening on the desktop.
  QDesktopServices::setUrlHandler("file", &catcher, "open");
  // Only the http and https addresses count as opened. Another scheme, no scheme at all and the
  // empty text must give false and leave the catcher empty.
  struct Case {
    const char* address;
    bool opened;
  } cases[] = {{"https://www.example.com/", true},
               {"http://example.org/a?b=1", true},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"ftp://example.com/", false},
               {"www.example.com; rm -rf /", false},
               {"", false}};
  for (const Case& c : cases) {
    catcher.urls.clear();
    EXPECT_EQ(CAboutDlg::OpenWebSite(QString::fromLatin1(c.address)), c.opened) << c.address;
    EXPECT_EQ(catcher.urls.size(), c.opened ? 1 : 0) << c.address;
  }
  // The catcher is a local object, so its handlers are taken out before it goes; later tests would
  // otherwise have addresses sent to a destroyed receiver.
  QDesktopServices::unsetUrlHandler("http");
  QDesktopServices::unsetUrlHandler("https");
  QDesktopServices::unsetUrlHandler("file");
}

TEST(StateBitmaps, OnlyPureWhiteBecomesTheButtonFace) {
  kiv::test::app();
  // theApp is shared by the tests of this program, so its face colour is put back at the end.
  const COLORREF saved = theApp.m_crButtonFace;
  // Three different channel values make a swap visible: with red and blue exchanged, the white
  // pixel would come out as 30, 20, 10.
  theApp.m_crButtonFace = RGB(10, 20, 30);
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 255, 255, 255));
  // One step below white in red alone: this pixel must stay as it is, which rules out a
  // replacement with tolerance.
  image.setPixel(1, 0, qRgba(254, 255, 255, 255));
  image.setPixel(2, 0, qRgba(0, 0, 0, 255));
  QPixmap pixmap = QPixmap::fromImage(image);
  // The picture is changed in place and the same pointer comes back, so no second pixmap has to be
  // freed.
  EXPECT_EQ(theApp.ReplaceWhiteWithFace(&pixmap), &pixmap);
  // A pixmap may hold its pixels in another format; converting back to ARGB32 makes them
  // comparable with qRgba values.
  const QImage out = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(out.pixel(0, 0), qRgba(10, 20, 30, 255));
  EXPECT_EQ(out.pixel(1, 0), qRgba(254, 255, 255, 255));
  EXPECT_EQ(out.pixel(2, 0), qRgba(0, 0, 0, 255));
  theApp.m_crButtonFace = saved;
}

}  // namespace

#include "StartupTest.moc"
