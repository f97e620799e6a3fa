/*
 * Builds the main window and drives its commands. Create() makes the menus, tool bar, status bar
 * and four panes in that order, since later steps look up actions that earlier ones registered by
 * id. Command states are copied from the document's flags by a timer, on menu opening and on tree
 * selection. Printing goes through one shared QPrinter and takes the current page or the tree.
 * Closing passes through closeEvent, which can refuse or put off the close before it has the
 * document tear down pages and ports.
 */
#include "app/CRS485Frame.h"

#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CPackageList.h"
#include "app/CRS485Doc.h"
#include "app/LockKeyIndicators.h"
#include "app/ViewPrinting.h"
#include "core/LineWait.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "app/CModuleGUIView.h"
#include "app/CModuleView.h"

namespace {
const char kTitle[] = "ZEL设备测试系统 QMR-8642K";

QIcon toolIcon(const char* name) { return QIcon(QStringLiteral(":/kiv/%1.png").arg(QLatin1String(name))); }
}  // namespace

CRS485Frame::CRS485Frame(CRS485Doc* doc, QWidget* parent) : QMainWindow(parent), m_pDoc(doc) {
  setWindowTitle(QString::fromUtf8(kTitle));
  resize(1200, 800);
}

CRS485Frame::~CRS485Frame() { delete m_pPrinter; }

bool CRS485Frame::Create() {
  CreateMenus();
  if (!CreateToolBar() || !CreateStatusBar() || !OnCreateClient()) return false;
  // The document's flags are plain members that announce no change, so they are polled; a button
  // may lag by up to 200 ms.
  m_pUpdateTimer = new QTimer(this);
  connect(m_pUpdateTimer, &QTimer::timeout, this, &CRS485Frame::UpdateCommandUI);
  m_pUpdateTimer->start(200);
  // Needs the delete action, which only CreateToolBar() registers, so it cannot run before that
  // step.
  UpdateCommandUI();
  return true;
}

// One QAction serves an id everywhere, so menu and tool bar share its enabled state. A second call
// for a known id adds the same action to the menu and ignores the new text and prompt; a null menu
// only registers it.
QAction* CRS485Frame::AddCommand(QMenu* menu, int id, const QString& text, const QString& prompt) {
  QAction* action = m_actions.value(id, nullptr);
  if (!action) {
    action = new QAction(text, this);
    action->setData(id);
    if (!prompt.isEmpty()) {
      action->setStatusTip(prompt);
      action->setToolTip(prompt);
    }
    m_actions.insert(id, action);
  }
  if (menu) menu->addAction(action);
  return action;
}

void CRS485Frame::CreateMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
  connect(AddCommand(file, CKivApp::ID_HISTORY_DATA, QStringLiteral("历史数据")), &QAction::triggered, this,
          [] { theApp.OnHistoryData(); });
  file->addSeparator();
  QAction* print = AddCommand(file, ID_FILE_PRINT, QStringLiteral("打印(&P)..."), QStringLiteral("打印当前视图"));
  print->setShortcut(QKeySequence::Print);
  connect(print, &QAction::triggered, this, &CRS485Frame::OnFilePrint);
  connect(AddCommand(file, ID_FILE_PRINT_DIRECT, QStringLiteral("直接打印"), QStringLiteral("使用当前选项打印当前视图")),
          &QAction::triggered, this, &CRS485Frame::OnFilePrintDirect);
  connect(AddCommand(file, ID_FILE_PRINT_PREVIEW, QStringLiteral("打印预览(&V)"), QStringLiteral("显示整页")),
          &QAction::triggered, this, &CRS485Frame::OnFilePrintPreview);
  file->addSeparator();
  connect(AddCommand(file, ID_APP_EXIT, QStringLiteral("退出(&X)")), &QAction::triggered, this,
          [this] { close(); });

  QMenu* device = bar->addMenu(QStringLiteral("设备操作"));
  connect(AddCommand(device, CRS485Doc::ID_SEARCH_MODULE, QStringLiteral("搜索模块"),
                     QStringLiteral("搜索该串口下的设备")),
          &QAction::triggered, this, [this] { m_pDoc->OnSearchModule(); });
  connect(AddCommand(device, CRS485Doc::ID_COMMAND_TESTER, QStringLiteral("自定义通信命令"),
                     QStringLiteral("打开自定义通信命令对话框")),
          &QAction::triggered, this, [this] { m_pDoc->OnCommandTester(); });

  QMenu* view = bar->addMenu(QStringLiteral("查看(&V)"));
  QAction* toolBar = AddCommand(view, ID_VIEW_TOOLBAR, QStringLiteral("工具栏"));
  QAction* statusBarAction = AddCommand(view, ID_VIEW_STATUS_BAR, QStringLiteral("状态栏"));
  toolBar->setCheckable(true);
  toolBar->setChecked(true);
  statusBarAction->setCheckable(true);
  statusBarAction->setChecked(true);
  connect(toolBar, &QAction::toggled, this, [this](bool on) {
    if (m_wndToolBar) m_wndToolBar->setVisible(on);
  });
  connect(statusBarAction, &QAction::toggled, this, [this](bool on) {
    if (m_wndStatusBar) m_wndStatusBar->setVisible(on);
  });
  AddCommand(view, ID_VIEW_PACKET_LIST, QStringLiteral("通信数据列表"))->setEnabled(false);

  QMenu* window = bar->addMenu(QStringLiteral("窗口(&W)"));
  AddCommand(window, ID_WINDOW_NEW, QStringLiteral("新建窗口(&N)"))->setEnabled(false);
  AddCommand(window, ID_WINDOW_CASCADE, QStringLiteral("层叠(&C)"))->setEnabled(false);
  AddCommand(window, ID_WINDOW_TILE_HORZ, QStringLiteral("平铺(&T)"))->setEnabled(false);
  AddCommand(window, ID_WINDOW_ARRANGE, QStringLiteral("排列图标(&A)"))->setEnabled(false);

  QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
  connect(AddCommand(help, CKivApp::ID_APP_ABOUT, QStringLiteral("关于 Kiv(&A)...")), &QAction::triggered, this,
          [] { theApp.OnAppAbout(); });
  connect(AddCommand(help, CRS485Doc::ID_INTERNAL_FUNCTIONS, QStringLiteral("内部功能"),
                     QStringLiteral("内部使用")),
          &QAction::triggered, this, [this] { m_pDoc->OnInternalFunctions(); });

  // An opened menu shows the flags as they are now rather than as the last timer tick left them.
  for (QMenu* menu : {file, device, view, window, help})
    connect(menu, &QMenu::aboutToShow, this, &CRS485Frame::UpdateCommandUI);
}

bool CRS485Frame::CreateToolBar() {
  m_wndToolBar = addToolBar(QStringLiteral("工具栏"));
  m_wndToolBar->setObjectName(QStringLiteral("ToolBar"));
  m_wndToolBar->setIconSize(QSize(16, 15));
  m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The bar can also be closed from its own context menu: the view menu's check follows it.
  connect(m_wndToolBar, &QToolBar::visibilityChanged, this, [this](bool visible) {
    // Qt also reports the bar as invisible when the window is minimised or hidden. Without the
    // test that would clear the check, and the toggled handler would then keep the bar hidden
    // after a restore.
    if (!isMinimized() && isVisible()) Action(ID_VIEW_TOOLBAR)->setChecked(visible);
  });
  QAction* search = Action(CRS485Doc::ID_SEARCH_MODULE);
  search->setIcon(toolIcon("tb_search"));
  m_wndToolBar->addAction(search);
  m_wndToolBar->addSeparator();
  QAction* remove = AddCommand(nullptr, CRS485Doc::ID_DELETE_MODULE, QStringLiteral("删除当前模块"),
                               QStringLiteral("删除该设备"));
  remove->setIcon(toolIcon("tb_delete"));
  connect(remove, &QAction::triggered, this, [this] { m_pDoc->OnDeleteModule(); });
  m_wndToolBar->addAction(remove);
  QAction* about = Action(CKivApp::ID_APP_ABOUT);
  about->setIcon(toolIcon("tb_about"));
  m_wndToolBar->addAction(about);
  QAction* spare = AddCommand(nullptr, CKivApp::ID_TOOLBAR_SPARE, QStringLiteral("内部使用"),
                              QStringLiteral("内部使用"));
  spare->setIcon(toolIcon("tb_spare"));
  m_wndToolBar->addAction(spare);  // handled with no action
  return true;
}

bool CRS485Frame::CreateStatusBar() {
  m_wndStatusBar = statusBar();
  m_wndStatusBar->setSizeGripEnabled(true);
  // Message pane (id 0) at least 100 wide, then pane 101 (300) covered by the progress bar.
  m_wndStatusBar->setMinimumWidth(100);
  // Shared with the packet list, which sets its own range and values here while saving.
  m_wndProgress = new QProgressBar(m_wndStatusBar);
  m_wndProgress->setRange(0, 100);
  m_wndProgress->setValue(0);
  m_wndProgress->setTextVisible(false);
  m_wndProgress->setFixedWidth(300);
  m_wndProgress->setMaximumHeight(m_wndStatusBar->fontMetrics().height() + 2);
  m_wndStatusBar->addPermanentWidget(m_wndProgress);
  m_pLockKeys = new LockKeyIndicators(m_wndStatusBar);
  m_wndStatusBar->showMessage(QStringLiteral("就绪"));
  return true;
}

bool CRS485Frame::OnCreateClient() {
  m_wndSplitter = new QSplitter(Qt::Vertical, this);
  m_wndSplitter->setChildrenCollapsible(true);
  m_wndSplitterTop = new QSplitter(Qt::Horizontal, m_wndSplitter);
  m_wndSplitterBottom = new QSplitter(Qt::Horizontal, m_wndSplitter);

  // A widget created with a splitter as parent joins it at the end, so creation order is screen
  // order: tree left of the page host, log left of the packets.
  auto* tree = new CModuleView(m_pDoc, m_wndSplitterTop);
  auto* host = new CModuleGUIView(m_pDoc, m_wndSplitterTop);
  m_pPanes[0] = tree;
  m_pPanes[1] = host;
  auto* log = new CErrorList(m_pDoc, m_wndSplitterBottom);
  auto* packets = new CPackageList(m_pDoc, m_wndSplitterBottom);
  m_pPanes[2] = log;
  m_pPanes[3] = packets;
  for (QWidget* pane : m_pPanes) pane->setMinimumSize(0, 0);

  // The tree gets room for a module node's text ("地址：001 (QMR-3444AH)") in this font.
  const int treeWidth = std::max(212, fontMetrics().horizontalAdvance(QStringLiteral("地址：001 (QMRE-3469AH)")) + 110);
  // With a text 150 pixels wide the tree gets 260 and the host 940; below 102 pixels the floor of
  // 212 applies. The sum matches the 1200 set by the constructor.
  m_wndSplitterTop->setSizes({treeWidth, 1200 - treeWidth});
  m_wndSplitterBottom->setSizes({700, 500});
  m_wndSplitter->setSizes({570, 230});
  // A resize of the window keeps each splitter's shares (a splitter gives a stretching pane room in
  // proportion to its size); only the tree keeps its width, which its texts need.
  m_wndSplitter->setStretchFactor(0, 1);
  m_wndSplitter->setStretchFactor(1, 1);
  m_wndSplitterTop->setStretchFactor(0, 0);
  m_wndSplitterTop->setStretchFactor(1, 1);
  m_wndSplitterBottom->setStretchFactor(0, 1);
  m_wndSplitterBottom->setStretchFactor(1, 1);
  setCentralWidget(m_wndSplitter);

  // Commands follow a tree selection at once (the timer catches the other flag changes).
  connect(tree, &CModuleView::nodeSelected, this, &CRS485Frame::UpdateCommandUI);

  // First update of each view: each records itself in the document.
  tree->OnInitialUpdate();
  host->OnInitialUpdate();
  log->OnInitialUpdate();
  // Until this call the document has no packet list to offer, and the monitor threads drop the
  // records they read.
  packets->OnInitialUpdate();
  return true;
}

void CRS485Frame::UpdateCommandUI() {
  if (!m_pDoc) return;
  Action(CRS485Doc::ID_SEARCH_MODULE)->setEnabled(m_pDoc->m_bCanSearch != 0);
  Action(CRS485Doc::ID_DELETE_MODULE)->setEnabled(m_pDoc->m_bCanDeleteModule != 0);
  Action(CRS485Doc::ID_INTERNAL_FUNCTIONS)->setEnabled(m_pDoc->m_bCanInternal != 0);
  // Exit follows the same flag that closeEvent() tests, so the menu does not offer a close that
  // would be refused outright.
  Action(ID_APP_EXIT)->setEnabled(m_bCloseEnabled);
}

// A page that is current but hidden does not count; the tree, pane 0, is then printed instead.
QWidget* CRS485Frame::PrintableView() const {
  QWidget* page = m_pDoc ? m_pDoc->m_pCurPage : nullptr;
  if (page && page->isVisible()) return page;
  return m_pPanes[0];
}

// Made on first use and kept until the window goes, so a printer or paper chosen in one dialog is
// still set for the next print or preview.
QPrinter* CRS485Frame::Printer() {
  if (!m_pPrinter) m_pPrinter = new QPrinter(QPrinter::HighResolution);
  return m_pPrinter;
}

namespace {
// A printer that can take the job: a named printer, or output to a file.
bool CanPrint(QPrinter* printer) {
  // Tested first because output to a file needs no installed printer. A name alone is not enough
  // below, as the system may not know a printer by it.
  if (!printer->outputFileName().isEmpty()) return true;
  return !printer->printerName().isEmpty() && !QPrinterInfo::printerInfo(printer->printerName()).isNull();
}
}  // namespace

void CRS485Frame::OnFilePrint() {
  // The orientation is proposed by the view's shape; the dialog may change it.
  kiv::orientPrinterForView(*Printer(), PrintableView());
  QPrintDialog dialog(Printer(), this);
  dialog.setWindowTitle(QStringLiteral("打印"));
  if (dialog.exec() != QDialog::Accepted) return;
  PrintCurrentView();
}

void CRS485Frame::OnFilePrintDirect() {
  // No dialog here, so the job uses what the shared printer was last set to, with only the
  // orientation worked out anew.
  kiv::orientPrinterForView(*Printer(), PrintableView());
  PrintCurrentView();
}

void CRS485Frame::PrintCurrentView() {
  QPrinter* printer = Printer();
  // The order matters: an unusable printer is caught before printView() tries to paint on it, and
  // both failures end in the same message.
  if (!CanPrint(printer) || !kiv::printView(*printer, PrintableView()))
    kiv::messageBox(this, QStringLiteral("打印失败：没有可用的打印机。"), windowTitle(), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
}

void CRS485Frame::OnFilePrintPreview() {
  QWidget* view = PrintableView();
  kiv::orientPrinterForView(*Printer(), view);
  QPrintPreviewDialog preview(Printer(), this);
  preview.setWindowTitle(QStringLiteral("打印预览"));
  kiv::setWindowKeys(&preview, {kiv::WindowKey::Nothing, kiv::WindowKey::Cancel});
  // The preview asks for painting again when its page settings change, so each call paints from
  // scratch with its own painter. The view is picked before the dialog opens; a change of current
  // page meanwhile does not alter what is painted.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [view](QPrinter* printer) {
    QPainter painter(printer);
    kiv::paintViewOnPage(painter, *printer, view);
  });
  preview.resize(900, 700);
  preview.exec();
}

// CRS485Doc::OnDeleteModule() passes false before it posts the deletion, so the window stays while
// the message is pending. A matching true has to follow, as closeEvent() refuses for as long as
// the flag is false.
void CRS485Frame::EnableClose(bool enable) {
  m_bCloseEnabled = enable;
  UpdateCommandUI();
}

void CRS485Frame::closeEvent(QCloseEvent* event) {
  if (!m_bCloseEnabled) {
    event->ignore();
    return;
  }
  // A page's call is waiting on the line under this event: close once it has returned.
  if (kiv::InLineWait()) {
    event->ignore();
    // Ignoring the event lets the stack unwind to the waiting call. The retry comes through
    // closeEvent() again, so both conditions are tested afresh, and it repeats every 50 ms while
    // the wait lasts.
    QTimer::singleShot(50, this, [this] { close(); });
    return;
  }
  if (m_pUpdateTimer) m_pUpdateTimer->stop();
  // Pages, closing flag, ports; the exit event and the viewers follow in CKivApp::ExitInstance.
  if (m_pDoc) m_pDoc->OnCloseDocument();
  event->accept();
}
