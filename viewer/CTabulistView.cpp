/*
 * Builds the form in code and joins it to a TabulistEngine. Browse, Load, the points edit and the
 * navigation buttons call the engine; its answers return through the TabulistListener methods,
 * which hand their widget work, log lines aside, to the UI thread. There SetAnalysisBusy opens or
 * blocks the controls, and ShowPage stores the page in m_page, which the table model reads through
 * a pointer and the waveform is filled from. OnInitialUpdate has to run after the constructor and
 * before the first report, since it makes the model and the waveform window.
 */
#include "viewer/CTabulistView.h"

#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "viewer/CDialogWaveForm.h"
#include "viewer/CLogEdit.h"
#include "viewer/CPageTableModel.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace {
// Column widths are in pixels; the constants ending in Dlu are dialog units, converted with the
// form's font.
constexpr int kTimeColumnWidth = 130;
constexpr int kChannelColumnWidth = 100;
constexpr int kStartChannelColumns = 8;
constexpr int kLogHeightDlu = 72;
constexpr int kPointsEditWidthDlu = 27;
constexpr int kTotalRowsWidthDlu = 100;
constexpr int kSegmentCountWidthDlu = 70;
constexpr int kPositionLabelWidthDlu = 65;  // "%u/%u" labels of segment and page
const QMargins kWaveInset(4, 7, 4, 5);  // the waveform window inside frame 2598
// Set by BuildForm and again by indexCleared, so both states read the same.
const char* const kSegmentLabelText = "当前段号/总段数";  // the position labels without a file
const char* const kPageLabelText = "当前页号/总页数";

// SetNavigationEnabled goes through these as a group. ShowPage sets the same buttons one by one,
// because each depends on the position in the file.
const int kNavigationButtons[] = {CTabulistView::IDC_FIRST_SEGMENT, CTabulistView::IDC_PREV_SEGMENT,
                                  CTabulistView::IDC_NEXT_SEGMENT,  CTabulistView::IDC_LAST_SEGMENT,
                                  CTabulistView::IDC_PREV_PAGE,     CTabulistView::IDC_NEXT_PAGE};

QStringList startColumns() {
  QStringList c{QStringLiteral("Time")};
  for (int i = 0; i < kStartChannelColumns; ++i) c << QStringLiteral("AI%1").arg(i);
  return c;
}

// `text` is UTF-8. Without auto-default, Enter does not press the button when the form stands in a
// dialog.
QPushButton* button(int id, const char* text, QWidget* parent) {
  auto* b = kiv::makeControl<QPushButton>(id, QString::fromUtf8(text), parent);
  b->setAutoDefault(false);
  return b;
}
}  // namespace

CTabulistView::CTabulistView(QWidget* parent) : QWidget(parent) {
  // The engine comes before the form: BuildForm takes its raw pointer for the navigation buttons.
  m_engine = std::make_unique<TabulistEngine>(this);
  BuildForm();
}

CTabulistView::~CTabulistView() {
  m_engine.reset();  // cancels and joins the indexing thread, frees the index and closes the file
  // The indexing thread's closing report may still be queued and is dropped with the view, so the
  // beginBusy still open is ended here.
  if (m_bBusy) kiv::endBusy(this);
  // Deleting a child widget takes it out of its parent, so the frame does not delete it a second
  // time.
  delete m_pWaveForm;
  m_pWaveForm = nullptr;
}

void CTabulistView::BuildForm() {
  // Chosen first, because the dialog unit conversions below measure with this font.
  const QFont font = kiv::SongTiPointFont(9);
  setFont(font);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(kiv::dluX(font, 9), kiv::dluY(font, 6), kiv::dluX(font, 9), kiv::dluY(font, 6));

  // File information.
  auto* fileGroup = new QGroupBox(QStringLiteral("文件信息"), this);
  auto* fileGrid = new QGridLayout(fileGroup);
  fileGrid->addWidget(new QLabel(QStringLiteral("路径"), fileGroup), 0, 0);
  m_pPathEdit = kiv::makeControl<QLineEdit>(IDC_PATH, fileGroup);
  m_pPathEdit->setReadOnly(true);
  // Spans columns 1 to 3, which leaves 4 and 5 for the two buttons; column 1 takes the spare
  // width.
  fileGrid->addWidget(m_pPathEdit, 0, 1, 1, 3);
  auto* browse = button(IDC_BROWSE, "浏览", fileGroup);
  m_pLoad = button(IDC_LOAD, "加载数据", fileGroup);
  fileGrid->addWidget(browse, 0, 4);
  fileGrid->addWidget(m_pLoad, 0, 5);
  auto* totals = new QHBoxLayout;
  auto* totalRows = kiv::makeControl<QLabel>(IDC_TOTAL_ROWS, QStringLiteral("总数据量:0"), fileGroup);
  totalRows->setMinimumWidth(kiv::dluX(font, kTotalRowsWidthDlu));
  totals->addWidget(totalRows);
  totals->addSpacing(kiv::dluX(font, 12));
  auto* segmentCount = kiv::makeControl<QLabel>(IDC_SEGMENT_COUNT, QStringLiteral("总段数:0"), fileGroup);
  segmentCount->setMinimumWidth(kiv::dluX(font, kSegmentCountWidthDlu));
  totals->addWidget(segmentCount);
  totals->addStretch(1);
  totals->addWidget(new QLabel(QStringLiteral("（*每次标题作为新一段开始）"), fileGroup));
  fileGrid->addLayout(totals, 1, 1, 1, 5);
  fileGrid->setColumnStretch(1, 1);
  top->addWidget(fileGroup);

  // Data display: tabs over the table or the waveform, navigation below.
  auto* dataGroup = new QGroupBox(QStringLiteral("数据显示"), this);
  auto* dataBox = new QVBoxLayout(dataGroup);
  dataBox->setSpacing(0);
  m_pTab = kiv::makeControl<QTabBar>(IDC_TAB, dataGroup);
  m_pTab->setExpanding(false);
  m_pTab->setDrawBase(false);
  dataBox->addWidget(m_pTab, 0, Qt::AlignLeft);
  auto* display = new QGridLayout;
  m_pWaveFrame = kiv::makeControl<QFrame>(IDC_WAVE_FRAME, dataGroup);
  m_pWaveFrame->setFrameStyle(QFrame::NoFrame);
  display->addWidget(m_pWaveFrame, 0, 0);
  m_pList = kiv::makeControl<QTableView>(IDC_LIST, dataGroup);  // made after the frame: lies above it
  // The table shares cell 0,0 with the frame, so hiding the table uncovers the waveform in the
  // same place.
  display->addWidget(m_pList, 0, 0);
  dataBox->addLayout(display, 1);
  auto* nav = new QHBoxLayout;
  nav->setContentsMargins(0, kiv::dluY(font, 5), 0, 0);
  nav->addWidget(button(IDC_FIRST_SEGMENT, "首段", dataGroup));
  nav->addWidget(button(IDC_PREV_SEGMENT, "上一段", dataGroup));
  nav->addWidget(button(IDC_NEXT_SEGMENT, "下一段", dataGroup));
  nav->addWidget(button(IDC_LAST_SEGMENT, "末段", dataGroup));
  nav->addSpacing(kiv::dluX(font, 4));
  auto* segmentLabel = kiv::makeControl<QLabel>(IDC_SEGMENT_LABEL, QString::fromUtf8(kSegmentLabelText), dataGroup);
  segmentLabel->setMinimumWidth(kiv::dluX(font, kPositionLabelWidthDlu));
  nav->addWidget(segmentLabel);
  nav->addStretch(1);
  nav->addWidget(new QLabel(QStringLiteral("页数据点数"), dataGroup));
  m_pPointsEdit = kiv::makeControl<QLineEdit>(IDC_POINTS_PER_PAGE, dataGroup);
  m_pPointsEdit->setFixedWidth(kiv::dluX(font, kPointsEditWidthDlu) + 6);
  nav->addWidget(m_pPointsEdit);
  nav->addSpacing(kiv::dluX(font, 2));
  nav->addWidget(button(IDC_PREV_PAGE, "上一页", dataGroup));
  nav->addWidget(button(IDC_NEXT_PAGE, "下一页", dataGroup));
  nav->addSpacing(kiv::dluX(font, 4));
  auto* pageLabel = kiv::makeControl<QLabel>(IDC_PAGE_LABEL, QString::fromUtf8(kPageLabelText), dataGroup);
  pageLabel->setMinimumWidth(kiv::dluX(font, kPositionLabelWidthDlu));
  nav->addWidget(pageLabel);
  dataBox->addLayout(nav);
  top->addWidget(dataGroup, 1);

  // Operation log.
  auto* logGroup = new QGroupBox(QStringLiteral("操作日志"), this);
  auto* logBox = new QVBoxLayout(logGroup);
  m_LogEdit = kiv::makeControl<CLogEdit>(IDC_LOG, logGroup);
  m_LogEdit->setFixedHeight(kiv::dluY(font, kLogHeightDlu));
  m_LogEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  m_LogEdit->verticalScrollBar()->setContextMenuPolicy(Qt::CustomContextMenu);  // the log's menu there too
  logBox->addWidget(m_LogEdit);
  top->addWidget(logGroup);

  m_pLogMenu = new QMenu(this);
  QAction* clear = m_pLogMenu->addAction(QStringLiteral("清空"));
  clear->setData(static_cast<int>(ID_CLEAR_LOG));

  connect(browse, &QPushButton::clicked, this, &CTabulistView::OnBnClickedBrowse);
  connect(m_pLoad, &QPushButton::clicked, this, &CTabulistView::OnBnClickedLoad);
  connect(m_pTab, &QTabBar::currentChanged, this, &CTabulistView::OnTcnSelchangeTab);
  connect(clear, &QAction::triggered, this, &CTabulistView::OnClearLog);
  connect(m_LogEdit, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowLogMenu(m_LogEdit->mapToGlobal(pos)); });
  // The position comes in the coordinates of the widget that was clicked, so the bar maps its own
  // instead of going through the log's handler.
  QScrollBar* logBar = m_LogEdit->verticalScrollBar();
  connect(logBar, &QWidget::customContextMenuRequested, this,
          [this, logBar](const QPoint& pos) { ShowLogMenu(logBar->mapToGlobal(pos)); });
  TabulistEngine* e = m_engine.get();
  const std::pair<int, void (TabulistEngine::*)()> navigation[] = {
      {IDC_FIRST_SEGMENT, &TabulistEngine::firstSegment}, {IDC_PREV_SEGMENT, &TabulistEngine::prevSegment},
      {IDC_NEXT_SEGMENT, &TabulistEngine::nextSegment},   {IDC_LAST_SEGMENT, &TabulistEngine::lastSegment},
      {IDC_PREV_PAGE, &TabulistEngine::prevPage},         {IDC_NEXT_PAGE, &TabulistEngine::nextPage}};
  // One lambda serves all six buttons by calling the engine through a member pointer. `step =
  // step` makes a copy of the structured binding, which a plain capture does not allow before
  // C++20.
  for (const auto& [id, step] : navigation)
    connect(kiv::itemAs<QPushButton>(this, id), &QPushButton::clicked, this, [e, step = step] { (e->*step)(); });
  kiv::onEnterKey(m_pPointsEdit, [this] { OnEnterPointsPerPage(); });
}

// Fills the form BuildForm made and creates the model and the waveform window. SetColumns,
// indexCleared and ShowPage use these without a null test, so this runs once, ahead of them.
void CTabulistView::OnInitialUpdate() {
  // Tabs.
  m_pTab->blockSignals(true);
  while (m_pTab->count() > 0) m_pTab->removeTab(0);
  // The order counts: OnTcnSelchangeTab takes index 1 for the waveform.
  m_pTab->addTab(QStringLiteral("表格"));
  m_pTab->addTab(QStringLiteral("波形"));
  // Signals are blocked here, so OnTcnSelchangeTab does not run; the table is shown and the
  // waveform hidden by hand further down.
  m_pTab->setCurrentIndex(0);
  m_pTab->blockSignals(false);

  // List: grid lines, full-row selection, columns Time and AI0..AI7.
  m_pModel = new CPageTableModel(this);
  m_pList->setModel(m_pModel);
  m_pList->setShowGrid(true);
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pList->setWordWrap(false);
  m_pList->verticalHeader()->hide();
  m_pList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // With fixed sections the rows take this height without their contents being measured.
  m_pList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_pList->horizontalHeader()->setHighlightSections(false);
  m_pList->show();
  SetColumns(startColumns());

  // Waveform window inside frame 2598, hidden until its tab is chosen.
  m_pWaveForm = new tabulist::CDialogWaveForm(QString(), false, m_pWaveFrame);
  auto* inset = new QVBoxLayout(m_pWaveFrame);
  inset->setContentsMargins(kWaveInset);
  inset->addWidget(m_pWaveForm);
  m_pWaveForm->hide();

  m_pPathEdit->setEnabled(false);
  // Load and the points edit stay off until an indexing run ends; SetAnalysisBusy then turns them
  // on.
  m_pLoad->setEnabled(false);
  m_pPointsEdit->setText(QString::number(m_engine->pointsPerPage()));
  m_pPointsEdit->setEnabled(false);

  m_pPointsEdit->setToolTip(
      QStringLiteral("每页显示的每通道数据点数，每次修改之后，数据将从第0页重新加载数据。（按ENTER键生效；取值范围[%1,%2]）")
          .arg(kMinPointsPerPage)
          .arg(kMaxPointsPerPage));
  kiv::item(this, IDC_PAGE_LABEL)->setToolTip(QStringLiteral("当前段数据中，当前页号/总页数"));
  kiv::item(this, IDC_SEGMENT_LABEL)->setToolTip(QStringLiteral("数据文件中，当前段号/总段数"));
}

// The model gets its columns first, because the header has only the sections the model reports.
// The starting nine columns take 130 + 8 * 100 = 930 pixels; an empty list sets no widths.
void CTabulistView::SetColumns(const QStringList& columns) {
  m_pModel->setColumns(columns);
  QHeaderView* h = m_pList->horizontalHeader();
  for (int c = 0; c < columns.size(); ++c) h->resizeSection(c, c == 0 ? kTimeColumnWidth : kChannelColumnWidth);
}

// Any index but 1 shows the table, also the -1 of a tab bar without tabs. The connection is made
// in BuildForm, before the waveform window exists, hence the null test.
void CTabulistView::OnTcnSelchangeTab(int tab) {
  const bool wave = tab == 1;
  m_pList->setVisible(!wave);
  if (m_pWaveForm) m_pWaveForm->setVisible(wave);
}

void CTabulistView::OnBnClickedBrowse() {
  kiv::FileDialogOptions o;
  o.filter = QStringLiteral("数据文件(*.csv)|*.csv||");
  o.defaultExt = QStringLiteral("csv");
  const QString path = kiv::openFileName(this, o);
  // A cancelled dialog gives an empty path: the file chosen before stays, and Load still works on
  // it.
  if (path.isEmpty()) {
    AppendLog(QStringLiteral("未选择数据文件。"));
    return;
  }
  OpenDataFile(path);
}

// The path is kept so that Load can index the same file again without a new choice.
void CTabulistView::OpenDataFile(const QString& path) {
  m_strFilePath = path;
  m_pPathEdit->setText(path);
  AppendLog(QStringLiteral("已选择数据文件。"));
  StartIndexing();
}

void CTabulistView::OnBnClickedLoad() { StartIndexing(); }

void CTabulistView::StartIndexing() {
  if (!m_strFilePath.isEmpty()) m_engine->startIndexing(m_strFilePath);
}

// The engine decides what the typed text becomes: the string it returns replaces the entry.
// Nothing is applied while an indexing runs.
void CTabulistView::OnEnterPointsPerPage() {
  if (m_bBusy) return;
  m_pPointsEdit->setText(m_engine->applyPointsPerPage(m_pPointsEdit->text()));
}

void CTabulistView::ShowLogMenu(const QPoint& globalPos) { m_pLogMenu->popup(globalPos); }

void CTabulistView::OnClearLog() { m_LogEdit->ClearText(); }

// Only the numbers pass through the format; `text` is appended, so a percent sign in it stays as
// it is. 9:07:02 gives "09:07:02 ", with two digits in each part.
QString CTabulistView::LogLine(const QDateTime& time, const QString& text) {
  const QDate d = time.date();
  const QTime t = time.time();
  return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d ", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                           t.second()) +
         text + QStringLiteral(" \r\n");
}

void CTabulistView::AppendLog(const QString& text) {
  m_LogEdit->AddLine(LogLine(QDateTime::currentDateTime(), text));
}

// On the view's own thread `f` has finished when this returns; from another thread it is only
// queued. Calls posted by one thread run in the order they were posted, so a clear stays ahead of
// the page that follows it.
void CTabulistView::onUiThread(std::function<void()> f) {
  if (QThread::currentThread() == thread()) f();
  else QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void CTabulistView::messageBox(const QString& text) {
  // Always queued: a box must not stop the indexing thread, nor run inside an engine call.
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        // The list is touched only in calls run on the UI thread and needs no lock.
        m_pendingBoxes << text;
        ShowPendingBoxes();
      },
      Qt::QueuedConnection);
}

void CTabulistView::ShowPendingBoxes() {
  // A box's own event loop runs the next queued call: that one only joins the list, so the boxes
  // come in the order they were asked for instead of each new one over the last.
  if (m_bShowingBox) return;
  // Example: while box A is open, the calls for B and C run inside its event loop, find this flag
  // set and return after adding their text. When A closes, the loop below shows B, then C.
  m_bShowingBox = true;
  while (!m_pendingBoxes.isEmpty())
    kiv::messageBox(this, m_pendingBoxes.takeFirst(), QStringLiteral("Tabulist"), kiv::MB_OK);
  m_bShowingBox = false;
}

void CTabulistView::log(const QString& text) { AppendLog(text); }

void CTabulistView::analysisBusy(bool busy, const IndexTotals& totals) {
  // `totals` is captured by value, since the caller's object may be gone when a queued call runs.
  onUiThread([this, busy, totals] { SetAnalysisBusy(busy, totals); });
}

void CTabulistView::indexCleared() {
  // Nothing of the file before stays on show: a file that is refused shows no columns, no lines
  // and no positions.
  onUiThread([this] {
    // The model points at m_page, so it lets go before the page is replaced.
    m_pModel->setPage(nullptr);
    m_page = SegmentPage{};
    m_pModel->clearRows();
    SetColumns({});
    kiv::setItemText(this, IDC_SEGMENT_LABEL, QString::fromUtf8(kSegmentLabelText));
    kiv::setItemText(this, IDC_PAGE_LABEL, QString::fromUtf8(kPageLabelText));
    m_pWaveForm->SetChannels(0, {}, int(m_engine->pointsPerPage()));
    m_pWaveForm->ClearData();
    m_pWaveForm->RedrawSeries();
  });
}

// The reference is good only during the call. A report from another thread is therefore copied
// once; the shared pointer lets the queued lambda be copied without the page's buffers, and
// ShowPage then moves the page out.
void CTabulistView::pageLoaded(const SegmentPage& page) {
  if (QThread::currentThread() == thread()) {
    ShowPage(page, nullptr);
    return;
  }
  auto copy = std::make_shared<SegmentPage>(page);
  QMetaObject::invokeMethod(this, [this, copy] { ShowPage(*copy, copy.get()); }, Qt::QueuedConnection);
}

void CTabulistView::SetNavigationEnabled(bool enabled) {
  for (int id : kNavigationButtons) kiv::enableItem(this, id, enabled);
}

// m_bBusy pairs beginBusy with endBusy, so a repeated report of the same state opens or ends
// nothing twice. The end of a run leaves the navigation buttons off: ShowPage enables them, the
// segment buttons only for a page marked newSegment.
void CTabulistView::SetAnalysisBusy(bool busy, const IndexTotals& totals) {
  kiv::enableItem(this, IDC_BROWSE, !busy);
  kiv::enableItem(this, IDC_LOAD, !busy);
  kiv::enableItem(this, IDC_POINTS_PER_PAGE, !busy);
  if (busy) {
    SetNavigationEnabled(false);
    if (!m_bBusy) kiv::beginBusy(this);
  } else {
    kiv::setItemText(this, IDC_TOTAL_ROWS, totals.totalRowsText);
    kiv::setItemText(this, IDC_SEGMENT_COUNT, totals.segmentCountText);
    if (m_bBusy) kiv::endBusy(this);
  }
  // Set last, because the tests above need the state before this report.
  m_bBusy = busy;
}

// The order is fixed: detach the model, replace m_page, update labels and buttons, attach the
// model again, then refill the waveform.
void CTabulistView::ShowPage(const SegmentPage& page, SegmentPage* movable) {
  m_pModel->setPage(nullptr);
  if (movable) m_page = std::move(*movable);
  else m_page = page;
  // From here on only m_page is read: when `movable` is given, `page` is the same object and has
  // just been moved from.
  const SegmentPage& p = m_page;
  // Turning pages inside a segment keeps the columns, the segment label and buttons and the
  // waveform's channels; only what depends on the page is set again.
  if (p.newSegment) {
    SetColumns(p.columns);
    kiv::setItemText(this, IDC_SEGMENT_LABEL, p.segmentLabel);
    kiv::enableItem(this, IDC_FIRST_SEGMENT, p.firstSegmentEnabled);
    kiv::enableItem(this, IDC_PREV_SEGMENT, p.prevSegmentEnabled);
    kiv::enableItem(this, IDC_NEXT_SEGMENT, p.nextSegmentEnabled);
    kiv::enableItem(this, IDC_LAST_SEGMENT, p.lastSegmentEnabled);
    m_pWaveForm->SetChannels(static_cast<int>(p.channelNumbers.size()), p.channelNumbers,
                             static_cast<int>(p.pointsPerPage));
  }
  kiv::setItemText(this, IDC_PAGE_LABEL, p.pageLabel);
  kiv::enableItem(this, IDC_PREV_PAGE, p.prevPageEnabled);
  kiv::enableItem(this, IDC_NEXT_PAGE, p.nextPageEnabled);
  // Attached again only now, when m_page is complete, so the table never reads a half-replaced
  // page.
  m_pModel->setPage(&m_page);
  m_pWaveForm->ClearData();
  m_pWaveForm->SetYRange(p.yUpper, p.yLower);
  // Passes the number of series, the rows in the page and the values; the redraw comes last, when
  // range and data are both in place.
  m_pWaveForm->SetPageData(static_cast<int>(p.values.size()), static_cast<int>(p.rowCount()), p.values);
  m_pWaveForm->RedrawSeries();
}
