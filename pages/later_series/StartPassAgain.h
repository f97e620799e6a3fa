#pragma once
// A page's one-off start-up pass asked again (by a Start or a reading switched on) while what it
// reads is not all read: at once when it is not running, else once more after the run under way
// (whose thread start() joins), so a start on a silent module never leaves those reads undone.
#include "pages/base/PageWorker.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace kiv::later_series {

template <class Plan, class Reading>
class StartPassAgain {
 public:
  using Worker = kiv::PageWorker<Plan, Reading>;

  // A Start came; `complete`: everything the pass reads is read.
  void Ask(Worker* worker, const Plan& plan, bool complete) {
    if (complete || !worker) return;
    if (worker->isRunning()) {
      m_bAsked = true;
      return;
    }
    worker->start(plan);
  }
  // The pass delivered its reading (`complete` as after taking it).
  void Ended(QObject* page, Worker* worker, std::function<Plan()> plan, bool complete) {
    if (complete || !std::exchange(m_bAsked, false)) return;
    QMetaObject::invokeMethod(page, [worker, plan = std::move(plan)] { worker->start(plan()); }, Qt::QueuedConnection);
  }

 private:
  bool m_bAsked = false;  // a Start came while the pass ran
};

}  // namespace kiv::later_series
