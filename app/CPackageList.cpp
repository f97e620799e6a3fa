/*
 * Shows raw serial frames as a table of port, direction and hex text. A row arrives by
 * WM_ADD_PACKET_ROW, waits in m_pending and reaches the model in FlushPending, which a timer runs
 * 16 ms after the first waiting row. Saving, the context menu and the row accessors flush first,
 * so they work on everything taken so far. The pane enters itself in the document on its first
 * update and leaves it on destruction; the port monitor threads look it up there.
 */
#include "app/CPackageList.h"

#include "app/CKivApp.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QStyledItemDelegate>

namespace {
QColor colourOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The first selected row (the one "复制" takes) is drawn white on blue; every other row, selected or
// not, keeps the colour of its direction.
class CPacketRowDelegate : public QStyledItemDelegate {
 public:
  explicit CPacketRowDelegate(CPackageList* list) : QStyledItemDelegate(list), m_pList(list) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Without this the style would paint its own highlight over every selected row and hide the
    // direction colours; only the row found below is to look selected.
    option->state &= ~QStyle::State_Selected;
    if (index.row() == m_pList->FirstSelectedRow()) {
      option->backgroundBrush = colourOf(CPackageList::kSelectedColour);
      option->palette.setColor(QPalette::Text, Qt::white);
    }
  }

 private:
  CPackageList* m_pList;
};
}  // namespace

QVariant CPackageListModel::decoration(const SListRow& row, int, int role) const {
  if (role == Qt::BackgroundRole)
    return colourOf(row.tag ? CPackageList::kReceivedColour : CPackageList::kSentColour);
  if (role == Qt::ForegroundRole) return QColor(Qt::black);
  return {};
}

CPackageList::CPackageList(CRS485Doc* doc, QWidget* parent) : CReportListView(parent), m_model(this), m_pDoc(doc) {
  SetUpListView(this, &m_model);
  setItemDelegate(new CPacketRowDelegate(this));
  // Selecting a row above the first selected one moves the highlight off a row the change leaves alone.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
  m_flushTimer.setSingleShot(true);
  m_flushTimer.setInterval(kFrameMs);
  connect(&m_flushTimer, &QTimer::timeout, this, &CPackageList::FlushPending);
}

// The ranges of a selection come in no fixed order, so all of them are compared: 7-9 followed by
// 3-4 gives 3, and an empty selection gives -1.
int CPackageList::FirstSelectedRow() const {
  int first = -1;
  if (const QItemSelectionModel* selection = selectionModel())
    for (const QItemSelectionRange& range : selection->selection())
      if (range.isValid() && (first < 0 || range.top() < first)) first = range.top();
  return first;
}

CPackageList::~CPackageList() {
  m_bDestroying = 1;
  // Cleared only while it still points here, so a list that has since taken the slot stays
  // registered.
  if (m_pDoc && m_pDoc->m_pPackageList == this) m_pDoc->m_pPackageList = nullptr;
}

void CPackageList::OnInitialUpdate() {
  if (m_pDoc) m_pDoc->m_pPackageList = this;
}

void CPackageList::InitColumns() {
  m_model.setHeaders({QStringLiteral("串号"), QStringLiteral("S/R"), QStringLiteral("通信数据")});
  const int widths[] = {40, 40, 1000};
  for (int i = 0; i < 3; ++i) setColumnWidth(i, widths[i]);
}

LRESULT CPackageList::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ADD_PACKET_ROW && lParam) OnAddPacketRow(wParam, *reinterpret_cast<const QString*>(lParam));
  return 0;
}

// Takes the packed word apart: 0x0C01 gives port 12 and "R", 0x0C02 gives port 12, "S" and the
// check suffix. The text is copied into the row, so the sender's string need not outlive the call.
void CPackageList::OnAddPacketRow(WPARAM wParam, const QString& hexText) {
  if (m_bClearing || m_bDestroying) return;
  m_bAdding = 1;
  SListRow& row = m_pending.emplace_back();
  row.text[0] = QString::number((wParam >> 8) & 0xFF);
  // Direction 2: a step check the line sent before a request, to prove which reply is whose.
  const unsigned direction = wParam & 0xFF;
  row.text[1] = direction == 1 ? QStringLiteral("R") : QStringLiteral("S");
  row.text[2] = direction == 2 ? hexText + QStringLiteral("  （同步检查）") : hexText;
  row.tag = direction == 1 ? 1 : 0;
  // A running timer is left alone: restarting it for each row would keep putting the flush off
  // under steady traffic.
  if (!m_flushTimer.isActive()) m_flushTimer.start();
  m_bAdding = 0;
}

void CPackageList::FlushPending() {
  m_flushTimer.stop();
  if (m_pending.empty() || m_bDestroying) return;
  std::vector<SListRow> rows;
  rows.swap(m_pending);
  // The list follows new frames while it shows the newest; scrolled back, it stays where it is.
  const bool follow = AtNewestRow();
  // The follow test has to come before this call, since appending moves the end of the list away
  // from the visible rows.
  m_model.appendRows(std::move(rows));
  m_nRows = m_model.rowCount();
  if (follow) scrollTo(m_model.index(m_nRows - 1, 0));
}

// Drops the waiting rows along with the shown ones; otherwise the next flush would bring back
// frames from before the clear.
void CPackageList::OnClearList() {
  m_bClearing = 1;
  m_flushTimer.stop();
  m_pending.clear();
  m_model.clear();
  m_nRows = 0;
  ScrollToLineStart();
  m_bClearing = 0;
}

bool CPackageList::SaveToFile(const QString& path) {
  FlushPending();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  m_bSaving = 1;
  QProgressBar* progress = theApp.m_pMainWnd ? theApp.m_pMainWnd->m_wndProgress : nullptr;
  if (progress) progress->setRange(0, m_nRows > 0 ? m_nRows - 1 : 0);
  QString text;
  QString line;
  for (int r = 0; r < m_nRows; ++r) {
    for (int c = 0; c < 4; ++c) line += m_model.cellText(r, c) + QLatin1Char('\t');
    // From the second row on, line still holds the CR LF set below, so a row starts with a line
    // break as well as ending with one. Two rows give row, CR LF, CR LF, row, CR LF: an empty line
    // between them, none at the end.
    text += line;
    line = QStringLiteral("\r\n");
    text += line;
    if (progress && (r % 256 == 0 || r == m_nRows - 1)) progress->setValue(r);
  }
  QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  const bool ok = file.write(bytes) == bytes.size();
  m_bSaving = 0;
  file.close();
  return ok;
}

void CPackageList::OnSaveList() {
  if (theApp.m_pMainWnd && theApp.m_pMainWnd->m_wndProgress) theApp.m_pMainWnd->m_wndProgress->setValue(0);
  kiv::FileDialogOptions options;
  options.defaultExt = QStringLiteral("txt");
  options.fileName = QStringLiteral("ListData");
  options.filter = QStringLiteral("文本文件(*.txt)");
  options.overwritePrompt = true;
  const QString path = kiv::saveFileName(this, options);
  if (path.isEmpty()) return;
  SaveToFile(path);  // a file that cannot be created ends the save silently
}

void CPackageList::OnCopyRow() {
  const int first = FirstSelectedRow();
  if (first < 0) {
    kiv::messageBox(nullptr, QStringLiteral("未选中行，请先选中，点击每行开始位置可实现选中!"), QString(),
                    kiv::MB_OK);
    return;
  }
  QApplication::clipboard()->setText(m_model.cellText(first, 2));
}

QMenu* CPackageList::CreateContextMenu(QWidget* parent) {
  // Brings m_nRows up to date, or rows still waiting would not count in the m_nRows > 0 passed on
  // below.
  FlushPending();
  QMenu* menu = NewListMenu(parent, m_nRows > 0, this, [this] { OnClearList(); }, [this] { OnSaveList(); });
  QAction* copy = menu->addAction(QStringLiteral("复制"));
  copy->setData(ID_COPY_ROW);
  connect(copy, &QAction::triggered, this, &CPackageList::OnCopyRow);
  return menu;
}

void CPackageList::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu(this);
  menu->exec(event->globalPos());
  delete menu;
}
