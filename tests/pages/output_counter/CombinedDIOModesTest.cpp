// The DIO tab of the four-input, one-DI, one-DO page: what its modes decide while they are not
// read, and the states a mode change leaves to the next read.
#include "tests/pages/output_counter/CombinedPage.h"

#include <QLineEdit>

#include <vector>

namespace aotest {
namespace {

using namespace qmrmap;
using kiv::PictureState;

// A mode whose read the module refuses: no combo row, the controls of every mode of that side
// off, and the handlers of its mode-dependent writes send nothing.
TEST_F(CombinedPage, AModeNotReadLeavesItsControlsOffAndWritesNothingOfIt) {
  struct Write {
    int edit;
    void (CQMR3437DIO::*handler)();
    int block;
  };
  struct Side {
    int modeBlock;
    int combo;
    const char* failure;
    std::vector<int> off;
    std::vector<Write> writes;
  };
  const Side sides[] = {
      {bDiMode, io::kDIMode, "获取DI输入模式失败!",
       {io::kFilter, io::kDILowWidth, io::kSetDILowWidth, io::kSetDIHighWidth, io::kCount, io::kSetCount},
       {{io::kDILowWidth, &CQMR3437DIO::OnBnClickedSetDILowWidth, bDiWidthLow},
        {io::kDIHighWidth, &CQMR3437DIO::OnBnClickedSetDIHighWidth, bDiWidthHigh},
        {io::kCount, &CQMR3437DIO::OnBnClickedSetCount, bDiCount}}},
      {bDoMode, io::kDOMode, "获取DO输出模式失败!",
       {io::kDelay, io::kSetDelay, io::kDOHighWidth, io::kSetDOHighWidth, io::kPulseCount, io::kStartPulses,
        io::kStopPulses, io::kAddPulses},
       {{io::kDelay, &CQMR3437DIO::OnBnClickedSetDelay, bDoDelayLH},
        {io::kDOHighWidth, &CQMR3437DIO::OnBnClickedSetDOHighWidth, bDoWidthHigh},
        {io::kDOLowWidth, &CQMR3437DIO::OnBnClickedSetDOLowWidth, bDoWidthLow},
        {io::kPulseCount, &CQMR3437DIO::OnBnClickedStartPulses, bDoPulseCount},
        {io::kPulseCount, &CQMR3437DIO::OnBnClickedStopPulses, bDoPulseCount},
        {io::kPulseAdd, &CQMR3437DIO::OnBnClickedAddPulses, bDoPulseAdd}}},
  };
  SetValue(kAddr, bDiMode, 0, 4);  // counter: widths and count
  SetValue(kAddr, bDoMode, 0, 4);  // pulses
  for (const Side& side : sides) {
    SCOPED_TRACE(side.failure);
    FailReads(kAddr, BlockRegister(side.modeBlock, 0), 2);
    CQMR3437* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    CQMR3437DIO* dio = page->DIOTab();
    EXPECT_FALSE(dio->ModesRead());
    EXPECT_EQ(kiv::comboItem(dio, side.combo)->currentIndex(), -1);
    EXPECT_EQ(LogCount(QString::fromUtf8(side.failure)), 1);
    for (int id : side.off) {
      SCOPED_TRACE(id);
      EXPECT_FALSE(On(dio, id));
    }
    if (side.modeBlock == bDiMode) {
      EXPECT_FALSE(kiv::item(dio, io::kClear)->isVisibleTo(dio));
    }
    for (const Write& w : side.writes) {
      SCOPED_TRACE(w.block);
      SetValue(kAddr, w.block, 0, 7);
      kiv::setItemText(dio, w.edit, QStringLiteral("55"));
      (dio->*w.handler)();
      EXPECT_EQ(Value(kAddr, w.block, 0), 7u);
    }
    ClosePage(page);
  }
}

// A mode read before keeps its value when the pass that asks again for the other cannot read it.
TEST_F(CombinedPage, AModeReadBeforeIsKeptWhenTheNextPassCannotReadIt) {
  SetValue(kAddr, bDiMode, 0, 4);
  SetValue(kAddr, bDoMode, 0, 2);
  FailReads(kAddr, BlockRegister(bDoMode, 0), 2);
  CQMR3437* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
  CQMR3437DIO* dio = page->DIOTab();
  ASSERT_EQ(dio->DIMode(), kiv::ReadOf(4));
  ASSERT_FALSE(dio->DOMode().IsRead());
  // The module goes and comes back refusing the input mode's read: the pass asks again.
  SetSilent(kAddr, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kDOState)->state() == PictureState::Unknown; }));
  FailReads(kAddr, BlockRegister(bDiMode, 0), 2);
  SetSilent(kAddr, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return dio->DOMode().IsRead() && !kiv::IsReading(page); }));
  EXPECT_EQ(dio->DOMode(), kiv::ReadOf(2));
  EXPECT_EQ(dio->DIMode(), kiv::ReadOf(4));
  EXPECT_EQ(kiv::comboItem(dio, io::kDIMode)->currentIndex(), 3);
  EXPECT_TRUE(On(dio, io::kCount));
  EXPECT_TRUE(kiv::item(dio, io::kClear)->isVisibleTo(dio));
  EXPECT_EQ(LogCount(QStringLiteral("获取DI输入模式失败!")), 1);
}

// Leaving a latching mode: the latch read in it is not the plain input's, so the latch lamp stays
// unknown while the input poller runs.
TEST_F(CombinedPage, ALatchReadInAModeLeftIsNotShownInTheNewMode) {
  SetValue(kAddr, bDiMode, 0, 2);
  SetValue(kAddr, bDiLatch, 0, 1);
  CQMR3437DIO* dio = OpenDIO();
  ASSERT_NE(dio, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(dio, io::kLatch)->state() == PictureState::On; }));
  ASSERT_TRUE(kiv::test::choose(dio, io::kDIMode, 0));
  EXPECT_EQ(Value(kAddr, bDiMode, 0), 1u);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !dio->Reader().isRunning(); }));
  ASSERT_TRUE(kiv::test::click(dio, io::kStartRead));
  ASSERT_TRUE(NextInputShows(dio));
  EXPECT_EQ(Lamp(dio, io::kLatch)->state(), PictureState::Unknown);
  EXPECT_NE(Lamp(dio, io::kDIState)->state(), PictureState::Unknown);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace
}  // namespace aotest
