// The DI/DO tab pages against a module that refuses some requests: the mode dialogs' refused writes,
// boxes never read, and polls that record and show only what they read.
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/dio_newer/CQMR3647C_DIMode.h"
#include "pages/dio_newer/CQMR3647C_DO.h"
#include "pages/dio_newer/CQMR3647C_DOMode.h"
#include "pages/dio_newer/NewerDIModels.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"
#include "tests/pages/dio_newer/DIDOTabFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"

#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using namespace didotab;

namespace {

// A write of the mode dialog the module refuses leaves its field on what the module holds, with its
// row: the mode it keeps (so 应用所有配置到所有通道 applies that one), its boxes, the counter button.
TEST_F(DIDOTabPages, ARefusedDialogWriteLeavesItsFieldOnTheModulesValue) {
  SetValue(kC, bDiMode, 0, 1);
  SetValue(kC, bDiReverse, 0, 0);
  SetValue(kC, bDiFilter, 0, 1);
  CQMR3647C* page = Open();
  CQMR3647C_DIMode* in = page->DITab()->ChannelDialog(0);
  // The block whose writes are refused from now on (-1: none); the last one attached decides.
  const auto refuse = [&](int block) {
    WithModule(kC, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(block < 0 ? 0 : blockAddr(block, 0), block < 0 ? 0 : kBlockStride));
    });
    ClearLog();
  };
  refuse(bDiMode);
  ASSERT_TRUE(kiv::test::choose(in, diids::kMode, 4));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(in, diids::kMode)), 1);
  EXPECT_EQ(page->DIMode(0), 1);
  EXPECT_FALSE(kiv::item(in, diids::kCount)->isHidden());
  EXPECT_EQ(LogTexts(), QStringList{"设置DI输入模式失败!"});
  refuse(bDiReverse);
  ASSERT_TRUE(kiv::test::click(in, diids::kReverse));
  EXPECT_EQ(kiv::isChecked(in, diids::kReverse), kiv::BST_UNCHECKED);
  EXPECT_EQ(LogTexts(), QStringList{"设置反向信号失败!"});
  refuse(bDiFilter);
  ASSERT_TRUE(kiv::test::click(in, diids::kFilter));
  EXPECT_EQ(kiv::isChecked(in, diids::kFilter), kiv::BST_CHECKED);
  EXPECT_EQ(LogTexts(), QStringList{"设置滤波使能失败!"});
  refuse(bDiCountRun);
  ASSERT_TRUE(kiv::test::click(in, diids::kCountRun));
  EXPECT_EQ(kiv::itemText(in, diids::kCountRun), "开始");
  EXPECT_EQ(LogTexts(), QStringList{"设置计数器使能失败!"});
  refuse(-1);
  ASSERT_TRUE(kiv::test::click(in, diids::kCountRun));
  EXPECT_EQ(kiv::itemText(in, diids::kCountRun), "停止");
  refuse(bDiCountRun);
  ASSERT_TRUE(kiv::test::click(in, diids::kCountRun));  // a refused stop: the module counts on
  EXPECT_EQ(kiv::itemText(in, diids::kCountRun), "停止");
  EXPECT_EQ(Value(kC, bDiCountRun, 0), 1u);
  // Apply to all: the module's mode, not the refused one.
  refuse(-1);
  ASSERT_TRUE(kiv::test::click(in, diids::kApplyToAll));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ReadBackDone(page); }));
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(kC, bDiMode, ch), 1u) << ch;
}

// The output dialog alike: a refused mode or width leaves its field on the module's value.
TEST_F(DIDOTabPages, ARefusedOutputDialogWriteLeavesItsFieldOnTheModulesValue) {
  SetValue(kC, bDoMode, 0, 3);
  SetValue(kC, bDoWidthLow, 0, 25);
  CQMR3647C* page = Open();
  CQMR3647C_DOMode* out = page->DOTab()->ChannelDialog(0);
  ASSERT_EQ(kiv::itemText(out, domodeids::kLowWidth), "25");
  // Only the writes refused: a poll meanwhile is answered.
  WithModule(kC, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
  ClearLog();
  ASSERT_TRUE(kiv::test::choose(out, domodeids::kMode, 0));
  ASSERT_TRUE(kiv::test::type(out, domodeids::kLowWidth, QStringLiteral("40")));
  ASSERT_TRUE(kiv::test::click(out, domodeids::kSetLow));
  WithModule(kC, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(out, domodeids::kMode)), 3);
  EXPECT_EQ(kiv::itemText(out, domodeids::kLowWidth), "25");
  EXPECT_EQ(LogTexts(), (QStringList{"设置DO输出模式失败!", "设置DO低电平宽度失败!"}));
  ASSERT_TRUE(kiv::test::type(out, domodeids::kLowWidth, QStringLiteral("40")));
  ASSERT_TRUE(kiv::test::click(out, domodeids::kSetLow));
  EXPECT_EQ(Value(kC, bDoWidthLow, 0), 40u);
  EXPECT_EQ(kiv::itemText(out, domodeids::kLowWidth), "40");
}

// A refused safe or power-on mask, or safe mode, goes back to what the module holds, read again;
// a read refused too leaves its field not read. Each failure is a row.
TEST_F(DIDOTabPages, ARefusedMaskOrSafeModeGoesBackToTheModulesValue) {
  SetValue(kC, bDoSafe, 0, 1);
  SetValue(kC, bDoPowerOn, 2, 1);
  SetScalar(kC, sSafeMode, 1);
  CQMR3647C* page = Open();
  CQMR3647C_DO* tab = page->DOTab();
  ASSERT_EQ(kiv::itemText(tab, tabids::kSafeMask), "01");
  ASSERT_EQ(kiv::itemText(tab, tabids::kPowerOnMask), "04");
  ASSERT_EQ(kiv::comboSelection(kiv::comboItem(page, tabids::kSafeMode)), 1);
  const auto fault = [&](bool refuseWrites, int exception) {
    WithModule(kC, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseWrites = refuseWrites;
      return m.faults.exception = exception;
    });
    ClearLog();
  };
  const auto press = [&] {
    EXPECT_TRUE(kiv::test::type(tab, tabids::kSafeMask, QStringLiteral("f0")));
    EXPECT_TRUE(kiv::test::type(tab, tabids::kPowerOnMask, QStringLiteral("0f")));
    EXPECT_TRUE(kiv::test::click(tab, tabids::kSetMasks));
    EXPECT_TRUE(kiv::test::choose(page, tabids::kSafeMode, 0));
    EXPECT_TRUE(kiv::test::type(page, tabids::kSafeTime, QStringLiteral("5")));
    EXPECT_TRUE(kiv::test::click(page, tabids::kSetSafe));
  };
  fault(true, 0);
  press();
  EXPECT_EQ(kiv::itemText(tab, tabids::kSafeMask), "01");
  EXPECT_EQ(kiv::itemText(tab, tabids::kPowerOnMask), "04");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tabids::kSafeMode)), 1);
  EXPECT_EQ(LogTexts().filter(QStringLiteral("设置")),
            (QStringList{"设置安全值失败", "设置上电值失败", "设置安全通信时间失败", "设置安全通信模式失败"}));
  fault(false, 4);
  press();
  EXPECT_EQ(kiv::itemText(tab, tabids::kSafeMask), "");
  EXPECT_EQ(kiv::itemText(tab, tabids::kPowerOnMask), "");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tabids::kSafeMode)), -1);
  for (const char* row : {"读取安全值失败", "读取上电值失败", "读取安全通信模式失败"})
    EXPECT_EQ(LogTexts().count(QString::fromUtf8(row)), 1) << row;
  fault(false, 0);
  EXPECT_EQ(Value(kC, bDoSafe, 0), 1u);
  EXPECT_EQ(Value(kC, bDoPowerOn, 2), 1u);
}

// Reversal and filter never read show their boxes not read, and applying to all writes neither.
TEST_F(DIDOTabPages, BoxesNotReadShowNotReadAndApplyToAllWritesNeither) {
  SetValue(kC, bDiMode, 0, 0);
  auto spans = kiv::test::FailedReadSpans(*m_bus, kC);
  spans->push_back({blockAddr(bDiReverse, 0), kBlockStride});
  spans->push_back({blockAddr(bDiFilter, 0), kBlockStride});
  CQMR3647C* page = Open();
  CQMR3647C_DIMode* in = page->DITab()->ChannelDialog(0);
  EXPECT_EQ(kiv::isChecked(in, diids::kReverse), kiv::BST_INDETERMINATE);
  EXPECT_EQ(kiv::isChecked(in, diids::kFilter), kiv::BST_INDETERMINATE);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(in, diids::kApplyToAll));
  for (const Access& a : Accesses())
    EXPECT_FALSE(a.fc == 16 && (InBlock(a, bDiReverse) || InBlock(a, bDiFilter))) << a.reg;
}

// While the poll is refused the shown input's lamps and live values are not read, the tab's lamps grey;
// a recorded row holds only what its poll read: the shown counter, unsigned; no other input's count.
TEST_F(DIDOTabPages, APollRecordsAndShowsOnlyWhatItRead) {
  SetValue(kC, bDiMode, 0, 1);
  SetValue(kC, bDiCount, 0, 3000000000u);
  SetValue(kC, bDiMode, 1, 1);
  SetValue(kC, bDiCount, 1, 7);
  CQMR3647C* page = Open();
  page->show();  // the DI tab and its shown dialog follow the polls
  for (int ch : {0, 1}) {
    ASSERT_TRUE(kiv::test::click(page->DITab()->ChannelDialog(ch), diids::kCountRun));
  }
  Poll(kReadBackWaitMs);  // a poll begun before the counters were started has ended
  QTemporaryDir dir;
  kiv::test::RecordTo(page->Recorder(), m_boxes, dir.filePath(QStringLiteral("rows.csv")));
  Poll();
  const QString diFile = page->Recorder()->GetPath(4);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(diFile).size() >= 2; }));
  const QStringList di = kiv::test::RecordedLines(diFile);
  EXPECT_TRUE(di[1].mid(20).startsWith(kiv::test::CsvFields({"3000000000", ""}))) << di[1].toStdString();
  auto* lamp = kiv::itemAs<kiv::StatePicture>(page->DITab(), tabids::kFirstDILamp);
  CQMR3647C_DIMode* in = page->DITab()->ChannelDialog(0);
  EXPECT_NE(lamp->state(), kiv::PictureState::Unknown);
  EXPECT_EQ(kiv::itemText(in, diids::kCount), "3000000000");
  // One poll cycle refused (its last row logged), then the pause it waits in after its delivery.
  const auto refusedPoll = [&] {
    const int before = LogCount("获取计数器溢出状态失败!");
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, 5000ms));
    m_pageClock.advance(std::chrono::milliseconds(kPollPeriodMs));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount("获取计数器溢出状态失败!") > before; }));
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, 5000ms));
    kiv::test::processEvents();
  };
  WithModule(kC, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 4; });  // every read refused
  refusedPoll();
  EXPECT_EQ(lamp->state(), kiv::PictureState::Unknown);
  EXPECT_EQ(kiv::itemText(in, diids::kCount), "");
  EXPECT_EQ(kiv::test::RecordedLines(diFile).size(), di.size());  // nothing recorded
  WithModule(kC, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 0; });
  Poll();
  EXPECT_NE(lamp->state(), kiv::PictureState::Unknown);
  EXPECT_EQ(kiv::itemText(in, diids::kCount), "3000000000");
}

}  // namespace

namespace {

using namespace didotab;

// A pulse count whose poll fails is not read, not the last count; the next read shows it again.
TEST_F(DIDOTabPages, AFailedPulseCountPollLeavesTheCountNotRead) {
  SetValue(kC, bDoMode, 0, 3);
  CQMR3647C* page = Open();
  ASSERT_TRUE(page && page->DOTab());
  page->show();
  page->Tabs()->setCurrentIndex(1);  // the DO tab refreshes while shown
  kiv::sendMessage(page, WM_DO_SET_PULSE_COUNT, 0, 5);
  CQMR3647C_DOMode* out = page->DOTab()->ChannelDialog(0);
  Poll();
  ASSERT_FALSE(kiv::itemText(out, domodeids::kPulseCount).isEmpty());
  auto spans = kiv::test::FailedReadSpans(*m_bus, kC);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(blockAddr(bDoPulseCount, 0), 2);
  }
  Poll();
  Poll();
  EXPECT_EQ(kiv::itemText(out, domodeids::kPulseCount), QString());
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  Poll();
  Poll();
  EXPECT_FALSE(kiv::itemText(out, domodeids::kPulseCount).isEmpty());
}

}  // namespace

namespace {

using namespace didotab;

// A refused read of 获取 (the safe time or the safe mode) logs its row and keeps the field as read;
// the read-back that asks again once a poll is answered reads the safe communication alone: the
// DI and DO sides, read whole, are not read again.
TEST_F(DIDOTabPages, ARefusedSafeCommReadIsAskedAgainAloneAtThePoll) {
  const struct {
    int reg;
    const char* row;  // the failure's log row
  } refusals[] = {{scalarAddr(sSafeTime), "读取安全通信时间失败"}, {scalarAddr(sSafeMode), "读取安全通信模式失败"}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.reg);
    CQMR3647C* page = Open();
    ASSERT_TRUE(page);
    const QString time = kiv::itemText(page, tabids::kSafeTime);
    const int mode = kiv::comboSelection(kiv::comboItem(page, tabids::kSafeMode));
    ASSERT_FALSE(time.isEmpty());
    WithModule(kC, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = 3;
      m.faults.refuseRegister = r.reg;
    });
    ClearLog();
    ASSERT_TRUE(kiv::test::click(page, tabids::kGetSafe));
    EXPECT_EQ(LogTexts(), QStringList{r.row});
    EXPECT_EQ(kiv::itemText(page, tabids::kSafeTime), time);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tabids::kSafeMode)), mode);
    const int readBacks = page->ReadBacks();
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, 5000ms));
    SentFrames();
    m_pageClock.advance(std::chrono::milliseconds(kPollPeriodMs));
    std::vector<Access> sent;
    ASSERT_TRUE(kiv::test::waitUntil([&] {
      for (const Access& a : Accesses()) sent.push_back(a);
      return page->ReadBacks() == readBacks + 1 && ReadBackDone(page);
    }));
    for (const Access& a : Accesses()) sent.push_back(a);
    // Besides the safe communication: the poll's states and the module's channel counts.
    const auto polled = [](const Access& a) {
      return InBlock(a, bDiState) || InBlock(a, bDoState) || (a.reg >= kSystem && a.reg < kScalarBase);
    };
    int watchdog = 0;
    for (const Access& a : sent) {
      watchdog += WatchdogAccess(a);
      EXPECT_TRUE(WatchdogAccess(a) || polled(a)) << a.reg;
    }
    EXPECT_EQ(watchdog, 2);
    EXPECT_EQ(kiv::itemText(page, tabids::kSafeTime), time);
    WithModule(kC, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseFunction = m.faults.refuseRegister = 0; });
    ClosePage(page);
  }
}

}  // namespace

namespace {

using namespace didotab;

// A refused safe or power-on mask goes back to what the module holds, with its row; the other,
// taken, shows as the module took it.
TEST_F(DIDOTabPages, ARefusedMaskWriteShowsTheModulesMask) {
  const struct {
    int block;
    const char* row;
    const char *safe, *powerOn;  // shown after the set
  } refusals[] = {{bDoSafe, "设置安全值失败", "04", "80"}, {bDoPowerOn, "设置上电值失败", "01", "01"}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.row);
    for (int ch = 0; ch < 8; ++ch) {
      SetValue(kC, bDoSafe, ch, ch == 2 ? 1 : 0);
      SetValue(kC, bDoPowerOn, ch, ch == 0 ? 1 : 0);
    }
    CQMR3647C* page = Open();
    ASSERT_TRUE(page && page->DOTab());
    ASSERT_TRUE(kiv::test::click(page->DOTab(), tabids::kGetMasks));
    ASSERT_EQ(kiv::itemText(page->DOTab(), tabids::kSafeMask), "04");
    WithModule(kC, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(r.block, 0), kBlockStride));
    });
    ClearLog();
    ASSERT_TRUE(kiv::test::type(page->DOTab(), tabids::kSafeMask, QStringLiteral("1")));
    ASSERT_TRUE(kiv::test::type(page->DOTab(), tabids::kPowerOnMask, QStringLiteral("80")));
    ASSERT_TRUE(kiv::test::click(page->DOTab(), tabids::kSetMasks));
    EXPECT_EQ(LogTexts(), QStringList{r.row});
    EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kSafeMask), r.safe);
    EXPECT_EQ(kiv::itemText(page->DOTab(), tabids::kPowerOnMask), r.powerOn);
    WithModule(kC, [](sim::SimModule& m, sim::CallModule&) { m.attach(std::make_unique<kiv::test::FailWritesAt>(0, 0)); });
    ClosePage(page);
  }
}

}  // namespace

namespace {

using namespace didotab;

// A refused safe time puts the edit back on the time the module holds: read again, or, when that
// read is refused too, the time the page read before (never empty while the page holds one).
TEST_F(DIDOTabPages, ARefusedSafeTimeShowsTheTimeTheModuleHoldsOrTheOneReadBefore) {
  SetScalar(kC, sSafeTime, 77);
  CQMR3647C* page = Open();
  ASSERT_EQ(kiv::itemText(page, tabids::kSafeTime), "77");
  const struct {
    const char* name;
    bool readRefused;
    uint32_t held;
    const char* shown;
  } cases[] = {{"read again", false, 88, "88"}, {"read again refused", true, 99, "88"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetScalar(kC, sSafeTime, c.held);
    WithModule(kC, [&](sim::SimModule& m, sim::CallModule&) {
      if (c.readRefused) m.attach(std::make_unique<kiv::test::FailRequestsAt>(kiv::test::FailRequestsAt::Both, scalarAddr(sSafeTime), 1));
      else m.attach(std::make_unique<kiv::test::FailWritesAt>(scalarAddr(sSafeTime), 1));
    });
    ClearLog();
    ASSERT_TRUE(kiv::test::type(page, tabids::kSafeTime, "50"));
    ASSERT_TRUE(kiv::test::click(page, tabids::kSetSafe));
    EXPECT_EQ(kiv::itemText(page, tabids::kSafeTime), c.shown);
    EXPECT_TRUE(LogTexts().contains("设置安全通信时间失败")) << LogTexts().join('|').toStdString();
    EXPECT_EQ(Scalar(kC, sSafeTime), c.held);
  }
}

}  // namespace

namespace {

using namespace didotab;

// 清除 shows the count read after the clear: the module's count from its initial value, or, when
// that read is refused, not read (never the count from before the clear), with its row.
TEST_F(DIDOTabPages, AClearedCountShowsTheCountReadAfterItOrNotRead) {
  const struct {
    const char* name;
    bool readRefused;
    const char* shown;
    QStringList rows;
  } cases[] = {{"read answered", false, "5", {}}, {"read refused", true, "", {"获取计数值失败!"}}};
  for (const ModelCase& model : kModels) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(model.text) + " " + c.name);
      SetValue(model.address, bDiMode, 0, 1);
      SetValue(model.address, bDiCount, 0, 1234);
      SetValue(model.address, bDiCountInit, 0, 5);
      CQMR3647C* page = Open(model.code, model.address);
      ASSERT_TRUE(page && page->DITab());
      CQMR3647C_DIMode* in = page->DITab()->ChannelDialog(0);
      ASSERT_EQ(kiv::itemText(in, diids::kCount), "1234");
      auto spans = kiv::test::FailedReadSpans(*m_bus, model.address);
      {
        std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
        spans->clear();
        if (c.readRefused) spans->emplace_back(blockAddr(bDiCount, 0), kBlockStride);
      }
      ClearLog();
      ASSERT_TRUE(kiv::test::click(in, diids::kClearCount));
      EXPECT_EQ(Value(model.address, bDiCount, 0), 5u);
      EXPECT_EQ(kiv::itemText(in, diids::kCount), c.shown);
      EXPECT_EQ(LogTexts(), c.rows);
      {
        std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
        spans->clear();
      }
      ClosePage(page);
    }
  }
}

}  // namespace
