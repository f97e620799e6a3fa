// The demo as a user meets it (not a test): every demo line searched with the search dialog, every
// demo page opened in turn, then pages closed and opened again while every other page is made.
// Prints how long each line's search took to find all its modules, and how long a newly opened
// page takes to end its first reads (the page's reading state, pages/base/ReadingState.h).
//   bench_demo_lines [reopened pages, default 30]
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CModuleView.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "app/CSearchDlg.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "sim/Bus.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPageBoundMs = 20000;

struct Node {
  int com;
  QTreeWidgetItem* item;
  int address = 0;  // of its page, once made
};

// Searches the line as the user does; the seconds until all its modules were in the tree.
double searchLine(CModuleView* tree, int com, int modules) {
  tree->setCurrentItem(tree->PortNode(com));
  kiv::test::processEvents();
  CSearchDlg dlg(theApp.m_pMainWnd);
  dlg.show();
  auto* search = qobject_cast<QPushButton*>(kiv::item(&dlg, 1016));
  QElapsedTimer t;
  t.start();
  search->click();
  kiv::test::waitUntil([&] { return tree->PortNode(com)->childCount() >= modules; }, 600000);
  const double s = double(t.elapsed()) / 1000.0;
  if (dlg.IsRunning()) search->click();  // the rest of the addresses are silent
  kiv::test::waitUntil([&] { return dlg.IsIdle(); });
  qobject_cast<QPushButton*>(kiv::item(&dlg, 2591))->click();
  return s;
}

// Opens the node's page; milliseconds until its first reads ended (kPageBoundMs: not within it).
double openPage(CModuleView* tree, QTreeWidgetItem* node) {
  QElapsedTimer t;
  t.start();
  tree->setCurrentItem(node);
  kiv::test::processEvents();
  QWidget* page = theApp.m_pDoc->m_pCurPage;
  if (!page) return -1;
  if (!kiv::test::waitUntil([&] { return !kiv::IsReading(page); }, kPageBoundMs)) return kPageBoundMs;
  return double(t.nsecsElapsed()) / 1e6;
}

void report(const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const auto over = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 2000; });
  std::printf("%s: %zu pages, median %.0f ms, 90%% %.0f ms, max %.0f ms, over 2 s: %lld\n", what, ms.size(),
              ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), static_cast<long long>(over));
}

}  // namespace

int main(int argc, char** argv) {
  const int reopen = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  QStandardPaths::setTestModeEnabled(true);  // the settings of a test, not the user's
  kiv::test::app();
  kiv::DialogHook hook;  // the pages' message boxes are answered
  if (!theApp.InitInstance({QStringLiteral("--demo")}) || theApp.m_DemoComPorts.isEmpty()) {
    std::fprintf(stderr, "no demo lines\n");
    return 1;
  }
  auto* tree = qobject_cast<CModuleView*>(theApp.m_pMainWnd->m_pPanes[0]);
  std::vector<Node> nodes;
  double searchTotal = 0;
  for (int i = 0; i < theApp.m_DemoComPorts.size(); ++i) {
    const int com = theApp.m_DemoComPorts[i];
    std::string err;
    const auto bus = sim::Bus::load(QFile::encodeName(theApp.m_DemoBuses[i]).toStdString(), &err);
    const int modules = bus ? int(bus->modules().size()) : 0;
    const double s = searchLine(tree, com, modules);
    searchTotal += s;
    std::printf("line COM%d: %d modules found in %.1f s\n", com, tree->PortNode(com)->childCount(), s);
    for (int c = 0; c < tree->PortNode(com)->childCount(); ++c) nodes.push_back({com, tree->PortNode(com)->child(c)});
  }
  std::printf("search: %zu modules on %lld lines, all found after %.1f s of searching\n", nodes.size(),
              static_cast<long long>(theApp.m_DemoComPorts.size()), searchTotal);

  // Every page opened in turn, each waited for, as the pages already made go on polling.
  std::vector<double> first;
  for (Node& n : nodes) {
    first.push_back(openPage(tree, n.item));
    if (auto* page = qobject_cast<CBaseDlgClass*>(theApp.m_pDoc->m_pCurPage)) n.address = page->m_nAddress;
  }
  report("opened in turn", first);
  std::vector<double> tail(first.end() - std::min<size_t>(first.size(), 30), first.end());
  report("the last 30 opened", tail);

  // With every page made: pages spread over all lines closed and opened again.
  std::vector<double> again;
  const size_t step = std::max<size_t>(1, nodes.size() / size_t(reopen));
  for (size_t k = 0; k < nodes.size() && again.size() < size_t(reopen); k += step) {
    const Node& n = nodes[k];
    if (n.address <= 0) continue;
    tree->setCurrentItem(tree->PortNode(n.com));
    kiv::test::processEvents();
    theApp.m_pDoc->m_pGUIView->DestroyModulePage(n.com, n.address);
    again.push_back(openPage(tree, n.item));
  }
  report("with every page made, opened again", again);

  QElapsedTimer closing;
  closing.start();
  theApp.m_pMainWnd->close();
  std::printf("closing with %zu pages made: %.2f s\n", nodes.size(), double(closing.elapsed()) / 1000.0);
  theApp.ExitInstance();
  return 0;
}
