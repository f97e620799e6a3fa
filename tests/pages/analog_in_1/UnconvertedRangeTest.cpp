// The grounding-mode page (QMR-3289) with no range it converts by: nothing shown, recorded or
// drawn as a reading.
#include "pages/analog_in_1/CQMR3289.h"
#include "tests/pages/analog_in_1/TimerAIFixture.h"
#include "tests/support/ReplyFaults.h"

#include <mutex>

using namespace aitest;
using namespace qmrmap;

namespace {

// What no read range gives: a code the page has no conversion for shows and records nothing (not
// 0.000), and ranges never read put the waveform on raw codes, not on the limits of code 0.
TEST_F(TimerAI, GroundingPageConvertsNothingWithoutARangeItConvertsBy) {
  SetValue(addr::k3289, bAiRange, 0, 99);
  HoldRaw(addr::k3289, 0, 32768);
  auto* page = MakePage<CQMR3289>(0x3289, addr::k3289);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, page->ModelRow().rangeIds[0])), -1);
  kiv::test::TempDir dir;
  const QString path = dir.file("none.csv");
  Record(page, path);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1133), QString());
  EXPECT_FALSE(Text(page, 1134).isEmpty());
  ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  const QStringList row = Split(FileLines(path).value(1));
  ASSERT_GE(row.size(), 3) << FileLines(path).join('|').toStdString();
  EXPECT_EQ(row.value(1), QString()) << "no value recorded for channel 0";
  EXPECT_FALSE(row.value(2).isEmpty());
  ClosePage(page);

  const auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3289);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(blockAddr(bAiRange, 0), kBlockStride);
  }
  page = MakePage<CQMR3289>(0x3289, addr::k3289);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->RangeRead(0));
  EXPECT_EQ(page->WaveRange().nMode, 1) << "raw codes";
  EXPECT_EQ(page->WaveRange().fMax, 0.0f);
  ClosePage(page);
  std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
  spans->clear();
}

}  // namespace
