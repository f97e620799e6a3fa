// The AC current page with two alarm-linked outputs: lamps by the outputs' watched channels and
// the module's alarm coils, switching an output, the safe mode with the time, the parameter window.
#include "Energy2Fixture.h"

#include "pages/base/CDlgParam.h"
#include "pages/energy_2/CQMR3650N.h"
#include "platform/StatePicture.h"

namespace energy2test {
namespace {

using namespace kiv::energy_2;
using kiv::PictureState;
using kiv::test::FailRequestsAt;
using qmrmap::blockAddr;

class Outputs : public Energy2Pages {
 protected:
  const int a = AddressOf(k3650N);
  // Output d watches input ch, alarming above `upper`.
  void Watch(int d, int ch, uint32_t upper) {
    SetValue(a, qmrmap::bDoAlarmChannel, d, uint32_t(ch));
    SetValue(a, qmrmap::bDoAlarmMode, d, 1);
    SetValue(a, qmrmap::bDoAlarmUpper, d, upper);
  }
  static PictureState Shown(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id)->state(); }
};

TEST_F(Outputs, OnlyAWatchedChannelsLampFollowsItsAlarm) {
  Watch(0, 3, 30000);
  Watch(1, 3, 30000);
  HoldRaw(a, 3, 40000);
  CQMR3650N* page = Open<CQMR3650N>(k3650N);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Shown(page, ids::kLamps[i]), i == 3 ? PictureState::On : PictureState::Neutral) << i;
  EXPECT_EQ(page->Output(1).alarm.wAlarmChannel, 3);
  EXPECT_EQ(page->Output(1).alarm.wAlarmUpVal, 30000);
  EXPECT_EQ(page->Output(0).alarm.wFullScale, 20) << "the range";
  EXPECT_EQ(page->Output(0).alarm.wChannelCount, 8);

  HoldRaw(a, 3, 1000);  // back under the limit: green during acquisition
  ASSERT_TRUE(Acquire(page));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Shown(page, ids::kLamps[3]) == PictureState::Off; }));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_EQ(Shown(page, ids::kLamps[2]), PictureState::Neutral);
}

// A module silent through the parameter pass: every lamp and both outputs show the unknown picture,
// no safe mode is selected; a click on an output reads the outputs first and, while that read
// fails, writes nothing.
TEST_F(Outputs, UnreadStatesShowTheUnknownPictureAndASwitchReadsTheOutputsFirst) {
  Watch(0, 3, 30000);
  SetValue(a, qmrmap::bDoState, 0, 1);
  SetSilent(a, true);
  CQMR3650N* page = Open<CQMR3650N>(k3650N);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Shown(page, ids::kLamps[i]), PictureState::Unknown) << i;
  for (int c = 0; c < 2; ++c) EXPECT_EQ(Shown(page, ids::kOutputs[c]), PictureState::Unknown) << c;
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kSafeMode)), -1);
  Requests();
  ASSERT_TRUE(kiv::test::click(page, ids::kOutputs[0]));
  EXPECT_EQ(LogCount("获取DO状态失败"), 2) << "the pass's row and the click's";
  EXPECT_FALSE(Writes(Requests()));
  EXPECT_EQ(Shown(page, ids::kOutputs[0]), PictureState::Unknown);
  // Answering again: the click reads DO0 on, so it switches it off.
  SetSilent(a, false);
  ASSERT_TRUE(kiv::test::click(page, ids::kOutputs[0]));
  EXPECT_EQ(Value(a, qmrmap::bDoState, 0), 0u);
  EXPECT_EQ(Shown(page, ids::kOutputs[0]), PictureState::Off);
  EXPECT_EQ(Shown(page, ids::kOutputs[1]), PictureState::Off) << "read with DO0";
  // The safe time goes alone while no mode is selected.
  const uint32_t mode = Scalar(a, qmrmap::sSafeMode);
  Requests();
  Enter(page, ids::kSafeTime, "60", ids::kSetSafeTime);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Scalar(a, qmrmap::sSafeTime) == 60u; }));
  EXPECT_EQ(Scalar(a, qmrmap::sSafeMode), mode);
  EXPECT_FALSE(page->SafeMode().IsRead());
}

// The outputs' alarm sources come with a good range read; a failed one leaves both records as made.
TEST_F(Outputs, TheAlarmSourcesFollowOnlyAGoodRangeRead) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "range read fails" : "range read done");
    if (fails) Fail(k3650N, FailRequestsAt::Reads, 257, 1);
    CQMR3650N* page = Open<CQMR3650N>(k3650N);
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(page->Output(c).alarm.wChannelCount, fails ? 0 : 8) << c;
      EXPECT_EQ(page->Output(c).alarm.wFullScale, fails ? 0 : 20) << c;
    }
    EXPECT_EQ(LogCount("获取电流量程失败"), fails ? 1 : 0);
    if (fails) {
      const QStringList rows = LogTexts();
      EXPECT_LT(rows.indexOf(QStringLiteral("获取电流量程失败")), rows.lastIndexOf(QStringLiteral("结束界面初始化......")))
          << "a failure of the pass comes before its end row";
    }
  }
}

// A failed coil read (and a cycle that fails whole) shows the lamp and the outputs not read, not
// the last coils; the currents still record; the next good read brings them back.
TEST_F(Outputs, AFailedCoilReadShowsTheLampsNotReadAndStillRecords) {
  Watch(0, 1, 30000);
  HoldRaw(a, 1, 40000);
  CQMR3650N* page = Open<CQMR3650N>(k3650N);
  ASSERT_EQ(Shown(page, ids::kLamps[1]), PictureState::On);
  kiv::test::TempDir dir;
  kiv::test::RecordTo(page->Recorder(), m_boxes, dir.file("out.csv"));
  Fail(k3650N, FailRequestsAt::Reads, outreg::kAlarmCoils, 8);
  HoldRaw(a, 1, 1000);
  ASSERT_TRUE(Acquire(page, 2));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Shown(page, ids::kLamps[1]) == PictureState::Unknown; }))
      << "not the last good coils";
  EXPECT_EQ(Shown(page, ids::kLamps[2]), PictureState::Neutral) << "unwatched";
  EXPECT_NE(Shown(page, ids::kOutputs[0]), PictureState::Unknown) << "its own read answered";
  EXPECT_GE(LogCount("获取报警状态失败"), 1);
  Fail(k3650N, FailRequestsAt::Reads, outreg::kAlarmCoils, 0);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Shown(page, ids::kLamps[1]) == PictureState::Off; })) << "back";
  SetSilent(a, true);
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    return Shown(page, ids::kLamps[1]) == PictureState::Unknown && Shown(page, ids::kOutputs[0]) == PictureState::Unknown;
  })) << "a silent cycle reads no coil";
  SetSilent(a, false);
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    return Shown(page, ids::kLamps[1]) == PictureState::Off && Shown(page, ids::kOutputs[0]) != PictureState::Unknown;
  })) << "back";
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  const QStringList lines = kiv::test::RecordedLines(dir.file("out.csv"));
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[1].split(',', Qt::SkipEmptyParts).size(), 9) << "the time and eight currents";
}

TEST_F(Outputs, AClickWritesTheOppositeStateAndOnlyOneIsASwitch) {
  SetValue(a, qmrmap::bDoState, 0, 1);
  CQMR3650N* page = Open<CQMR3650N>(k3650N);
  ASSERT_EQ(Shown(page, ids::kOutputs[0]), PictureState::On);
  ASSERT_TRUE(kiv::test::click(page, ids::kOutputs[0]));
  EXPECT_EQ(Value(a, qmrmap::bDoState, 0), 0u);
  EXPECT_EQ(Shown(page, ids::kOutputs[0]), PictureState::Off);
  EXPECT_EQ(page->Output(0).nState, 0);

  ASSERT_TRUE(kiv::test::click(page, ids::kOutputs[1]));
  EXPECT_EQ(Value(a, qmrmap::bDoState, 1), 1u);
  Fail(k3650N, FailRequestsAt::Writes, blockAddr(qmrmap::bDoState, 0), 4);
  ASSERT_TRUE(kiv::test::click(page, ids::kOutputs[1]));
  EXPECT_EQ(Shown(page, ids::kOutputs[1]), PictureState::On) << "a refused switch shows nothing new";
  EXPECT_EQ(Failures(), QStringList{QStringLiteral("设置DO状态失败!")}) << "a refused switch is a row";
}

TEST_F(Outputs, TheSafeModeIsWrittenThenTheTimeEvenAfterAFailedMode) {
  CQMR3650N* page = Open<CQMR3650N>(k3650N);
  ASSERT_TRUE(kiv::test::choose(page, ids::kSafeMode, 1));
  Enter(page, ids::kSafeTime, "50", ids::kSetSafeTime);
  EXPECT_EQ(Scalar(a, qmrmap::sSafeMode), 1u);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Scalar(a, qmrmap::sSafeTime) == 50u; }));
  EXPECT_EQ(page->SafeMode().Optional(), 1);

  Fail(k3650N, FailRequestsAt::Writes, qmrmap::scalarAddr(qmrmap::sSafeMode), 2);
  Enter(page, ids::kSafeTime, "70", ids::kSetSafeTime);
  EXPECT_EQ(LogCount("设置安全通信模式失败"), 1);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Scalar(a, qmrmap::sSafeTime) == 70u; }));
  EXPECT_EQ(page->SafeTime().Optional(), 70);

  // A refused time puts the edit back on the time the module holds.
  ClearLog();
  Fail(k3650N, FailRequestsAt::Writes, qmrmap::scalarAddr(qmrmap::sSafeTime), 2);
  Enter(page, ids::kSafeTime, "90", ids::kSetSafeTime);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount("设置安全通信时间失败") == 1; })) << LogTexts().join('|').toStdString();
  EXPECT_EQ(kiv::itemText(page, ids::kSafeTime), QStringLiteral("70"));
  EXPECT_EQ(page->SafeTime().Optional(), 70);
  EXPECT_EQ(Scalar(a, qmrmap::sSafeTime), 70u);
}

// The alarm links the page read are the module's for the parameter window's alarm list.
TEST_F(Outputs, TheAlarmLinksReadAreKnownToTheAlarmList) {
  CQMR3650N* page = Open<CQMR3650N>(k3650N);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const SDigitalChannelParam& d = page->Output(c);
    EXPECT_TRUE(kiv::known::Is<&SDOAlarmLink::wAlarmMode>(d));
    EXPECT_TRUE(kiv::known::Is<&SDOAlarmLink::wAlarmScope>(d));
  }
}

TEST_F(Outputs, TheParameterWindowLocksStartRangeAndTransformUntilItCloses) {
  CQMR3650N* page = Open<CQMR3650N>(k3650N);
  ASSERT_TRUE(kiv::test::click(page, ids::kParamConfig));
  ASSERT_NE(page->ParamWindow(), nullptr);
  EXPECT_EQ(page->ParamWindow()->width(), page->width() + 60);
  for (int id : {ids::kStart, ids::kSetRange, ids::kTransform}) EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
  page->ParamWindow()->close();
  kiv::test::processEvents();
  for (int id : {ids::kStart, ids::kSetRange, ids::kTransform}) EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
  ASSERT_TRUE(Acquire(page));
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kParamConfig)) << "not while acquiring";
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_TRUE(kiv::isItemEnabled(page, ids::kParamConfig));
}

}  // namespace
}  // namespace energy2test
