// How long opening a page holds the UI thread (a benchmark, not a test): every module of the demo
// bus whose row has a page class, opened in a shown 1280x800 main window as the tree opens it. For
// each page, the longest gap between two event-loop iterations from the click until its first
// reads have been shown (wall time, and the UI thread's CPU time in that gap), then the worst
// pages sorted. The page is closed before the next one opens.
// bench_page_open [WORST] [MODEL...]   (WORST: how many to list, 10 by default; MODEL: only these)
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "app/PageFactory.h"
#include "core/DeviceTypeCodes.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadingState.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A beat on every event-loop iteration: the longest time between two beats is the longest pass.
class PassWatch {
 public:
  PassWatch() {
    m_beat.setTimerType(Qt::PreciseTimer);
    m_beat.setInterval(1);
    QObject::connect(&m_beat, &QTimer::timeout, [this] { Beat(); });
    m_wall.start();
    m_cpu = ThreadCpuMs();
    m_beat.start();
  }
  void Beat() {
    const double wall = double(m_wall.nsecsElapsed()) / 1e6, cpu = ThreadCpuMs();
    if (wall > longestWall) {
      longestWall = wall;
      cpuOfLongest = cpu - m_cpu;
    }
    longestCpu = std::max(longestCpu, cpu - m_cpu);
    m_wall.restart();
    m_cpu = cpu;
  }
  double longestWall = 0, cpuOfLongest = 0, longestCpu = 0;

 private:
  QTimer m_beat;
  QElapsedTimer m_wall;
  double m_cpu = 0;
};

struct Opened {
  std::string model;
  double wallMs, cpuMs, longestCpuMs, firstReadsMs;
  bool read;
};

class Bench : public kiv::test::SimulatedPort {
 public:
  void TestBody() override {}

  void Run(int worst, const std::vector<std::string>& only) {
    UseDemoBus();
    SetUp();
    m_ports.m_PortList.removeAll(m_port);
    theApp.m_Ports.Append(m_port);
    theApp.m_pDoc = &m_doc;
    {
      CRS485Frame frame(&m_doc);
      if (!frame.Create()) std::exit(1);
      frame.resize(1280, 800);
      frame.show();
      kiv::test::processEvents();
      auto* host = qobject_cast<CModuleGUIView*>(frame.m_pPanes[1]);
      std::vector<Opened> all;
      for (sim::SimModule* m : m_bus->modules()) {
        const auto& id = m->identity;
        const uint32_t code =
            DeviceTypeCodeOfNode(ModuleNodeText(id.address, id.deviceType, id.modelSuffix, id.seriesTag));
        const kiv::pages::PageRow* row = kiv::pages::FindPageRow(code);
        if (!row || !kiv::pages::CreatorOf(*row)) continue;
        if (!only.empty() && std::find(only.begin(), only.end(), m->config().model) == only.end()) continue;
        all.push_back(Open(host, id.address, code, m->config().model));
        const Opened& o = all.back();
        std::printf("%-14s %7.1f ms (CPU %6.1f; longest CPU %6.1f)  first reads %s %.0f ms\n", o.model.c_str(),
                    o.wallMs, o.cpuMs, o.longestCpuMs, o.read ? "in" : "not ended in", o.firstReadsMs);
        std::fflush(stdout);
      }
      Summary(all, worst);
      host->DestroyAllPages();
    }
    m_doc.m_pErrorList = nullptr;
    theApp.m_pDoc = nullptr;
    theApp.m_PortList.removeAll(m_port);
    m_ports.Append(m_port);
    TearDown();
  }

 private:
  // Opens the module's page as a click on its node does, and serves the loop until its first
  // reads are shown (or 20 s have passed).
  Opened Open(CModuleGUIView* host, int address, uint32_t code, const std::string& model) {
    QElapsedTimer since;
    PassWatch watch;
    QTimer::singleShot(0, host, [=, &since] {
      since.start();
      CModuleGUIView::ShowModulePage(address, kCom, host, code);
    });
    QWidget* page = nullptr;
    const bool read = kiv::test::waitUntil(
        [&] {
          page = host->FindModulePage(kCom, address);
          return page && page->isVisible() && !kiv::IsReading(page);
        },
        20000);
    const double firstReads = double(since.elapsed());
    // What the end of the reads queued (values shown, the host's layout) is part of the open.
    QElapsedTimer settle;
    settle.start();
    kiv::test::waitUntil([&] { return settle.elapsed() >= 50; });
    Opened o{model, watch.longestWall, watch.cpuOfLongest, watch.longestCpu, firstReads, read};
    host->DestroyModulePage(kCom, address);
    kiv::test::processEvents();
    return o;
  }

  // The worst pages by wall time, then by CPU time (which a loaded machine does not stretch).
  static void Summary(std::vector<Opened> all, int worst) {
    for (const bool byCpu : {false, true}) {
      std::sort(all.begin(), all.end(), [byCpu](const Opened& a, const Opened& b) {
        return byCpu ? a.longestCpuMs > b.longestCpuMs : a.wallMs > b.wallMs;
      });
      const auto over = std::count_if(all.begin(), all.end(), [byCpu](const Opened& o) {
        return (byCpu ? o.longestCpuMs : o.wallMs) >= 100;
      });
      std::printf("\n%zu pages, %td with a pass of 100 ms or more (%s); the worst %d:\n", all.size(), over,
                  byCpu ? "CPU" : "wall", worst);
      for (int i = 0; i < worst && i < int(all.size()); ++i) {
        const Opened& o = all[size_t(i)];
        std::printf("  %-14s %7.1f ms (CPU %6.1f; longest CPU %6.1f)\n", o.model.c_str(), o.wallMs, o.cpuMs,
                    o.longestCpuMs);
      }
    }
    std::fflush(stdout);
  }

  CRS485Doc m_doc;
};

}  // namespace

int main(int argc, char** argv) {
  kiv::test::app();
  const int worst = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  std::vector<std::string> only(argv + std::min(argc, 2), argv + argc);
  Bench().Run(worst, only);
  return 0;
}
