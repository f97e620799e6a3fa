/*
 * Drives the AI calibration dialog against a simulated module at address 3 and checks the rows it
 * logs, the raw frames the module records and the message boxes it raises. The fixture opens the
 * port and builds the dialog on it; Enter brings the module into calibration mode and empties the
 * frame record, and Run clicks a step and waits until its worker has ended. Tests of the steps
 * enter calibration mode first, because the step buttons are disabled before that. NewLog yields
 * the rows added since it was last called, so each check consumes the rows it looks at.
 */
#include "SimPortFixture.h"

#include "pages/family_bases/CCalibratel_AI.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"

#include <QComboBox>

#include <chrono>

namespace calib_test {
namespace {

// A row holds the text, the code sent in the range frame and the full scale. Choosing row 1 shows
// "20.00" as full scale and puts 12 into the frame.
const SCalibrationRange kRanges[] = {{"0~10V", 14, 10.0f}, {"4~20mA", 12, 20.0f}, {"±5V", 8, 5.0f}};

class CalibrationAI : public SimPort {
 protected:
  void SetUp() override {
    SimPort::SetUp();
    // The port is opened before the dialog is built, because the constructor is given m_port.
    Open({{3, kAIModule}});
    m_dlg = std::make_unique<CCalibratel_AI>(m_port, 3, kRanges, 3, "QMR-3908C1");
  }
  void TearDown() override {
    // The dialog goes before the base class tears down, since it was built on the fixture's port.
    m_dlg->DestroyWindow();
    m_dlg.reset();
    SimPort::TearDown();
  }
  // Puts the module into calibration mode; the log and frames start afresh.
  void Enter() {
    // The helper returns void because the ASSERT_ macros need that. A failure here leaves the
    // helper, not the test that called it.
    ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_ENTER_CALIBRATION));
    ASSERT_EQ(NewLog(), QStringList{"进入校准模式成功"});
    // Entering sends a select frame, which would count in later checks. It is dropped under the
    // bus mutex, so tests can expect 0 frames until a step sends one.
    std::lock_guard lock(m_bus->mutex());
    Frames(3).frames.clear();
  }
  // Runs a step and waits for its worker.
  void Run(int button, CCalibratel_AI::StepWorker CCalibratel_AI::*step) {
    // The step is a pointer to a member, so one helper serves the range, zero and full-scale
    // workers. The click returns while the worker may still run, so frames and rows are complete
    // only after the wait below.
    ASSERT_TRUE(kiv::test::click(m_dlg.get(), button));
    CCalibratel_AI::StepWorker& w = m_dlg.get()->*step;
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !w.isRunning(); }));
  }
  std::unique_ptr<CCalibratel_AI> m_dlg;
};

TEST_F(CalibrationAI, StartsWithTheFirstRangeAndChannel) {
  EXPECT_EQ(kiv::itemText(m_dlg.get(), CCalibratel_AI::IDC_FULL_SCALE), "10.00");
  QComboBox* channels = kiv::comboItem(m_dlg.get(), CCalibratel_AI::IDC_CHANNEL);
  // Eight channels, 0 to 7, and "All" at index 8.
  ASSERT_EQ(channels->count(), 9);
  EXPECT_EQ(channels->itemText(8), "All");
  ASSERT_TRUE(kiv::test::choose(m_dlg.get(), CCalibratel_AI::IDC_RANGE, 1));
  EXPECT_EQ(kiv::itemText(m_dlg.get(), CCalibratel_AI::IDC_FULL_SCALE), "20.00");
  ASSERT_TRUE(kiv::test::choose(m_dlg.get(), CCalibratel_AI::IDC_CHANNEL, 8));
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_SET_CHANNEL));
  ASSERT_TRUE(kiv::test::choose(m_dlg.get(), CCalibratel_AI::IDC_CHANNEL, 5));
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_SET_CHANNEL));
  // Index 8 gives the batch row with a total of 8, while index 5 gives channel 5: below 8 the
  // index is the channel number itself.
  EXPECT_EQ(NewLog(), (QStringList{"进入校准批通道模式：通道总数=8", "选中校准通道5"}));
  EXPECT_EQ(FrameCount(3), 0u) << "choosing a channel sends nothing";
}

TEST_F(CalibrationAI, EnteringCalibrationSwitchesByModbusThenSelectsAI) {
  // Modbus function 0x10 (write multiple registers) to address 3: start register 0x0208, one
  // register, two data bytes, value 1, then the CRC. The simulated module must therefore hold 1 in
  // 0x0208 after the click.
  EXPECT_EQ(calibration::SwitchFrame(3), WithCrc({0x03, 0x10, 0x02, 0x08, 0x00, 0x01, 0x02, 0x00, 0x01}));
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_ENTER_CALIBRATION));
  EXPECT_EQ(NewLog(), QStringList{"进入校准模式成功"});
  WithModule(3, [](sim::SimModule& m) { EXPECT_EQ(m.holding[0x0208], 1); });
  // The Modbus switch is not in this record, which holds the select frame alone. The switch is
  // checked through the holding register instead.
  EXPECT_EQ(FrameBytes(3), (std::vector<Bytes>{{0xA5, 0x03, 0x08, 0x67, 0x00, 0x01, 0x00, 0x24}}));
  EXPECT_TRUE(Frames(3).aiSelected);
}

TEST_F(CalibrationAI, ASwitchWithoutAGoodReplyStopsBeforeTheSelectFrame) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*fault)(sim::Faults&);
  };
  const Case cases[] = {
      {"silent", [](sim::Faults& f) { f.silent = true; }},
      {"bad CRC", [](sim::Faults& f) { f.badCrc = true; }},
      {"exception", [](sim::Faults& f) { f.exception = 2; }},
      {"other address", [](sim::Faults& f) { f.foreignAddress = 4; }},
      {"short reply", [](sim::Faults& f) { f.shortBy = 3; }},
  };
  for (const Case& c : cases) {
    WithModule(3, [&](sim::SimModule& m) {
      // Faults are reset first, so that each case runs with its own fault and none left from the
      // case before.
      m.faults = sim::Faults{};
      c.fault(m.faults);
    });
    ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_ENTER_CALIBRATION));
    EXPECT_EQ(NewLog(), QStringList{"进入校准模式失败"}) << c.name;
    EXPECT_EQ(FrameCount(3), 0u) << c.name;
  }
}

// The range, zero and full-scale frames get no reply: a module that did not take calibration mode
// is sent none of them, so no row tells of a step done.
TEST_F(CalibrationAI, StepsAreUsableOnlyOnceTheModuleTookCalibrationMode) {
  const int steps[] = {CCalibratel_AI::IDC_SET_RANGE, CCalibratel_AI::IDC_ZERO, CCalibratel_AI::IDC_FULL};
  // Reads the enabled state afresh at each call, in the order of steps, so the same check serves
  // before, during and after calibration mode.
  auto usable = [&] {
    std::vector<bool> on;
    for (int id : steps) on.push_back(kiv::isItemEnabled(m_dlg.get(), id));
    return on;
  };
  EXPECT_EQ(usable(), std::vector<bool>(3, false)) << "before the switch";
  Enter();
  EXPECT_EQ(usable(), std::vector<bool>(3, true));
  // A failed second switch must take back what the first one allowed, so the buttons go from
  // enabled to disabled here.
  WithModule(3, [](sim::SimModule& m) { m.faults.silent = true; });
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_ENTER_CALIBRATION));
  EXPECT_EQ(NewLog(), QStringList{"进入校准模式失败"});
  EXPECT_EQ(usable(), std::vector<bool>(3, false)) << "after a switch without a reply";
  // The click helper returns false for a disabled button, so no step can start and neither a frame
  // nor a row may appear.
  for (int id : steps) EXPECT_FALSE(kiv::test::click(m_dlg.get(), id));
  EXPECT_EQ(FrameCount(3), 0u);
  EXPECT_TRUE(NewLog().isEmpty());
}

TEST_F(CalibrationAI, AllChannelsGetTheirRangeFramesPacedApart) {
  // Enter is not used here, because it would clear the select frame that the frame count and the
  // index offset below rely on.
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_ENTER_CALIBRATION));
  ASSERT_EQ(NewLog(), QStringList{"进入校准模式成功"});
  ASSERT_TRUE(kiv::test::choose(m_dlg.get(), CCalibratel_AI::IDC_RANGE, 1));
  ASSERT_TRUE(kiv::test::choose(m_dlg.get(), CCalibratel_AI::IDC_CHANNEL, 8));
  Run(CCalibratel_AI::IDC_SET_RANGE, &CCalibratel_AI::m_RangeStep);
  std::vector<sim::CalibrationFrames::Frame> frames;
  {
    // The frames are copied under the bus mutex, and the checks then work on the copy.
    std::lock_guard lock(m_bus->mutex());
    frames = Frames(3).frames;
  }
  ASSERT_EQ(frames.size(), 9u);  // the select frame, then one per channel
  for (int ch = 0; ch < 8; ++ch) {
    // Index 0 is the select frame, so channel 0 is at index 1 and channel 7 at index 8.
    const auto& f = frames[size_t(ch) + 1];
    EXPECT_EQ(f.bytes, (Bytes{0xA5, 0x03, 0x08, 0x69, uint8_t(ch), 12, 0x00, 0x24}));
    if (ch > 0) {
      // Checked from channel 1 on, so the gap between the select frame and channel 0 is left out.
      // Each range frame must follow the one before by at least 195 ms.
      EXPECT_GE(f.at - frames[size_t(ch)].at, std::chrono::milliseconds(195)) << ch;
    }
  }
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Frames(3).range[size_t(ch)], 12);
  QStringList expected{"设置量程中...", "**进入设置量程功能，在完成前请勿进行其它操作**"};
  for (int ch = 0; ch < 8; ++ch) expected << QString("成功设置通道%1量程(4~20mA)").arg(ch);
  expected << "**退出设置量程功能，请继续其它操作**";
  EXPECT_EQ(NewLog(), expected);
}

TEST_F(CalibrationAI, ZeroIsPlainUntilAFullScaleCalibrationGaveAValue) {
  Enter();
  ASSERT_TRUE(kiv::test::choose(m_dlg.get(), CCalibratel_AI::IDC_CHANNEL, 2));
  // No full-scale step has run yet, so this zero frame carries no value and is 7 bytes long, as
  // its third byte says.
  Run(CCalibratel_AI::IDC_ZERO, &CCalibratel_AI::m_ZeroStep);
  kiv::setItemText(m_dlg.get(), CCalibratel_AI::IDC_CURRENT_VALUE, "10");  // equal to full scale: 10000
  // 10 of 10 is 10000 = 0x2710, sent low byte first as 0x10, 0x27. From here on a zero step
  // carries a value too.
  Run(CCalibratel_AI::IDC_FULL, &CCalibratel_AI::m_FullStep);
  kiv::setItemText(m_dlg.get(), CCalibratel_AI::IDC_CURRENT_VALUE, " 2.5");  // 2500 = 0x09C4
  // 2.5 of 10 is 2500, sent as 0xC4, 0x09. The frame is now 9 bytes long and differs from a
  // full-scale frame in its code, 0xF1 against 0xF2.
  Run(CCalibratel_AI::IDC_ZERO, &CCalibratel_AI::m_ZeroStep);
  EXPECT_EQ(FrameBytes(3), (std::vector<Bytes>{{0xA5, 0x03, 0x07, 0xF1, 0x02, 0x00, 0x24},
                                              {0xA5, 0x03, 0x09, 0xF2, 0x02, 0x10, 0x27, 0x00, 0x24},
                                              {0xA5, 0x03, 0x09, 0xF1, 0x02, 0xC4, 0x09, 0x00, 0x24}}));
  EXPECT_EQ(NewLog(), (QStringList{"零点校准中...", "---进入校准零点功能，在完成前请勿进行其它操作---",
                                   "成功校准通道2零点", "---退出校准零点功能，请继续其它操作---",
                                   "===进入校准满度功能，在完成前请勿进行其它操作===", "成功校准通道2满度",
                                   "===退出校准满度功能，请继续其它操作===", "零点校准中...",
                                   "---进入校准零点功能，在完成前请勿进行其它操作---", "成功校准通道2零点",
                                   "---退出校准零点功能，请继续其它操作---"}));
}

TEST_F(CalibrationAI, ValuesOutsideTheFullScaleAreRefusedBeforeAnyFrame) {
  struct Case {
    const char *current, *full, *box;
  };
  // 10.01 lies just past the full scale of 10, while 10 itself is accepted. A full scale of 0 has
  // its own message, apart from the one for text that is no number.
  const Case cases[] = {
      {"10.01", "10", "满度校准的当前值数值超限!"},
      {"-1", "10", "满度校准的当前值数值超限!"},
      {"5", "0", "满度值为0，无法进行计算。退出满度校准"},
      {"5", "abc", "请输入一个数值"},  // no number is no full scale of 0
      {"abc", "10", "请输入0~10范围内的数值"},  // no number is no current value of 0
      {"", "10", "请输入0~10范围内的数值"},
  };
  Enter();
  for (const Case& c : cases) {
    // Boxes are cleared for each case, so the comparison below demands exactly one box per click.
    m_boxes.clear();
    kiv::setItemText(m_dlg.get(), CCalibratel_AI::IDC_CURRENT_VALUE, c.current);
    kiv::setItemText(m_dlg.get(), CCalibratel_AI::IDC_FULL_SCALE, c.full);
    ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_FULL));
    EXPECT_EQ(m_boxes.messages(), QStringList{c.box}) << c.current << " / " << c.full;
    EXPECT_EQ(m_dlg->m_FullStep.starts(), 0);  // no step started
  }
  EXPECT_EQ(FrameCount(3), 0u);
  EXPECT_TRUE(NewLog().isEmpty());
}

// Once a full-scale step gave the zero step a value, the zero step reads both edits too: a text
// that is no number sends no zero of 0.
TEST_F(CalibrationAI, AZeroWithAValueRefusesTextThatIsNoNumber) {
  Enter();
  kiv::setItemText(m_dlg.get(), CCalibratel_AI::IDC_CURRENT_VALUE, "10");
  Run(CCalibratel_AI::IDC_FULL, &CCalibratel_AI::m_FullStep);
  // The full-scale step above has already sent its frame, so refusals are measured against this
  // count and not against 0.
  const size_t sent = FrameCount(3);
  // Drops the rows of the full-scale step, so that the log must be empty at the end.
  NewLog();
  struct Case {
    const char *current, *full, *box;
  };
  const Case cases[] = {{"abc", "10", "请输入0~10范围内的数值"}, {"", "10", "请输入0~10范围内的数值"},
                        {"5", "x", "请输入一个数值"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " / " << c.full);
    m_boxes.clear();
    kiv::setItemText(m_dlg.get(), CCalibratel_AI::IDC_CURRENT_VALUE, c.current);
    kiv::setItemText(m_dlg.get(), CCalibratel_AI::IDC_FULL_SCALE, c.full);
    ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_ZERO));
    EXPECT_EQ(m_boxes.messages(), QStringList{c.box});
    // No zero step has run in this test, so the start count must still be 0 after each refusal.
    EXPECT_EQ(m_dlg->m_ZeroStep.starts(), 0);
  }
  EXPECT_EQ(FrameCount(3), sent);
  EXPECT_TRUE(NewLog().isEmpty());
}

// Each step first has the module confirm calibration mode: a module that fell silent, or a handle
// gone, gets no step frame, and each step is a failure row with no success after it.
TEST_F(CalibrationAI, AStepRunsOnlyWhileTheModuleStillTakesCalibrationMode) {
  struct Case {
    const char* name;
    bool releaseHandle;
  };
  // The order matters: a released handle is not opened again, so that case has to come last.
  for (const Case c : {Case{"module silent", false}, Case{"handle gone", true}}) {
    SCOPED_TRACE(c.name);
    // Lifts the silence left by the previous round, since Enter needs a reply.
    WithModule(3, [](sim::SimModule& m) { m.faults.silent = false; });
    Enter();
    // The module fails after Enter has succeeded, so the buttons are still enabled and the steps
    // do start. It is the worker that meets the failure.
    if (c.releaseHandle) QMR8642K_ReleaseDevice(m_port->m_hDevice);
    else WithModule(3, [](sim::SimModule& m) { m.faults.silent = true; });
    ASSERT_TRUE(kiv::test::choose(m_dlg.get(), CCalibratel_AI::IDC_CHANNEL, 1));
    Run(CCalibratel_AI::IDC_SET_RANGE, &CCalibratel_AI::m_RangeStep);
    Run(CCalibratel_AI::IDC_ZERO, &CCalibratel_AI::m_ZeroStep);
    // 1 lies within 0 to 10, so the full-scale step is not stopped by the value check and gets as
    // far as its worker.
    kiv::setItemText(m_dlg.get(), CCalibratel_AI::IDC_CURRENT_VALUE, "1");
    Run(CCalibratel_AI::IDC_FULL, &CCalibratel_AI::m_FullStep);
    const QStringList log = NewLog();
    // One failure row for each of the three steps.
    EXPECT_EQ(log.count("进入校准模式失败"), 3) << log.join('|').toStdString();
    EXPECT_FALSE(log.join('|').contains("成功"));
    EXPECT_EQ(FrameCount(3), 0u);
    if (c.releaseHandle) break;  // the last case: the port is gone
  }
}

TEST_F(CalibrationAI, ClosingWaitsForARunningStep) {
  Enter();
  ASSERT_TRUE(kiv::test::choose(m_dlg.get(), CCalibratel_AI::IDC_CHANNEL, 8));
  // A bare click instead of Run, because the step must still be running when the dialog closes.
  // Channel 8 is "All", which gives the step eight frames to send.
  ASSERT_TRUE(kiv::test::click(m_dlg.get(), CCalibratel_AI::IDC_ZERO));
  ASSERT_TRUE(m_dlg->IsStepRunning());
  m_dlg->close();
  EXPECT_FALSE(m_dlg->IsStepRunning());
  EXPECT_FALSE(m_dlg->m_ZeroStep.isRunning());
  // All eight zero frames are out and the closing row is logged, so close let the step finish
  // instead of cutting it short.
  EXPECT_EQ(FrameCount(3), 8u);
  EXPECT_EQ(NewLog().last(), "---退出校准零点功能，请继续其它操作---");
}

}  // namespace
}  // namespace calib_test
