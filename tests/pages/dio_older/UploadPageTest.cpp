#include "pages/dio_older/CQMR3958.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"

#include <QApplication>
#include <QCheckBox>

using namespace diotest;
using namespace qmrmap;
using P = CQMR3958;
using std::chrono::milliseconds;

namespace {

class UploadPage : public OlderDio {
 protected:
  void SetInput(int ch, bool level) { SetModuleInput(addr::k3958, ch, level); }
  uint16_t ControlRegister() {
    return WithModule(addr::k3958, [](sim::SimModule& m, sim::CallModule&) { return m.holding[P::kUploadControlRegister]; });
  }
  P* Open() { return MakePage<P>(0x3958, addr::k3958); }
  bool UploadBoxChecked(P* p) { return kiv::itemAs<QCheckBox>(p, P::kUploadId)->isChecked(); }
  // Module time moves on until `done` holds (the module sends a frame every 50 ms of it).
  bool UploadUntil(const std::function<bool()>& done) {
    return kiv::test::waitUntil([&] {
      Advance(milliseconds(60));
      return done();
    }, 5000);
  }
  static QString Text(P* p, int id) { return kiv::itemText(p, id); }
  static kiv::PictureState Lamp(P* p, int ch) {
    return kiv::itemAs<kiv::StatePicture>(p, P::kModel.lampIds[ch])->state();
  }
};

TEST_F(UploadPage, AFailedEnableIsToldAndLeavesTheBoxClear) {
  P* p = Open();
  SetSilent(addr::k3958, true);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("使能失败，请稍后重试")});
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("使能失败")});
  EXPECT_FALSE(UploadBoxChecked(p));
  EXPECT_FALSE(p->IsUploading());
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kReadButtonId));
}

TEST_F(UploadPage, TheUploadedWordLightsEachInputWhateverItsMode) {
  P* p = Open();
  ASSERT_TRUE(kiv::test::choose(p, P::kModel.modeComboIds[3], 1));  // a counter
  ASSERT_TRUE(kiv::test::choose(p, P::kModel.modeComboIds[9], 3));  // a latch
  SetInput(0, true);
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("使能成功")});
  EXPECT_TRUE(p->IsUploading());
  EXPECT_EQ(ControlRegister(), 1u);
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kReadButtonId));
  ASSERT_TRUE(UploadUntil([&] { return Text(p, P::kModel.valueIds[0]) == "开"; }));
  EXPECT_EQ(p->UploadedInputs(), 0x0001);
  for (int ch = 0; ch < 16; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Text(p, P::kModel.valueIds[ch]), ch == 0 ? "开" : "关");
    EXPECT_EQ(Lamp(p, ch), ch == 0 ? kiv::PictureState::On : kiv::PictureState::Off);
  }
  SetInput(0, false);
  SetInput(12, true);  // the second byte of the frame
  ASSERT_TRUE(UploadUntil([&] { return Text(p, P::kModel.valueIds[12]) == "开"; }));
  EXPECT_EQ(p->UploadedInputs(), 1u << 12);

  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));  // off
  EXPECT_FALSE(p->IsUploading());
  EXPECT_FALSE(p->UploadReaderRunning());
  EXPECT_EQ(ControlRegister(), 0u);  // released
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kReadButtonId));
  EXPECT_TRUE(LogTexts().isEmpty());
}

// A switch-off the module does not take: a box and a row, the upload goes on as the module's
// does; the next one it takes ends it.
TEST_F(UploadPage, ASwitchOffTheModuleRefusesKeepsTheUpload) {
  P* p = Open();
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));
  ASSERT_TRUE(p->IsUploading());
  const auto refuse = [&](int function) {
    WithModule(addr::k3958, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = function;
      return m.faults.refuseRegister = P::kUploadControlRegister;
    });
  };
  refuse(6);
  ClearLog();
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));  // off
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("关闭主动上传失败，请稍后重试")});
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("关闭主动上传失败")});
  EXPECT_EQ(ControlRegister(), 1u);
  EXPECT_TRUE(p->IsUploading());
  EXPECT_TRUE(p->UploadReaderRunning());
  EXPECT_TRUE(UploadBoxChecked(p));
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kReadButtonId));
  SetInput(6, true);
  EXPECT_TRUE(UploadUntil([&] { return Text(p, P::kModel.valueIds[6]) == "开"; })) << "the frames still come in";
  refuse(0);
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));  // off
  EXPECT_FALSE(p->IsUploading());
  EXPECT_EQ(ControlRegister(), 0u);
  EXPECT_FALSE(UploadBoxChecked(p));
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kReadButtonId));
}

// Waits that end without a frame show nothing: the inputs keep what the screen showed before.
TEST_F(UploadPage, WaitsWithoutAFrameLeaveTheInputsAsTheyWere) {
  P* p = Open();
  QStringList texts;
  for (int ch = 0; ch < 16; ++ch) {
    texts << Text(p, P::kModel.valueIds[ch]);
    ASSERT_EQ(Lamp(p, ch), kiv::PictureState::Unknown) << ch;
  }
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));
  // Module time stands still: the module sends nothing, the reader's waits time out.
  const int rows = p->UploadRows();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->UploadRows() >= rows + 3; }));
  for (int ch = 0; ch < 16; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Text(p, P::kModel.valueIds[ch]), texts[ch]);
    EXPECT_EQ(Lamp(p, ch), kiv::PictureState::Unknown);
  }
  SetInput(4, true);
  ASSERT_TRUE(UploadUntil([&] { return Text(p, P::kModel.valueIds[4]) == "开"; }));
  EXPECT_EQ(Lamp(p, 5), kiv::PictureState::Off);
}

TEST_F(UploadPage, AnUploadThatEndsByItselfRestoresThePage) {
  P* p = Open();
  p->m_nUploadSilenceMs = 300;
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));
  SetInput(2, true);
  ASSERT_TRUE(UploadUntil([&] { return Text(p, P::kModel.valueIds[2]) == "开"; }));
  // Module time stands still: no more frames, and the silence ends the upload.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->IsUploading(); }));
  EXPECT_FALSE(UploadBoxChecked(p));
  EXPECT_FALSE(p->UploadReaderRunning());
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kReadButtonId));
  EXPECT_EQ(ControlRegister(), 0u);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("主动上传已结束")});
}

TEST_F(UploadPage, ClosingWhileUploadingStopsTheReaderAndReleases) {
  P* p = Open();
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));
  ASSERT_TRUE(UploadUntil([&] { return Text(p, P::kModel.valueIds[0]) == "关"; }));
  std::erase(m_pages, p);
  static_cast<CBaseDlgClass*>(p)->DestroyWindow();
  EXPECT_FALSE(p->UploadReaderRunning());
  EXPECT_EQ(ControlRegister(), 0u);
  EXPECT_FALSE(UploadBoxChecked(p));
  delete p;
}

TEST_F(UploadPage, ReadingAndUploadExcludeEachOther) {
  P* p = Open();
  p->m_Timing.cyclePauseMs = 20;
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  EXPECT_TRUE(p->IsReading());
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kUploadId));
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kUploadId));
  ASSERT_TRUE(kiv::test::click(p, P::kUploadId));
  EXPECT_FALSE(p->IsReading());
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kReadButtonId));
  // Mode commands stay available while uploading.
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kModel.modeComboIds[0]));
}

TEST_F(UploadPage, FollowingChannelZeroStopsAtTheFirstCounterThatCannotBeCleared) {
  WithModule(addr::k3958, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bDiCountClear, 5), 1));
  });
  P* p = Open();
  ASSERT_TRUE(kiv::test::choose(p, P::kModel.modeComboIds[0], 2));  // falling-edge counter
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, P::kFollowId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->IsFollowing(); }));
  for (int ch = 0; ch < 16; ++ch) {
    SCOPED_TRACE(ch);
    const bool followed = ch <= 5;  // channel 5 took the mode, then its clear failed
    EXPECT_EQ(p->ModeCode(ch), followed ? 2 : 0);
    EXPECT_EQ(Value(addr::k3958, bDiMode, ch), followed ? 1u : 0u);
    EXPECT_EQ(Text(p, P::kModel.descriptionIds[ch]), followed ? "下降沿计数" : "数字量输入");
  }
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModel.modeComboIds[4])), 2);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("清除计数值失败")});

  ASSERT_TRUE(kiv::test::choose(p, P::kModel.modeComboIds[0], 3));  // everything follows into a latch
  ASSERT_TRUE(kiv::test::click(p, P::kFollowId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->IsFollowing(); }));
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(p->ModeCode(ch), 3) << ch;
  EXPECT_EQ(Value(addr::k3958, bDiLatchRun, 15), 1u);
}

// A mode write the module refuses is no followed mode: that channel keeps its mode, row and
// combo, the refusal is a log row, and the channels after it still follow.
TEST_F(UploadPage, FollowingChannelZeroLeavesAChannelWhoseModeWriteWasRefused) {
  WithModule(addr::k3958, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bDiMode, 3), 1));
  });
  P* p = Open();
  ASSERT_TRUE(kiv::test::choose(p, P::kModel.modeComboIds[0], 3));  // rising-edge latch
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, P::kFollowId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->IsFollowing(); }));
  for (int ch = 0; ch < 16; ++ch) {
    SCOPED_TRACE(ch);
    const bool followed = ch != 3;
    EXPECT_EQ(p->ModeCode(ch), followed ? 3 : 0);
    EXPECT_EQ(Value(addr::k3958, bDiMode, ch), followed ? 2u : 0u);
    EXPECT_EQ(Text(p, P::kModel.descriptionIds[ch]), followed ? "上升沿锁存" : "数字量输入");
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModel.modeComboIds[ch])), followed ? 3 : 0);
  }
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置上升沿锁存模式失败")});
}

// Sixteen channels of calls to a silent module: the click returns at once, the page busy with the
// wait cursor until the pass has ended; a second click meanwhile starts nothing.
TEST_F(UploadPage, FollowingChannelZeroRunsOnTheWorkerUnderTheBusyState) {
  P* p = Open();
  ClearLog();
  SetSilent(addr::k3958, true);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(p, P::kFollowId));
  EXPECT_TRUE(p->IsBusy());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  p->OnBnClickedFollowChannel0();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->IsFollowing(); }));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(SentFrames().size(), 32u);  // per channel: latch stop and mode, once
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModel.modeComboIds[ch])), 0);
  SetSilent(addr::k3958, false);
}

// The page shows at once in its reading state (controls off) while its first pass runs on the
// worker against a silent module, and takes its controls back when the pass has been shown.
TEST_F(UploadPage, OpeningShowsTheReadingStateUntilTheFirstPassIsShown) {
  SetSilent(addr::k3958, true);
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(0x3958);
  auto* p = new P(*row, kCom, addr::k3958);  // made as the host makes it, not waiting for its first pass
  m_pages.push_back(p);
  p->SetContext(Context());
  p->Create(row->templateId, nullptr);
  p->show();
  EXPECT_TRUE(kiv::IsReading(p));
  EXPECT_FALSE(kiv::item(p, P::kReadButtonId)->isEnabled());
  EXPECT_EQ(Text(p, P::kModel.labelIds[15]), "DI[15]");
  EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile("qmr3958_reading.png")));
  SetSilent(addr::k3958, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
  EXPECT_TRUE(kiv::item(p, P::kReadButtonId)->isEnabled());
  EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile("qmr3958_read.png")));
}

TEST_F(UploadPage, SafeTimeIsShownAndWritten) {
  SetScalar(addr::k3958, sSafeTime, 30);
  P* p = Open();
  EXPECT_EQ(Text(p, P::kSafeTimeId), "30");
  kiv::test::type(p, P::kSafeTimeId, QStringLiteral("75"));
  ASSERT_TRUE(kiv::test::click(p, P::kSetSafeTimeId));
  EXPECT_EQ(Scalar(addr::k3958, sSafeTime), 75u);
  EXPECT_EQ(p->SafeTime(), 75);
  SetSilent(addr::k3958, true);
  ASSERT_TRUE(kiv::test::click(p, P::kSetSafeTimeId));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置安全通信时间失败")});
  // A time the module did not take is not kept as its own.
  kiv::test::type(p, P::kSafeTimeId, QStringLiteral("90"));
  ASSERT_TRUE(kiv::test::click(p, P::kSetSafeTimeId));
  EXPECT_EQ(p->SafeTime(), 75);
}

// A safe time that could not be read is logged and not shown as a time.
TEST_F(UploadPage, ASafeTimeNotReadIsLoggedAndLeftEmpty) {
  SetScalar(addr::k3958, sSafeTime, 30);
  WithModule(addr::k3958, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sSafeTime), 1));
  });
  P* p = Open();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(p); }));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取安全通信时间失败")});
  EXPECT_EQ(Text(p, P::kSafeTimeId), QString());
}

}  // namespace

// One refused counter stop, latch start, stop or clear while following channel 0: a log row each,
// and a counter the module did not stop keeps its 停止计数 button.
TEST_F(UploadPage, FollowingChannelZeroLogsEachRefusedCounterOrLatchCall) {
  struct Case {
    const char* name;
    int block;   // channel 2's write refused
    int follow;  // channel 0's mode (0 input, 3 rising latch)
    const char* row;
  };
  const Case cases[] = {{"counter stop", bDiCountRun, 0, "停止计数器失败"},
                        {"latch stop", bDiLatchRun, 0, "停止锁存失败"},
                        {"latch start", bDiLatchRun, 3, "启动锁存失败"},
                        {"latch clear", bDiLatch, 3, "清除锁存失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int ch = 0; ch < 16; ++ch) SetModuleMode(addr::k3958, ch, ch == 2 ? 1 : 0, 1);
    P* p = Open();
    const int start = P::kModel.startIds[2];
    ASSERT_TRUE(kiv::test::click(p, start));
    ASSERT_EQ(Text(p, start), "停止计数");
    WithModule(addr::k3958, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(c.block, 2), 1));
    });
    ASSERT_TRUE(kiv::test::choose(p, P::kModel.modeComboIds[0], c.follow));
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, P::kFollowId));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->IsFollowing(); }));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.row)});
    EXPECT_EQ(Text(p, start), c.block == bDiCountRun ? "停止计数" : "开始计数");
    WithModule(addr::k3958, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(0, 0));
    });
    ClosePage(p);
  }
}
