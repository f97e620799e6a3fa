// The weighing-bridge pages against the simulated modules: start-up, weights, settings, relays,
// refused inputs and writes, the settings file and the CSV rows.
#include "pages/base/CWaveFormPopupDlg.h"
#include "platform/Profile.h"
#include "platform/StatePicture.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>

using namespace twtest;
using namespace qmrmap;

namespace {

// What the page draws for relay n, counted from 0. It says nothing of the module's own output, so
// tests compare that separately through bDoState.
kiv::PictureState Relay(CWeighingPage* page, int n) {
  return kiv::itemAs<kiv::StatePicture>(page, weigh::kRelay[size_t(n)])->state();
}

// Write frames (function 16) of the host to register `reg`: their register counts and data bytes.
struct WriteFrame {
  // Registers in the write, from frame bytes 4 and 5, high byte first.
  int count;
  // The payload alone, without the header before it or the checksum after it.
  QByteArray data;
};
// Picks frames by their Modbus layout: function in byte 1, start register in 2 and 3, register
// count in 4 and 5, byte count in 6, data from 7. A frame of 7 bytes or fewer is skipped before
// its later bytes are read. The uint8_t casts keep a byte such as 0xE8 from turning negative where
// char is signed. Only the start register is compared, so a block write that begins lower and
// merely covers reg is not found.
std::vector<WriteFrame> Writes(const std::vector<QByteArray>& frames, int reg) {
  std::vector<WriteFrame> found;
  for (const QByteArray& f : frames)
    if (f.size() > 7 && uint8_t(f[1]) == 16 && (uint8_t(f[2]) << 8 | uint8_t(f[3])) == reg)
      found.push_back({uint8_t(f[4]) << 8 | uint8_t(f[5]), f.mid(7, uint8_t(f[6]))});
  return found;
}

}  // namespace

// The registers are filled before OpenWeighing, because the page takes its settings while it
// opens. Each channel gets its own upper value, 1000 for channel 0 and 1001 for channel 1, so that
// a mix-up of channels shows.
TEST_F(Temperature, WeighingPagesStartFromTheModulesSettings) {
  for (const WeighMember& m : kWeighMembers) {
    SCOPED_TRACE(m.model);
    SetScalar(m.address, sSafeTime, 50);
    for (int ch = 0; ch < m.channels; ++ch) SetValue(m.address, bAiAlmValHi, ch, 1000 + ch);
    SetHolding(m.address, weigh::kFilterReg, 7);
    // Four states are listed, so m.relays must not exceed 4. A model without relays skips the
    // loop.
    const uint32_t relays[] = {1, 0, 0, 1};
    for (int n = 0; n < m.relays; ++n) SetValue(m.address, bDoState, n, relays[n]);
    CWeighingPage* page = OpenWeighing(m);
    EXPECT_EQ(Text(page, weigh::kSafeTime), QStringLiteral("50"));
    for (int ch = 0; ch < m.channels; ++ch) {
      EXPECT_EQ(Text(page, weigh::kUpper[size_t(ch)]), QString::number(1000 + ch));
      EXPECT_EQ(page->WavePopup()->Extent(ch), 1000 + ch);
      // An empty field tells "not measured yet" from a measured 0.
      EXPECT_EQ(Text(page, weigh::kValue[size_t(ch)]), QString()) << "no weight before a reading";
      EXPECT_EQ(Text(page, weigh::kRaw[size_t(ch)]), QString());
      EXPECT_EQ(kiv::comboItem(page, weigh::kUnit[size_t(ch)])->currentText(), QStringLiteral("g"));
    }
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, weigh::kFilter)), 7);
    const kiv::PictureState on = kiv::PictureState::On, off = kiv::PictureState::Off;
    if (m.relays) {
      EXPECT_EQ((std::vector{Relay(page, 0), Relay(page, 1), Relay(page, 2), Relay(page, 3)}),
                (std::vector{on, off, off, on}));
    }
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Idle at start with start and stop both enabled; the acquisition controls in no group of their
// own; each relay switch shows its whole picture at a narrow and at a wide page.
TEST_F(Temperature, WeighingPagesOpenIdleInTheTemplatesGroups) {
  for (const WeighMember& m : kWeighMembers) {
    SCOPED_TRACE(m.model);
    CWeighingPage* page = OpenWeighing(m);
    for (int id : {weigh::kInterval, m.row->startId, m.row->stopId}) {
      EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
      int groups = 0;
      // Climbs from the control to the page and counts the group boxes passed. The loop ends only
      // at the page, so the control has to be one of its descendants.
      for (QWidget* w = kiv::item(page, id)->parentWidget(); w != page; w = w->parentWidget())
        groups += qobject_cast<QGroupBox*>(w) != nullptr;
      EXPECT_EQ(groups, 1) << id << ": only the page's own titled group";
    }
    page->show();
    // Width 1 squeezes the page as far as it will go and 1600 stretches it. Events are processed
    // after each resize so that the layout has settled before the relays are measured.
    for (const int width : {1, 1600}) {
      page->resize(width, 1000);
      kiv::test::processEvents();
      for (int n = 0; n < m.relays; ++n) {
        auto* relay = kiv::itemAs<kiv::StatePicture>(page, weigh::kRelay[size_t(n)]);
        // Must stop the test on null, since the size checks below use the picture.
        ASSERT_NE(relay->shownPicture(), nullptr);
        EXPECT_GE(relay->width(), relay->shownPicture()->width()) << width << " relay " << n;
        EXPECT_GE(relay->height(), relay->shownPicture()->height()) << width << " relay " << n;
      }
    }
    if (m.relays) {
      EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile("weighing-3184.png")));
    }
    ClosePage(page);
  }
}

// One start-up read refused while the others are answered: a row, and only its edits left empty.
TEST_F(Temperature, ARefusedSafeTimeOrUpperValueReadIsLoggedAndLeavesItsEditsEmpty) {
  struct Case {
    int reg;
    const char* failure;
  };
  const Case cases[] = {{weigh::kSafeTimeReg, "获取安全通信时间失败!"}, {weigh::kUpperReg, "获取量程失败!"}};
  for (const WeighMember& m : kWeighMembers)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << m.model << " " << c.failure);
      // The log is compared as a whole further down, so rows of the previous case must be gone.
      ClearLog();
      SetScalar(m.address, sSafeTime, 50);
      for (int ch = 0; ch < m.channels; ++ch) SetValue(m.address, bAiAlmValHi, ch, 1000 + ch);
      // The fault is attached before the page opens, because the read it refuses is part of
      // opening.
      WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) {
        s.attach(std::make_unique<kiv::test::FailReadsAt>(c.reg, 1));
      });
      CWeighingPage* page = OpenWeighing(m);
      // Each case checks both fields: the refused one must be empty and the other must hold its
      // seeded value, which shows that one failed read does not stop the next.
      const bool safeTimeRefused = c.reg == weigh::kSafeTimeReg;
      EXPECT_EQ(Text(page, weigh::kSafeTime), safeTimeRefused ? QString() : QStringLiteral("50"));
      for (int ch = 0; ch < m.channels; ++ch)
        EXPECT_EQ(Text(page, weigh::kUpper[size_t(ch)]), safeTimeRefused ? QString::number(1000 + ch) : QString()) << ch;
      EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.failure)});
      ClosePage(page);
    }
}

// A module that does not answer: zeros, the logged reads, and a page that still runs.
TEST_F(Temperature, SilentWeighingModuleLeavesAUsablePage) {
  for (const WeighMember& m : kWeighMembers) {
    SCOPED_TRACE(m.model);
    ClearLog();
    // The model code stays the same and only the address changes, to one where nothing answers.
    CWeighingPage* page = OpenWeighing(m.code, m.silentAddress);
    // Nothing read: the safe time and upper values are left empty.
    EXPECT_EQ(Text(page, weigh::kSafeTime), QString());
    for (int ch = 0; ch < m.channels; ++ch) EXPECT_EQ(Text(page, weigh::kUpper[size_t(ch)]), QString());
    // -1 is no selection at all, so a failed read cannot be taken for a filter count of 0.
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, weigh::kFilter)), -1);
    EXPECT_EQ(LogCount(QStringLiteral("获取安全通信时间失败!")), 1);
    EXPECT_EQ(LogCount(QStringLiteral("获取量程失败!")), 1);
    EXPECT_EQ(LogCount(QStringLiteral("获取滤波次数失败!")), 1);
    // A model without relays must not log a relay failure either.
    EXPECT_EQ(LogCount(QStringLiteral("获取DO输出状态失败!")), m.relays ? 1 : 0);
    // A refused upper value leaves the edit empty, a tare or zero that goes unanswered is logged.
    kiv::setItemText(page, weigh::kUpper[1], QStringLiteral("2000"));
    // 2000 is within range, so the write is tried and fails. The page then goes back to the value
    // it holds, and here it holds none. RefusedWeighingWritesPutTheValueBack covers the case where
    // a value had been read.
    ASSERT_TRUE(kiv::test::click(page, weigh::kSetUpper[1]));
    EXPECT_EQ(Text(page, weigh::kUpper[1]), QString());
    ASSERT_TRUE(kiv::test::click(page, weigh::kTare[m.channels - 1]));
    EXPECT_EQ(LogCount(QStringLiteral("去皮失败!")), 1);
    ASSERT_TRUE(kiv::test::click(page, weigh::kZero));
    EXPECT_EQ(LogCount(QStringLiteral("零点标定失败!")), 1);
    // No file of settings the module never gave.
    const QString exported = m_dir.filePath(QStringLiteral("silent.ini"));
    // The answer has to be waiting before the click, since the path is asked for while the click
    // is handled.
    m_boxes.answerPath(exported);
    ASSERT_TRUE(kiv::test::click(page, m.row->exportId));
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_EQ(LogCount(QStringLiteral("导出配置文件失败")), 1);
    // Reading on: every failed run is logged.
    page->show();
    kiv::setItemText(page, weigh::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, m.row->startId));
    // ReadingsTaken counts failed runs too; otherwise this wait could not end with a silent
    // module.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsTaken() >= 2; }));
    ASSERT_TRUE(kiv::test::click(page, m.row->stopId));
    EXPECT_FALSE(page->IsRunning());
    // The number of runs depends on timing, so only the presence of a failure row is checked.
    EXPECT_GT(LogCount(QStringLiteral("读取数据失败！")), 0);
    EXPECT_EQ(Text(page, weigh::kValue[0]), QString()) << "a module that never answered weighs nothing";
    EXPECT_EQ(Text(page, weigh::kRaw[0]), QString());
    ClosePage(page);
  }
}

// weight = 2 U R / 65535 - U, "%0.2f" and the unit; an upper value of 0 weighs nothing.
TEST_F(Temperature, WeightsSpanTheUpperValueBothWays) {
  // With U = 1000 the ends of the raw range give -1000 and +1000. The middle falls between two
  // codes: 32768 gives 65536000 / 65535 - 1000 = 0.015, shown as 0.02, and 32767 gives -0.015,
  // shown as -0.02. No raw code shows exactly 0.00 at this upper value.
  const WeighMember& four = kWeighMembers[0];
  const struct {
    double raw;
    const char* text;
  } cases[] = {{0, "-1000.00g"}, {65535, "1000.00g"}, {32768, "0.02g"}, {32767, "-0.02g"}};
  for (int ch = 0; ch < 4; ++ch) {
    SetValue(four.address, bAiAlmValHi, ch, 1000);
    HoldRaw(four.address, ch, cases[ch].raw);
  }
  CWeighingPage* page = OpenWeighing(four);
  Weigh(page);
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Text(page, weigh::kValue[size_t(ch)]), QString::fromUtf8(cases[ch].text));
    EXPECT_EQ(Text(page, weigh::kRaw[size_t(ch)]), QString::number(cases[ch].raw));
  }
  // With U = 0 both terms of the formula vanish, so raw values from 0 to 5000 must all show 0.00,
  // without a minus sign.
  const WeighMember& six = kWeighMembers[1];
  for (int ch = 0; ch < 6; ++ch) {
    SetValue(six.address, bAiAlmValHi, ch, 0);
    HoldRaw(six.address, ch, 1000.0 * ch);
  }
  CWeighingPage* zero = OpenWeighing(six);
  Weigh(zero);
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(Text(zero, weigh::kValue[size_t(ch)]), QStringLiteral("0.00g"));
}

TEST_F(Temperature, ChannelZerosUpperValueGoesToEveryChannelInOneWrite) {
  for (const WeighMember& m : {kWeighMembers[0], kWeighMembers[1]}) {
    SCOPED_TRACE(m.model);
    CWeighingPage* page = OpenWeighing(m);
    kiv::setItemText(page, weigh::kUpper[0], QStringLiteral("500"));
    // SentFrames returns what was sent since its last call. This result is dropped to clear the
    // start-up traffic, so that the next call holds only what the click sent.
    SentFrames();
    ASSERT_TRUE(kiv::test::click(page, weigh::kFollow0));
    // One frame that counts all the channels shows a block write. Separate writes per channel
    // could leave the module with a mixture if one of them failed.
    const std::vector<WriteFrame> writes = Writes(SentFrames(), weigh::kUpperReg);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].count, m.channels);
    for (int ch = 0; ch < m.channels; ++ch) {
      EXPECT_EQ(Text(page, weigh::kUpper[size_t(ch)]), QStringLiteral("500"));
      EXPECT_EQ(Value(m.address, bAiAlmValHi, ch), 500u);
      EXPECT_EQ(page->WavePopup()->Extent(ch), 500);  // drawn over -520 .. 520
    }
    ClosePage(page);
  }
}

TEST_F(Temperature, GainGoesHighByteFirstToTheChosenChannel) {
  const WeighMember& m = kWeighMembers[0];
  CWeighingPage* page = OpenWeighing(m);
  ASSERT_TRUE(kiv::test::choose(page, weigh::kChannel, 3));
  kiv::setItemText(page, weigh::kGain, QStringLiteral("1000"));
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, weigh::kSetGain));
  // The gain registers follow one another by channel, so channel 3 is at kGainReg + 3.
  const std::vector<WriteFrame> writes = Writes(SentFrames(), weigh::kGainReg + 3);
  ASSERT_EQ(writes.size(), 1u);
  // 1000 is 0x03E8, that is 3 * 256 + 232. The bytes are checked in the frame itself, because
  // reading the register back as a number does not show their order on the wire.
  EXPECT_EQ(writes[0].data, QByteArray::fromHex("03E8"));
  EXPECT_EQ(Holding(m.address, weigh::kGainReg + 3), 1000);
  // The filter count is a holding register of its own, not the tare coil of channel 0.
  ASSERT_TRUE(kiv::test::choose(page, weigh::kFilter, 15));
  EXPECT_EQ(Holding(m.address, weigh::kFilterReg), 15);
  // The filter register is read again after a tare, which would reveal a tare that lands on it.
  ASSERT_TRUE(kiv::test::click(page, weigh::kTare[0]));
  EXPECT_EQ(Holding(m.address, weigh::kFilterReg), 15);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Typed values outside what the module takes are refused with a box naming the range, and
// nothing is sent; a safe time inside the register is written as typed (the note is no check).
TEST_F(Temperature, WeighingInputsOutsideTheirRangeAreRefused) {
  const WeighMember& m = kWeighMembers[0];
  CWeighingPage* page = OpenWeighing(m);
  const QString upper = QStringLiteral("请输入0~65535范围内的整数");  // the register: "1~65535" is a note
  const QString safe = QStringLiteral("请输入0~65535范围内的整数");
  const struct {
    int edit, button;
    const char* text;
    // An empty text stands for an accepted value, for which no box may appear.
    QString box;  // empty: accepted
  } cases[] = {{weigh::kUpper[1], weigh::kSetUpper[1], "70000", upper},
               {weigh::kUpper[1], weigh::kSetUpper[1], "0", {}},
               {weigh::kGain, weigh::kSetGain, "0", {}},
               {weigh::kUpper[1], weigh::kSetUpper[1], "abc", upper},
               {weigh::kUpper[0], weigh::kFollow0, "65536", upper},
               {weigh::kGain, weigh::kSetGain, "70000", upper},
               {weigh::kGain, weigh::kSetGain, "", upper},
               {weigh::kSafeTime, m.row->setSafeTimeId, "70000", safe},
               {weigh::kSafeTime, m.row->setSafeTimeId, "abc", safe},
               {weigh::kSafeTime, m.row->setSafeTimeId, "3", {}},
               {weigh::kUpper[1], weigh::kSetUpper[1], "65535", {}}};
  // The cases share one page and one module, so boxes and frames are cleared before each. Their
  // order matters as well: upper value 1 takes first 0 and then 65535, and the checks after the
  // loop expect the last accepted values.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    SentFrames();
    kiv::setItemText(page, c.edit, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(page, c.button));
    const std::vector<QByteArray> frames = SentFrames();
    if (c.box.isEmpty()) {
      EXPECT_TRUE(m_boxes.messages().isEmpty());
      // Exactly one frame: an accepted value is written once and not read back.
      EXPECT_EQ(frames.size(), 1u);
    } else {
      EXPECT_EQ(m_boxes.messages(), QStringList{c.box});
      // A refused text must be stopped before anything reaches the bus, not merely reported.
      EXPECT_TRUE(frames.empty());
    }
  }
  // The refused 70000 and "abc" came before the 3, so the register holds the one accepted safe
  // time.
  EXPECT_EQ(Scalar(m.address, sSafeTime), 3u);
  EXPECT_EQ(Value(m.address, bAiAlmValHi, 1), 65535u);
}

// A write the module refuses leaves the page with what the module holds.
TEST_F(Temperature, RefusedWeighingWritesPutTheValueBack) {
  const WeighMember& m = kWeighMembers[1];
  // These values are what the page must return to, so they have to be in the module before it
  // opens.
  for (int ch = 0; ch < 6; ++ch) SetValue(m.address, bAiAlmValHi, ch, 1000);
  SetHolding(m.address, weigh::kFilterReg, 4);
  CWeighingPage* page = OpenWeighing(m);
  // Set only after the page is open: the start-up reads must succeed, or the page would have no
  // 1000 and no 4 to put back.
  WithModule(m.address, [](sim::SimModule& s, sim::CallModule&) { return s.faults.exception = 4; });
  kiv::setItemText(page, weigh::kUpper[2], QStringLiteral("2000"));
  ASSERT_TRUE(kiv::test::click(page, weigh::kSetUpper[2]));
  EXPECT_EQ(Text(page, weigh::kUpper[2]), QStringLiteral("1000"));
  // ValueOr(0) would give 0 if the page had dropped its value, so 1000 shows that the refusal left
  // the held value in place along with the text.
  EXPECT_EQ(page->m_UpperValue[2].ValueOr(0), 1000);
  kiv::setItemText(page, weigh::kUpper[0], QStringLiteral("300"));
  // The refused write covers all six channels, so each must end at 1000 in the edit, the held
  // value and the popup. Channel 0 must also lose the typed 300.
  ASSERT_TRUE(kiv::test::click(page, weigh::kFollow0));
  for (int ch = 0; ch < 6; ++ch) {
    EXPECT_EQ(Text(page, weigh::kUpper[size_t(ch)]), QStringLiteral("1000"));
    EXPECT_EQ(page->m_UpperValue[size_t(ch)].ValueOr(0), 1000);
    EXPECT_EQ(page->WavePopup()->Extent(ch), 1000);
  }
  // One row for the single channel and one for the write to all channels: failures are logged per
  // click, not per channel.
  EXPECT_EQ(LogCount(QStringLiteral("设置量程失败!")), 2);
  ASSERT_TRUE(kiv::test::choose(page, weigh::kFilter, 9));
  EXPECT_EQ(LogCount(QStringLiteral("设置滤波次数失败!")), 1);
  // The combo had already moved to 9 when the write was refused, so the page has to move it back
  // to 4.
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, weigh::kFilter)), 4);
}

TEST_F(Temperature, RelayFollowsOnlyWhatTheModuleTook) {
  const WeighMember& m = kWeighMembers[0];
  SetValue(m.address, bDoState, 2, 0);
  CWeighingPage* page = OpenWeighing(m);
  ASSERT_EQ(Relay(page, 2), kiv::PictureState::Off);
  ASSERT_TRUE(kiv::test::click(page, weigh::kRelay[2]));
  // The click turns 0 into 1, and both module and picture must follow.
  EXPECT_EQ(Value(m.address, bDoState, 2), 1u);
  EXPECT_EQ(Relay(page, 2), kiv::PictureState::On);
  // From here the module does not answer, so the click that would switch the relay off cannot be
  // confirmed and the picture has to stay on.
  SetSilent(m.address, true);
  ASSERT_TRUE(kiv::test::click(page, weigh::kRelay[2]));
  EXPECT_EQ(LogCount(QStringLiteral("设置开关量DO失败")), 1);
  EXPECT_EQ(Relay(page, 2), kiv::PictureState::On);
  // The held state must agree with the picture after the failure.
  EXPECT_EQ(page->m_RelayState.Value()[2], 1);
}

// Export: Channel0.. with "Unit" and "MaxValue"; the KS proposes the plain model's file.
// Import: 1234.9 writes 1234 and the edit keeps the file's text; a unit shows at once behind the
// weight while the combo keeps its choice; a channel the file does not list is left alone.
TEST_F(Temperature, SettingsFileCarriesUnitsAndUpperValues) {
  const WeighMember& m = kWeighMembers[2];
  // Channels 0 to 5 get 100 to 600, so a value in the file or the module can be traced to its
  // channel.
  for (int ch = 0; ch < 6; ++ch) SetValue(m.address, bAiAlmValHi, ch, 100 * (ch + 1));
  CWeighingPage* page = OpenWeighing(m);
  // Entry 1 is the "Kg" expected in the exported file. The other channels stay as they were.
  ASSERT_TRUE(kiv::test::choose(page, weigh::kUnit[1], 1));
  const QString exported = m_dir.filePath(QStringLiteral("out.ini"));
  m_boxes.answerPath(exported);
  ASSERT_TRUE(kiv::test::click(page, m.row->exportId));
  ASSERT_FALSE(m_boxes.requests().isEmpty());
  EXPECT_EQ(m_boxes.requests().last().file.fileName, QStringLiteral("QMR-3635.ini"));
  const kiv::Profile out(exported);
  EXPECT_EQ(out.sections(), (QStringList{"Channel0", "Channel1", "Channel2", "Channel3", "Channel4", "Channel5"}));
  EXPECT_EQ(out.keys(QStringLiteral("Channel1")), (QStringList{"Unit", "MaxValue"}));
  EXPECT_EQ(out.getString(QStringLiteral("Channel1"), QStringLiteral("Unit")), QStringLiteral("Kg"));
  EXPECT_EQ(out.getString(QStringLiteral("Channel5"), QStringLiteral("MaxValue")), QStringLiteral("600"));

  const QString in = m_dir.filePath(QStringLiteral("in.ini"));
  // Each section takes its own route: Channel0 has a unit and a fraction, Channel2 a number above
  // 65535 and Channel3 no number. Channel1 is left out, so its 200 must survive the import.
  kiv::Profile file(in);
  file.writeString(QStringLiteral("Channel0"), QStringLiteral("Unit"), QStringLiteral("N"));
  file.writeString(QStringLiteral("Channel0"), QStringLiteral("MaxValue"), QStringLiteral("1234.9"));
  file.writeString(QStringLiteral("Channel2"), QStringLiteral("MaxValue"), QStringLiteral("70000"));
  file.writeString(QStringLiteral("Channel3"), QStringLiteral("MaxValue"), QStringLiteral("abc"));
  m_boxes.clear();
  m_boxes.answerPath(in);
  ASSERT_TRUE(kiv::test::click(page, m.row->importId));
  EXPECT_EQ(Value(m.address, bAiAlmValHi, 0), 1234u);
  EXPECT_EQ(Text(page, weigh::kUpper[0]), QStringLiteral("1234.9"));
  EXPECT_EQ(page->WavePopup()->Extent(0), 1234);
  EXPECT_EQ(Value(m.address, bAiAlmValHi, 1), 200u);  // not in the file
  // Past the register: refused, not cut to 4464; no number: refused, not 0. One box names both.
  const QStringList boxes = m_boxes.messages();
  // Stops the test if no box came, since boxes[0] is read next.
  ASSERT_EQ(boxes.size(), 1);
  for (const char* named : {"[Channel2] MaxValue=70000", "[Channel3] MaxValue=abc"})
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(named)) && boxes[0].contains(in)) << named;
  // The refused channels keep their seeded values, 100 * (2 + 1) = 300 and 400.
  EXPECT_EQ(Value(m.address, bAiAlmValHi, 2), 300u);
  EXPECT_EQ(Value(m.address, bAiAlmValHi, 3), 400u);
  EXPECT_EQ(Text(page, weigh::kUpper[3]), QStringLiteral("400"));
  // At raw 65535 the weight equals the upper value, so the text shows which one is in use:
  // 1234.00, the number written, and not the 1234.9 still standing in the edit.
  HoldRaw(m.address, 0, 65535);
  Weigh(page);
  EXPECT_EQ(Text(page, weigh::kValue[0]), QStringLiteral("1234.00N"));
  EXPECT_EQ(kiv::comboItem(page, weigh::kUnit[0])->currentText(), QStringLiteral("g"));
}

// The rows: "Time" and AI0.. padded; weights without units; a hidden page's rows take every
// fresh reading while its displays keep the last shown one.
TEST_F(Temperature, WeighingRowsKeepComingWhileThePageIsHidden) {
  const WeighMember& m = kWeighMembers[0];
  // Raw 0 with an upper value of 1000 weighs -1000.00, the value the displays must keep once the
  // page is hidden.
  for (int ch = 0; ch < 4; ++ch) {
    SetValue(m.address, bAiAlmValHi, ch, 1000);
    HoldRaw(m.address, ch, 0);
  }
  CWeighingPage* page = OpenWeighing(m);
  ASSERT_TRUE(kiv::test::choose(page, weigh::kUnit[1], 1));
  const QString path = Record(page);
  Weigh(page);
  EXPECT_EQ(Text(page, weigh::kValue[1]), QStringLiteral("-1000.00Kg"));
  // Hidden before the raw value changes, so a display that shows 1000.00 could only have taken it
  // from a reading made while hidden.
  page->hide();
  HoldRaw(m.address, 0, 65535);
  kiv::setItemText(page, weigh::kInterval, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, m.row->startId));
  // Waits for the new weight to reach the file. Field 0 is the time, so field 1 is AI0.
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    const QStringList lines = kiv::test::RecordedLines(path);
    return !lines.isEmpty() && lines.last().split(QLatin1Char(','))[1].trimmed() == QStringLiteral("1000.00");
  }));
  ASSERT_TRUE(kiv::test::click(page, m.row->stopId));
  EXPECT_EQ(Text(page, weigh::kValue[0]), QStringLiteral("-1000.00g"));
  const QStringList lines = kiv::test::RecordedLines(path);
  // The header, at least one row with the old weight and at least one with the new.
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0", "AI1", "AI2", "AI3"}));
  // Empty pieces are dropped, so a comma at the end of a row does not count as a sixth field.
  const QStringList fields = lines.last().split(QLatin1Char(','), Qt::SkipEmptyParts);
  ASSERT_EQ(fields.size(), 5);
  // AI1 is the channel switched to Kg above, so a unit leaking into the rows would show here.
  EXPECT_EQ(fields[2].trimmed(), QStringLiteral("-1000.00"));  // the weight, no unit
  // Measured without trimming, so any padding counts towards the 19 characters.
  EXPECT_EQ(fields[0].size(), 19);
}

// A shown page shows every reading, and the popup gets a sample of each.
TEST_F(Temperature, WeighingDisplaysFollowEveryReading) {
  const WeighMember& m = kWeighMembers[0];
  CWeighingPage* page = OpenWeighing(m);
  page->show();
  kiv::setItemText(page, weigh::kInterval, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, m.row->startId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 8; }));
  ASSERT_TRUE(kiv::test::click(page, m.row->stopId));
  // A display update may still be queued when the stop click returns, so events are processed
  // before the two counts are compared.
  kiv::test::processEvents();
  EXPECT_EQ(page->ReadingsShown(), page->ReadingsTaken());
}

TEST_F(Temperature, OverlaySwitchesThePopupBetweenOneAndManyPanels) {
  CWeighingPage* page = OpenWeighing(kWeighMembers[1]);
  ASSERT_TRUE(kiv::test::click(page, kWeighMembers[1].row->showWaveId));
  EXPECT_TRUE(page->WavePopup()->isVisible());
  // The same button switches both ways. One panel for all channels exists only while overlay is
  // on; after the second click it must be gone and each of the six channels must have a panel
  // again.
  ASSERT_TRUE(kiv::test::click(page, weigh::kOverlay));
  EXPECT_EQ(page->WavePopup()->Arrangement(), 1);
  EXPECT_NE(page->WavePopup()->CombinedPanel(), nullptr);
  ASSERT_TRUE(kiv::test::click(page, weigh::kOverlay));
  EXPECT_EQ(page->WavePopup()->Arrangement(), 0);
  EXPECT_EQ(page->WavePopup()->CombinedPanel(), nullptr);
  for (int ch = 0; ch < 6; ++ch) EXPECT_NE(page->WavePopup()->SeparatePanel(ch), nullptr);
}
