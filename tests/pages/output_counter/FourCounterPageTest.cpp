// The four-counter page on raw registers: the register packing, the settings shown on each tab,
// submits stopping at the first refusal, the polled counts, the commands and the outputs.
#include "OutputPagesFixture.h"

#include "pages/output_counter/CPropertyPage3765CH.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>

#include <tuple>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;
namespace ids65 = kiv::output_counter::ids3765;

// The expected bytes fix the layout: the configuration word comes first with its high byte first,
// holding the work mode in bit 0, the gate time from bit 3 and the threshold flag in bit 7. Mode
// 1, gate time 6 and threshold 1 give 0x01 + 0x30 + 0x80 = 0xB1. The second word holds the filter
// in its low bits and the overflow flag in bit 11, so filter 5 with overflow gives 0x0805.
TEST(CounterChannelWords, PackTheFieldsIntoTheirBitsAndBack) {
  struct Case {
    SCounterChannelParam p;
    std::array<uint8_t, 12> bytes;
  };
  // The 32-bit values go out low word first, with the high byte first inside each word: 70000 is
  // 0x00011170, so its bytes are 11 70 00 01. The last case overfills every narrow field: gate
  // time 9 keeps its low three bits, 1, which lands as 0x08, and with the threshold bit gives
  // 0x88.
  const Case cases[] = {
      {{.nWorkMode = 1, .nGateTime = 6, .nThresholdUse = 1}, {0x00, 0xB1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{.nInputFilter = 5, .nOverflow = 1}, {0, 0, 0x08, 0x05, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{.nInitValue = 70000, .nMaxValue = 0xFFFFFFFF}, {0, 0, 0, 0, 0x11, 0x70, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
      // Only each field's low bits: 1, 3, 1, 4, 1.
      {{.nWorkMode = 2, .nGateTime = 9, .nThresholdUse = 3, .nInputFilter = 0x1F, .nOverflow = 2},
       {0x00, 0x88, 0x00, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const SCounterChannelWords w = PackCounterChannel(c.p);
    EXPECT_EQ(w.bytes, c.bytes);
    // The packed bytes are compared, not the structs: the overfilled case loses its high bits in
    // the first packing, so only a second packing of what was unpacked can match.
    EXPECT_EQ(PackCounterChannel(UnpackCounterChannel(w)).bytes, c.bytes);
  }
  // These initializers are positional, in the order the tie below names the fields, so reordering
  // the struct's members would change what this line sets.
  const SCounterChannelParam back = UnpackCounterChannel(PackCounterChannel({1, 6, 1, 5, 1, 70000, 123456789}));
  EXPECT_EQ(std::tie(back.nWorkMode, back.nGateTime, back.nThresholdUse, back.nInputFilter, back.nOverflow,
                     back.nInitValue, back.nMaxValue),
            std::make_tuple(1u, 6u, 1u, 5u, 1u, 70000u, 123456789u));
  // A counter's settings lie in four separate register groups: the configuration word at 0 + c,
  // the filter word at 8 + c, the initial value at 16 + 2c and the maximum at 32 + 2c. Counter 2
  // therefore has 2, 10, 20 and 36, and the later tests fail or inspect these same registers.
  const auto groups = SCounterChannelWords::Groups(2);
  EXPECT_EQ(groups[0].first, 2);
  EXPECT_EQ(groups[1].first, 10);
  EXPECT_EQ(groups[2].first, 20);
  EXPECT_EQ(groups[3].first, 36);
  EXPECT_EQ(groups[3].count, 2);
  // Masking 7 with 3 would give counter 3 and register 22; register 16 shows that an index out of
  // range falls back to counter 0 instead.
  EXPECT_EQ(SCounterChannelWords::Groups(7)[2].first, 16) << "a counter past 3 is counter 0";
}

class FourCounter : public OutputPages {
 protected:
  // Reads the simulated module's register directly, with no request on the bus, so a check through
  // it adds nothing to the sent frames.
  uint16_t Holding(int reg) {
    return WithModule(addr::k3765, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)]; });
  }
  void SetHolding(int reg, uint16_t v) {
    WithModule(addr::k3765, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)] = v; });
  }
  // Selecting the tab is what fills its settings page the first time, so a test goes through here
  // before it looks at any counter but 0, whose tab is filled at opening.
  static CPropertyPage3765CH* Show(CQMR3765* page, int c) {
    page->Sheet()->setCurrentIndex(c);
    return page->ChannelPage(c);
  }
  // Calls the tick by hand instead of waiting for the interval, then waits until the asynchronous
  // read has finished, so the edits can be checked straight after. A time-out here ends only this
  // helper; the calling test goes on.
  void Poll(CQMR3765* page) {
    page->OnTimer(k3765PollTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadPending(); }));
  }
  static bool Reading(CQMR3765* page) { return kiv::form::toggleItem(page, ids65::kStartRead)->isOn(); }
};

// The raw values are set before the page opens, so what is shown can come only from its first
// reads. Counter 1 gets a setting in every group and counter 0 is left at zero, which covers both
// the filled and the empty display.
TEST_F(FourCounter, OpeningShowsTheModulesSettingsAndWritesNothing) {
  SetValue(addr::k3765, bCntMode, 1, 0x00B1);  // frequency, 3.0 s, no threshold
  // Register 9 is counter 1's second word (8 + 1): filter 5 in the low bits and the overflow flag
  // in bit 11.
  SetHolding(9, 0x0805);
  SetValue(addr::k3765, bCntInit, 1, 70000);
  SetValue(addr::k3765, bCntMax, 1, 4000000000u);
  // 0x0106 has low byte 6, and 6 & 3 = 2, the index expected in the LED combo box; the high byte
  // must not disturb it.
  SetScalar(addr::k3765, sLedChannel, 0x0106);  // the low byte masked with 3
  SetValue(addr::k3765, bDoState, 2, 1);
  // Empties the list of sent frames, so the write count below covers the opening alone.
  SentFrames();
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(kiv::comboItem(page, ids65::kLedChannel)->currentIndex(), 2);
  EXPECT_EQ(Text(page, ids65::kInterval), "1000");
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(page, ids65::kDo[k])->state(),
              k == 2 ? kiv::PictureState::On : kiv::PictureState::Off);
  EXPECT_EQ(page->Sheet()->tabText(3), "计数器3");
  EXPECT_TRUE(page->ChannelPage(0)->IsInitialized());
  EXPECT_FALSE(page->ChannelPage(1)->IsInitialized()) << "filled when first shown";
  CPropertyPage3765CH* p1 = Show(page, 1);
  ASSERT_TRUE(p1->IsInitialized());
  EXPECT_EQ(kiv::comboItem(p1, ids65::kWorkMode)->currentIndex(), 1);
  EXPECT_EQ(kiv::comboItem(p1, ids65::kGateTime)->currentText(), "3.0秒");
  EXPECT_EQ(kiv::comboItem(p1, ids65::kThreshold)->currentIndex(), 1);
  EXPECT_EQ(kiv::comboItem(p1, ids65::kFilter)->currentText(), "05H");
  EXPECT_EQ(kiv::comboItem(p1, ids65::kOverflow)->currentIndex(), 1);
  EXPECT_EQ(Text(p1, ids65::kInitValue), "70000");
  EXPECT_EQ(Text(p1, ids65::kMaxValue), "4000000000");
  EXPECT_FALSE(kiv::isItemEnabled(p1, ids65::kInitValue)) << "frequency mode";
  CPropertyPage3765CH* p0 = page->ChannelPage(0);
  // Code 6 is the item at index 5, so the list starts at code 1 and a stored 0 has nothing to
  // select.
  EXPECT_EQ(kiv::comboItem(p0, ids65::kGateTime)->currentIndex(), -1) << "gate time 0 has no item";
  EXPECT_FALSE(kiv::isItemEnabled(p0, ids65::kGateTime)) << "counting mode";
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The first half checks a submit that goes through, the second one that is refused midway; both
// use counter 2, whose groups start at 2, 10, 20 and 36.
TEST_F(FourCounter, ASubmitWritesFourGroupsInOrderAndStopsAtTheFirstRefusal) {
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  CPropertyPage3765CH* p2 = Show(page, 2);
  ASSERT_TRUE(kiv::test::choose(p2, ids65::kWorkMode, 1));  // the gate time is the frequency mode's
  ASSERT_TRUE(kiv::test::choose(p2, ids65::kGateTime, 5));
  // Back in counting mode the gate time chosen before must still be submitted: the word is 6 << 3
  // = 0x30, with the mode bit clear.
  ASSERT_TRUE(kiv::test::choose(p2, ids65::kWorkMode, 0));
  ASSERT_TRUE(kiv::test::choose(p2, ids65::kFilter, 5));
  ASSERT_TRUE(kiv::test::choose(p2, ids65::kOverflow, 1));
  ASSERT_TRUE(kiv::test::type(p2, ids65::kInitValue, QStringLiteral("70000")));
  ASSERT_TRUE(kiv::test::type(p2, ids65::kMaxValue, QStringLiteral("4294967295")));
  ASSERT_TRUE(kiv::test::click(p2, ids65::kApply));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("参数设置成功")});
  EXPECT_EQ(Value(addr::k3765, bCntMode, 2), 0x30u) << "gate time 3.0 s = 6";
  EXPECT_EQ(Holding(10), 0x0805);
  EXPECT_EQ(Value(addr::k3765, bCntInit, 2), 70000u);
  EXPECT_EQ(Value(addr::k3765, bCntMax, 2), 0xFFFFFFFFu);

  // Refused at the initial value: the configuration word is written, the maximum is not.
  ClearLog();
  // Plants a maximum that differs from the one on the tab, so a write that went past the refusal
  // would replace the 5.
  SetValue(addr::k3765, bCntMax, 2, 5);
  ASSERT_TRUE(kiv::test::choose(p2, ids65::kThreshold, 1));
  // Register 20 is where counter 2's initial value starts (16 + 2 * 2), two registers long. The
  // two words before it are still accepted.
  FailWrites(addr::k3765, 20, 2);
  ASSERT_TRUE(kiv::test::click(p2, ids65::kApply));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("参数设置失败")});
  // The threshold bit joins the gate time: 0x80 + 0x30 = 0xB0, proof that the first group was
  // written before the refusal.
  EXPECT_EQ(Value(addr::k3765, bCntMode, 2), 0xB0u);
  EXPECT_EQ(Value(addr::k3765, bCntMax, 2), 5u);
}

// A refused submit may have written the groups before the refusal and not the typed values after
// it: the tab shows what the module holds, read again; when that read fails too the counter is not
// read (empty, nothing submitted) and a row says so.
TEST_F(FourCounter, ARefusedSubmitShowsTheRecordReadAgain) {
  // Two refusals in a row: after the first the module can still be read, after the second the read
  // fails as well.
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  CPropertyPage3765CH* p2 = Show(page, 2);
  // Changed behind the page's back after the tab was filled, so a 5 on the tab can come only from
  // a new read, not from the page's earlier record.
  SetValue(addr::k3765, bCntMax, 2, 5);
  ASSERT_TRUE(kiv::test::choose(p2, ids65::kThreshold, 1));
  ASSERT_TRUE(kiv::test::type(p2, ids65::kInitValue, QStringLiteral("123")));
  ASSERT_TRUE(kiv::test::type(p2, ids65::kMaxValue, QStringLiteral("4294967295")));
  FailWrites(addr::k3765, 20, 2);
  ASSERT_TRUE(kiv::test::click(p2, ids65::kApply));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("参数设置失败")});
  EXPECT_EQ(kiv::comboItem(p2, ids65::kThreshold)->currentIndex(), 1) << "written before the refusal";
  // The typed 123 is dropped, because the module refused it and still holds 0.
  EXPECT_EQ(Text(p2, ids65::kInitValue), "0");
  EXPECT_EQ(Text(p2, ids65::kMaxValue), "5");
  ASSERT_TRUE(page->ParamRead(2));
  EXPECT_EQ(page->ChannelParam(2).Value().nMaxValue, 5u);
  EXPECT_TRUE(kiv::isItemEnabled(p2, ids65::kApply));

  ClearLog();
  ASSERT_TRUE(kiv::test::type(p2, ids65::kMaxValue, QStringLiteral("77")));
  WithModule(addr::k3765, [](sim::SimModule& m, sim::CallModule&) {
    // Fails reads as well as writes at the first register of the initial value, so both the submit
    // and the read that follows it are refused.
    m.attach(std::make_unique<kiv::test::FailRequestsAt>(kiv::test::FailRequestsAt::Both, 20, 1));
    return 0;
  });
  ASSERT_TRUE(kiv::test::click(p2, ids65::kApply));
  EXPECT_EQ(LogTexts(), QStringList({QStringLiteral("参数设置失败"), QStringLiteral("读取计数器2参数失败")}));
  // With the record marked as not read, the fields are emptied and the submit button is disabled,
  // so blank fields cannot be written over the module's settings.
  EXPECT_FALSE(page->ParamRead(2));
  EXPECT_EQ(Text(p2, ids65::kMaxValue), "");
  EXPECT_EQ(Text(p2, ids65::kInitValue), "");
  EXPECT_EQ(kiv::comboItem(p2, ids65::kThreshold)->currentIndex(), -1);
  EXPECT_FALSE(kiv::isItemEnabled(p2, ids65::kApply));
}

// Each bad text is submitted alone and must give one message, no write and an unchanged member
// value; the good texts then show how lenient the accepted format is.
TEST_F(FourCounter, TypedValuesOutside32BitsOrNoNumberAreRefusedAndGoodOnesAreWrittenAsTyped) {
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  CPropertyPage3765CH* p0 = page->ChannelPage(0);
  struct Bad {
    int id;
    const char* typed;
    const char* box;
  };
  // Text with no leading number gets the first message; a number outside the range gets the
  // second. 4294967296 is 2^32, one more than 32 bits hold.
  const Bad bad[] = {{ids65::kInitValue, "abc", "请输入一个正整数。"},
                     {ids65::kInitValue, "-1", "请输入0~4294967295范围内的整数"},
                     {ids65::kMaxValue, "x12", "请输入一个正整数。"},
                     {ids65::kMaxValue, "", "请输入一个正整数。"},
                     {ids65::kMaxValue, "4294967296", "请输入0~4294967295范围内的整数"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.typed);
    ASSERT_TRUE(kiv::test::type(p0, b.id, QString::fromUtf8(b.typed)));
    m_boxes.clear();
    // Drops frames sent earlier, so the zero writes expected below belong to this click.
    SentFrames();
    ASSERT_TRUE(kiv::test::click(p0, ids65::kApply));
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(b.box)});
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(b.id == ids65::kInitValue ? p0->m_nInitValue : p0->m_nMaxValue,
              b.id == ids65::kInitValue ? 0u : 0x7FFFFFFFu) << "the value before";
    // Puts a valid text back, since the submit checks both fields and a leftover bad value would
    // add its own message to the next case.
    kiv::setItemText(p0, b.id, b.id == ids65::kInitValue ? QStringLiteral("0") : QStringLiteral("2147483647"));
  }
  EXPECT_TRUE(LogTexts().isEmpty());
  // Good values as the stored-value check reads them: a sign, and the leading number of a text.
  struct Good {
    const char* init;
    const char* max;
    uint32_t initSent, maxSent;
  };
  // A leading blank and a plus sign are accepted, and "12x" counts as 12, while "x12" above is
  // refused because it does not begin with a number.
  for (const Good& g : {Good{"+5", " +4294967295", 5, 0xFFFFFFFFu}, Good{"12x", "0", 12, 0}}) {
    SCOPED_TRACE(g.init);
    ASSERT_TRUE(kiv::test::type(p0, ids65::kInitValue, QString::fromUtf8(g.init)));
    ASSERT_TRUE(kiv::test::type(p0, ids65::kMaxValue, QString::fromUtf8(g.max)));
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(p0, ids65::kApply));
    EXPECT_TRUE(m_boxes.messages().isEmpty());
    EXPECT_EQ(Value(addr::k3765, bCntInit, 0), g.initSent);
    EXPECT_EQ(Value(addr::k3765, bCntMax, 0), g.maxSent);
  }
  // One row for each of the two good submits; the refused texts left none.
  EXPECT_EQ(LogTexts(), QStringList(2, QStringLiteral("参数设置成功")));
  ClearLog();
  // The work mode goes into the page's record at once, unwritten.
  ASSERT_TRUE(kiv::test::choose(p0, ids65::kWorkMode, 1));
  // Choosing a mode updates the page's record and the enabled fields, but the module's word stays
  // 0 until a submit.
  EXPECT_EQ(page->ChannelParam(0).Value().nWorkMode, 1u);
  EXPECT_EQ(Value(addr::k3765, bCntMode, 0), 0u);
  EXPECT_FALSE(kiv::isItemEnabled(p0, ids65::kMaxValue));
}

// Covers the interval field first and the counts second; the module's clock is advanced by hand,
// which makes the counts exact.
TEST_F(FourCounter, PolledCountsLandInTheirEditsAtTheTypedInterval) {
  SetValue(addr::k3765, bCntValue, 3, 70000);
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::type(page, ids65::kInterval, QStringLiteral("abc")));
  // Starting with an unreadable interval shows the message and still starts, with the interval
  // used before. That is why the next click on the same button stops the polling.
  ASSERT_TRUE(kiv::test::click(page, ids65::kStartRead));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入一个正整数。")});
  EXPECT_EQ(page->timerInterval(k3765PollTimer), 1000) << "the interval before";
  ASSERT_TRUE(kiv::test::click(page, ids65::kStartRead));  // stop
  EXPECT_FALSE(page->hasTimer(k3765PollTimer));
  ASSERT_TRUE(kiv::test::type(page, ids65::kInterval, QStringLiteral("250")));
  ASSERT_TRUE(kiv::test::click(page, ids65::kStartRead));
  EXPECT_EQ(page->timerInterval(k3765PollTimer), 250);
  EXPECT_TRUE(Reading(page));

  Advance(std::chrono::seconds(1));  // inputs at 10, 20, 30 and 40 Hz
  page->OnTimer(k3765PollTimer);
  // The poll is asynchronous: the tick returns with its read still under way, and a second tick in
  // that state must not start another.
  EXPECT_FALSE(page->IsPollReady());
  page->OnTimer(k3765PollTimer);  // skipped: the read before is under way
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadPending(); }));
  EXPECT_TRUE(page->IsPollReady());
  EXPECT_EQ(Text(page, ids65::kCount[0]), "10");
  EXPECT_EQ(Text(page, ids65::kCount[1]), "20");
  EXPECT_EQ(Text(page, 1370), "30") << "counter 2's edit";
  // 70000 set before opening plus 40 Hz for one second. The sum is above 65535, so it comes out
  // right only if both registers are joined in the correct order.
  EXPECT_EQ(Text(page, 1371), "70040") << "two registers, low word first";
  EXPECT_TRUE(LogTexts().isEmpty());
}

// The refused clear comes first, while 99 is still shown, so the test can tell counts that were
// kept from counts that were emptied.
TEST_F(FourCounter, ClearingWritesItsCommandAndEmptiesTheCounts) {
  SetValue(addr::k3765, bCntValue, 1, 99);
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, ids65::kStartRead));
  Poll(page);
  ASSERT_EQ(Text(page, ids65::kCount[1]), "99");
  FailWrites(addr::k3765, k3765ClearCounts, 1);
  ASSERT_TRUE(kiv::test::click(page, ids65::kClearCounts));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("清计数值失败。")});
  EXPECT_EQ(Text(page, ids65::kCount[1]), "99");
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("清计数值失败")}) << "the box and a row";
  // An empty span takes the place of the earlier one, so the next clear is accepted.
  FailWrites(addr::k3765, 0, 0);
  ASSERT_TRUE(kiv::test::click(page, ids65::kClearCounts));
  EXPECT_EQ(Value(addr::k3765, bCntValue, 1), 0u);
  // After a clear the edits are blank, not "0"; a number appears again only with a later read.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Text(page, ids65::kCount[c]), "");
}

// Accepted commands leave no log row, so in the loop below a single row proves both that the
// refused command reported itself and that the other two stayed quiet.
TEST_F(FourCounter, CommandsWriteTheirRegistersAndLogOnlyRefusals) {
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, ids65::kSaveFlash));
  ASSERT_TRUE(kiv::test::click(page, ids65::kRestart));
  ASSERT_TRUE(kiv::test::choose(page, ids65::kLedChannel, 3));
  EXPECT_EQ(Holding(k3765SaveFlash), 1);
  EXPECT_EQ(Holding(k3765Restart), 1);
  EXPECT_EQ(Scalar(addr::k3765, sLedChannel), 3u);
  EXPECT_TRUE(LogTexts().isEmpty());
  struct Refused {
    int reg;
    const char* text;
  };
  for (const Refused& r : {Refused{k3765SaveFlash, "保存设置参数至Flash失败!"}, Refused{k3765Restart, "设备重启失败!"},
                           Refused{k3765LedRegister, "设置LED显示通道失败"}}) {
    // Each pass sends all three commands with just one register refusing, and the new span
    // replaces the one from the pass before.
    SCOPED_TRACE(r.text);
    ClearLog();
    FailWrites(addr::k3765, r.reg, 1);
    kiv::test::click(page, ids65::kSaveFlash);
    kiv::test::click(page, ids65::kRestart);
    kiv::test::choose(page, ids65::kLedChannel, 1);
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(r.text)});
  }
  EXPECT_EQ(kiv::comboItem(page, ids65::kLedChannel)->currentIndex(), 1) << "taken after the refusal's case";
  // In the loop the combo box already stood at 1 when the LED write was refused, so going back
  // could not be seen. Choosing 2 here makes the return to 1 visible.
  FailWrites(addr::k3765, k3765LedRegister, 1);
  kiv::test::choose(page, ids65::kLedChannel, 2);
  EXPECT_EQ(kiv::comboItem(page, ids65::kLedChannel)->currentIndex(), 1) << "refused: back to the module's";
}

// A start the module does not answer: each failed read is a log row; no tab, LED counter or
// output shows a value, a submit and an output click write nothing.
TEST_F(FourCounter, AStartNotAnsweredShowsAndWritesNothing) {
  // Silence covers the opening reads only. The module answers again before the clicks, so the
  // absence of writes comes from the page's own state and not from a dead line.
  SetSilent(addr::k3765, true);
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  SetSilent(addr::k3765, false);
  // The first and last counters stand for the four, and each failed read must be reported once,
  // not repeated.
  for (const char* row : {"读取计数器0参数失败", "读取计数器3参数失败", "读取LED显示通道失败", "读取开关量DO失败"})
    EXPECT_EQ(LogCount(QString::fromUtf8(row)), 1) << row << " in " << LogTexts().join('|').toStdString();
  EXPECT_EQ(kiv::comboItem(page, ids65::kLedChannel)->currentIndex(), -1);
  CPropertyPage3765CH* tab = page->ChannelPage(0);
  EXPECT_EQ(kiv::comboItem(tab, ids65::kWorkMode)->currentIndex(), -1);
  EXPECT_EQ(kiv::itemText(tab, ids65::kMaxValue), QString());
  EXPECT_FALSE(kiv::isItemEnabled(tab, ids65::kApply));
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(page, ids65::kDo[1])->state(), kiv::PictureState::Unknown);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, ids65::kDo[1]));
  EXPECT_EQ(Writes(), 0);
}

// Goes through an accepted click, a refused one and a click on another output, comparing the
// picture, the page's state and the module after them.
TEST_F(FourCounter, AnOutputChangesItsPictureOnlyWhenTheModuleTookIt) {
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  auto* bar = kiv::itemAs<kiv::StatePicture>(page, ids65::kDo[1]);
  ASSERT_TRUE(kiv::test::click(page, ids65::kDo[1]));
  EXPECT_EQ(Value(addr::k3765, bDoState, 1), 1u);
  EXPECT_EQ(bar->state(), kiv::PictureState::On);
  // The refusal sits at output 0's register while output 1 is clicked, so this relies on the write
  // covering the outputs as a group from the first one.
  FailWrites(addr::k3765, blockAddr(bDoState, 0), 1);
  ASSERT_TRUE(kiv::test::click(page, ids65::kDo[1]));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置开关量DO失败")});
  EXPECT_EQ(bar->state(), kiv::PictureState::On);
  // The refused click would have switched output 1 off; the state must stay 1, because the next
  // click sends the kept states along.
  EXPECT_EQ(page->DoState(1), 1);
  FailWrites(addr::k3765, 0, 0);
  ASSERT_TRUE(kiv::test::click(page, ids65::kDo[3]));
  // Output 3's click must not carry the refused change: a state flipped too early would write 0 to
  // output 1 here.
  EXPECT_EQ(Value(addr::k3765, bDoState, 1), 1u) << "the state kept";
  EXPECT_EQ(Value(addr::k3765, bDoState, 3), 1u);
}

// Silent: the counts are not read (empty) until a read gives them again.
TEST_F(FourCounter, ASilentModuleLeavesTheWindowFreeAndLogsOneFailureRun) {
  SetValue(addr::k3765, bCntValue, 0, 5);
  CQMR3765* page = Open3765();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, ids65::kStartRead));
  Poll(page);
  SetSilent(addr::k3765, true);
  // Three failing polls in a row must add one log row between them, not three.
  for (int i = 0; i < 3; ++i) {
    QElapsedTimer clock;
    clock.start();
    page->OnTimer(k3765PollTimer);
    // The module's time-out is the yardstick: a tick that waited for the reply would take at least
    // that long and block the window.
    EXPECT_LT(clock.elapsed(), m_timeoutMs) << "a tick waits for no reply";
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadPending(); }));
  }
  EXPECT_EQ(Text(page, ids65::kCount[0]), QString()) << "not read while silent (not the counts before)";
  EXPECT_EQ(LogCount(QStringLiteral("读取计数当前值失败!")), 1) << LogTexts().join('|').toStdString();
  SetSilent(addr::k3765, false);
  page->OnTimer(k3765PollTimer);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, ids65::kCount[0]) == "5"; })) << "read again once it answers";
}

}  // namespace
}  // namespace aotest
