// Every built row's page, made once on a clocked context, and every acquisition it names
// (GetAcquisitions, filled from its family's model rows): "abc" and then "0" typed into the
// interval, Start, and what the line and the page clock show. "abc" gets a box on every page, the
// edit shows the interval in force again (the one it showed once the page was read) and the worker
// waits exactly that; "0" goes by the row's rule (a box only where it names a least), and
// a reader whose interval is 0 repeats its requests on a clock that does not move. A page polling
// from a window timer runs the timer at that period (0: the platform's shortest, 10 ms).
#include "app/PageFactory.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Timers.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

namespace {
namespace interval_sweep {

const QString kIntegerBox = QStringLiteral("请输入一个整数。");
const QString kPositiveBox = QStringLiteral("请输入一个正整数。");
constexpr int kShortestTimerMs = 10;
constexpr int kBackToBackRepeats = 4;  // one request seen this often while the clock stands still

// The interval in force before the sweep's first Start: the one the edit showed once the page's
// first reads had ended, else the row's first.
int InForceMs(const kiv::SAcquisition& a, std::optional<int> first) {
  return first && *first > 0 ? *first : a.rule.firstMs;
}

// The interval a Start with this text ("abc", or "0" when `number`) runs at. One rule on every
// page: a text that is no number keeps the interval in force; a number goes by the row's rule.
int ExpectedMs(const kiv::SAcquisition& a, bool number, std::optional<int> first) {
  const kiv::SIntervalRule& r = a.rule;
  int ms = 0;
  if (!number) ms = InForceMs(a, first);
  if (number && r.text == kiv::IntervalText::BoxKeeps && r.leastMs > 0) ms = InForceMs(a, first);
  if (number && r.text == kiv::IntervalText::StartValue && r.leastMs > 0) ms = r.firstMs;
  return std::max(ms * a.unitMs, a.floorMs);
}

// The boxes that Start raises for this text: the integer box (the unsigned one where the row takes
// digits only) for a text that is no number, the box naming the range for a number below the
// least a rule that keeps the interval takes.
QStringList ExpectedBoxes(const kiv::SAcquisition& a, bool number) {
  const kiv::SIntervalRule& r = a.rule;
  if (!number) return {r.text == kiv::IntervalText::BoxKeepsPositive ? kPositiveBox : kIntegerBox};
  if (r.text == kiv::IntervalText::BoxKeeps && r.leastMs > 0)
    return {kiv::StoredRangeText({r.leastMs, std::numeric_limits<int>::max()})};
  return {};
}

const char* RuleName(kiv::IntervalText t) {
  switch (t) {
    case kiv::IntervalText::Digits: return "digits";
    case kiv::IntervalText::BoxKeeps: return "box, previous kept";
    case kiv::IntervalText::StartValue: return "start value below the least";
    case kiv::IntervalText::BoxKeepsPositive: return "unsigned box, previous kept";
  }
  return "?";
}

class IntervalSweep : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    int address = 1;
    for (const kiv::pages::PageRow& row : kiv::pages::PageTable())
      if (row.built) m_modules.push_back({address++, row.code, nullptr, kiv::test::SweepModuleKeys()});
    SimulatedPort::SetUp();
  }

  // Lets the page's first reads end; pauses of theirs on the page clock are let through.
  bool WaitForIdle(CBaseDlgClass* page, const kiv::SAcquisition& a) {
    QWidget* host = a.host ? a.host : page;
    return kiv::test::waitUntil([&] {
      const bool idle = !kiv::IsReading(page) && kiv::isItemEnabled(host, a.start);
      const kiv::Clock::time_point next = m_pageClock.nextDeadline();
      if (!idle && next != kiv::Clock::time_point::max()) m_pageClock.set(next);
      return idle;
    }, 10000);
  }

  // The frames sent since the last call, counted by their bytes; the highest count.
  int MostRepeated() {
    for (const QByteArray& f : SentFrames()) ++m_seen[f];
    int most = 0;
    for (const auto& [frame, n] : m_seen) most = std::max(most, n);
    return most;
  }

  void Sweep(CBaseDlgClass* page, const kiv::SAcquisition& a);

  std::map<QByteArray, int> m_seen;
};

void IntervalSweep::Sweep(CBaseDlgClass* page, const kiv::SAcquisition& a) {
  using namespace std::chrono;
  QWidget* host = a.host ? a.host : page;
  std::optional<int> first;  // the interval the page shows once its first reads have ended
  for (const char* text : {"abc", "0"}) {
    const bool number = text[0] != 'a';
    SCOPED_TRACE(text);
    ASSERT_TRUE(WaitForIdle(page, a)) << "Start never became usable";
    // One button that the page switched on by itself is switched off first.
    if (a.start == a.stop && !kiv::isItemEnabled(host, a.edit)) {
      ASSERT_TRUE(kiv::test::click(host, a.stop));
      kiv::test::processEvents();
    }
    if (text[0] == 'a') {
      bool ok = false;
      const long long shown = kiv::itemInt(host, a.edit, &ok);
      if (ok && shown >= 0) first = int(shown);
    }
    SCOPED_TRACE(testing::Message() << "shown first " << first.value_or(-1) << " ms");
    // Set as a paste sets it: a numbers-only edit takes it too.
    ASSERT_TRUE(kiv::isItemEnabled(host, a.edit));
    ASSERT_TRUE(kiv::setItemText(host, a.edit, QString::fromLatin1(text)));
    kiv::test::processEvents();
    SentFrames();
    m_seen.clear();
    m_boxes.clear();
    const kiv::Clock::time_point t0 = m_pageClock.now();
    ASSERT_TRUE(kiv::test::click(host, a.start));
    EXPECT_EQ(m_boxes.messages(), ExpectedBoxes(a, number));
    const int ms = ExpectedMs(a, number, first);
    if (!number && !ExpectedBoxes(a, number).empty()) {
      EXPECT_GT(ms, 0) << "a refused entry would read back to back";
    }
    if (!ExpectedBoxes(a, number).empty()) {
      EXPECT_EQ(kiv::itemText(host, a.edit), QString::number(InForceMs(a, first))) << "the interval in force is shown";
    } else if (number && a.rule.text == kiv::IntervalText::StartValue && a.rule.leastMs > 0) {
      EXPECT_EQ(kiv::itemText(host, a.edit), QString::number(a.rule.firstMs)) << "the start value is shown";
    }
    if (a.timer) {
      auto* timers = dynamic_cast<kiv::TimerHost*>(host);
      ASSERT_NE(timers, nullptr);
      EXPECT_EQ(timers->timerInterval(*a.timer), ms == 0 ? kShortestTimerMs : ms);
      if (ms == 0) {
        EXPECT_TRUE(kiv::test::waitUntil([&] { return MostRepeated() >= kBackToBackRepeats; }, 10000));
      }
    } else if (ms == 0) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return MostRepeated() >= kBackToBackRepeats; }, 10000))
          << "not back to back: " << MostRepeated();
    } else {
      // The worker read once and waits for the clock to reach the interval's end, no sooner.
      EXPECT_TRUE(kiv::test::waitUntil([&] { return m_pageClock.hasWaiterUntil(t0 + milliseconds(ms)); }, 10000))
          << "no wait of " << ms << " ms; the next wake-up is "
          << duration_cast<milliseconds>(m_pageClock.nextDeadline() - t0).count() << " ms on";
      EXPECT_LT(MostRepeated(), kBackToBackRepeats);
      SentFrames();
      m_pageClock.set(t0 + milliseconds(ms));
      EXPECT_TRUE(kiv::test::waitUntil([&] { return !SentFrames().empty(); }, 10000)) << "no reading after the interval";
    }
    ASSERT_TRUE(kiv::test::click(host, a.stop));
    kiv::test::processEvents();
  }
}

TEST_F(IntervalSweep, EveryAcquisitionTakesItsIntervalAsItsRowSays) {
  QElapsedTimer timer;
  timer.start();
  int pages = 0, acquisitions = 0;
  for (const kiv::test::BusModule& m : m_modules) {
    const kiv::pages::PageRow& row = *kiv::pages::FindPageRow(m.code);
    SCOPED_TRACE(row.className);
    CBaseDlgClass* page = kiv::pages::CreatorOf(row)(row, kCom, m.address);
    page->SetContext(ClockedContext(), &row);
    page->Create(row.templateId, nullptr);
    m_pages.push_back(page);
    const kiv::Acquisitions all = page->GetAcquisitions();
    for (const kiv::SAcquisition& a : all) {
      SCOPED_TRACE(testing::Message() << "edit " << a.edit << ", " << RuleName(a.rule.text) << ", first "
                                      << a.rule.firstMs << " ms, least " << a.rule.leastMs << " ms"
                                      << (a.timer ? ", window timer" : ""));
      Sweep(page, a);
    }
    pages += all.empty() ? 0 : 1;
    acquisitions += int(all.size());
    ClosePage(page);
    SentFrames();
  }
  std::printf("interval sweep: %d pages, %d acquisitions of %zu pages made, %lld ms\n", pages, acquisitions,
              m_modules.size(), static_cast<long long>(timer.elapsed()));
  EXPECT_GT(pages, 0);
}

}  // namespace interval_sweep
}  // namespace
