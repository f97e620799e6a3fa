#include "pages/base/FailureRun.h"

#include <algorithm>

namespace kiv {

QStringList FailureRun::Fail(const QStringList& failures) {
  QStringList rows;
  if (m_passLogged == 0) {
    const qsizetype n = failures.size();
    if (n <= m_run.size() && std::equal(failures.begin(), failures.end(), m_run.begin())) return rows;  // repeats the run so far
    rows = TakeRunRow();
  }
  rows += failures.mid(m_passLogged);
  m_passLogged = failures.size();
  return rows;
}

QStringList FailureRun::EndPass(const QStringList& failures) {
  QStringList rows;
  if (failures.isEmpty()) {
    rows = TakeRunRow(true);
  } else if (m_passLogged == 0 && failures == m_run) {
    ++m_count;
  } else {
    if (m_passLogged == 0) rows = TakeRunRow();  // fewer failures than the run's: held until now
    rows += failures.mid(m_passLogged);
    m_run = failures;
    m_count = 1;
  }
  m_passLogged = 0;
  return rows;
}

QStringList FailureRun::Close() { return TakeRunRow(); }

QStringList FailureRun::TakeRunRow(bool answered) {
  QStringList rows;
  if (m_count > 1 || (answered && m_count == 1)) rows << QStringLiteral("%1（连续%2次）").arg(m_run.join(QStringLiteral("；"))).arg(m_count);
  m_run.clear();
  m_count = 0;
  return rows;
}

}  // namespace kiv
