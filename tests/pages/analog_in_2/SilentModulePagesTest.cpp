// The history and register-level input pages with a module that falls silent while they acquire,
// and with one that was silent when the page opened and answers later.
#include "tests/pages/analog_in_2/HistoryAIFixture.h"
#include "tests/pages/analog_in_2/RegisterAIFixture.h"

#include <vector>

namespace {

using histtest::Member;

class SilentHistoryPages : public histtest::HistoryAI {};

// Every live column goes to its not-read state while the module is silent (not the last
// reading's texts), the run of failed reads is one row, and the readings come back with the module.
TEST_F(SilentHistoryPages, ALiveReadingIsNotReadWhileItsModuleIsSilent) {
  std::vector<const Member*> members;
  for (const Member& m : histtest::kMembers) members.push_back(&m);
  for (const Member& m : histtest::kWideMembers) members.push_back(&m);
  for (const Member* m : members) {
    SCOPED_TRACE(m->model);
    CHistoryAIPage* p = Open(*m);
    ASSERT_NE(p, nullptr);
    p->show();
    const kiv::history_ai::SHistoryIds& id = *p->ModelRow().ids;
    StartAndTake(p, 2);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, id.value[0]).isEmpty() && !Text(p, id.histMax[0]).isEmpty(); }));
    ClearLog();
    SetSilent(m->address, true);
    const int before = p->RowsTaken();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->RowsTaken() >= before + 3; }, 30000));
    for (int ch = 0; ch < p->Channels(); ++ch) {
      EXPECT_EQ(Text(p, id.value[size_t(ch)]), QString()) << ch;
      EXPECT_EQ(Text(p, id.histMax[size_t(ch)]), QString()) << ch;
      EXPECT_EQ(Text(p, id.histMin[size_t(ch)]), QString()) << ch;
    }
    EXPECT_LE(LogCount(QStringLiteral("获取AI采集值失败")), 1);
    SetSilent(m->address, false);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(p, id.value[0]).isEmpty(); }, 30000));
    ASSERT_TRUE(kiv::test::click(p, histtest::ids::kStop));
    ClosePage(p);
  }
}

class SilentRegisterPages : public regtest::RegisterAI {};

TEST_F(SilentRegisterPages, ALiveReadingIsNotReadWhileItsModuleIsSilent) {
  for (const regtest::Module& m : regtest::kPages) {
    SCOPED_TRACE(m.model->caption);
    CRegisterAIPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Acquire(page, 2));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !ListValue(page, 0).isEmpty(); }));
    SetSilent(m.address, true);
    ASSERT_TRUE(WaitReadings(page, 2));
    for (int k = 0; k < m.channels; ++k) EXPECT_EQ(ListValue(page, k), QString()) << k;
    SetSilent(m.address, false);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !ListValue(page, 0).isEmpty(); }));
    kiv::test::click(page, regtest::ids::kStart);  // off
    ClosePage(page);
  }
}

// Opened while its module was silent: the Start after the module answers asks again for the
// safe time or watchdog word the first pass could not read.
TEST_F(SilentRegisterPages, TheNextStartAsksAgainForTheSafeTimeAFailedStartCouldNotRead) {
  const struct {
    const regtest::Module& module;
    int edit;
  } cases[] = {{regtest::kPages[0], regtest::ids::kWatchdog},  // QMR-3104M
               {regtest::kPages[3], regtest::ids::kSafeTime},                     // QMR-3457R
               {regtest::kPages[4], regtest::ids::kWatchdog},  // QMR-3914
               {regtest::kPages[5], regtest::ids::kSafeTime},                    // QMR-3362P
               {regtest::kPages[6], regtest::ids::kWatchdog}};  // QMR-3449B
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module.model->caption);
    SetSilent(c.module.address, true);
    CRegisterAIPage* page = Open(c.module);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kiv::itemText(page, c.edit), QString());
    SetSilent(c.module.address, false);
    ASSERT_TRUE(Acquire(page, 1));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, c.edit).isEmpty(); }));
    kiv::test::click(page, regtest::ids::kStart);  // off
    ClosePage(page);
  }
}

}  // namespace

namespace {

// A conversion mode whose read is refused leaves the rows' units empty: whether a channel shows
// its range's unit or the conversion's depends on it.
TEST_F(SilentRegisterPages, AConversionModeNotReadShowsNoUnit) {
  const regtest::Module& m = regtest::kPages[0];  // QMR-3104M
  WithModule(m.address, [](sim::SimModule& s, sim::CallModule&) {
    s.faults.refuseFunction = 3;
    return s.faults.refuseRegister = 5100;
  });
  CRegisterAIPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  for (int k = 0; k < m.channels; ++k)
    EXPECT_EQ(kiv::itemText(page->AIList()->m_pRows[size_t(k)], CAIDlg::IDC_UNIT), QString()) << k;
  ClosePage(page);
}

}  // namespace

namespace {

// A safe time the module refused leaves its edit on the time the module holds: read again when
// the module answers, the one read before when it is silent (never the typed text, nor empty),
// with the refusal's row; a later read that fails ("获取所有参数") keeps it too. One case per
// call the time goes through.
TEST_F(SilentRegisterPages, ARefusedSafeTimeShowsTheTimeTheModuleHolds) {
  namespace ids = regtest::ids;
  const struct {
    const regtest::Module& module;
    int edit, button;
    const char* failure;
  } cases[] = {{regtest::kPages[0], ids::kWatchdog, ids::kSetWatchdog, "设置看门狗时间失败"},    // register 514
               {regtest::kPages[3], ids::kSafeTime, ids::kSetSafeTime, "设置安全通信时间失败"},  // named calls
               {regtest::kPages[5], ids::kSafeTime, ids::kSetSafeTime, "设置安全通信时间失败"}};  // watchdog calls
  for (const auto& c : cases) {
    const int address = c.module.address;
    SCOPED_TRACE(c.module.model->caption);
    SetScalar(address, qmrmap::sSafeTime, 50);
    CRegisterAIPage* page = Open(c.module);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(kiv::itemText(page, c.edit), QStringLiteral("50"));
    const auto refuseWrites = [&](bool on) {
      WithModule(address, [on](sim::SimModule& s, sim::CallModule&) { return s.faults.refuseWrites = on; });
    };
    const auto setTyped = [&] {
      kiv::setItemText(page, c.edit, QStringLiteral("60"));
      kiv::test::click(page, c.button);
    };
    const QString failure = QString::fromUtf8(c.failure);
    SetScalar(address, qmrmap::sSafeTime, 70);  // changed behind the page
    refuseWrites(true);
    setTyped();
    EXPECT_EQ(kiv::itemText(page, c.edit), QStringLiteral("70"));
    EXPECT_EQ(LogCount(failure), 1);
    refuseWrites(false);
    SetSilent(address, true);
    setTyped();
    EXPECT_EQ(kiv::itemText(page, c.edit), QStringLiteral("70"));
    EXPECT_EQ(LogCount(failure), 2);
    if (c.module.model->readAllButton) {
      kiv::test::click(page, ids::kReadAll);
      ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
      EXPECT_EQ(kiv::itemText(page, c.edit), QStringLiteral("70"));
    }
    SetSilent(address, false);
    EXPECT_EQ(Scalar(address, qmrmap::sSafeTime), 70u);  // nothing typed was written
    ClosePage(page);
    ClearLog();
  }
}

}  // namespace
