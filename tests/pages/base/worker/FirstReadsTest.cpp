// A page's reads at page start: made off the UI thread, shown on it, the page off until then; a
// pass cut short by the page's close shows nothing.
#include "pages/base/FirstReads.h"
#include "tests/support/EventLoop.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

TEST(FirstReads, ReadsOffTheUiThreadAndShowsOnItWithThePageOffUntilThen) {
  kiv::test::app();
  QWidget page;
  kiv::FirstReads reads(&page);
  const std::thread::id ui = std::this_thread::get_id();
  std::atomic<bool> release{false};
  std::thread::id readOn, shownOn;
  std::vector<std::string> order;
  reads.start([&](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    readOn = std::this_thread::get_id();
    while (!release && !cycle.stopping()) cycle.pause(1);
    return [&] {
      shownOn = std::this_thread::get_id();
      order.push_back(page.isEnabled() ? "shown on" : "shown off");
    };
  });
  EXPECT_TRUE(kiv::IsReading(&page));
  EXPECT_FALSE(page.isEnabled());
  kiv::test::processEvents();
  EXPECT_TRUE(order.empty());  // nothing shown before the reads
  release = true;
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(&page); }));
  EXPECT_NE(readOn, ui);
  EXPECT_EQ(shownOn, ui);
  EXPECT_EQ(order, std::vector<std::string>{"shown off"});  // the showing runs before the page is on again
  EXPECT_TRUE(page.isEnabled());
}

TEST(FirstReads, APassCutShortByTheCloseShowsNothing) {
  kiv::test::app();
  QWidget page;
  bool shown = false;
  std::atomic<bool> reading{false};
  auto reads = std::make_unique<kiv::FirstReads>(&page);
  reads->start([&](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    reading = true;
    while (!cycle.stopping()) cycle.pause(1);
    return [&] { shown = true; };
  });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return reading.load(); }));
  reads.reset();  // the page closes: its worker stops
  kiv::test::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_TRUE(kiv::IsReading(&page));  // a closing page is not switched on again
}

}  // namespace
