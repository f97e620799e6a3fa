// Output pages opened on a silent module, whose module then answers: what the first reads could
// not read is asked again and shown (ranges, power-on values, the read-back), as on a page opened
// on an answering module; and a worker page's slider stands off while its output is not read.
#include "pages/output_counter/CWorkerAOPage.h"
#include "tests/pages/output_counter/OutputPagesFixture.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QSlider>

#include <set>

namespace aotest {
namespace {

using namespace kiv::output_counter;
namespace wids = kiv::output_counter::idsWorkerAO;

class OutputFailedStart : public OutputPages {};

TEST_F(OutputFailedStart, AModuleThatAnswersAfterAFailedStartHasItsSettingsAndOutputsReadAgain) {
  struct Case {
    uint32_t code;
    int address;
    bool worker;
  };
  const Case cases[] = {{k3353C, addr::k3353C, true}, {k3353V, addr::k3353V, true},
                        {k3357, addr::k3357, false}, {k3631, addr::k3631, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    SetSilent(c.address, true);
    CBaseDlgClass* page = Open<CBaseDlgClass>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    int powerOn = 0, readBack = 0, range = 0;
    if (c.worker) {
      auto* w = dynamic_cast<CWorkerAOPage*>(page);
      powerOn = wids::kPowerOnShown[0], readBack = wids::kReadBack[0], range = w->AoModel().rangeIds[0];
    } else {
      auto* t = dynamic_cast<CTimerAOPage*>(page);
      powerOn = t->AoModel().ids[0].powerOnShown, readBack = t->AoModel().ids[0].readBack, range = t->AoModel().ids[0].range;
    }
    const auto read = [&] {
      return !Text(page, powerOn).isEmpty() && !Text(page, readBack).isEmpty() &&
             kiv::comboItem(page, range)->currentIndex() >= 0;
    };
    EXPECT_FALSE(read());
    SetSilent(c.address, false);
    EXPECT_TRUE(kiv::test::waitUntil(read, 8000)) << "power-on \"" << Text(page, powerOn).toStdString() << "\" read-back \""
                                                  << Text(page, readBack).toStdString() << "\"";
    ClosePage(page);
  }
}

// The four-counter page: Start, and the counts' poll once its module answers, ask again for the
// counters' settings, the LED channel and the outputs.
TEST_F(OutputFailedStart, TheFourCounterPageReadsItsSettingsAgainOnceItsModuleAnswers) {
  namespace ids65 = kiv::output_counter::ids3765;
  SetSilent(addr::k3765, true);
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, ids65::kStartRead));
  EXPECT_FALSE(page->ParamRead(0));
  SetSilent(addr::k3765, false);
  const auto read = [&] {
    for (int c = 0; c < CQMR3765::kCounters; ++c)
      if (!page->ParamRead(c)) return false;
    return page->DoKnown() && kiv::comboItem(page, ids65::kLedChannel)->currentIndex() >= 0;
  };
  EXPECT_TRUE(kiv::test::waitUntil(read, 8000));
}

// One refused group of a counter's settings does not keep its other groups from being asked.
TEST_F(OutputFailedStart, TheFourCounterPageAsksEveryGroupOfACounterPastARefusedOne) {
  FailReads(addr::k3765, 0x0000, 1);
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  std::set<int> asked;
  for (const QByteArray& f : SentFrames())
    if (f.size() > 3 && uint8_t(f[1]) == 3) asked.insert(uint8_t(f[2]) << 8 | uint8_t(f[3]));
  for (int reg : {0x0008, 0x0010, 0x0020}) EXPECT_TRUE(asked.count(reg)) << reg;
  EXPECT_FALSE(page->ParamRead(0));
  EXPECT_TRUE(page->ParamRead(1));
}

TEST_F(OutputFailedStart, AWorkerPageWithoutItsOutputCodeHasItsSliderOffUntilARoundReadsIt) {
  auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3353C);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(qmrmap::blockAddr(qmrmap::bAoValue, 0), 2);  // channel 0's output, at opening and after
  }
  auto* page = Open<CWorkerAOPage>(k3353C, addr::k3353C);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(kiv::itemAs<QSlider>(page, wids::kSlider[0])->isEnabled());
  EXPECT_TRUE(kiv::itemAs<QSlider>(page, wids::kSlider[1])->isEnabled());
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemAs<QSlider>(page, wids::kSlider[0])->isEnabled(); }));
}

}  // namespace
}  // namespace aotest
