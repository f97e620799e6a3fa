// A module that fails partway is never shown as answering: the sixteen-channel thermocouple and the
// weighing pages started on a silent module read what their start-up could not once it answers,
// and a silence while acquiring takes their readings back to "not read" with one log row.
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include "pages/base/CWaveFormPopupDlg.h"
#include "tests/support/FailWritesAt.h"

using namespace twtest;
using qmrmap::bAiAlmValHi;
using qmrmap::bAiRange;
using qmrmap::sAiTransformMode;
using qmrmap::sSafeTime;

namespace {

int Rows(const QString& path) {
  int n = 0;
  for (const QString& line : kiv::test::RecordedLines(path)) n += !line.isEmpty() && line[0].isDigit() ? 1 : 0;
  return n;
}

}  // namespace

// Started while silent, the page acquires on; once the module answers, the acquisition reads the
// settings the start-up could not, and the temperatures come with the range's unit. The columns
// are those fixed at Start (every channel, the enables not known then).
TEST_F(Temperature, ASixteenChannelPageStartedOnASilentModuleReadsItsSettingsOnceItAnswers) {
  for (const Tc16Member& m : kTc16Members) {
    SCOPED_TRACE(m.model);
    SetScalar(m.address, sSafeTime, 75);
    SetModuleEnables(m.address, 0x00FF);
    SetValue(m.address, bAiRange, 0, 18);  // T
    SetScalar(m.address, sAiTransformMode, 0);
    SetSilent(m.address, true);
    CTcInputPage* page = Open(m);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->ParamsComplete());
    const QString path = Record(page);
    page->show();
    kiv::setItemText(page, tc16::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
    SetSilent(m.address, false);
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      return page->ParamsComplete() && !Text(page, tc16::kValues[0]).isEmpty() && Rows(path) >= 2;
    }));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
    EXPECT_EQ(Text(page, tc16::kSafeTime), QStringLiteral("75"));
    EXPECT_EQ(kiv::comboItem(page, tc16::kRange)->currentText(), QStringLiteral("T型(-200～400℃)"));
    for (int ch = 0; ch < kTc16Channels; ++ch) {
      EXPECT_EQ(Checked(page, tc16::kChecks[ch]), ch < 8) << ch;
      EXPECT_EQ(Text(page, tc16::kFirstUnit + ch), ch < 8 ? QStringLiteral("℃") : QString()) << ch;
    }
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_GE(lines.size(), 2);
    const int columns = int(CsvLineFields(lines[0]).size());
    EXPECT_EQ(columns, 1 + kTc16Channels);
    for (const QString& line : lines.mid(1)) EXPECT_EQ(int(CsvLineFields(line).size()), columns) << line.toStdString();
    ClosePage(page);
  }
}

// One refused read of the enables: the channels' units are not shown (a unit is its channel's on
// a channel that is on), the range read is.
TEST_F(Temperature, ASixteenChannelPageWhoseEnableReadIsRefusedShowsNoUnits) {
  const Tc16Member& m = kTc16Members[0];
  WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) {
    s.attach(std::make_unique<kiv::test::FailReadsAt>(tc16::kEnableReg, 1));
  });
  CTcInputPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  EXPECT_GE(kiv::comboItem(page, tc16::kRange)->currentIndex(), 0);
  for (int ch = 0; ch < kTc16Channels; ++ch) EXPECT_EQ(Text(page, tc16::kFirstUnit + ch), QString()) << ch;
  EXPECT_EQ(LogCount(QStringLiteral("获取AI通道使能状态失败！")), 1);
}

// Started while silent, the weighing page reads the upper values, safe time and filter count
// once the module answers, and weighs. Then silent while acquiring: no weight and no code, no
// row, one log row for the run; the weights come back with the module.
TEST_F(Temperature, AWeighingPageStartedOnASilentModuleWeighsOnceItAnswersAndNotWhileSilent) {
  for (const WeighMember& m : kWeighMembers) {
    SCOPED_TRACE(m.model);
    ClearLog();
    SetScalar(m.address, sSafeTime, 50);
    for (int ch = 0; ch < m.channels; ++ch) {
      SetValue(m.address, bAiAlmValHi, ch, 1000);
      HoldRaw(m.address, ch, 65535);
    }
    SetHolding(m.address, weigh::kFilterReg, 7);
    SetSilent(m.address, true);
    CWeighingPage* page = OpenWeighing(m);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->ParamsComplete());
    const QString path = Record(page);
    page->show();
    kiv::setItemText(page, weigh::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, m.row->startId));
    SetSilent(m.address, false);
    // A pass that began while the module was still silent misses its settings: the next asks again.
    ASSERT_TRUE(kiv::test::waitUntil(
        [&] { return Text(page, weigh::kValue[0]) == QStringLiteral("1000.00g") && page->ParamsComplete(); }));
    EXPECT_EQ(Text(page, weigh::kSafeTime), QStringLiteral("50"));
    EXPECT_EQ(Text(page, weigh::kUpper[size_t(m.channels - 1)]), QStringLiteral("1000"));
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, weigh::kFilter)), 7);
    EXPECT_EQ(page->WavePopup()->Extent(0), 1000);

    ClearLog();
    SetSilent(m.address, true);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, weigh::kValue[0]).isEmpty(); }));
    const int rows = Rows(path), logged = LogCount(QStringLiteral("读取数据失败！"));
    const int taken = page->ReadingsTaken();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsTaken() >= taken + 3; }));
    for (int ch = 0; ch < m.channels; ++ch) {
      EXPECT_EQ(Text(page, weigh::kValue[size_t(ch)]), QString()) << ch;
      EXPECT_EQ(Text(page, weigh::kRaw[size_t(ch)]), QString()) << ch;
    }
    EXPECT_EQ(Rows(path), rows);
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(LogCount(QStringLiteral("读取数据失败！")), 1) << "one row for the run";
    SetSilent(m.address, false);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, weigh::kValue[0]) == QStringLiteral("1000.00g"); }));
    ASSERT_TRUE(kiv::test::click(page, m.row->stopId));
    ClosePage(page);
  }
}

// A relay whose state the start-up could not read: a click while the module is silent writes
// nothing (a row); once it answers, the click turns over the state the module holds.
TEST_F(Temperature, AWeighingRelayNeverReadIsReadBeforeItsClickTurnsItOver) {
  const WeighMember& m = kWeighMembers[0];
  ASSERT_GT(m.relays, 0);
  SetValue(m.address, qmrmap::bDoState, 0, 1);
  SetSilent(m.address, true);
  CWeighingPage* page = OpenWeighing(m);
  ASSERT_NE(page, nullptr);
  ClearLog();
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, weigh::kRelay[0]));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取DO输出状态失败!")});
  for (const QByteArray& f : SentFrames()) EXPECT_NE(uint8_t(f[1]), 15) << "no coil written";
  SetSilent(m.address, false);
  ASSERT_TRUE(kiv::test::click(page, weigh::kRelay[0]));
  EXPECT_EQ(Value(m.address, qmrmap::bDoState, 0), 0u) << "the module's on turned off";
  ClosePage(page);
}
