// The output pages made of one output panel per channel: the first reads on the worker, the two
// follow buttons, the settings windows opened with the page's own code, and the six-channel
// page's read-back (shown only while visible, switched by "自动读取", paced by its period).
#include "OutputPagesFixture.h"

#include "dialogs/analog/CDialogDA.h"
#include "dialogs/analog/CDialogPowerOnSafeSet.h"
#include "dialogs/analog/CDialogSafeCommunicationSet.h"
#include "pages/base/StoredValue.h"
#include "pages/output_counter/CQMR3201.h"
#include "pages/output_counter/CQMR3905.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;
namespace ids = kiv::output_counter::idsPanelAO;

class PanelAO : public OutputPages {
 protected:
  // Clicks the page's button and hands the modal window it opens to `inspect`, then closes it.
  void WithWindow(QWidget* page, int button, const std::function<void(QDialog*)>& inspect) {
    bool seen = false;
    // Queued before the click because the click does not return while the modal window is open;
    // the callback then runs inside that window's own event loop.
    QTimer::singleShot(0, page, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dlg) return;
      seen = true;
      inspect(dlg);
      // Must run whatever `inspect` finds, or the click would never return. A failed ASSERT inside
      // `inspect` leaves only that function, so this line is still reached.
      dlg->reject();
    });
    ASSERT_TRUE(kiv::test::click(page, button));
    EXPECT_TRUE(seen);
  }
  // The first register and the register count of a sent write (function 16).
  static std::pair<int, int> WriteSpan(const QByteArray& f) {
    // A write request holds the address, the function, then start and count with the high byte
    // first. The casts keep bytes above 127 from turning negative.
    return {(uint8_t(f[2]) << 8) | uint8_t(f[3]), (uint8_t(f[4]) << 8) | uint8_t(f[5])};
  }
};

// One loop covers pages of 6, 16 and 8 channels with the same code in channel 1, so the differing
// texts come from the ranges alone.
TEST_F(PanelAO, OpeningReadsEveryPanelOnTheWorkerAndWritesNothing) {
  struct Case {
    uint32_t code;
    int address;
    int channels;
    uint32_t range1;   // channel 1's range
    const char* value;  // channel 1 at code 2048
  };
  // The text is the code scaled by 4095: in range 11, 2048 / 4095 * 20 = 10.002, and in range 13,
  // 2048 / 4095 * 5 = 2.501. Channel 1 of 0x3905 has range 0, for which the plain code is shown.
  for (const Case& c : {Case{k3201, addr::k3201, 6, 11, "10.002"}, Case{k3905, addr::k3905, 16, 0, "2048"},
                        Case{k3981, addr::k3981, 8, 13, "2.501"}}) {
    SCOPED_TRACE(c.channels);
    SetValue(c.address, bAoValue, 1, 2048);
    SentFrames();
    CAOPanelPage* page = Open<CAOPanelPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Channels(), c.channels);
    EXPECT_EQ(page->Panel(1)->RangeCode(), c.range1);
    EXPECT_EQ(page->Panel(1)->OutputCode(), 2048);
    EXPECT_EQ(kiv::itemText(page->Panel(1), CDialogDA::IDC_VALUE), c.value);
    EXPECT_EQ(Writes(), 0);
  }
}

// The copy must take channel 0's range from the module, leave channel 0 itself alone and stop at
// the page's last channel; each of these has its own planted value below.
TEST_F(PanelAO, RangeFollowWritesChannel0sRangeToTheOthersOnly) {
  struct Case {
    uint32_t code;
    int address;
    int channels;
  };
  for (const Case& c : {Case{k3905, addr::k3905, 16}, Case{k3981, addr::k3981, 8}}) {
    SCOPED_TRACE(c.channels);
    SetValue(c.address, bAoRange, 0, 12);
    SetValue(c.address, bAoRange, 1, 13);
    SetValue(c.address, bAoValue, 1, 4095);
    // A marker behind the last channel: a follow that wrote a full block of sixteen would
    // overwrite the 77. The sixteen-channel page has no such neighbour to check.
    if (c.channels < 16) SetValue(c.address, bAoRange, c.channels, 77);  // past the page's channels
    CAOPanelPage* page = Open<CAOPanelPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    // Makes the module (11) and channel 0's panel (12) disagree, so the value that reaches the
    // other channels tells which of the two was copied.
    SetValue(c.address, bAoRange, 0, 11);  // the module's channel 0 now, not yet shown
    SentFrames();
    ASSERT_TRUE(kiv::test::click(page, ids::kRangeFollow));
    std::vector<QByteArray> writes;
    for (const QByteArray& f : SentFrames())
      if (uint8_t(f[1]) == 16) writes.push_back(f);
    // Stops here if there is no single write, because the next line indexes the first one.
    ASSERT_EQ(writes.size(), 1u);
    // Ranges lie one register per channel from 986, so channel 1 is at 987; the eight-channel page
    // writes 7 registers and the sixteen-channel page 15.
    EXPECT_EQ(WriteSpan(writes[0]), std::make_pair(986 + 1, c.channels - 1));
    for (int ch = 1; ch < c.channels; ++ch) EXPECT_EQ(Ao(c.address, bAoRange, ch), 11u) << ch;
    if (c.channels < 16) {
      EXPECT_EQ(Ao(c.address, bAoRange, c.channels), 77u);
    }
    EXPECT_EQ(page->Panel(0)->RangeCode(), 12u) << "channel 0's panel keeps its display";
    EXPECT_EQ(page->Panel(1)->RangeCode(), 11u);
    // The code 4095 is full scale. It was kept while the range went from 13 to 11, so the text
    // must now be the new range's top value.
    EXPECT_EQ(kiv::itemText(page->Panel(1), CDialogDA::IDC_VALUE), "20.00") << "its kept code in the new range";
    EXPECT_EQ(Ao(c.address, bAoValue, 1), 4095u) << "no output written";
    ClosePage(page);
  }
}

// First the copy is checked on the module and on the panels; then channel 0's read is made to fail
// and nothing may be sent.
TEST_F(PanelAO, ValueFollowCopiesChannel0sCodeAndAnUnreadableAO0WritesNothing) {
  CAOPanelPage* page = Open<CAOPanelPage>(k3981, addr::k3981);
  ASSERT_NE(page, nullptr);
  // Set after the page has been opened, so the panels show 1234 only if the click reads channel 0
  // from the module.
  SetValue(addr::k3981, bAoValue, 0, 1234);
  ASSERT_TRUE(kiv::test::click(page, ids::kValueFollow));
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Ao(addr::k3981, bAoValue, ch), 1234u);
    EXPECT_EQ(page->Panel(ch)->OutputCode(), 1234);
  }

  // A new value in channel 0 keeps the final check meaningful: channel 1 staying at 1234 shows
  // that 99 was not passed on.
  SetValue(addr::k3981, bAoValue, 0, 99);
  WithModule(addr::k3981, [&](sim::SimModule& m, sim::CallModule&) {
    // Fails the read at register 791, where the follow gets channel 0's output code.
    m.attach(std::make_unique<kiv::test::FailReadsAt>(791, 1));
    return 0;
  });
  SentFrames();
  ClearLog();
  ASSERT_TRUE(kiv::test::click(page, ids::kValueFollow));
  EXPECT_EQ(LogTexts(), QStringList{"获取AO输出值失败"});
  EXPECT_EQ(LogModel("获取AO输出值失败"), "QMR-3981");
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(Ao(addr::k3981, bAoValue, 1), 1234u);
}

// The same two buttons open different contents depending on the page: the mode field is enabled or
// not, and the list has one row per channel, 6 or 8.
TEST_F(PanelAO, TheSettingsWindowsUseThePagesOwnCode) {
  struct Case {
    uint32_t code;
    int address;
    int channels;
    bool modeShown;  // registers 514/513 (0x3905, 0x3981); 576 without a mode (0x3201)
  };
  for (const Case& c : {Case{k3201, addr::k3201, 6, false}, Case{k3981, addr::k3981, 8, true}}) {
    SCOPED_TRACE(c.channels);
    CAOPanelPage* page = Open<CAOPanelPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    WithWindow(page, ids::kSafeComm, [&](QDialog* dlg) {
      EXPECT_EQ(kiv::isItemEnabled(dlg, CDialogSafeCommunicationSet::IDC_MODE), c.modeShown);
    });
    WithWindow(page, ids::kPowerOnSafe, [&](QDialog* dlg) {
      EXPECT_EQ(static_cast<CDialogPowerOnSafeSet*>(dlg)->Rows().size(), size_t(c.channels));
    });
  }
}

// A register holds at most 65535, so 70000 must be stopped by the window before anything is sent.
TEST_F(PanelAO, ASafeCommunicationTimePastARegisterIsRefused) {
  CAOPanelPage* page = Open<CAOPanelPage>(k3905, addr::k3905);
  ASSERT_NE(page, nullptr);
  SetScalar(addr::k3905, sSafeTime, 30);
  WithWindow(page, ids::kSafeComm, [&](QDialog* dlg) {
    // The window opens at once; 设置 waits for its first reads.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !static_cast<CDialogSafeCommunicationSet*>(dlg)->IsReading(); }));
    // The module's 30 is shown first, which proves that the refused text replaced a value that had
    // been read.
    EXPECT_EQ(kiv::itemText(dlg, CDialogSafeCommunicationSet::IDC_TIME), QStringLiteral("30"));
    SentFrames();
    ASSERT_TRUE(kiv::test::type(dlg, CDialogSafeCommunicationSet::IDC_TIME, QStringLiteral("70000")));
    ASSERT_TRUE(kiv::test::click(dlg, CDialogSafeCommunicationSet::IDC_SET));
    EXPECT_EQ(Writes(), 0);
  });
  EXPECT_EQ(m_boxes.messages(), QStringList{kiv::StoredRangeText(kiv::kOneRegister)});
  // The message alone would not show that nothing was stored, so the module's value is checked as
  // well.
  EXPECT_EQ(Scalar(addr::k3905, sSafeTime), 30u);
}

// The page is opened without being shown, and its worker reads all the same. The new code
// therefore reaches ReadCodes() first and the panel only after show().
TEST_F(PanelAO, TheSixChannelReadBackShowsOnlyWhileThePageIsVisible) {
  auto* page = Open<CQMR3201>(k3201, addr::k3201);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::isChecked(page, ids::kAutoRead), kiv::BST_CHECKED);
  EXPECT_EQ(Text(page, ids::kPeriod), "1000");
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kPeriod));
  ASSERT_TRUE(page->ReadBackRunning());

  SetValue(addr::k3201, bAoValue, 2, 4095);  // 4~20 mA
  const int cycles = page->Cycles();
  // Also waits for the cycle count to move on, so a read round has ended before the panel is found
  // unchanged.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadCodes()[2] == 4095 && page->Cycles() > cycles; }));
  // 4095 is the top of this range, so "20.000" is what the panel would read if it were updated
  // while hidden.
  EXPECT_NE(kiv::itemText(page->Panel(2), CDialogDA::IDC_VALUE), "20.000") << "hidden: nothing shown";

  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page->Panel(2), CDialogDA::IDC_VALUE) == "20.000"; }));
}

// The page opens with automatic reading on, and each pass switches it off and on again, so every
// pass starts from the same state.
TEST_F(PanelAO, AutoReadTakesItsPeriodAndNoPeriodReadsBackToBack) {
  auto* page = Open<CQMR3201>(k3201, addr::k3201);
  ASSERT_NE(page, nullptr);
  for (const char* typed : {"0", "abc", "-5"}) {
    SCOPED_TRACE(typed);
    // The period field can be edited only while reading is off, and switching on again is what
    // takes the typed text over.
    ASSERT_TRUE(kiv::test::click(page, ids::kAutoRead));  // off
    EXPECT_FALSE(page->ReadBackRunning());
    EXPECT_TRUE(kiv::isItemEnabled(page, ids::kPeriod));
    ASSERT_TRUE(kiv::test::type(page, ids::kPeriod, QString::fromUtf8(typed)));
    ASSERT_TRUE(kiv::test::click(page, ids::kAutoRead));  // on
    // Zero, text that is no number and a negative number all end up as a period of zero or less,
    // which means reading without a pause.
    EXPECT_LE(page->Period(), 0);
    QElapsedTimer clock;
    clock.start();
    const int until = page->Cycles() + 5;
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Cycles() >= until; }));
    // Five rounds at the normal pace need at least four pauses between them, so finishing sooner
    // than four periods shows that there were none.
    EXPECT_LT(clock.elapsed(), 4 * kPanelReadBackMs) << "not paced";
  }
}

// Switching off has to wait for the worker even when its current read can end only by time-out.
TEST_F(PanelAO, UntickingAutoReadMidReadReturnsOnceTheReadHasEnded) {
  auto* page = Open<CQMR3201>(k3201, addr::k3201);
  ASSERT_NE(page, nullptr);
  SetSilent(addr::k3201, true);  // a read now waits for its time-out
  // Drops the frames sent before, so the next one seen belongs to a read that the silent module
  // leaves waiting.
  SentFrames();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !SentFrames().empty(); }));
  ASSERT_TRUE(kiv::test::click(page, ids::kAutoRead));
  // Checked straight after the click with no waiting, so the click itself must not return before
  // the worker has stopped.
  EXPECT_FALSE(page->ReadBackRunning()) << "the worker has ended";
  EXPECT_TRUE(kiv::isItemEnabled(page, ids::kPeriod));
}

}  // namespace
}  // namespace aotest
