#pragma once
// Tabulist's operation log: a read-only multi-line edit whose lines may come from any thread. AddLine
// only queues the line; the log's writer thread takes queued lines in order and hands them to the
// edit on its own thread, which clears itself once its text has grown past 10,000 characters.
#include "platform/Event.h"
#include "platform/Thread.h"

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

class CLogEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kClearThreshold = 10000;  // characters

  explicit CLogEdit(QWidget* parent = nullptr, int clearThreshold = kClearThreshold);
  // Stops the writer; lines still queued are freed without being shown.
  ~CLogEdit() override;

  // Any thread: queues a finished line (time stamp and line end included). Never waits for the edit.
  void AddLine(const QString& text);
  // Oldest queued line; nothing when the queue is empty.
  std::optional<QString> PopLine();

  // The log's text as the lines were given (line ends "\r\n"), and its length in characters.
  QString text() const { return m_text; }
  int textLength() const { return static_cast<int>(m_text.size()); }
  // UI thread: empties the log.
  void ClearText();
  // Lines queued and not yet taken by the writer (for tests).
  size_t queuedLines() const;

 private:
  unsigned LogEditWriterThreadProc();
  // UI thread: appends lines handed over by the writer.
  void AppendLines(const QStringList& lines);

  std::deque<QString> m_LineQueue;
  mutable std::mutex m_csQueue;
  kiv::Event m_hQueueEvent{false, false};
  std::atomic<bool> m_bRun{true};
  kiv::WorkerThread* m_hWriterThread = nullptr;
  QString m_text;
  const int m_nClearThreshold;
};
