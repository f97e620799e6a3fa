#include "viewer/CLogEdit.h"

#include <QMetaObject>
#include <QScrollBar>

CLogEdit::CLogEdit(QWidget* parent, int clearThreshold)
    : QPlainTextEdit(parent), m_nClearThreshold(clearThreshold) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_hWriterThread = kiv::WorkerThread::AfxBeginThread([this] { return LogEditWriterThreadProc(); }, true);
  m_hWriterThread->m_bAutoDelete = false;
  m_hWriterThread->ResumeThread();
}

CLogEdit::~CLogEdit() {
  // The writer never waits for this thread, so it can be joined without serving events. Lines it
  // handed over and that are not yet applied are dropped with the widget's posted events.
  m_bRun = false;
  m_hQueueEvent.set();
  delete m_hWriterThread;  // joins
  m_hWriterThread = nullptr;
  std::lock_guard lock(m_csQueue);
  m_LineQueue.clear();
}

void CLogEdit::AddLine(const QString& text) {
  {
    std::lock_guard lock(m_csQueue);
    m_LineQueue.push_back(text);
  }
  m_hQueueEvent.set();
}

std::optional<QString> CLogEdit::PopLine() {
  std::lock_guard lock(m_csQueue);
  if (m_LineQueue.empty()) return std::nullopt;
  QString line = std::move(m_LineQueue.front());
  m_LineQueue.pop_front();
  return line;
}

size_t CLogEdit::queuedLines() const {
  std::lock_guard lock(m_csQueue);
  return m_LineQueue.size();
}

unsigned CLogEdit::LogEditWriterThreadProc() {
  while (m_bRun) {
    m_hQueueEvent.wait(-1);
    // One wake-up drains the whole queue; lines are handed to the edit in one batch per pass, in order.
    QStringList batch;
    while (m_bRun) {
      std::optional<QString> line = PopLine();
      if (!line) break;
      if (!line->isEmpty()) batch << std::move(*line);
    }
    if (!m_bRun) return 0;
    if (!batch.isEmpty())
      QMetaObject::invokeMethod(this, [this, batch] { AppendLines(batch); }, Qt::QueuedConnection);
  }
  return 0;
}

void CLogEdit::AppendLines(const QStringList& lines) {
  for (const QString& line : lines) {
    if (m_text.size() > m_nClearThreshold) ClearText();
    m_text += line;
    // The widget keeps one paragraph per line; its paragraph end stands for the line's "\r\n".
    QString shown = line;
    shown.remove(u'\r');
    if (shown.endsWith(u'\n')) shown.chop(1);
    appendPlainText(shown);
  }
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CLogEdit::ClearText() {
  m_text.clear();
  clear();
}
