// A setting whose write the module refuses: its entry goes back on what the module holds (the
// value last read, or read again; empty when unknown), with a row for the refusal.
#include "pages/dio_older/COlderThreadDIPage.h"
#include "pages/dio_older/COlderTimerDIPage.h"
#include "pages/dio_older/CQMR3749.h"
#include "pages/dio_older/OlderDOModels.h"
#include "platform/DialogBuilder.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"

#include <cstdlib>
#include <optional>
#include <tuple>

using namespace diotest;
using namespace qmrmap;
namespace ids = kiv::dio::ids;

namespace {

// The pages of each kind that carry the safe and power-on mask rows.
struct Member {
  uint32_t code;
  int address;
  const char* model;
  int channels;  // outputs
};
const Member kMaskPages[] = {{0x3401, addr::k3401, "QMR-3401D", 16},
                             {0x3186, addr::k3186, "QMR-3186D", 7},
                             {0x3116, addr::k3116, "QMR-3116D", 8},
                             {0x3647, addr::k3647, "QMR-3647D", 8},
                             {0x3749, addr::k3749, "QMR-3749D", 3}};

class RefusedSettings : public OlderDio {
 protected:
  void SetBlock(int address, int block, std::initializer_list<int> onChannels) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      for (int ch = 0; ch < 16; ++ch) c.value(block, ch) = 0;
      for (int ch : onChannels) c.value(block, ch) = 1;
      return 0;
    });
  }
  void RefuseWrites(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseWrites = refuse;
      return 0;
    });
  }
  // The page opened, once its start-up reads ended (the mask row filled, or its read logged failed).
  CBaseDlgClass* Open(const Member& m) {
    CBaseDlgClass* p = MakePage(m.code, m.address);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      return !Text(p, ids::kPowerOnShown).isEmpty() || LogCount(QStringLiteral("获取上电值失败")) > 0;
    }));
    kiv::test::processEvents();
    return p;
  }
  static QString Text(QWidget* p, int id) { return kiv::itemText(p, id); }
  static QString Hex(const Member& m, unsigned v) {
    return QStringLiteral("%1").arg(v, m.channels > 8 ? 4 : 2, 16, QLatin1Char('0')).toUpper();
  }
};

TEST_F(RefusedSettings, ARefusedMaskWritePutsItsEntryBackOnTheMaskTheModuleHolds) {
  for (const Member& m : kMaskPages) {
    SCOPED_TRACE(m.model);
    SetBlock(m.address, bDoState, {0, 2});  // the entries open on the outputs: 05
    SetBlock(m.address, bDoSafe, {1});
    SetBlock(m.address, bDoPowerOn, {0, 1});
    CBaseDlgClass* p = Open(m);
    ASSERT_EQ(Text(p, ids::kSafeShown), Hex(m, 0x2));
    RefuseWrites(m.address, true);
    ClearLog();
    kiv::setItemText(p, ids::kSafeInput, QStringLiteral("ff"));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
    kiv::setItemText(p, ids::kPowerOnInput, QStringLiteral("ff"));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetPowerOn));
    EXPECT_EQ(Text(p, ids::kSafeInput), Hex(m, 0x2));
    EXPECT_EQ(Text(p, ids::kPowerOnInput), Hex(m, 0x3));
    EXPECT_EQ(Text(p, ids::kSafeShown), Hex(m, 0x2));
    EXPECT_EQ(Text(p, ids::kPowerOnShown), Hex(m, 0x3));
    EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("设置安全值失败"), QStringLiteral("设置上电值失败")}));
    RefuseWrites(m.address, false);
    ClosePage(p);
  }
}

// A typed mask is taken as the outputs' bits of it: both rows show that mask in the field's digits
// (never the typed text), and a refused write later goes back on it.
TEST_F(RefusedSettings, ATakenMaskShowsTheBitsTheModuleTookInTheFieldsDigits) {
  const Member members[] = {kMaskPages[0], kMaskPages[1], kMaskPages[2], kMaskPages[3], kMaskPages[4],
                            {0x3604, addr::k3604, "QMR-3604D", 16}, {0x3876, addr::k3876, "QMR-3876D", 8},
                            {0x3857, addr::k3857, "QMR-3857", 8},    {0x3163, addr::k3163, "QMR-3163D", 4},
                            {0x3811, addr::k3811, "QMR-3811D", 5}};
  for (const Member& m : members) {
    SCOPED_TRACE(m.model);
    CBaseDlgClass* p = Open(m);
    const unsigned all = (1u << m.channels) - 1;
    for (const char* typed : {"1a5", "1f", "10", " 0x8001", "a5zz"}) {
      SCOPED_TRACE(typed);
      const unsigned bits = unsigned(std::strtoul(typed, nullptr, 16)) & all;
      for (const auto& [input, shown, set, block] : {std::tuple{ids::kSafeInput, ids::kSafeShown, ids::kSetSafe, bDoSafe},
                                                     std::tuple{ids::kPowerOnInput, ids::kPowerOnShown, ids::kSetPowerOn, bDoPowerOn}}) {
        kiv::setItemText(p, input, QString::fromUtf8(typed));
        ASSERT_TRUE(kiv::test::click(p, set));
        for (int ch = 0; ch < m.channels; ++ch) EXPECT_EQ(Value(m.address, block, ch), (bits >> ch) & 1) << ch;
        EXPECT_EQ(Text(p, shown), Hex(m, bits));
        EXPECT_EQ(Text(p, input), Hex(m, bits));
      }
    }
    // Refused: back on the mask taken last ("a5zz"), not on the text typed then.
    RefuseWrites(m.address, true);
    ClearLog();
    kiv::setItemText(p, ids::kSafeInput, QStringLiteral("3"));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
    EXPECT_EQ(Text(p, ids::kSafeInput), Hex(m, 0xA5 & all));
    EXPECT_EQ(Text(p, ids::kSafeShown), Hex(m, 0xA5 & all));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置安全值失败")});
    RefuseWrites(m.address, false);
    ClosePage(p);
    ClearLog();
  }
}

// A mask the opening could not read is asked again after the refusal: shown when it answers, the
// entry empty with a row when it fails too.
TEST_F(RefusedSettings, AMaskNeverReadIsReadAgainAfterARefusedWrite) {
  struct Case {
    int failures;        // refused reads of the safe mask from the opening on (-1: every one)
    const char* entry;   // the safe entry after the refused write
    QStringList rows;
  };
  const Member& m = kMaskPages[0];
  const Case cases[] = {
      {1, "0002", {QStringLiteral("设置安全值失败")}},
      {-1, "", {QStringLiteral("设置安全值失败"), QStringLiteral("获取安全值失败")}},
  };
  SetBlock(m.address, bDoSafe, {1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDoSafe, 0), kBlockStride, c.failures));
      return 0;
    });
    CBaseDlgClass* p = Open(m);
    EXPECT_EQ(LogCount(QStringLiteral("获取安全值失败")), 1);
    EXPECT_EQ(Text(p, ids::kSafeShown), "");
    RefuseWrites(m.address, true);
    ClearLog();
    kiv::setItemText(p, ids::kSafeInput, QStringLiteral("ff"));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
    EXPECT_EQ(Text(p, ids::kSafeInput), c.entry);
    EXPECT_EQ(Text(p, ids::kSafeShown), c.entry);
    EXPECT_EQ(LogTexts(), c.rows);
    RefuseWrites(m.address, false);
    ClosePage(p);
    ClearLog();
  }
}

// The relay page reads the module's watchdog time-out: a refused time-out write at 启动看门狗 puts
// the edit back on it (empty when its read failed) and starts nothing.
TEST_F(RefusedSettings, ARefusedTimeOutWritePutsTheEditBackOnTheModulesTimeOut) {
  struct Case {
    bool timeoutRead;
    const char* edit;
  };
  const Member& m = kMaskPages[4];
  for (const Case c : {Case{true, "50"}, Case{false, ""}}) {
    SCOPED_TRACE(c.timeoutRead);
    SetScalar(m.address, sWdgTimeout, 50);
    WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sWdgTimeout), 1, c.timeoutRead ? 0 : -1));
      return 0;
    });
    auto* p = static_cast<CQMR3749*>(MakePage(m.code, m.address));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsShown(); }));
    ASSERT_EQ(Text(p, ids::kTimeoutMs), c.edit);
    RefuseWrites(m.address, true);
    ClearLog();
    kiv::setItemText(p, ids::kTimeoutMs, QStringLiteral("120"));
    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
    EXPECT_EQ(Text(p, ids::kTimeoutMs), c.edit);
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置看门狗溢出时间失败")});
    EXPECT_EQ(Text(p, ids::kStartWatchdog), "启动看门狗");
    RefuseWrites(m.address, false);
    ClosePage(p);
  }
}

// A counter's initial value the module refuses: the edit goes back on the module's initial value
// (read again), not on the refused text; with that read failing too, empty, each with its row.
TEST_F(RefusedSettings, ARefusedInitialValueLeavesItsEditOnTheModulesValue) {
  struct Page {
    uint32_t code;
    int address;
  };
  const Page pages[] = {{0x3857, addr::k3857}, {0x3163, addr::k3163}, {0x3116, addr::k3116},
                        {0x3647, addr::k3647}, {0x3403, addr::k3403}};
  const auto check = [&](CBaseDlgClass* p, const auto& m, const Page& page) {
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, m.initValueIds[0]) == "7"; }));
    RefuseWrites(page.address, true);
    ClearLog();
    kiv::setItemText(p, m.initValueIds[0], QStringLiteral("30"));
    ASSERT_TRUE(kiv::test::click(p, m.setInitIds[0]));
    EXPECT_EQ(Text(p, m.initValueIds[0]), "7");
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置计数初始值失败")});
    SetSilent(page.address, true);  // the read again fails as well
    ClearLog();
    kiv::setItemText(p, m.initValueIds[0], QStringLiteral("30"));
    ASSERT_TRUE(kiv::test::click(p, m.setInitIds[0]));
    EXPECT_EQ(Text(p, m.initValueIds[0]), "");
    EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("设置计数初始值失败"), QStringLiteral("获取计数初值失败")}));
    SetSilent(page.address, false);
    RefuseWrites(page.address, false);
    EXPECT_EQ(Value(page.address, bDiCountInit, 0), 7u);
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.code);
    SetModuleMode(page.address, 0, 1, 1);  // rising-edge counter
    SetValue(page.address, bDiCountInit, 0, 7);
    CBaseDlgClass* p = MakePage(page.code, page.address);
    ASSERT_NE(p, nullptr);
    if (auto* timer = dynamic_cast<COlderTimerDIPage*>(p))
      check(p, timer->DiModel(), page);
    else if (auto* thread = dynamic_cast<COlderThreadDIPage*>(p))
      check(p, thread->DiModel(), page);
    else
      ADD_FAILURE() << "no input page";
    ClosePage(p);
    ClearLog();
  }
}

}  // namespace
