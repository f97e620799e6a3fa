#pragma once
// A page's reads at page start as one pass on its worker. The page hands a read step: a closure
// of plain values (handle, address, model numbers) that makes the device calls on the worker
// thread and returns what the UI thread then does with the results (show them, log failures,
// start what follows the reads), in the order the calls were made. The page is in its reading
// state (ReadingState.h) from start() until that has run; a later pass of a page already shown
// (what a failed start left not read, asked again) may leave it usable. A pass cut short by the
// page's close shows nothing.
#include "pages/base/PageWorker.h"
#include "pages/base/ReadingState.h"

#include <QWidget>

#include <functional>
#include <utility>

namespace kiv {

using FirstReadsShow = std::function<void()>;
// Long steps ask cycle.stopping() between calls: a page closed meanwhile waits for no more of them.
using FirstReadsStep = std::function<FirstReadsShow(WorkerCycle& cycle)>;

class FirstReads {
 public:
  explicit FirstReads(QWidget* page)
      : m_pPage(page), m_Worker(page, WorkerMode::Once, [](const FirstReadsStep& step, WorkerCycle& cycle) {
          FirstReadsShow show = step(cycle);
          return cycle.stopping() ? FirstReadsShow() : show;
        }) {
    m_Worker.onRow([this](const FirstReadsShow& show) {
      if (!show || m_Worker.isStopping()) return;  // closing: delivered by the page's stop
      show();
      if (std::exchange(m_bReadingState, false)) EndReading(m_pPage);
    });
  }

  void start(FirstReadsStep step, bool readingState = true) {
    if ((m_bReadingState = readingState)) BeginReading(m_pPage);
    m_Worker.start(std::move(step));
  }
  bool isRunning() const { return m_Worker.isRunning(); }
  // The passes make one run of failures (the page asks again by itself): see PageWorker.
  void setRunAcrossPasses(bool across) { m_Worker.setRunAcrossPasses(across); }

 private:
  QWidget* m_pPage;
  bool m_bReadingState = false;  // the pass under way holds the page's reading state
  PageWorker<FirstReadsStep, FirstReadsShow> m_Worker;
};

}  // namespace kiv
