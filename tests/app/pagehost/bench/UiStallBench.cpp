// How long a button's writes hold the UI thread (a probe, not a test): every built page's module
// on one simulated bus at the program's time-out, each page opened and read, then its module
// silenced and every push button of the page (each tab shown) and of the windows they open
// pressed. For each button the longest gap between two event-loop iterations from the press until
// the loop is served again; then the worst buttons.
// bench_ui_stalls [--no-pump] [WORST] [MODEL...]   (--no-pump: the UI thread waits on the line)
#include "app/CKivApp.h"
#include "core/LineSettings.h"
#include "core/LineWait.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WindowSweep.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A beat on every event-loop iteration: the longest time between two beats is the longest stall.
class StallWatch {
 public:
  StallWatch() {
    m_beat.setTimerType(Qt::PreciseTimer);
    m_beat.setInterval(1);
    QObject::connect(&m_beat, &QTimer::timeout, [this] {
      longestMs = std::max(longestMs, double(m_wall.nsecsElapsed()) / 1e6);
      m_wall.restart();
    });
    m_wall.start();
    m_beat.start();
  }
  double longestMs = 0;

 private:
  QTimer m_beat;
  QElapsedTimer m_wall;
};

struct Pressed {
  std::string model, button;
  double stallMs;
};

class Probe : public kiv::test::AllPagesHost {
 public:
  void TestBody() override {}

  void Run(bool pump, int worst, const std::vector<std::string>& only) {
    m_timeoutMs = kiv::LineSettings{}.m_nTimeout;  // the program's time-out, not the tests' short one
    SetUp();
    if (!pump) kiv::RemoveLineWaitPump();  // the fixture serves the loop as the program does
    std::vector<Pressed> all;
    int pages = 0;
    for (const Made& made : m_rows) {
      const std::string model = m_bus->module(made.address)->config().model;
      if (!only.empty() && std::find(only.begin(), only.end(), model) == only.end()) continue;
      ++pages;
      PressAll(made.address, made.row->code, model, all);
    }
    TearDown();
    Summary(all, pages, worst);
  }

 private:
  void PressAll(int address, uint32_t code, const std::string& model, std::vector<Pressed>& all) {
    QWidget* page = ShowSettled(address, code);
    if (!page) return;
    SetSilent(address, true);
    kiv::test::WindowSweep windows;
    windows.keep(page->window());
    windows.pressButtonsInWindows(true);
    double worstMs = 0;
    std::string worstButton;
    int rounds = 1;
    for (QTabWidget* t : page->findChildren<QTabWidget*>()) rounds = std::max(rounds, t->count());
    for (int tab = 0; tab < rounds; ++tab) {
      for (QTabWidget* t : page->findChildren<QTabWidget*>())
        if (tab < t->count()) t->setCurrentIndex(tab);
      kiv::test::processEvents();
      // A press may rebuild a page's controls: a button gone since is passed over.
      QList<QPointer<QPushButton>> buttons;
      for (QPushButton* b : page->findChildren<QPushButton*>()) buttons << b;
      for (const QPointer<QPushButton>& b : buttons) {
        if (!b || !b->isVisible() || !b->isEnabled() || b->isCheckable()) continue;
        const std::string name = b->text().toStdString() + " (" + std::to_string(kiv::controlId(b)) + ")";
        StallWatch watch;
        windows.run(b->text(), [b] {
          if (b) b->click();
        });
        QElapsedTimer settle;
        settle.start();
        kiv::test::waitUntil([&] { return settle.elapsed() >= 20; });
        all.push_back({model, name, watch.longestMs});
        if (watch.longestMs > worstMs) {
          worstMs = watch.longestMs;
          worstButton = name;
        }
      }
    }
    std::printf("%-14s worst %7.1f ms  %s\n", model.c_str(), worstMs, worstButton.c_str());
    std::fflush(stdout);
    SetSilent(address, false);
    m_host->DestroyModulePage(kCom, address);
    kiv::test::processEvents();
    m_boxes.clear();
  }

  static void Summary(std::vector<Pressed> all, int pages, int worst) {
    std::sort(all.begin(), all.end(), [](const Pressed& a, const Pressed& b) { return a.stallMs > b.stallMs; });
    const auto over = std::count_if(all.begin(), all.end(), [](const Pressed& p) { return p.stallMs >= 100; });
    std::printf("\n%d pages, %zu buttons pressed, %td held the loop 100 ms or more; the worst %d:\n", pages,
                all.size(), over, worst);
    for (int i = 0; i < worst && i < int(all.size()); ++i)
      std::printf("  %-14s %7.1f ms  %s\n", all[size_t(i)].model.c_str(), all[size_t(i)].stallMs,
                  all[size_t(i)].button.c_str());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  kiv::test::app();
  int first = 1;
  const bool pump = !(argc > 1 && std::strcmp(argv[1], "--no-pump") == 0);
  if (!pump) ++first;
  const int worst = argc > first ? std::max(1, std::atoi(argv[first])) : 20;
  std::vector<std::string> only(argv + std::min(argc, first + 1), argv + argc);
  Probe().Run(pump, worst, only);
  return 0;
}
