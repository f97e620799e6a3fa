#pragma once
// The rule of runs of failures, for a page worker's cycles and for the passes of a window timer
// alike. A pass logs each failure when it happens, unless the pass so far repeats the run of
// passes before it; a run ends with one row that gives its texts and its length: at a good pass
// (the module answers again, also after a single failed pass), and for a run of more than one pass
// at other failures or a stop too. So a module that falls silent is one row when it goes and one
// when it is back, whatever the number of passes between.
#include <QString>
#include <QStringList>

namespace kiv {

class FailureRun {
 public:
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
  // The run ends without a pass (a stop, a disarm): its row, if any.
  QStringList Close();
  // Passes in the run that is open (0: none).
  int RunLength() const { return m_count; }

 private:
  QStringList TakeRunRow(bool answered = false);

  QStringList m_run;         // the failures of each pass of the run
  int m_count = 0;           // passes in the run
  qsizetype m_passLogged = 0;  // failures of the pass in progress already logged
};

}  // namespace kiv
