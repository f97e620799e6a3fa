/*
 * Checks the digital-output channel sub-pages, looping over a table that pairs each page model and
 * page code with a function making the concrete class. The fixture builds a page in its host
 * window and records the page's request signals as text in one list. Clicks and mode picks
 * therefore come out as strings to compare, while module values go in through WM_CHANNEL_VALUE,
 * whose last parameter is a kind number telling the page how to read the array. Where a test needs
 * the module to change, a slot in the test plays the owning page and does the write.
 */
#include "dialogs/digital/CDialogDO_3469A.h"
#include "dialogs/digital/CDialogDO_3469B.h"
#include "dialogs/digital/CQMR3647MB_DO.h"
#include "dialogs/digital/CQMR3647N_DO.h"
#include "dialogs/digital/CQMR3679A_DO.h"
#include "dialogs/digital/CQMR3679B_DO.h"
#include "dialogs/digital/CQMR3681A_DO.h"
#include "dialogs/digital/CQMR3681B_DO.h"
#include "dialogs/digital/CQMR3806C_DO.h"
#include "dialogs/digital/CQMR3876AA_DO.h"
#include "dialogs/digital/CQMR3876BA_DO.h"
#include "dialogs/digital/CQMR3876CA_DO.h"
#include "dialogs/digital/CQMR3876CG_DO.h"
#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"
#include "tests/dialogs/digital/DigitalRowsFixture.h"
#include "tests/support/Drive.h"

#include <QComboBox>
#include <QLabel>

#include <functional>

using namespace digitaltest;
using namespace kiv::digital;
using kiv::PictureState;
namespace ids = kiv::digital::doids;

namespace {

// A sub-page is made with its module's factory row, as its page makes it.
struct Member {
  // Held by reference, so the model has to outlive the entry.
  const SDOChannelPageModel& model;
  uint32_t code;  // the module's page code
  std::function<CDOChannelPage*(const kiv::pages::PageRow& row, int com, int address, int channel)> make;
};
// Builds a table entry from a page class. The lambda fixes T but returns the common base pointer,
// which lets the tests loop over the classes without naming them.
template <class T>
Member Of(const SDOChannelPageModel& model, uint32_t code) {
  return {model, code, [](const kiv::pages::PageRow& row, int com, int address, int ch) -> CDOChannelPage* {
            return new T(row, com, address, ch);
          }};
}
// The order matters: entries 1, 7 and 9 are picked by position further down, so a new entry
// belongs at the end.
const Member kMembers[] = {
    Of<CQMR3806C_DO>(kDOPage3806C, 0xC799612A),   Of<CQMR3876AA_DO>(kDOPage3876AA, 0x237EBFA1),
    Of<CQMR3876BA_DO>(kDOPage3876BA, 0x237ED084), Of<CQMR3876CA_DO>(kDOPage3876CA, 0x237ED107),
    Of<CQMR3876CG_DO>(kDOPage3876CG, 0x237ED12D), Of<CQMR3679A_DO>(kDOPage3679A, 0xC8CEE59C),
    Of<CQMR3679B_DO>(kDOPage3679B, 0xC8CEE5BD),   Of<CQMR3681A_DO>(kDOPage3681A, 0x3681A),
    Of<CQMR3681B_DO>(kDOPage3681B, 0x3681B),      Of<CDialogDO_3469A>(kDOPage3469A, 0x3469A),
    Of<CDialogDO_3469B>(kDOPage3469B, 0x3469B),
};
// This page and the next form a pair that covers both ways of numbering modes: here row 0 is mode
// 1, in k3876AA row 0 is mode 0.
const Member& k3469A = kMembers[9];
const Member& k3876AA = kMembers[1];

// One control of each group.
const int kGroupProbes[] = {ids::kParamCaption, ids::kDelay, ids::kLowWidth, ids::kPulseCount, ids::kFrequency,
                            ids::kDuty};
// Bit i stands for kGroupProbes[i], so the two orders must stay in step. Label and delay together,
// for example, are 1 | 2 = 3.
enum Probe { kLabel = 1, kDelay = 2, kWidths = 4, kPulse = 8, kFrequency = 16, kDuty = 32 };

class DOChannelPage : public DigitalRows {
 protected:
  // Builds the page, attaches it to the host and records its signals. The connections are made
  // after Create, so a request emitted during creation would not be recorded. Passing another com
  // gives a page whose port cannot be found.
  CDOChannelPage* Make(const Member& m, int channel = 2, int com = kCom) {
    CDOChannelPage* p = m.make(*kiv::pages::FindPageRow(m.code), com, addr::k3469, channel);
    p->SetContext(Context());
    p->Create(m.model.templateId, m_host.get());
    m_host->layout()->addWidget(p);
    // The page's side: every request as text.
    QObject::connect(p, &CDOChannelPage::stateRequested, [this](int ch, int32_t s) { Got("state", s, ch); });
    QObject::connect(p, &CDOChannelPage::modeRequested, [this](int32_t mode, int ch) { Got("mode", mode, ch); });
    // This request carries no channel, so Got receives its default of -1 and writes just "apply
    // 3".
    QObject::connect(p, &CDOChannelPage::applyModeRequested, [this](int32_t mode) { Got("apply", mode); });
    using Value = void (CDOChannelPage::*)(uint32_t, int32_t, int);
    // These five signals share one signature, so a single slot can serve them all. The scope is
    // logged as the flag: 1 when a button sends for its own channel, 0 when a value is applied to
    // all channels.
    const std::pair<const char*, Value> values[] = {{"delay", &CDOChannelPage::delayRequested},
                                                    {"low", &CDOChannelPage::lowWidthRequested},
                                                    {"high", &CDOChannelPage::highWidthRequested},
                                                    {"count", &CDOChannelPage::pulseCountRequested},
                                                    {"append", &CDOChannelPage::appendCountRequested}};
    for (auto [name, signal] : values)
      QObject::connect(p, signal, [this, name](uint32_t v, int32_t scope, int ch) {
        m_requests << QStringLiteral("%1 %2 flag %3 ch %4").arg(name).arg(v).arg(scope).arg(ch);
      });
    // The channel is passed as the value here, so the text reads "stop 5" and has no "ch" part.
    QObject::connect(p, &CDOChannelPage::stopPulseRequested, [this](int ch) { Got("stop", ch); });
    QObject::connect(p, &CDOChannelPage::clearAppendCountRequested, [this](int ch) { Got("stop append", ch); });
    return p;
  }
  // A negative ch means the request names no channel, and the "ch" part is then left out.
  void Got(const char* what, long long a, int ch = -1) {
    m_requests << (ch < 0 ? QStringLiteral("%1 %2").arg(what).arg(a) : QStringLiteral("%1 %2 ch %3").arg(what).arg(a).arg(ch));
  }
  // Folds the visible groups into one number. It asks isHidden and not isVisible, because
  // isVisible is false for each child as long as the host window itself is not shown. A control
  // the form does not have counts as not shown.
  static int Shown(CDOChannelPage* p) {
    int shown = 0;
    for (int i = 0; i < 6; ++i)
      if (QWidget* w = kiv::item(p, kGroupProbes[i]); w && !w->isHidden()) shown |= 1 << i;
    return shown;
  }
  static kiv::StatePicture* Icon(CDOChannelPage* p) { return kiv::itemAs<kiv::StatePicture>(p, ids::kOutputIcon); }

  QStringList m_requests;
  // Indexed by channel. A test hands it to the page as the shared state array, which the page then
  // updates itself when the icon is clicked.
  int32_t m_states[16] = {};
};

TEST_F(DOChannelPage, StartsWithTheModelsGroupsAndAGreyIcon) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model.className);
    CDOChannelPage* p = Make(m);
    EXPECT_EQ(p->m_strModel, QString::fromUtf8(kiv::pages::FindPageRow(m.code)->model));
    // The model's flag governs the label, the pulse group and the output icon together; without it
    // the page starts with none of them visible.
    EXPECT_EQ(Shown(p), m.model.showsPulseAtStart ? kLabel | kPulse : 0);
    EXPECT_EQ(Icon(p)->isHidden(), !m.model.showsPulseAtStart);
    EXPECT_EQ(Icon(p)->state(), PictureState::Unknown);
    EXPECT_EQ(Icon(p)->shownPicture(), m_pictures.m_hbmDONone) << "the grey output picture, not the crossed one";
    EXPECT_EQ(kiv::item(p, ids::kFrequency) != nullptr, m.model.hasFrequency);
    EXPECT_EQ(kiv::itemText(p, ids::kDelayUnit), QString::fromUtf8(m.model.timeUnit));
    EXPECT_EQ(p->SelectedMode(), -1) << "no mode until the module's is shown";
    for (int id : {ids::kLegendOn, ids::kLegendOff, ids::kLegendUnknown})
      EXPECT_FALSE(kiv::itemAs<QLabel>(p, id)->pixmap().isNull()) << id;
    EXPECT_TRUE(m_boxes.messages().isEmpty());
    delete p;
  }
}

TEST_F(DOChannelPage, WithoutItsPortItSaysSoAndStaysEmpty) {
  // kCom + 1 names a port the fixture did not open, so the lookup fails.
  CDOChannelPage* p = Make(k3469A, 0, kCom + 1);
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("未找到设备信息，操作无效。")});
  EXPECT_EQ(p->SelectedMode(), -1);
  delete p;
}

TEST_F(DOChannelPage, AModeSelectsItsRowAndShowsItsGroups) {
  struct Case {
    const Member& member;
    int32_t mode;
    const char* row;  // "" = no row selected
    int shown;
  };
  // The row is the mode minus the model's base: mode 3 of k3469A is row 3 - 1 = 2. Mode 4 of
  // k3876AA and mode 0 of k3469A fall outside the four rows, so the selection and all groups must
  // go. The two pulse cases differ because only k3876AA has the frequency and duty boxes.
  const Case cases[] = {
      {k3876AA, 0, "立即输出", 0},
      {k3876AA, 1, "低到高延时输出", kLabel | kDelay},
      {k3876AA, 2, "高到低延时输出", kLabel | kDelay},
      {k3876AA, 3, "脉冲输出", kLabel | kWidths | kPulse | kFrequency | kDuty},
      {k3876AA, 4, "", 0},
      {k3469A, 1, "立即输出", 0},
      {k3469A, 3, "高到低延时输出", kLabel | kDelay},
      {k3469A, 4, "脉冲输出", kLabel | kWidths | kPulse},
      {k3469A, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.member.model.className << " mode " << c.mode);
    CDOChannelPage* p = Make(c.member);
    // Row 3 shows the most groups, so starting there proves that the next mode also hides what it
    // does not need.
    p->ShowMode(3 + c.member.model.modeBase);  // from another mode
    int32_t modes[16] = {};
    // The array holds one mode per channel and the page was made for channel 2, so it must pick
    // this element.
    modes[2] = c.mode;
    kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(modes), 0);
    EXPECT_EQ(kiv::itemText(p, ids::kMode), QString::fromUtf8(c.row));
    EXPECT_EQ(Shown(p), c.shown);
    // Showing a mode the module reported must not count as a user's pick, or each read would be
    // answered with a write.
    EXPECT_TRUE(m_requests.isEmpty());
    delete p;
  }
}

// The DI/DO forms leave the click note to their page, and keep the rows of the last mode when the
// module reports a mode past the four.
TEST_F(DOChannelPage, TheDIDOFormsHaveNoClickNoteAndKeepTheirRowsForAModePastTheFour) {
  for (const Member& m : {Of<CQMR3647N_DO>(kDOPage3647N, 0x2647), Of<CQMR3647MB_DO>(kDOPage3647MB, 0x78509273)}) {
    SCOPED_TRACE(m.model.className);
    CDOChannelPage* p = Make(m, 1);
    // Their forms have no legend.
    for (int id : {ids::kLegendOn, ids::kLegendOff, ids::kLegendUnknown}) EXPECT_EQ(kiv::item(p, id), nullptr) << id;
    for (QLabel* label : p->findChildren<QLabel*>()) {
      EXPECT_FALSE(label->text().contains(QStringLiteral("点击图标")));
      EXPECT_FALSE(label->text().startsWith(QStringLiteral("--"))) << label->text().toStdString();
    }
    p->ShowMode(3);
    const int pulseRows = Shown(p);
    ASSERT_NE(pulseRows, 0);
    // The page is on channel 1 and so reads the 4, one past its last mode. It drops the selection
    // but keeps the pulse rows, where the pages in the table above hide their groups.
    const int32_t modes[] = {3, 4};
    kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(modes), 0);
    EXPECT_EQ(kiv::itemText(p, ids::kMode), QString());
    EXPECT_EQ(Shown(p), pulseRows);
    delete p;
  }
}

TEST_F(DOChannelPage, WidthsGiveFrequencyAndDuty) {
  struct Case {
    const char *low, *high, *frequency, *duty;
  };
  // Frequency is 1000 / (low + high) and duty is 100 * high / (low + high): 3 and 1 give 1000 / 4
  // = 250 and 100 / 4 = 25. A sum of 0 leaves both boxes empty instead of dividing by zero. Text
  // that is no number counts as 0, so "x" and 4 give a duty of 100. Short results are padded with
  // a space to six characters, as in " 0.500".
  const Case cases[] = {
      {"3", "1", "250.000", "25.000"}, {"0", "0", "", ""}, {"1", "1", "500.000", "50.000"},
      {"2000", "0", " 0.500", " 0.000"}, {"x", "4", "250.000", "100.000"},
  };
  CDOChannelPage* p = Make(k3876AA);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << "/" << c.high);
    kiv::setItemText(p, ids::kFrequency, QStringLiteral("old"));
    kiv::setItemText(p, ids::kLowWidth, QString::fromUtf8(c.low));
    kiv::setItemText(p, ids::kHighWidth, QString::fromUtf8(c.high));
    EXPECT_EQ(kiv::itemText(p, ids::kFrequency), QString::fromUtf8(c.frequency));
    EXPECT_EQ(kiv::itemText(p, ids::kDuty), QString::fromUtf8(c.duty));
  }
  // The page's values reach the same display.
  const uint32_t values[] = {3, 1, 10, 0};
  kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(values), 5);
  EXPECT_EQ(kiv::itemText(p, ids::kFrequency), QStringLiteral("250.000"));
}

TEST_F(DOChannelPage, TheIconRequestsTheOtherStateAndThePageShowsWhatTheModuleTook) {
  CDOChannelPage* p = Make(k3469A, 2);
  // A click before the page gave its state array goes nowhere.
  ASSERT_TRUE(kiv::test::click(p, ids::kOutputIcon));
  EXPECT_TRUE(m_requests.isEmpty());
  p->m_pOutputStates = m_states;
  // The page's side: write the stored state, show it on success.
  QObject::connect(p, &CDOChannelPage::stateRequested, [&](int ch, int32_t) {
    if (QMR8642K_DOSetStat(m_port->m_hDevice, addr::k3469, &m_states[ch], ch, ch) == 1) p->SetOutputIcon(m_states[ch]);
  });
  struct Step {
    const char* request;
    uint32_t module;
    PictureState icon;
  };
  // Neither 0 nor 1, so the array holds no valid state when the first click comes.
  m_states[2] = 5;
  // The request follows the icon being shown: unknown asks for 0, off asks for 1 and on asks for
  // 0. Each step relies on the icon the one before it left.
  const Step steps[] = {{"state 0 ch 2", 0, PictureState::Off},   // grey
                        {"state 1 ch 2", 1, PictureState::On},    // green
                        {"state 0 ch 2", 0, PictureState::Off}};  // red
  for (const Step& s : steps) {
    SCOPED_TRACE(s.request);
    m_requests.clear();
    ASSERT_TRUE(kiv::test::click(p, ids::kOutputIcon));
    EXPECT_EQ(m_requests, QStringList{QString::fromUtf8(s.request)});
    EXPECT_EQ(Value(addr::k3469, qmrmap::bDoState, 2), s.module);
    EXPECT_EQ(Icon(p)->state(), s.icon);
  }
  // A reported state other than 0 or 1 is no state of the output: the unknown picture, not the last one.
  const struct {
    int32_t state;
    PictureState icon;
  } reports[] = {{1, PictureState::On}, {2, PictureState::Unknown}, {0, PictureState::Off}, {-1, PictureState::Unknown}};
  for (auto r : reports) {
    int32_t states[16] = {};
    states[2] = r.state;
    // Kind 1 carries one output state per channel.
    kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(states), 1);
    EXPECT_EQ(Icon(p)->state(), r.icon) << r.state;
  }
}

TEST_F(DOChannelPage, ADoubleClickSwitchesOnceAndAsksForASingleClick) {
  CDOChannelPage* p = Make(k3469A, 0);
  p->m_pOutputStates = m_states;
  Show();
  DoubleClick(Icon(p));
  // The stored state is already 0, yet 0 is requested, because the icon has not been given a state
  // and is still unknown. The second press of the double click brings up the message and no second
  // request.
  EXPECT_EQ(m_requests, QStringList{"state 0 ch 0"});
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请单击操作")});
}

// Every value is one 32-bit value of the module: a text that is no number, or a number outside
// 32 bits, is refused with the range box and nothing is requested (pulse count 0 would mean
// continuous output, -1 would be sent as 0xFFFFFFFF).
TEST_F(DOChannelPage, ButtonsSendTheirValueForThisChannel) {
  CDOChannelPage* p = Make(k3876AA, 5);
  p->ShowMode(3);
  const QString refused = QStringLiteral("请输入0~4294967295范围内的整数");
  // Leading spaces are skipped and reading stops at the first character that is no digit, so "
  // 120" gives 120 and "2x" gives 2. 4294967295 is the largest 32-bit value and passes, while
  // 4294967296 is one too many and is refused.
  const struct {
    int edit;
    const char* text;
    int button;
    const char* request;  // empty: refused
  } cases[] = {
      {ids::kDelay, " 120", ids::kSetDelay, "delay 120 flag 1 ch 5"},
      {ids::kDelay, "abc", ids::kSetDelay, ""},
      {ids::kLowWidth, "30", ids::kSetLowWidth, "low 30 flag 1 ch 5"},
      {ids::kLowWidth, "", ids::kSetLowWidth, ""},
      {ids::kHighWidth, "4294967295", ids::kSetHighWidth, "high 4294967295 flag 1 ch 5"},
      {ids::kHighWidth, "-1", ids::kSetHighWidth, ""},
      {ids::kPulseCount, "7", ids::kStartPulse, "count 7 flag 1 ch 5"},
      {ids::kPulseCount, "abc", ids::kStartPulse, ""},
      {ids::kPulseCount, "4294967296", ids::kStartPulse, ""},
      {ids::kAppendCount, "2x", ids::kAppend, "append 2 flag 1 ch 5"},
      {ids::kAppendCount, "-1", ids::kAppend, ""},
      {0, "", ids::kStopPulse, "stop 5"},
      {0, "", ids::kStopAppend, "stop append 5"},
  };
  // Mode 1 shows only the label and delay groups, but the pulse buttons must still send their
  // requests when clicked.
  p->ShowMode(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " -> " << c.request);
    m_requests.clear();
    m_boxes.clear();
    // A zero edit id marks the two stop buttons, which take no value.
    if (c.edit) kiv::setItemText(p, c.edit, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(p, c.button));
    const bool accepted = *c.request != 0;
    EXPECT_EQ(m_requests, accepted ? QStringList{QString::fromUtf8(c.request)} : QStringList{});
    EXPECT_EQ(m_boxes.messages(), accepted ? QStringList{} : QStringList{refused});
  }
}

TEST_F(DOChannelPage, PickingAModeRequestsItsValue) {
  for (const Member* m : {&k3876AA, &k3469A}) {
    SCOPED_TRACE(m->model.className);
    m_requests.clear();
    CDOChannelPage* p = Make(*m, 1);
    ASSERT_TRUE(kiv::test::choose(p, ids::kMode, 3));
    // The request carries the module's number and not the row: row 3 becomes mode 3 on k3876AA and
    // mode 4 on k3469A.
    EXPECT_EQ(m_requests, QStringList{QStringLiteral("mode %1 ch 1").arg(3 + m->model.modeBase)});
    EXPECT_EQ(Shown(p) & kWidths, 0);  // the page shows the groups after its write
    delete p;
  }
}

TEST_F(DOChannelPage, ApplyToAllSendsTheModesParametersForAllChannelsThenTheMode) {
  struct Case {
    const Member& member;
    int row;
    QStringList requests;
  };
  // Only the parameters the selected mode uses are sent, and the mode comes last, after the values
  // it depends on. Flag 0 marks them as meant for all channels, although the page's own channel 3
  // is still passed along.
  const Case cases[] = {
      {k3876AA, 0, {"apply 0"}},
      {k3876AA, 2, {"delay 40 flag 0 ch 3", "apply 2"}},
      {k3876AA, 3, {"low 3 flag 0 ch 3", "high 1 flag 0 ch 3", "count 9 flag 0 ch 3", "append 0 flag 0 ch 3", "apply 3"}},
      {k3469A, 0, {"apply 1"}},
      {k3469A, 3, {"low 3 flag 0 ch 3", "high 1 flag 0 ch 3", "count 9 flag 0 ch 3", "append 0 flag 0 ch 3", "apply 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.member.model.className << " row " << c.row);
    CDOChannelPage* p = Make(c.member, 3);
    p->ShowDelay(kiv::ReadOf(40u));
    const uint32_t values[] = {3, 1, 9, 0};
    // Kind 5 fills four edits at once, in the order low width, high width, pulse count, append
    // count.
    kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(values), 5);
    p->ShowMode(c.row + c.member.model.modeBase);
    // Cleared after the setup, so that the list holds only what the button click causes.
    m_requests.clear();
    ASSERT_TRUE(kiv::test::click(p, ids::kApplyToAll));
    EXPECT_EQ(m_requests, c.requests);
    delete p;
  }
  // A refused value in pulse mode requests nothing, the mode neither.
  for (int refused : {ids::kLowWidth, ids::kAppendCount}) {
    CDOChannelPage* p = Make(k3876AA, 3);
    const uint32_t values[] = {3, 1, 9, 0};
    kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(values), 5);
    p->ShowMode(3 + k3876AA.model.modeBase);
    // The append count is the last of the four values sent. Expecting no request at all when it is
    // bad means that all four are checked before the first one goes out.
    kiv::setItemText(p, refused, QStringLiteral("abc"));
    m_requests.clear();
    ASSERT_TRUE(kiv::test::click(p, ids::kApplyToAll));
    EXPECT_TRUE(m_requests.isEmpty()) << m_requests.join(", ").toStdString();
    delete p;
  }
  // A mode without a row applies nothing.
  CDOChannelPage* p = Make(k3876AA, 3);
  // No row matches mode 9, so nothing is selected when the button is clicked.
  p->ShowMode(9);
  m_requests.clear();
  ASSERT_TRUE(kiv::test::click(p, ids::kApplyToAll));
  EXPECT_TRUE(m_requests.isEmpty());
}

TEST_F(DOChannelPage, ChannelValuesFillTheirEditsAndLateOnesAreIgnored) {
  CDOChannelPage* p = Make(k3876AA, 1);
  const int32_t delays[] = {11, 22, 33};
  const uint32_t four[] = {1, 2, 3, 4};
  const uint32_t one[] = {4000000000u};
  // Kinds 3 and 4 carry one delay per channel, so channel 1 takes 22. Kind 5 holds the four values
  // of a single channel and is not indexed by it. Kinds 7 and 8 bring one count each, and kind 6
  // changes nothing here, so the delay stays at 22.
  const struct {
    const void* values;
    LPARAM kind;
    int edit;
    const char* text;
  } cases[] = {
      {delays, 3, ids::kDelay, "22"},      {delays, 4, ids::kDelay, "22"},        {four, 5, ids::kLowWidth, "1"},
      {four, 5, ids::kHighWidth, "2"},     {four, 5, ids::kPulseCount, "3"},     {four, 5, ids::kAppendCount, "4"},
      {one, 7, ids::kPulseCount, "4000000000"}, {one, 8, ids::kAppendCount, "4000000000"},
      {one, 6, ids::kDelay, "22"},  // nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.edit);
    kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(c.values), c.kind);
    EXPECT_EQ(kiv::itemText(p, c.edit), QString::fromUtf8(c.text));
  }
  // From here on the page must ignore messages and direct calls alike, as they can still arrive
  // after its window is gone. The icon stays unknown, and the pulse count keeps 4000000000 instead
  // of taking the 5.
  p->DestroyWindow();
  const int32_t modes[] = {3, 3};
  kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(modes), 0);
  p->ShowModeControls(3);
  p->SetOutputIcon(1);
  p->ShowPulseCount(kiv::ReadOf(5u));
  EXPECT_EQ(Shown(p), 0);
  EXPECT_EQ(Icon(p)->state(), PictureState::Unknown);
  EXPECT_EQ(kiv::itemText(p, ids::kPulseCount), QStringLiteral("4000000000"));
  delete p;
}

// The DI/DO form numbers its kinds 0..7: the counts come as 6 and 7, and 8 is no kind of it.
TEST_F(DOChannelPage, TheDIDOFormShowsItsKindsInItsOwnEdits) {
  CDOChannelPage* p = Make(Of<CQMR3647N_DO>(kDOPage3647N, 0x2647), 1);
  const uint32_t one[] = {42};
  // Kind 7 means the append count on this form but the pulse count on k3876AA, so a sender has to
  // use the numbering of the form it addresses.
  const struct {
    LPARAM kind;
    int edit;
    const char* text;
  } cases[] = {{6, ids::kPulseCount, "42"}, {7, ids::kAppendCount, "42"}, {8, ids::kDelay, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(one), c.kind);
    EXPECT_EQ(kiv::itemText(p, c.edit), QString::fromUtf8(c.text));
  }
  delete p;
}

TEST_F(DOChannelPage, Screens) {
  for (const Member* m : {&kMembers[7], &k3469A}) {  // 4 and 16 channels
    CDOChannelPage* p = Make(*m, 0);
    // The last row is the pulse mode, which shows the width and pulse groups in the picture.
    p->ShowMode(3 + m->model.modeBase);
    const uint32_t values[] = {3, 1, 100, 0};
    kiv::sendMessage(p, WM_CHANNEL_VALUE, WPARAM(values), 5);
    p->SetOutputIcon(1);
    p->resize(p->sizeHint());
    // The output count goes into the file name, which keeps the second picture from overwriting
    // the first.
    const int outputs = kiv::pages::FindPageRow(m->code)->channels.do_;
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("do-channel-page-%1ch.png").arg(outputs))));
    delete p;
  }
}

}  // namespace
