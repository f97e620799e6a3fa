/*
 * Keeps the operation log on screen and writes it to a text file. Rows from AddRow and from Add's
 * message both pass through queueRow into a list guarded by a mutex, and FlushPending moves them
 * to the model on the UI thread. AddRow returns without waiting for a worker's row to be shown,
 * while Add hands a record to onMessage and waits. Clearing, saving and opening the menu flush
 * first, so that they see rows still queued.
 */
#include "app/CErrorList.h"

#include "app/CKivApp.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QThread>
#include <algorithm>

QVariant CErrorListModel::decoration(const SListRow& row, int column, int role) const {
  if (role == Qt::DecorationRole && column == 0) return m_images[row.tag == 1 ? 1 : 0];
  return {};
}

CErrorList::CErrorList(CRS485Doc* doc, QWidget* parent) : CReportListView(parent), m_model(this), m_pDoc(doc) {
  SetUpListView(this, &m_model);
  setIconSize(QSize(16, 16));
}

CErrorList::~CErrorList() {
  // The document may already point to another list, so only this view's own entry is cleared. The
  // document must still exist at this point.
  if (m_pDoc && m_pDoc->m_pErrorList == this) m_pDoc->m_pErrorList = nullptr;
}

void CErrorList::OnInitialUpdate() {
  // From here on AddOperationLog finds the list; entries made earlier are dropped.
  if (m_pDoc) m_pDoc->m_pErrorList = this;
  m_model.m_images[0] = QIcon(QStringLiteral(":/kiv/log_normal.png"));
  m_model.m_images[1] = QIcon(QStringLiteral(":/kiv/log_failure.png"));
}

void CErrorList::InitColumns() {
  m_model.setHeaders({QStringLiteral("时间"), QStringLiteral("模块类型"), QStringLiteral("模块地址"),
                      QStringLiteral("操作信息")});
  int widths[] = {155, 100, 70, 500};
  // The time column is at least wide enough for its text beside the image in this font.
  const int timeText = fontMetrics().horizontalAdvance(QStringLiteral("2000/00/00 : 00:00:00"));
  // With a text 150 pixels wide the column becomes 150 + 16 + 16 = 182 instead of 155.
  widths[0] = std::max(widths[0], timeText + iconSize().width() + 16);
  for (int i = 0; i < 4; ++i) setColumnWidth(i, widths[i]);
}

int CErrorList::ImageOf(const QString& message) {
  return message.contains(QStringLiteral("失败")) || message.length() >= 60 ? 1 : 0;
}

QString CErrorList::TimeText(const QDateTime& local) {
  const QDate d = local.date();
  const QTime t = local.time();
  // The precision pads with zeros: 5 March 2024, 9:07:02 gives "2024/03/05 : 09:07:02".
  return QString::asprintf("%d/%2.2d/%2.2d : %2.2d:%2.2d:%2.2d", d.year(), d.month(), d.day(), t.hour(),
                           t.minute(), t.second());
}

void CErrorList::AddRow(const QString& moduleType, int address, const QString& message) {
  SListRow row;
  row.text[0] = TimeText(QDateTime::currentDateTime());
  row.text[1] = moduleType;
  row.text[2] = QString::number(address);
  row.text[3] = message;
  row.tag = ImageOf(message);
  queueRow(std::move(row), false);
}

void CErrorList::Add(const QString& model, int address, const QString& text) {
  auto* record = new SLogRecord;
  record->nAddress = address;
  record->strModuleType = model;
  record->strMessage = text;
  // Ownership of the record passes with the message; onMessage deletes it.
  kiv::sendMessage(this, WM_ADD_LOG_ROW, 0, reinterpret_cast<LPARAM>(record));
}

void CErrorList::queueRow(SListRow&& row, bool ensureVisible) {
  {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    m_pending.push_back(std::move(row));
  }
  if (QThread::currentThread() == thread()) {
    FlushPending();
    // Only a row queued on the UI thread can be scrolled to, because only then is it already in
    // the model.
    if (ensureVisible) scrollTo(m_model.index(m_nRows - 1, 0));
    return;
  }
  // One deferred flush serves every row that arrives before the UI thread gets to it.
  if (!m_bFlushQueued.exchange(true))
    QMetaObject::invokeMethod(this, [this] { FlushPending(); }, Qt::QueuedConnection);
}

void CErrorList::FlushPending() {
  std::vector<SListRow> batch;
  {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    batch.swap(m_pending);
    // Cleared under the same lock as the swap. If it were cleared after unlocking, a row pushed in
    // between would still see true, post no flush and stay unseen until the next one.
    m_bFlushQueued = false;
  }
  // A posted flush can find nothing left when a call on the UI thread has already taken the rows.
  if (batch.empty()) return;
  m_model.appendRows(std::move(batch));
  m_nRows = m_model.rowCount();
}

LRESULT CErrorList::onMessage(unsigned msg, WPARAM, LPARAM lParam) {
  if (msg == WM_ADD_LOG_ROW) {
    SLogRecord* rec = reinterpret_cast<SLogRecord*>(lParam);
    if (!rec) return 0;
    SListRow row;
    row.text[0] = TimeText(QDateTime::currentDateTime());
    row.text[1] = rec->strModuleType;
    row.text[2] = QString::number(rec->nAddress);
    row.text[3] = rec->strMessage;
    row.tag = ImageOf(rec->strMessage);
    delete rec;
    queueRow(std::move(row), true);
  }
  return 0;
}

void CErrorList::OnClearList() {
  // Rows queued before the clear must go as well; without the flush they would appear in the
  // emptied list.
  FlushPending();
  m_model.clear();
  m_nRows = 0;
  ScrollToLineStart();
}

bool CErrorList::SaveToFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QProgressBar* progress = theApp.m_pMainWnd ? theApp.m_pMainWnd->m_wndProgress : nullptr;
  if (progress) progress->setRange(0, m_nRows);
  QByteArray bytes;
  for (int r = 0; r < m_nRows; ++r) {
    QString line;
    for (int c = 0; c < 4; ++c) line += m_model.cellText(r, c) + QLatin1Char('\t');
    line += QStringLiteral("\r\n");
    bytes += kiv::codepage::toCp936(line);
    // The bar moves every 256 rows and at the last one: 600 rows set it at 0, 256, 512 and 599.
    if (progress && (r % 256 == 0 || r == m_nRows - 1)) progress->setValue(r);
  }
  const bool ok = file.write(bytes) == bytes.size();
  file.close();
  return ok;
}

void CErrorList::OnSaveList() {
  FlushPending();
  if (theApp.m_pMainWnd && theApp.m_pMainWnd->m_wndProgress) theApp.m_pMainWnd->m_wndProgress->setValue(0);
  kiv::FileDialogOptions options;
  options.defaultExt = QStringLiteral("txt");
  options.fileName = QStringLiteral("ListData");
  options.filter = QStringLiteral("文本文件(*.txt)");
  options.overwritePrompt = true;
  const QString path = kiv::saveFileName(this, options);
  if (path.isEmpty()) return;
  // The text contains "失败", so ImageOf gives this row the failure image.
  if (!SaveToFile(path)) AddRow(QString(), 0, QStringLiteral("打开文件失败"));
}

QMenu* CErrorList::CreateContextMenu(QWidget* parent) {
  // The count must include queued rows, since it tells the menu whether the list has any.
  FlushPending();
  return NewListMenu(parent, m_nRows > 0, this, [this] { OnClearList(); }, [this] { OnSaveList(); });
}

void CErrorList::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu(this);
  menu->exec(event->globalPos());
  delete menu;
}

void AddOperationLog(CRS485Doc* doc, const QString& moduleType, int address, const QString& message) {
  if (!doc || !doc->m_pErrorList) return;
  doc->m_pErrorList->AddRow(moduleType, address, message);
}
