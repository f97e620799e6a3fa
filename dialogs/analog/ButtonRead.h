#pragma once
// The reads a button of a module's window asks for, on a worker: the window goes on meanwhile and
// the buttons given wait (disabled) until the result is shown. The step's failures are logged
// through `log`; a window that closes while the reads run shows nothing of them.
#include "pages/base/PageWorker.h"
#include "platform/DialogBuilder.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace kiv::analog {

template <class Job, class Result>
class ButtonRead {
 public:
  using Step = typename PageWorker<Job, Result>::Step;
  using Show = std::function<void(const Result&)>;

  ButtonRead(QWidget* window, std::initializer_list<int> waiting, Step step, std::function<void(const QString&)> log,
             Show show)
      : m_pWindow(window), m_waiting(waiting), m_step(std::move(step)), m_log(std::move(log)), m_show(std::move(show)) {}
  ~ButtonRead() { forget(); }
  ButtonRead(const ButtonRead&) = delete;
  ButtonRead& operator=(const ButtonRead&) = delete;

  // The window goes: its controls show nothing more of a read under way.
  void forget() {
    if (m_pWorker) m_pWorker->onRow({});
  }
  // From the start until its result is shown.
  bool running() const { return m_bRunning; }

  // False while an earlier read runs.
  bool start(Job job) {
    if (running()) return false;
    if (!m_pWorker) {
      m_pWorker = std::make_unique<PageWorker<Job, Result>>(m_pWindow, WorkerMode::Once, m_step);
      m_pWorker->setLog(m_log);
      m_pWorker->onRow([this](const Result& r) {
        m_bRunning = false;
        Enable(true);
        m_show(r);
      });
    }
    Enable(false);
    m_bRunning = m_pWorker->start(std::move(job));
    if (!m_bRunning) Enable(true);
    return m_bRunning;
  }

 private:
  void Enable(bool enable) {
    for (int id : m_waiting) enableItem(m_pWindow, id, enable);
  }

  QWidget* m_pWindow;
  std::vector<int> m_waiting;
  Step m_step;
  std::function<void(const QString&)> m_log;
  Show m_show;
  bool m_bRunning = false;
  std::unique_ptr<PageWorker<Job, Result>> m_pWorker;
};

}  // namespace kiv::analog
