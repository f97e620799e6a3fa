// The DI/DO tab pages (QMR-3647C, -3647MA, -3647MC) against simulated modules: the read-back and
// its busy period, requests under the busy guard, the poller, the CSV rows and closing.
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/dio_newer/CQMR3647C.h"
#include "pages/dio_newer/CQMR3647C_DI.h"
#include "pages/dio_newer/CQMR3647C_DIMode.h"
#include "pages/dio_newer/CQMR3647C_DO.h"
#include "pages/dio_newer/CQMR3647C_DOMode.h"
#include "pages/dio_newer/NewerDIModels.h"
#include "pages/dio_newer/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"
#include "tests/support/SimulatedPort.h"
#include "tests/pages/dio_newer/DIDOTabFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace qmrmap;
using namespace kiv::dio_newer;
using namespace std::chrono_literals;
using namespace didotab;

namespace {


TEST_F(DIDOTabPages, EachRowOpensWithItsTabsAndReadsEveryParameterInOneBusyPeriod) {
  for (const ModelCase& m : kModels) {
    SCOPED_TRACE(m.text);
    SetValue(m.address, bDiMode, 2, 1);
    SetValue(m.address, bDiWidthLow, 2, 35);
    SetValue(m.address, bDoMode, 5, 3);
    SetValue(m.address, bDoWidthHigh, 5, 40);
    SetValue(m.address, bDoSafe, 2, 1);
    SetScalar(m.address, sSafeTime, 77);
    ClearLog();
    CQMR3647C* page = Open(m.code, m.address);
    ASSERT_TRUE(page && page->DITab());
    EXPECT_EQ(kiv::itemText(page, tabids::kCaption), QString::fromUtf8(m.model->caption));
    EXPECT_EQ(page->Tabs()->count(), 2);
    EXPECT_EQ(page->DITab()->ChannelTabs()->count(), 8);
    EXPECT_EQ(page->DOTab()->ChannelTabs()->tabText(7), "DO7");
    EXPECT_EQ(LogTexts(), QStringList({"正在更新界面参数......", "完成界面参数更新"}));
    EXPECT_EQ(LogModel("完成界面参数更新"), QString::fromUtf8(m.text));
    EXPECT_EQ(kiv::itemText(page, tabids::kSafeTime), "77");
    EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kSafeMask), "04");
    CQMR3647C_DIMode* in = page->DITab()->ChannelDialog(2);
    EXPECT_EQ(kiv::itemText(in, diids::kLowWidth), "35");
    EXPECT_FALSE(kiv::item(in, diids::kCount)->isHidden());    // counter mode
    EXPECT_TRUE(kiv::item(in, diids::kStateLamp)->isHidden());
    CQMR3647C_DOMode* out = page->DOTab()->ChannelDialog(5);
    EXPECT_EQ(kiv::itemText(out, domodeids::kHighWidth), "40");
    EXPECT_FALSE(kiv::item(out, domodeids::kPulseCount)->isHidden());  // pulse mode
    EXPECT_TRUE(Idle(page));
  }
}

TEST_F(DIDOTabPages, NoPortGivesOneBoxAndNoWorker) {
  CQMR3647C* page = Make(kModels[0].code, kC, kCom + 1);  // no port has this COM number
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(m_boxes.messages(), QStringList({"无法获取设备信息"}));
  EXPECT_EQ(page->DITab(), nullptr);
  kiv::test::click(page, tabids::kAutoRead);
  EXPECT_EQ(page->ReadBacks(), 0);
  EXPECT_EQ(page->PollerStarts(), 0);
}

// Every request leaves the page idle; an early exit too, whose box comes while the page is busy.
TEST_F(DIDOTabPages, EveryRequestEndsItsBusyPeriod) {
  CQMR3647C* page = Open();
  ASSERT_TRUE(page && page->DITab());
  SDIApplyRecord noMode;  // mode -1: nothing selected
  SDOApplyRecord pulses{.mode = 3, .lowWidth = 5, .highWidth = 5};
  const int32_t masks[16] = {1};
  struct Case {
    const char* name;
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  const Case cases[] = {
      {"DI mode", WM_DI_SET_MODE, 1, 2},          {"DI clear count", WM_DI_CLEAR_COUNT, 3, 0},
      {"DI channel out of range", WM_DI_SET_REVERSE, 9, 1},
      {"DO state", WM_DO_WRITE_STATE, 0, 1},      {"DO pulse count", WM_DO_SET_PULSE_COUNT, 2, 0},
      {"safe and power-on", WM_DO_SET_SAFE_POWERON, 1, reinterpret_cast<LPARAM>(masks)},
      {"DI apply without mode", WM_DI_APPLY_MODE, 0, reinterpret_cast<LPARAM>(&noMode)},
      {"DO apply", WM_DO_APPLY_MODE, 0, reinterpret_cast<LPARAM>(&pulses)},
  };
  bool busyAtBox = false;
  kiv::DialogHandler hook = kiv::setDialogHandler({});
  kiv::setDialogHandler([&](const kiv::DialogRequest& r) {
    busyAtBox = QApplication::overrideCursor() != nullptr && page->IsBusy();
    return hook(r);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kiv::sendMessage(page, c.msg, c.wParam, c.lParam);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !page->ReadBackRunning(); }));
    EXPECT_TRUE(Idle(page));
  }
  kiv::setDialogHandler(hook);
  EXPECT_TRUE(busyAtBox);
  EXPECT_EQ(m_boxes.messages(), QStringList({"DI工作模式不匹配"}));
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(kC, bDoMode, ch), 3u);
}

TEST_F(DIDOTabPages, ApplyToAllInputsWritesTheModesSettingsThenReadsBackTheDISideOnly) {
  CQMR3647C* page = Open();
  ASSERT_TRUE(page && page->DITab());
  struct Case {
    int32_t mode;
    std::vector<int> blocks;  // written, in this order, each over channels 0..7
  };
  const Case cases[] = {
      {-1, {}},
      {1, {bDiReverse, bDiFilter, bDiWidthLow, bDiWidthHigh, bDiCountInit, bDiMode}},
      {2, {bDiReverse, bDiMode}},
      {4, {bDiMode}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ClearLog();
    SDIApplyRecord record{.mode = c.mode, .reverse = kiv::ReadOf(1), .filter = kiv::ReadOf(1), .lowWidth = 7, .highWidth = 8,
                          .countInit = 9};
    kiv::sendMessage(page, WM_DI_APPLY_MODE, 0, reinterpret_cast<LPARAM>(&record));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadBackRunning() && page->BusyDepth() == 0; }));
    std::vector<int> written;
    bool otherSide = false;
    for (const Access& a : Accesses()) {
      if (a.fc == 16) {
        EXPECT_EQ(a.count, 16);
        written.push_back((a.reg - kBlockBase) / kBlockStride);
      }
      otherSide |= DOAccess(a) || WatchdogAccess(a);
    }
    EXPECT_EQ(written, c.blocks);
    EXPECT_FALSE(otherSide);
    if (c.mode < 0) {
      EXPECT_TRUE(LogTexts().isEmpty());
      continue;
    }
    EXPECT_EQ(LogTexts(), QStringList({"正在更新界面参数......", "完成界面参数更新"}));
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(page->DIMode(ch), c.mode);
    if (c.mode == 1) {
      EXPECT_EQ(Value(kC, bDiCountInit, 7), 9u);
    }
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page->DITab()->ChannelDialog(6), diids::kMode)), c.mode);
  }
}

TEST_F(DIDOTabPages, SafeAndPowerOnBytesGoOutBitByBit) {
  CQMR3647C* page = Open();
  ASSERT_TRUE(page && page->DOTab());
  kiv::test::type(page->DOTab(), tabids::kSafeMask, "1");
  kiv::test::type(page->DOTab(), tabids::kPowerOnMask, "80");
  kiv::test::click(page->DOTab(), tabids::kSetMasks);
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(kC, bDoSafe, ch), ch == 0 ? 1u : 0u);
    EXPECT_EQ(Value(kC, bDoPowerOn, ch), ch == 7 ? 1u : 0u);
  }
  SetValue(kC, bDoSafe, 2, 1);
  kiv::test::click(page->DOTab(), tabids::kGetMasks);
  EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kSafeMask), "05");
  EXPECT_TRUE(Idle(page));
}

// Green asks for on, red and grey for off; the icon follows at the next poll.
TEST_F(DIDOTabPages, AnIconClickRequestsTheOppositeOfGreenAndTheIconFollowsAtThePoll) {
  // The read-back's output states refused: the icons stay grey until a poll reads them.
  auto spans = kiv::test::FailedReadSpans(*m_bus, kC);
  spans->push_back({blockAddr(bDoState, 0), kBlockStride});
  CQMR3647C* page = Open();
  ASSERT_TRUE(page && page->DOTab());
  CQMR3647C_DO* tab = page->DOTab();
  auto* icon = kiv::itemAs<kiv::StatePicture>(tab, tabids::kFirstDOIcon + 4);
  EXPECT_EQ(icon->state(), kiv::PictureState::Unknown);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  SetValue(kC, bDoState, 4, 1);
  icon->click();  // grey
  EXPECT_EQ(Value(kC, bDoState, 4), 0u);
  EXPECT_EQ(icon->state(), kiv::PictureState::Unknown);
  Poll(kReadBackWaitMs);
  // The poll's DO states come after its DI states: wait for them, not for the poll.
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    tab->OnPageRefresh(true);
    return icon->state() == kiv::PictureState::Off;
  }));
  icon->click();  // green
  EXPECT_EQ(Value(kC, bDoState, 4), 1u);
  // A poll refused while the page opened has the read-back ask again for the states at the next answered one.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Idle(page) && !page->ReadBackRunning(); }));
}

// A tab's lamp and its channel dialog's lamp draw one store of the states: as the read-back read
// them, as each poll reads them, and grey while the poll's state reads are refused.
TEST_F(DIDOTabPages, ATabsLampAndItsChannelDialogsLampShowTheSameRead) {
  SetValue(kC, bDiState, 3, 1);
  SetValue(kC, bDoState, 4, 1);
  CQMR3647C* page = Open();
  ASSERT_TRUE(page && page->DITab() && page->DOTab());
  struct Lamps {
    const char* side;
    kiv::StatePicture *tab, *dialog;
  } const lamps[] = {
      {"DI3", kiv::itemAs<kiv::StatePicture>(page->DITab(), tabids::kFirstDILamp + 3),
       kiv::itemAs<kiv::StatePicture>(page->DITab()->ChannelDialog(3), diids::kStateLamp)},
      {"DO4", kiv::itemAs<kiv::StatePicture>(page->DOTab(), tabids::kFirstDOIcon + 4),
       kiv::itemAs<kiv::StatePicture>(page->DOTab()->ChannelDialog(4), domodeids::kStateIcon)},
  };
  const auto expectAll = [&](kiv::PictureState state, const char* when) {
    page->DITab()->OnPageRefresh(true);
    page->DOTab()->OnPageRefresh(true);
    for (const Lamps& l : lamps) {
      SCOPED_TRACE(std::string(l.side) + " " + when);
      EXPECT_EQ(l.tab->state(), state);
      EXPECT_EQ(l.dialog->state(), state);
    }
  };
  expectAll(kiv::PictureState::On, "read back");
  auto spans = kiv::test::FailedReadSpans(*m_bus, kC);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->push_back({blockAddr(bDiState, 0), kBlockStride});
    spans->push_back({blockAddr(bDoState, 0), kBlockStride});
  }
  ClearLog();
  Poll(kReadBackWaitMs);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount("获取DI输入状态失败!") > 0; }));
  kiv::test::processEvents();
  expectAll(kiv::PictureState::Unknown, "poll refused");
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  SetValue(kC, bDiState, 3, 0);
  SetValue(kC, bDoState, 4, 0);
  Poll();
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    page->DITab()->OnPageRefresh(true);
    return lamps[0].tab->state() == kiv::PictureState::Off;
  }));
  expectAll(kiv::PictureState::Off, "polled");
}

// An unknown DI mode drops the channel from header and row; an unknown DO mode keeps its column, bare.
TEST_F(DIDOTabPages, AFrequencyChannelsRowFieldIsRawOrTenthsByModelAndAnUnknownModeHasNoField) {
  QTemporaryDir dir;
  for (const ModelCase& m : kModels) {
    SCOPED_TRACE(m.text);
    SetValue(m.address, bDiMode, 0, 4);
    SetValue(m.address, bDiCount, 0, 1234);
    SetValue(m.address, bDiMode, 1, 7);
    SetValue(m.address, bDiState, 2, 1);
    SetValue(m.address, bDoMode, 1, 6);
    SetValue(m.address, bDoState, 2, 1);
    CQMR3647C* page = Open(m.code, m.address);
    ASSERT_TRUE(page && page->Recorder());
    EXPECT_EQ(kiv::itemText(page->DITab()->ChannelDialog(0), diids::kFrequency), "123.4");
    const QString path = dir.filePath(QStringLiteral("%1.csv").arg(m.address));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    Poll(kReadBackWaitMs);  // the poll records its rows
    QStringList di, dout;
    ASSERT_TRUE(kiv::test::waitUntil([&] {
      for (const QString& file : QDir(dir.path()).entryList({QStringLiteral("*DI*.csv")}))
        if (file.contains(QString::number(m.address))) di = kiv::test::RecordedLines(dir.filePath(file));
      for (const QString& file : QDir(dir.path()).entryList({QStringLiteral("*DO*.csv")}))
        if (file.contains(QString::number(m.address))) dout = kiv::test::RecordedLines(dir.filePath(file));
      return di.size() >= 2 && dout.size() >= 2;
    }));
    ASSERT_EQ(dout.size(), 2) << QDir(dir.path()).entryList().join(' ').toStdString();
    EXPECT_EQ(dout[0], kiv::test::CsvFields({"Time", "DO0(立即输出)", "DO1", "DO2(立即输出)", "DO3(立即输出)", "DO4(立即输出)",
                                             "DO5(立即输出)", "DO6(立即输出)", "DO7(立即输出)"}));
    EXPECT_TRUE(dout[1].endsWith(kiv::test::CsvFields({"0", "0", "1", "0", "0", "0", "0", "0"}))) << dout[1].toStdString();
    ASSERT_EQ(di.size(), 2) << QDir(dir.path()).entryList().join(' ').toStdString();
    EXPECT_EQ(di[0], kiv::test::CsvFields({"Time", "DI0(频率)", "DI2(DI输入)", "DI3(DI输入)", "DI4(DI输入)", "DI5(DI输入)",
                                           "DI6(DI输入)", "DI7(DI输入)"}));
    const QString freq = m.model->frequencyInHz ? "123.4" : "1234";
    EXPECT_TRUE(di[1].endsWith(kiv::test::CsvFields({freq.toUtf8().constData(), "1", "0", "0", "0", "0", "0"})))
        << di[1].toStdString();
  }
}

// The 1 s refresh would open a box per second: one per channel and bad value.
TEST_F(DIDOTabPages, ABadModeFromTheModuleOpensOneBoxNotOnePerPoll) {
  SetValue(kC, bDiMode, 0, 9);
  SetValue(kC, bDoMode, 0, 6);
  CQMR3647C* page = Open();
  ASSERT_TRUE(page && page->DITab());
  // A mode read that has no row shows no rows of a mode, nor the heading of a form not read yet.
  EXPECT_TRUE(kiv::item(page->DITab()->ChannelDialog(0), diids::kSettings)->isHidden());
  EXPECT_TRUE(kiv::item(page->DOTab()->ChannelDialog(0), domodeids::kSettings)->isHidden());
  page->show();
  for (int i = 0; i < 3; ++i) Poll(i == 0 ? kReadBackWaitMs : kPollPeriodMs);
  // The polls' deliveries may still be on their way: wait for the box, then count (no poll runs
  // meanwhile: the page clock stands).
  EXPECT_TRUE(kiv::test::waitUntil([&] { return m_boxes.count() >= 1; }));
  kiv::test::processEvents();
  EXPECT_EQ(m_boxes.messages(), QStringList({"DI模式值超范围"}));
  page->Tabs()->setCurrentIndex(1);
  for (int i = 0; i < 2; ++i) Poll();
  EXPECT_TRUE(kiv::test::waitUntil([&] { return m_boxes.count() >= 2; }));
  kiv::test::processEvents();
  EXPECT_EQ(m_boxes.messages(), QStringList({"DI模式值超范围", "DO工作模式参数错误"}));
  SetValue(kC, bDoMode, 0, 5);
  kiv::sendMessage(page, WM_DO_APPLY_MODE, 0, 0);  // no record: nothing
  EXPECT_EQ(m_boxes.count(), 2);
}

class SlowDIDOTabPage : public DIDOTabPages {
 protected:
  SlowDIDOTabPage() { m_timeoutMs = 250; }
};

// A silent module: every call of the read-back waits its time-out.
TEST_F(SlowDIDOTabPage, ARequestInsideTheReadBackKeepsThePageBusyUntilTheReadBackEnds) {
  SetSilent(kC, true);
  CQMR3647C* page = Make(kModels[0].code, kC);
  ASSERT_TRUE(page && page->DITab());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->BusyDepth() == 1; }));
  kiv::sendMessage(page, WM_DO_WRITE_STATE, 0, 1);
  ASSERT_TRUE(page->ReadBackRunning()) << "the read-back ended before the request";
  EXPECT_EQ(page->BusyDepth(), 1);
  EXPECT_TRUE(page->IsBusy());
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadBackRunning(); }));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Idle(page); }));
}

// The poller's waits end while the read-back is still in its DI part: no call of its own.
TEST_F(SlowDIDOTabPage, ThePollerMakesNoCallWhileTheReadBackRuns) {
  SetSilent(kC, true);
  CQMR3647C* page = Make(kModels[0].code, kC);
  ASSERT_TRUE(page && page->DITab());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->BusyDepth() == 1; }));
  int stateReads = 0;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, 5000ms));
    m_pageClock.advance(std::chrono::milliseconds(kReadBackWaitMs));
    stateReads += Reads(bDoState);
  }
  ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, 5000ms));
  stateReads += Reads(bDoState) + Reads(bDiState);
  // The read-back had not yet come to its own state reads.
  ASSERT_FALSE(LogTexts().contains("获取DI工作模式失败！")) << "the check came too late";
  EXPECT_TRUE(page->ReadBackRunning());
  EXPECT_EQ(stateReads, 0);
}

TEST_F(SlowDIDOTabPage, ClosingDuringTheReadBackStopsItBetweenCallsAndEndsTheBusyState) {
  SetSilent(kC, true);
  CQMR3647C* page = Make(kModels[0].code, kC);
  ASSERT_TRUE(page && page->DITab());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount("读取安全通信时间失败") == 1; }));
  ClosePage(page);
  const QStringList log = LogTexts();
  EXPECT_FALSE(log.contains("完成界面参数更新"));
  EXPECT_FALSE(log.contains("获取DO输出脉冲增加个数失败!"));
  EXPECT_LT(log.size(), 6);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(m_port->m_bBusy, 0);
}

}  // namespace

// A read-back whose reads were refused or cut shows no value it did not read: no mode and none of
// the modes' rows (not mode 0's), empty widths, counts and masks (not 0 and "00"), no DO mode;
// a later failed read of the masks keeps the bytes read before (not "00").
TEST_F(DIDOTabPages, FailedReadsShowNoValueTheyDidNotRead) {
  const struct {
    const char* name;
    int shortBy;  // 0: exception replies
    std::vector<const ModelCase*> models;  // cut replies wait out the time-out: one model
  } faults[] = {{"refused", 0, {&kModels[0], &kModels[1], &kModels[2]}}, {"cut replies", 2, {&kModels[0]}}};
  for (const auto& f : faults)
    for (const ModelCase* model : f.models) {
      const ModelCase& m = *model;
      SCOPED_TRACE(testing::Message() << f.name << " " << m.text);
      SetValue(m.address, bDiMode, 2, 1);
      SetValue(m.address, bDiWidthLow, 2, 35);
      SetValue(m.address, bDoMode, 5, 3);
      SetValue(m.address, bDoSafe, 2, 1);
      WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) {
        s.faults.exception = f.shortBy ? 0 : 4;
        s.faults.shortBy = f.shortBy;
      });
      CQMR3647C* page = Open(m.code, m.address);
      ASSERT_TRUE(page && page->DOTab());
      WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) { s.faults.exception = s.faults.shortBy = 0; });
      for (int ch : {0, 2}) {
        SCOPED_TRACE(ch);
        CQMR3647C_DIMode* in = page->DITab()->ChannelDialog(ch);
        EXPECT_EQ(kiv::comboSelection(kiv::comboItem(in, diids::kMode)), -1);
        EXPECT_EQ(page->DIMode(ch), -1);
        for (int id : {diids::kLowWidth, diids::kStateLamp, diids::kCount})
          EXPECT_TRUE(kiv::item(in, id)->isHidden()) << id;
        // The form as it comes: its heading and its separator lines, no mode's rows.
        EXPECT_FALSE(kiv::item(in, diids::kSettings)->isHidden());
        EXPECT_FALSE(kiv::item(page->DOTab()->ChannelDialog(ch), domodeids::kSettings)->isHidden());
        for (QWidget* dialog : {static_cast<QWidget*>(in), static_cast<QWidget*>(page->DOTab()->ChannelDialog(ch))}) {
          int lines = 0;
          for (QFrame* f : dialog->findChildren<QFrame*>()) lines += f->frameShape() == QFrame::HLine && !f->isHidden();
          EXPECT_EQ(lines, 2);
        }
        for (int id : {diids::kLowWidth, diids::kHighWidth, diids::kCount, diids::kCountInit, diids::kOverflow})
          EXPECT_EQ(kiv::itemText(in, id), "") << id;
        CQMR3647C_DOMode* out = page->DOTab()->ChannelDialog(ch);
        EXPECT_EQ(kiv::comboSelection(kiv::comboItem(out, domodeids::kMode)), -1);
        for (int id : {domodeids::kLHDelay, domodeids::kLowWidth, domodeids::kPulseCount})
          EXPECT_EQ(kiv::itemText(out, id), "") << id;
      }
      EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kSafeMask), "");
      EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kPowerOnMask), "");
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tabids::kSafeMode)), -1);
      EXPECT_EQ(kiv::itemText(page, tabids::kSafeTime), "");
      // Read once, then refused: the bytes read stay.
      kiv::test::click(page->DOTab(), tabids::kGetMasks);
      EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kSafeMask), "04");
      WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) { s.faults.exception = 4; });
      kiv::test::click(page->DOTab(), tabids::kGetMasks);
      WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) { s.faults.exception = 0; });
      EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kSafeMask), "04");
      EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kPowerOnMask), "00");
      EXPECT_TRUE(Idle(page));
    }
}

