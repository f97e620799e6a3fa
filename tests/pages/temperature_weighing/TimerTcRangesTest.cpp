// The QMR-3338's and QMR-3766's range combos against modules that refuse every range read: only a
// range the module gave or took is shown and converts.
#include "tests/pages/temperature_weighing/TimerTcFixture.h"
#include "sim/ModuleBehaviour.h"

#include <QComboBox>

using namespace twtest;
using namespace qmrmap;

namespace {
namespace timer_tc_ranges_test {

// Every read of the range block refused, and the writes of AI1's range.
class RefuseRanges : public sim::ModuleBehaviour {
 public:
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    if (n < 4 || f[0] != m.identity.address) return;
    const int start = (f[2] << 8) | f[3];
    const bool read = f[1] >= 1 && f[1] <= 4, write = f[1] == 6 || f[1] == 16;
    const bool range = start >= blockAddr(bAiRange, 0) && start < blockAddr(bAiRange, kMaxChannels);
    m.faults.exception = range && (read || (write && start == blockAddr(bAiRange, 1))) ? 4 : 0;
  }
};

}  // namespace timer_tc_ranges_test
}  // namespace

// Ranges refused at opening show no selection, also after a refused write; a range the module
// took is kept and converts while the ticks' reads of the ranges are refused again; the waveform
// takes no limits from a range never read.
TEST_F(TimerTc, RangesTheModuleNeverGaveShowNoSelection) {
  struct Case {
    uint32_t code;
    int address;
    int row;  // the row chosen for AI0
    bool wave;
  };
  for (const Case c : {Case{0x3338, kAddr3338, 3, true}, Case{0x3766, kAddr3766, 3, false}}) {
    SCOPED_TRACE(c.code);
    WithModule(c.address, [](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<timer_tc_ranges_test::RefuseRanges>());
      return 0;
    });
    auto* page = Open<CTimerAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    const auto selection = [&](int ch) {
      return kiv::comboSelection(kiv::comboItem(page, page->ModelRow().rangeIds[size_t(ch)]));
    };
    for (int ch = 0; ch < page->Channels(); ++ch) EXPECT_EQ(selection(ch), -1) << ch;
    if (c.wave) {
      EXPECT_EQ(static_cast<CQMR3338*>(page)->WaveRange().nMode, 1) << "raw codes: no range to scale by";
    }
    ClearLog();
    ASSERT_TRUE(kiv::test::choose(page, page->ModelRow().rangeIds[1], 2));
    EXPECT_EQ(selection(1), -1) << "a refused write shows no range never read";
    EXPECT_EQ(LogCount(QStringLiteral("修改输入量程失败")), 1);
    ASSERT_TRUE(kiv::test::choose(page, page->ModelRow().rangeIds[0], c.row));
    EXPECT_EQ(Value(c.address, bAiRange, 0), uint32_t(page->ModelRow().table[size_t(c.row)].code));
    EXPECT_TRUE(page->RangeRead(0).IsRead());
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(selection(0), c.row) << "the range the module took";
    EXPECT_EQ(selection(1), -1);
    EXPECT_FALSE(kiv::itemText(page, page->ModelRow().valueIds[0]).trimmed().isEmpty());
    EXPECT_TRUE(kiv::itemText(page, page->ModelRow().valueIds[1]).trimmed().isEmpty());
    if (c.wave) {
      EXPECT_EQ(static_cast<CQMR3338*>(page)->WaveRange().nMode, 1) << "AI1's range is still not read";
    }
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    ClosePage(page);
  }
}
