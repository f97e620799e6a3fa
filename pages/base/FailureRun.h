#pragma once
// The rule of runs of failures, for a page worker's cycles and for the passes of a window timer
// alike. A pass logs each failure when it happens, unless the pass so far repeats the run of
// passes before it. A good pass after a run (also a run of one pass) is one row that says the
// module answers again, with the run's texts and length when it was longer than one pass; a run of
// more than one pass ended by other failures or a stop is one row with its texts and length. So a
// module that falls silent is one row when it goes and one when it is back, whatever the number of
// passes between.
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <set>

namespace kiv {

class FailureRun;

// The failure texts a page has logged and not yet seen answered, shared by the runs of its
// workers: a text one of them has logged is not logged again by another reading the same, and
// the module's return is one row, that of the first run to see it answer (the others that began
// before it say nothing more). A one-off pass that
// ended failing leaves its texts behind: a continuing run (a poll) failing alike after it adds no
// row, a new one-off pass (a read the user asks again) does, and so does a continuing run that
// has had a good pass since (a failure after reads that worked is a row again).
class FailureBook : public QObject {
 public:
  // The book of the page (the outermost page a dialog is part of), made with its first use; it
  // lives as long as that page. UI thread.
  static FailureBook* Of(QObject* page);

  // `run` fails `text`: true when no run held it (its row is to be logged).
  bool Open(const QString& text, const FailureRun* run, bool continuing);
  // `run` has seen these texts answered: each is no longer held; true when `run` held one and no
  // return was told since return `since`.
  bool Answered(const QStringList& texts, const FailureRun* run, int since);
  // A continuing run's good pass: a text only left behind is logged again when it fails.
  void Forget(const FailureRun* run);
  // Returns told so far.
  int Returns() {
    std::lock_guard lock(m_mutex);
    return m_returns;
  }
  // `run` ended without a good pass: it holds them no more (`leaves`: they stay behind); true
  // when no other run holds one of those it held.
  bool Ended(const QStringList& texts, const FailureRun* run, bool leaves = false);

 private:
  struct Held {
    std::set<const FailureRun*> runs;
    bool left = false;  // by a one-off pass that ended failing it
    std::set<const FailureRun*> goodSince;  // continuing runs with a good pass since it was left
  };
  explicit FailureBook(QObject* page) : QObject(page) {}
  std::mutex m_mutex;
  std::map<QString, Held> m_held;
  int m_returns = 0;
};

class FailureRun {
 public:
  // Rows shared with the other runs of a page (none: this run's rows alone).
  void SetBook(FailureBook* book) { m_book = book; }
  // A run of one-off passes (each a new ask) rather than a continuing one.
  void SetOneOff(bool oneOff) { m_oneOff = oneOff; }

  void BeginPass() { m_passLogged = 0; }
  // One more failure of the pass in progress (`failures`: the pass's so far): the rows to log now.
  QStringList Fail(const QStringList& failures);
  // The pass in progress ended with these failures (none: a good pass): the rows to log now.
  QStringList EndPass(const QStringList& failures);
  // A pass whose failures are known only at its end, in one call.
  QStringList Pass(const QStringList& failures) {
    BeginPass();
    return EndPass(failures);
  }
  // The run ends without a pass (a stop, a disarm; `leaves`: a one-off pass's end, its texts left
  // in the book): its row, if any.
  QStringList Close(bool leaves = false);
  // Passes in the run that is open (0: none).
  int RunLength() const { return m_count; }

  // The row of a good pass after a run of `count` passes failing `run`.
  static QString AnsweredRow(const QStringList& run, int count);
  // What that row begins with.
  static QString AnswersAgain() { return QStringLiteral("模块恢复正常应答"); }
  // The row of a run of more than one pass ended without a good pass.
  static QString RunRow(const QStringList& run, int count);

 private:
  QStringList TakeRunRow(bool answered = false, bool leaves = false);
  QStringList Fresh(const QStringList& failures, qsizetype from);

  FailureBook* m_book = nullptr;
  bool m_oneOff = false;
  int m_since = 0;  // the book's returns when the run began

  QStringList m_run;         // the failures of each pass of the run
  int m_count = 0;           // passes in the run
  qsizetype m_passLogged = 0;  // failures of the pass in progress already logged
};

}  // namespace kiv
