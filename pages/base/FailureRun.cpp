/*
 * Thins repeated failures into few log rows. A FailureRun compares each pass with the run before
 * it: Fail takes the pass's growing list, EndPass finishes the pass, and both return the rows to
 * log. Runs of one page share a mutex-guarded FailureBook that records which runs hold a failure
 * text, so a fault that hits several runs is logged once, and so is its recovery.
 */
#include "pages/base/FailureRun.h"

#include "pages/base/CBaseDlgClass.h"

#include <algorithm>

namespace {
namespace failure_run {

constexpr const char* kBookName = "kiv-failure-book";

// A pass's texts once each, for a run's row.
QString Texts(const QStringList& run) {
  QStringList once;
  for (const QString& t : run)
    if (!once.contains(t)) once << t;
  return once.join(QStringLiteral("；"));
}

}  // namespace failure_run
}  // namespace

namespace kiv {

// Climbs to the outermost CBaseDlgClass ancestor, so nested pages share one book, which is kept as
// that page's named child.
FailureBook* FailureBook::Of(QObject* page) {
  if (!page) return nullptr;
  for (QObject* p = page->parent(); p; p = p->parent())
    if (qobject_cast<CBaseDlgClass*>(p)) page = p;
  const QString name = QString::fromLatin1(failure_run::kBookName);
  if (QObject* b = page->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return static_cast<FailureBook*>(b);
  auto* book = new FailureBook(page);
  book->setObjectName(name);
  return book;
}

bool FailureBook::Open(const QString& text, const FailureRun* run, bool continuing) {
  std::lock_guard lock(m_mutex);
  Held& held = m_held[text];
  // New only if no run holds the text. One left behind by a closed run stays quiet for a
  // continuing run until that run has had a good pass.
  const bool first = held.runs.empty() && (!held.left || !continuing || held.goodSince.count(run));
  held.runs.insert(run);
  return first;
}

bool FailureBook::Answered(const QStringList& texts, const FailureRun* run, int since) {
  std::lock_guard lock(m_mutex);
  bool any = false;
  for (const QString& t : texts)
    if (const auto h = m_held.find(t); h != m_held.end() && h->second.runs.count(run)) {
      any = true;
      m_held.erase(h);
    }
  // Two runs that both started at return count 4 log one recovery: the first moves the count to 5,
  // and the second no longer matches.
  if (!any || m_returns != since) return false;
  ++m_returns;
  return true;
}

void FailureBook::Forget(const FailureRun* run) {
  std::lock_guard lock(m_mutex);
  for (auto& [text, held] : m_held)
    if (held.runs.empty()) held.goodSince.insert(run);
}

bool FailureBook::Ended(const QStringList& texts, const FailureRun* run, bool leaves) {
  std::lock_guard lock(m_mutex);
  bool any = false;
  for (const QString& t : texts)
    if (const auto h = m_held.find(t); h != m_held.end() && h->second.runs.erase(run)) {
      // Another run still holds the text, so the closing row is left to the last one out.
      if (!h->second.runs.empty()) continue;
      any = true;
      if (leaves) {
        h->second.left = true;
        h->second.goodSince.clear();
      }
      else m_held.erase(h);
    }
  return any;
}

// The failures of a pass from `from` on, a text the pass already had left out (two reads that
// fail alike are one row), or one another run of the page has logged and not seen answered.
QStringList FailureRun::Fresh(const QStringList& failures, qsizetype from) {
  QStringList rows;
  for (qsizetype i = from; i < failures.size(); ++i)
    if (!failures.mid(0, i).contains(failures[i]) && (!m_book || m_book->Open(failures[i], this, !m_oneOff))) rows << failures[i];
  return rows;
}

QStringList FailureRun::Fail(const QStringList& failures) {
  QStringList rows;
  if (m_passLogged == 0) {
    const qsizetype n = failures.size();
    // A matching prefix waits for EndPass: after a run of A, B, a pass starting with A logs
    // nothing yet, while A, C ends the old run. The size test keeps std::equal inside m_run.
    if (n <= m_run.size() && std::equal(failures.begin(), failures.end(), m_run.begin())) return rows;  // repeats the run so far
    rows = TakeRunRow();
    if (m_book) m_since = m_book->Returns();  // a new run
  }
  rows += Fresh(failures, m_passLogged);
  m_passLogged = failures.size();
  return rows;
}

QStringList FailureRun::EndPass(const QStringList& failures) {
  QStringList rows;
  if (failures.isEmpty()) {
    rows = TakeRunRow(true);
    if (m_book && !m_oneOff) m_book->Forget(this);
  } else if (m_passLogged == 0 && failures == m_run) {
    ++m_count;
  } else {
    if (m_passLogged == 0) rows = TakeRunRow();  // fewer failures than the run's: held until now
    if (m_passLogged == 0 && m_book) m_since = m_book->Returns();
    rows += Fresh(failures, m_passLogged);
    m_run = failures;
    m_count = 1;
  }
  m_passLogged = 0;
  return rows;
}

QStringList FailureRun::Close(bool leaves) { return TakeRunRow(false, leaves); }

QString FailureRun::AnsweredRow(const QStringList& run, int count) {
  if (count <= 1) return AnswersAgain();
  return QStringLiteral("%1（%2，连续%3次）").arg(AnswersAgain(), failure_run::Texts(run)).arg(count);
}

QString FailureRun::RunRow(const QStringList& run, int count) {
  return QStringLiteral("%1（连续%2次）").arg(failure_run::Texts(run)).arg(count);
}

QStringList FailureRun::TakeRunRow(bool answered, bool leaves) {
  QStringList rows;
  // The book looks the run up by its texts, so it has to be asked before m_run is cleared.
  const bool own = !m_book || (answered ? m_book->Answered(m_run, this, m_since) : m_book->Ended(m_run, this, leaves));
  // A single unanswered pass needs no closing row, since its texts were dealt with as they came;
  // three equal passes give one row with the count 3.
  if (answered && m_count >= 1 && own) rows << AnsweredRow(m_run, m_count);
  else if (!answered && m_count > 1 && own) rows << RunRow(m_run, m_count);
  m_run.clear();
  m_count = 0;
  return rows;
}

}  // namespace kiv
