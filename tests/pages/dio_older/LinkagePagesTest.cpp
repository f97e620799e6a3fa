/*
 * Drives the two linkage pages against simulated modules and checks what they ask, show, write and
 * record. A test usually sets the module's registers first, then opens the page and waits for its
 * parameter read, and then clicks and compares pictures, registers, sent frames and log rows. The
 * registers must be set before opening, because the page takes its modes from that first read.
 * Taking the sent frames also empties their list, so it is done just before the action to be
 * measured. One button starts and stops acquisition, and progress is followed by the cycle count
 * or the recorded rows.
 */
#include "pages/base/CDlgParam.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/dio_older/CQMR3387D.h"
#include "pages/dio_older/CQMR3877D.h"
#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "sim/ModuleBehaviour.h"

#include <QComboBox>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <vector>

using namespace diotest;
using namespace qmrmap;
using P = CQMR3877D;
using kiv::PictureState;
using kiv::test::CsvFields;
using kiv::test::RecordedLines;
namespace lid = kiv::dio::linkage_ids;

namespace {

constexpr uint32_t kCode3877 = 0xC7BBF3DB, kCode3387 = 0xC7BBF45E;

class LinkagePage : public OlderDio {
 protected:
  // The defaulted comparison lets whole request lists be compared with EXPECT_EQ, and PrintTo is
  // the hook by which GoogleTest prints them on a mismatch.
  struct Request {
    int fc, start, count;
    bool operator==(const Request&) const = default;
    friend void PrintTo(const Request& r, std::ostream* os) {
      *os << "{FC " << r.fc << ", " << r.start << ", " << r.count << "}";
    }
  };
  // Function code, first register and count of the frames sent to `address` since the last call,
  // without the library's reads of the module's channel counts.
  std::vector<Request> Requests(int address) {
    std::vector<Request> out;
    for (const QByteArray& f : SentFrames()) {
      // Address, function code, start and count take the first six bytes, so a shorter frame
      // cannot be decoded.
      if (f.size() < 6 || uint8_t(f[0]) != address) continue;
      // Registers travel high byte first: 0x1E and 0x14 give 30 * 256 + 20 = 7700. The casts keep
      // bytes above 0x7F from turning negative where char is signed.
      const int start = (uint8_t(f[2]) << 8) | uint8_t(f[3]);
      if (start != kSystem) out.push_back({uint8_t(f[1]), start, (uint8_t(f[4]) << 8) | uint8_t(f[5])});
    }
    return out;
  }
  // Compares the first register alone. A block read that starts at channel 0 therefore does not
  // count as asking for channel 1, even if it covers it.
  static bool Asked(const std::vector<Request>& requests, int start) {
    for (const Request& r : requests)
      if (r.start == start) return true;
    return false;
  }
  // The module's modes before the page reads them.
  void SetModes(int address, std::vector<uint32_t> doModes, std::vector<uint32_t> diModes) {
    // Channels beyond the end of a list keep the mode they had.
    for (size_t ch = 0; ch < doModes.size(); ++ch) SetValue(address, bDoMode, int(ch), doModes[ch]);
    for (size_t ch = 0; ch < diModes.size(); ++ch) SetValue(address, bDiMode, int(ch), diModes[ch]);
  }
  P* Open(uint32_t code = kCode3877, int address = addr::k3877) {
    P* p = MakePage<P>(code, address);
    EXPECT_NE(p, nullptr);
    if (p) {
      // Also ends on a silent module, because ParamsRead reports that the pass is over, not that
      // it succeeded. Tests that need to act during the read call MakePage themselves.
      EXPECT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }));
    }
    return p;
  }
  static PictureState Shown(P* p, int id) { return kiv::itemAs<kiv::StatePicture>(p, id)->state(); }
  static QString Text(P* p, int id) { return kiv::itemText(p, id); }
  void Record(P* p) {
    kiv::test::RecordTo(p->Recorder(), m_boxes, m_dir.file(QStringLiteral("linkage.csv")));
  }
  // The data lines (not the headers) of a kind's file once there are at least n.
  QStringList WaitForRows(P* p, int kind, int n) {
    QStringList rows;
    // A time-out is not reported here: the rows found so far are returned and the caller has to
    // check their number. With n = 0 the first look is enough, which gives the current rows at
    // once.
    kiv::test::waitUntil([&] {
      rows = RecordedLines(p->Recorder()->GetPath(kind));
      rows.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("Time")); });
      return int(rows.size()) >= n;
    });
    return rows;
  }
  bool WaitForCycles(P* p, int n) {
    // Compares with the page's total, not with cycles since the call; to wait for three more, a
    // caller passes the current count plus 3.
    return kiv::test::waitUntil([&] { return p->Cycles() >= n; });
  }

  kiv::test::TempDir m_dir;
};

TEST_F(LinkagePage, TheParameterReadMakesItsThirteenCallsInOrder) {
  struct Case {
    uint32_t code;
    int address;
    int channels;
    const char* caption;
  };
  const Case cases[] = {{kCode3877, addr::k3877, 2, "QMR-3877D(2路DI输入,2路DO输出)"},
                        {kCode3387, addr::k3387, 4, "QMR-3387D(2路DI输入,2路DO输出)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    ClearLog();
    // Drops the frames of earlier rounds, so that the list compared below starts with this page's
    // opening.
    SentFrames();
    P* p = Open(c.code, c.address);
    const int n = c.channels;
    // Compared in order, so an extra, missing or swapped read fails. A channel takes two
    // registers: a block read asks for 4 on the two-channel module and 8 on the four-channel one,
    // while the word at 8087 is a single register.
    const std::vector<Request> expected = {
        {3, scalarAddr(sSafeTime), 2},        {3, scalarAddr(sSafeMode), 2},
        {3, blockAddr(bDoState, 0), 2 * n},   {3, blockAddr(bDoMode, 0), 2 * n},
        {4, 7700, 2 * n},                     {4, 7829, 2 * n},
        {4, 7958, 2 * n},                     {3, blockAddr(bDoPowerOn, 0), 2 * n},
        {3, blockAddr(bDoSafe, 0), 2 * n},    {4, 8087, 1},
        {3, blockAddr(bDiMode, 0), 2 * n},    {3, blockAddr(bDiState, 0), 2 * n},
        {3, blockAddr(bDiLatch, 0), 2 * n},   {3, blockAddr(bDiWidthLow, 0), 2 * n},
        {3, blockAddr(bDiWidthHigh, 0), 2 * n}};
    EXPECT_EQ(Requests(c.address), expected);
    // The two rows that frame the read are all that may be logged; a failed call would add its
    // own.
    EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取界面参数......"), QStringLiteral("停止读取界面参数......")}));
    EXPECT_EQ(Text(p, lid::kCaption), QString::fromUtf8(c.caption));
    EXPECT_EQ(p->Channels(), n);
    ClosePage(p);
  }
}

TEST_F(LinkagePage, ModesStatesLatchesAndTheMasterSlaveBoxFollowTheModule) {
  struct Case {
    const char* name;
    std::vector<uint32_t> doModes, diModes;
    uint32_t latch1, dualWord;
    const char* doText0;
    bool picture0Enabled;
    const char* dualText;  // null: the box is hidden
    const char* diText1;
    PictureState latch1Shown;
    bool clear1Enabled;
  };
  // In the second row output 0 has mode 8, so its picture cannot be clicked and the box appears,
  // reading "master" for word 1. Input 1 has mode 2 and latch 1, so its lamp is on and can be
  // cleared. In the third row mode 9 on output 1 alone brings the box up. In the last row the word
  // is 1 but neither output is in a dual mode, so the box stays hidden.
  const Case cases[] = {
      {"both outputs in local linkage", {5, 5}, {0, 0}, 0, 0, "本机非锁联动", false, nullptr, "DI输入", PictureState::Unknown, false},
      {"dual-unit linkage, master", {8, 0}, {0, 2}, 1, 1, "双机非锁联动", false, "主机模式", "低到高锁存", PictureState::On, true},
      {"dual-unit self-latching, slave", {0, 9}, {0, 3}, 0, 0, "普通输出模式", true, "从机模式", "高到低锁存", PictureState::Off, true},
      {"a code without a text", {3, 0}, {1, 0}, 0, 0, " ", false, nullptr, "DI输入", PictureState::Unknown, false},
      {"flash-closing is switched by hand", {11, 12}, {0, 0}, 0, 1, "闪闭模式", true, nullptr, "DI输入", PictureState::Unknown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModes(addr::k3877, c.doModes, c.diModes);
    SetValue(addr::k3877, bDiLatch, 1, c.latch1);
    SetScalar(addr::k3877, sDoDualMode, c.dualWord);
    P* p = Open();
    EXPECT_EQ(Text(p, p->Model().doModeIds[0]), QString::fromUtf8(c.doText0));
    EXPECT_EQ(kiv::isItemEnabled(p, p->Model().doPictureIds[0]), c.picture0Enabled);
    // isVisibleTo asks whether the box itself is hidden, whatever the state of the window around
    // it.
    EXPECT_EQ(kiv::itemAs<QWidget>(p, lid::kDualText)->isVisibleTo(p), c.dualText != nullptr);
    if (c.dualText) {
      EXPECT_EQ(Text(p, lid::kDualText), QString::fromUtf8(c.dualText));
    }
    EXPECT_EQ(Text(p, p->Model().diModeIds[1]), QString::fromUtf8(c.diText1));
    // A latch counts only in a latching mode: with modes 0 and 2 on inputs 0 and 1, the second has
    // a lamp state, while an input of mode 0 shows the unknown picture even though its register
    // reads 0.
    EXPECT_EQ(Shown(p, p->Model().latchIds[1]), c.latch1Shown);
    EXPECT_EQ(kiv::isItemEnabled(p, p->Model().clearIds[1]), c.clear1Enabled);
    EXPECT_EQ(Shown(p, p->Model().doPictureIds[1]), PictureState::Off);
    ClosePage(p);
  }
}

TEST_F(LinkagePage, AFailedParameterReadShowsUnknownNotModeZero) {
  SetSilent(addr::k3877, true);
  P* p = Open();
  EXPECT_EQ(Text(p, lid::kSafeTime), "") << "no safe time 0";
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(Text(p, p->Model().doModeIds[ch]), "");
    EXPECT_EQ(Text(p, p->Model().diModeIds[ch]), "");
    EXPECT_EQ(Shown(p, p->Model().doPictureIds[ch]), PictureState::Unknown);
    EXPECT_FALSE(kiv::isItemEnabled(p, p->Model().doPictureIds[ch]));
    EXPECT_EQ(Shown(p, p->Model().diStateIds[ch]), PictureState::Unknown);
    EXPECT_FALSE(kiv::isItemEnabled(p, p->Model().clearIds[ch]));
    // The parameter window lists these records: nothing of them may look read.
    const SDigitalChannelParam& d = p->DORecord(ch);
    // -1 marks a value that was not read. Zero would not do, since it is a real state and a real
    // mode.
    EXPECT_EQ(d.nState, -1);
    EXPECT_EQ(d.nMode, -1);
    EXPECT_EQ(d.nPowerOnValue, -1);
    EXPECT_EQ(d.nSafeValue, -1);
    EXPECT_EQ(d.dwKnown, 0u);
    const SDIChannelParam& di = p->DIRecord(ch);
    EXPECT_EQ(di.nMode, -1);
    EXPECT_EQ(di.nState, -1);
    EXPECT_EQ(di.nLatch, -1);
    EXPECT_EQ(di.dwKnown, 0u);
  }
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, lid::kSafeMode)), -1);
  // A failed call leaves one row and not one per channel, because a block read covers the channels
  // together.
  for (const char* text : {"读取安全通信时间失败", "获取DO输出状态失败!", "获取DO输出模式失败!", "读取模块主从模式失败",
                           "获取DI工作模式失败！", "获取高电平宽度失败!"})
    EXPECT_EQ(LogCount(QString::fromUtf8(text)), 1) << text;
}

TEST_F(LinkagePage, AClickSwitchesOneOutputAndAFailureKeepsItsPicture) {
  P* p = Open(kCode3387, addr::k3387);
  // Output 2 exists on the four-channel module alone, and a click that used a wrong index would
  // show in the register and the frame below.
  const int picture = p->Model().doPictureIds[2];
  ASSERT_EQ(Shown(p, picture), PictureState::Off);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(p, picture));
  EXPECT_EQ(Value(addr::k3387, bDoState, 2), 1u);
  // One write of the clicked channel's two registers and nothing else: the picture follows the
  // accepted write without a read back.
  EXPECT_EQ(Requests(addr::k3387), (std::vector<Request>{{16, blockAddr(bDoState, 2), 2}}));
  EXPECT_EQ(Shown(p, picture), PictureState::On);
  EXPECT_EQ(p->DORecord(2).nState, 1);

  // The module does not confirm this click, so picture and record have to stay on the last
  // accepted state.
  SetSilent(addr::k3387, true);
  ASSERT_TRUE(kiv::test::click(p, picture));
  EXPECT_EQ(LogTexts().filter(QStringLiteral("失败")), QStringList{QStringLiteral("设置DO状态失败!")});
  EXPECT_EQ(Shown(p, picture), PictureState::On);
  SetSilent(addr::k3387, false);
  // The same click now has to write 0. Had the failed click flipped the stored state, this one
  // would write 1 and the output would stay on.
  ASSERT_TRUE(kiv::test::click(p, picture));
  EXPECT_EQ(Value(addr::k3387, bDoState, 2), 0u);
  EXPECT_EQ(Shown(p, picture), PictureState::Off);
}

TEST_F(LinkagePage, ClearingALatchGreensItsLampAndAFailureKeepsItRed) {
  // Input 0 gets a latching mode; in mode 0 its lamp would show the unknown picture and its clear
  // button would be disabled.
  SetModes(addr::k3877, {0, 0}, {2, 0});
  SetValue(addr::k3877, bDiLatch, 0, 1);
  P* p = Open();
  const int lamp = p->Model().latchIds[0], clear = p->Model().clearIds[0];
  ASSERT_EQ(Shown(p, lamp), PictureState::On);
  SetSilent(addr::k3877, true);
  ASSERT_TRUE(kiv::test::click(p, clear));
  EXPECT_EQ(LogCount(QStringLiteral("清除锁存状态失败!")), 1);
  EXPECT_EQ(Shown(p, lamp), PictureState::On);
  SetSilent(addr::k3877, false);
  // The failure must leave the button usable, since this second press is the one that clears the
  // register.
  ASSERT_TRUE(kiv::test::click(p, clear));
  EXPECT_EQ(Value(addr::k3877, bDiLatch, 0), 0u);
  EXPECT_EQ(Shown(p, lamp), PictureState::Off);
}

TEST_F(LinkagePage, SafeCommunicationWritesTimeAsTypedThenTheChosenMode) {
  // The starting values 50 and 1 differ from the 3 and 0 written later, so both registers show
  // whether their write arrived.
  SetScalar(addr::k3877, sSafeTime, 50);
  SetScalar(addr::k3877, sSafeMode, 1);
  P* p = Open();
  EXPECT_EQ(Text(p, lid::kSafeTime), "50");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, lid::kSafeMode)), 1);
  kiv::test::type(p, lid::kSafeTime, QStringLiteral("3"));  // below the note's 5: sent as typed
  // Choosing a row writes nothing to the module by itself; time and mode are sent by the button
  // below.
  ASSERT_TRUE(kiv::test::choose(p, lid::kSafeMode, 0));
  ASSERT_TRUE(kiv::test::click(p, lid::kSetSafeComm));
  EXPECT_EQ(Scalar(addr::k3877, sSafeTime), 3u);
  EXPECT_EQ(Scalar(addr::k3877, sSafeMode), 0u);
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty());
}

// A refused mode write puts the list back on the mode the module holds, read again (none when that
// read fails too).
TEST_F(LinkagePage, ARefusedSafeModeWriteLeavesTheListOnTheModulesMode) {
  SetScalar(addr::k3877, sSafeMode, 1);
  // Refuses writes to the two registers of the safe mode. It is attached once and serves both
  // rounds of the loop.
  WithModule(addr::k3877, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(scalarAddr(sSafeMode), 2));
    return 0;
  });
  for (const bool modeRead : {true, false}) {
    SCOPED_TRACE(modeRead);
    WithModule(addr::k3877, [&](sim::SimModule& m, sim::CallModule&) {
      // Function 3 at this register refuses the mode read as well, while 0 matches no request and
      // lets it through. The setting holds for the opening read and for the one after the refused
      // write.
      m.faults.refuseFunction = modeRead ? 0 : 3;
      m.faults.refuseRegister = scalarAddr(sSafeMode);
      return 0;
    });
    P* p = Open();
    ASSERT_EQ(kiv::comboSelection(kiv::comboItem(p, lid::kSafeMode)), modeRead ? 1 : -1);
    ASSERT_TRUE(kiv::test::choose(p, lid::kSafeMode, 0));
    // Cleared after opening, because in the second round the refused opening read has already
    // logged a row.
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, lid::kSetSafeComm));
    EXPECT_EQ(Scalar(addr::k3877, sSafeMode), 1u);
    // The user's choice of mode 0 must not remain: the list returns to 1 when that can be read,
    // and to the empty selection when it cannot.
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, lid::kSafeMode)), modeRead ? 1 : -1);
    // The mode is read again: refused too, that read is a row of its own.
    QStringList rows{QStringLiteral("设置安全通信模式失败")};
    if (!modeRead) rows << QStringLiteral("读取安全通信模式失败");
    EXPECT_EQ(LogTexts(), rows);
    ClosePage(p);
  }
}

TEST_F(LinkagePage, WithNoModeChosenOnlyTheTimeIsWritten) {
  SetScalar(addr::k3877, sSafeMode, 7);  // a mode the list has no row for
  P* p = Open();
  ASSERT_EQ(kiv::comboSelection(kiv::comboItem(p, lid::kSafeMode)), -1);
  kiv::test::type(p, lid::kSafeTime, QStringLiteral("20"));
  SentFrames();
  ASSERT_TRUE(kiv::test::click(p, lid::kSetSafeComm));
  // A single write, of the time. An empty selection must not be sent as a mode, and the module's 7
  // is kept.
  EXPECT_EQ(Requests(addr::k3877), (std::vector<Request>{{16, scalarAddr(sSafeTime), 2}}));
  EXPECT_EQ(Scalar(addr::k3877, sSafeTime), 20u);
  EXPECT_EQ(Scalar(addr::k3877, sSafeMode), 7u);
}

TEST_F(LinkagePage, TheParameterWindowKeepsItsButtonDisabledUntilItCloses) {
  SetModes(addr::k3877, {0, 0}, {0, 0});
  P* p = Open();
  ASSERT_TRUE(kiv::test::click(p, lid::kParamConfig));
  CDlgParam* first = p->ParamWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(kiv::isItemEnabled(p, lid::kParamConfig));
  // What a list changes in the records shows when the window closes.
  const_cast<SDigitalChannelParam&>(p->DORecord(1)).nMode = 10;
  first->close();
  EXPECT_TRUE(kiv::isItemEnabled(p, lid::kParamConfig));
  // Closing redraws from the records: mode 10 has its own text, and its output cannot be switched
  // by hand.
  EXPECT_EQ(Text(p, p->Model().doModeIds[1]), "点动延时");
  EXPECT_FALSE(kiv::isItemEnabled(p, p->Model().doPictureIds[1]));
  // A second opening shows that the closed window has not left the button or the pointer unusable.
  ASSERT_TRUE(kiv::test::click(p, lid::kParamConfig));
  EXPECT_NE(p->ParamWindow(), nullptr);
  p->ParamWindow()->close();
}

// ---- acquisition ----

TEST_F(LinkagePage, AcquisitionRecordsADORowAndADIRowPerCycle) {
  SetModes(addr::k3877, {0, 0}, {0, 0});
  // Output 1 and input 0 are on, so the rows must read 0,1 for the outputs and 1,0 for the inputs.
  // Swapped channels or swapped files would show.
  SetValue(addr::k3877, bDoState, 1, 1);
  SetModuleInput(addr::k3877, 0, true);
  P* p = Open();
  Record(p);
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
  EXPECT_EQ(Text(p, lid::kStart), "停止采集");
  EXPECT_FALSE(kiv::isItemEnabled(p, lid::kParamConfig));
  // Waiting for two rows in both files shows that rows keep coming after the first cycle.
  const QStringList doRows = WaitForRows(p, P::kDOKind, 2);
  const QStringList diRows = WaitForRows(p, P::kDIKind, 2);
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
  EXPECT_EQ(Text(p, lid::kStart), "开始采集");
  EXPECT_TRUE(kiv::isItemEnabled(p, lid::kParamConfig));

  // The file is read directly, because WaitForRows removes the header lines.
  EXPECT_EQ(RecordedLines(p->Recorder()->GetPath(P::kDOKind)).value(0), CsvFields({"Time", "DO0", "DO1"}));
  EXPECT_EQ(RecordedLines(p->Recorder()->GetPath(P::kDIKind)).value(0), CsvFields({"Time", "DI0", "DI1"}));
  ASSERT_GE(doRows.size(), 2);
  ASSERT_GE(diRows.size(), 2);
  // Measured in bytes of code page 936. The first 20 characters are the time column, which mid(20)
  // steps over to compare the two channels.
  EXPECT_EQ(kiv::codepage::toCp936(doRows[0]).size(), 60);
  EXPECT_EQ(doRows[0].mid(20), CsvFields({"0", "1"}));
  EXPECT_EQ(diRows[0].mid(20), CsvFields({"1", "0"}));
  EXPECT_EQ(Shown(p, p->Model().diStateIds[0]), PictureState::On);
  EXPECT_EQ(Shown(p, p->Model().doPictureIds[1]), PictureState::On);
}

// A silent module's parameter read lasts its fifteen time-outs, long enough to press start and stop.
class SlowParameterRead : public LinkagePage {
 protected:
  // Fifteen time-outs of 400 ms make about 6 s, which leaves room for the clicks made during the
  // read.
  SlowParameterRead() { m_timeoutMs = 400; }
};

TEST_F(SlowParameterRead, CyclesWaitForTheReadAndAStopDuringItDoesNotBlockTheNextStart) {
  SetSilent(addr::k3877, true);  // the read takes its time-outs
  // Open would wait until the read is over, so the page is made directly.
  P* p = MakePage<P>(kCode3877, addr::k3877);
  ASSERT_NE(p, nullptr);
  // Pressed during the read, the start is accepted but has to wait: no cycle may run before the
  // modes are known.
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
  EXPECT_FALSE(p->ParamsRead());
  EXPECT_FALSE(p->IsAcquiring());
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));  // stopped during the read: the read ends too
  EXPECT_FALSE(p->IsParamReadRunning());
  EXPECT_FALSE(p->ParamsRead());
  // A read that was cut short does not log its closing row, so the single row counted at the end
  // belongs to the second read.
  EXPECT_EQ(LogCount(QStringLiteral("停止读取界面参数......")), 0);
  EXPECT_EQ(p->Cycles(), 0);

  SetSilent(addr::k3877, false);
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
  bool cycleBeforeRead = false;
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    // Looked at on every poll and kept once true, so a cycle seen before the parameters is not
    // forgotten when the read ends later.
    cycleBeforeRead = cycleBeforeRead || (p->Cycles() > 0 && !p->ParamsRead());
    return p->Cycles() >= 2;
  }));
  EXPECT_FALSE(cycleBeforeRead);
  EXPECT_TRUE(p->ParamsRead());
  EXPECT_EQ(LogCount(QStringLiteral("停止读取界面参数......")), 1);
  EXPECT_EQ(Text(p, p->Model().doModeIds[0]), "普通输出模式");
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
}

TEST_F(LinkagePage, ACycleAsksLatchesOfLatchingInputsAndTheMasterSlaveWordOnlyInDualModes) {
  struct Case {
    const char* name;
    std::vector<uint32_t> doModes, diModes;
    bool latch0, latch1, dual;
  };
  // Latches are asked for channel by channel: with input modes 0 and 3, channel 1 alone is read.
  // Output mode 9 adds the master/slave word, while modes 5 and 7 do not.
  const Case cases[] = {
      {"plain inputs, plain outputs", {0, 5}, {0, 0}, false, false, false},
      {"a latching input", {0, 7}, {0, 3}, false, true, false},
      {"a dual-unit output", {9, 0}, {2, 0}, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetModes(addr::k3877, c.doModes, c.diModes);
    P* p = Open();
    // The opening read itself asks for the latches and the master/slave word, so its frames have
    // to be dropped or the checks below would find them.
    SentFrames();
    ASSERT_TRUE(kiv::test::click(p, lid::kStart));
    ASSERT_TRUE(WaitForCycles(p, 3));
    // Recording is off here, yet the headers stay pending during the run, so switching it on later
    // still begins with a header.
    EXPECT_TRUE(p->Recorder()->IsHeaderPending(P::kDIKind)) << "for when recording is switched on";
    EXPECT_TRUE(p->Recorder()->IsHeaderPending(P::kDOKind));
    ASSERT_TRUE(kiv::test::click(p, lid::kStart));
    EXPECT_FALSE(p->Recorder()->IsHeaderPending(P::kDIKind)) << "stop clears the headers";
    EXPECT_FALSE(p->Recorder()->IsHeaderPending(P::kDOKind));
    const std::vector<Request> sent = Requests(addr::k3877);
    EXPECT_TRUE(Asked(sent, blockAddr(bDoState, 0)));
    EXPECT_TRUE(Asked(sent, blockAddr(bDiState, 0)));
    EXPECT_EQ(Asked(sent, blockAddr(bDiLatch, 0)), c.latch0);
    // Holds because a latch read starts at its own channel's register, which is what Asked
    // compares.
    EXPECT_EQ(Asked(sent, blockAddr(bDiLatch, 1)), c.latch1);
    EXPECT_EQ(Asked(sent, 8087), c.dual);
    ClosePage(p);
  }
}

// Holds the module's answer to the next read of its output states until released: a cycle is
// then inside its first call while the test presses "停止采集".
class HoldOutputRead : public sim::ModuleBehaviour {
 public:
  // Shared by the test and the behaviour, both of which keep a pointer to it. The test arms it,
  // the behaviour reports the held read, and the test then releases it.
  struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false, held = false, released = false;
  };
  explicit HoldOutputRead(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    // Lets everything pass except a function 3 read that starts at this module's output states.
    // The length is checked first, so the bytes after it can be indexed.
    if (n < 4 || f[0] != m.identity.address || f[1] != 3 || ((f[2] << 8) | f[3]) != blockAddr(bDoState, 0)) return;
    std::unique_lock lock(m_gate->lock);
    if (!m_gate->armed) return;
    // Disarmed at once, so that a single read is held and later cycles run freely.
    m_gate->armed = false;
    m_gate->held = true;
    m_gate->changed.notify_all();
    // Waiting gives up the lock, without which the test could neither see `held` nor set
    // `released`. The ten seconds bound the wait if a failed test does not get as far as releasing
    // it.
    m_gate->changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_gate->released; });
  }

 private:
  std::shared_ptr<Gate> m_gate;
};

// A cycle cut by "停止采集" after its output read is still delivered: the inputs it did not read
// keep what the last cycle showed instead of turning to the unknown picture.
TEST_F(LinkagePage, AStopThatCutsACycleLeavesTheInputsItDidNotRead) {
  SetModes(addr::k3877, {0, 0}, {0, 0});
  SetModuleInput(addr::k3877, 0, true);
  auto gate = std::make_shared<HoldOutputRead::Gate>();
  // Attached before opening but not armed, so the parameter read and the first cycles pass
  // unhindered.
  WithModule(addr::k3877, [&](sim::SimModule& m, sim::CallModule&) { m.attach(std::make_unique<HoldOutputRead>(gate)); });
  P* p = Open();
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown(p, p->Model().diStateIds[0]) == PictureState::On; }));
  {
    std::lock_guard lock(gate->lock);
    // Armed once the input shows a known picture, as there must be something for the cut cycle to
    // preserve.
    gate->armed = true;
  }
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    std::lock_guard lock(gate->lock);
    return gate->held;
  }));
  // Taken while the cycle is held inside its first call, so the count can grow only when that
  // cycle is delivered.
  const int cycles = p->Cycles();
  // Set up ahead of the click, because the click waits for the held cycle and nothing after it
  // could release the gate in time.
  QTimer::singleShot(20, [gate] {  // while the stop waits for the cycle
    std::lock_guard lock(gate->lock);
    gate->released = true;
    gate->changed.notify_all();
  });
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
  EXPECT_FALSE(p->IsAcquiring());
  // Delivery may come after the stop has returned, so it is waited for; checking the pictures
  // earlier would prove nothing.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Cycles() > cycles; })) << "the cut cycle is delivered";
  EXPECT_EQ(Shown(p, p->Model().diStateIds[0]), PictureState::On);
  EXPECT_EQ(Shown(p, p->Model().diStateIds[1]), PictureState::Off);
}

TEST_F(LinkagePage, AVanishedModuleNeitherFloodsTheLogNorRecordsStaleStates) {
  SetModes(addr::k3877, {0, 0}, {0, 0});
  P* p = Open();
  Record(p);
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
  // At least one good row must exist, so that the later comparison can tell recorded rows from
  // rows added during the silence.
  ASSERT_GE(WaitForRows(p, P::kDIKind, 1).size(), 1);
  SetSilent(addr::k3877, true);
  // From the first cycle that finds the outputs silent on, every cycle fails alike.
  ASSERT_TRUE(kiv::test::waitUntil([&] {  // that cycle's rows end with its input failure
    return LogCount(QStringLiteral("获取DO输出状态失败!")) >= 1 && LogTexts().last() == QStringLiteral("获取DI输入状态失败!");
  }));
  const int cycles = p->Cycles();
  // Log and row counts are noted after the first failing cycle has logged its last row. The three
  // cycles that follow must then leave all of them unchanged.
  const QStringList logged = LogTexts();
  const qsizetype doRows = WaitForRows(p, P::kDOKind, 0).size(), diRows = WaitForRows(p, P::kDIKind, 0).size();
  ASSERT_TRUE(WaitForCycles(p, cycles + 3));
  EXPECT_EQ(LogTexts(), logged) << "a run of equal failures is logged once";
  EXPECT_EQ(LogCount(QStringLiteral("获取DO输出状态失败!")), 1);
  // A cycle without an answer writes no row, neither the last known states nor a placeholder.
  EXPECT_EQ(WaitForRows(p, P::kDOKind, 0).size(), doRows);
  EXPECT_EQ(WaitForRows(p, P::kDIKind, 0).size(), diRows);
  EXPECT_EQ(Shown(p, p->Model().doPictureIds[0]), PictureState::Unknown);
  EXPECT_EQ(Shown(p, p->Model().diStateIds[0]), PictureState::Unknown);
  // The parameter window lists the records: they hold no state of before the silence either.
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(p->DORecord(ch).nState, -1) << ch;
    EXPECT_EQ(p->DIRecord(ch).nState, -1) << ch;
  }
  // The page is still acquiring, with its module silent, and must accept the stop.
  ASSERT_TRUE(kiv::test::click(p, lid::kStart));
}

}  // namespace
