// The six-channel temperature pages against simulated modules: boxes that are the module's AD
// channel enables, break markers and CSV fields of the paced page and of the timer page, channel 0's
// range followed by all, and the safe time.
#include "pages/base/AnalogRange.h"
#include "tests/pages/analog_in_1/ThermocoupleFixture.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"

using namespace tctest;

namespace {

constexpr int kSix = 6;

class SixChannel : public Thermocouple {
 protected:
  CThermocouplePage* OpenSix(int address) {
    CThermocouplePage* page = Open(address, address == kSixC ? 0x3374C : 0x3374D);
    if (page) page->show();  // a hidden paced page shows no readings
    return page;
  }
  // Records into path and takes at least one reading: paced back to back, or one timer tick.
  void AcquireOnce(CThermocouplePage* page, const QString& path, bool paced) {
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    if (paced) {
      kiv::setItemText(page, tc::kInterval, QStringLiteral("0"));
      ASSERT_TRUE(kiv::test::click(page, tc::kStart));
      ASSERT_TRUE(Readings(page, 2));
    } else {
      StartManual(page);
      ASSERT_TRUE(Tick(page));
    }
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
  }
};

TEST_F(SixChannel, TheBoxesAreTheModulesADEnablesAndAllOffWritesSixZeros) {
  for (int address : {kSixC, kSixD}) {
    SCOPED_TRACE(address);
    SetValue(address, qmrmap::bAiEnable, 4, 0);
    CThermocouplePage* page = OpenSix(address);
    ASSERT_NE(page, nullptr);
    for (int c = 0; c < kSix; ++c)
      EXPECT_EQ(kiv::isChecked(page, tc::kChecks[c]), c == 4 ? kiv::BST_UNCHECKED : kiv::BST_CHECKED) << c;
    EXPECT_EQ(kiv::item(page, tc::kChecks[6]), nullptr);
    for (int c = 0; c < kSix; ++c)
      if (c != 4) {
        ASSERT_TRUE(kiv::test::click(page, tc::kChecks[c]));
      }
    for (int c = 0; c < kSix; ++c) EXPECT_EQ(Value(address, qmrmap::bAiEnable, c), 0u) << c;
    float mn = 0, mx = 0;
    QString unit;
    if (!GetRangeLimits(0, mn, mx, unit)) mn = mx = 0;
    EXPECT_EQ(page->WaveRange().nMode, 0);  // no channel: the common range of code 0
    EXPECT_FLOAT_EQ(page->WaveRange().fMax, mx);
    EXPECT_FLOAT_EQ(page->WaveRange().fMin, mn);
    EXPECT_FALSE(page->WaveForm()->IsShown(0));
    ASSERT_TRUE(kiv::test::click(page, tc::kChecks[3]));
    EXPECT_EQ(Value(address, qmrmap::bAiEnable, 3), 1u);
    EXPECT_FLOAT_EQ(page->WaveRange().fMax, address == kSixC ? 600 : 200);
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
    SetSilent(address, true);
    ASSERT_TRUE(kiv::test::click(page, tc::kChecks[3]));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("使能AD失败")});
    ClearLog();
    ClosePage(page);
  }
}

// Enables the module did not give: the boxes show no state and every channel is still shown and
// recorded; a click reads the enables first and writes only once they are read, the others as the
// module keeps them.
TEST_F(SixChannel, UnreadEnablesShowNoStateAndAClickReadsThemFirst) {
  for (int address : {kSixC, kSixD}) {
    SCOPED_TRACE(address);
    SetValue(address, qmrmap::bAiEnable, 4, 0);
    auto spans = std::make_shared<kiv::test::ReadSpans>(
        kiv::test::ReadSpans{{qmrmap::blockAddr(qmrmap::bAiEnable, 0), 2 * qmrmap::kMaxChannels}});
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsIn>(spans));
      return 0;
    });
    CThermocouplePage* page = OpenSix(address);
    ASSERT_NE(page, nullptr);
    for (int c = 0; c < kSix; ++c) EXPECT_EQ(kiv::isChecked(page, tc::kChecks[c]), kiv::BST_INDETERMINATE) << c;
    kiv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("unread.csv"));
    AcquireOnce(page, path, address == kSixC);
    EXPECT_FALSE(Text(page, tc::kValues[4]).isEmpty()) << "a channel of unread enable is shown";
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].contains(QStringLiteral("AI5("))) << lines[0].toStdString();
    ClearLog();
    SentFrames();
    ASSERT_TRUE(kiv::test::click(page, tc::kChecks[2]));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取AI通道使能状态失败")});
    for (const QByteArray& f : SentFrames()) EXPECT_TRUE(f.size() < 2 || (f[1] != 6 && f[1] != 16)) << "a write";
    for (int c = 0; c < kSix; ++c) EXPECT_EQ(kiv::isChecked(page, tc::kChecks[c]), kiv::BST_INDETERMINATE) << c;
    WithModule(address, [&](sim::SimModule&, sim::CallModule&) {
      spans->clear();
      return 0;
    });
    ASSERT_TRUE(kiv::test::click(page, tc::kChecks[2]));  // no state -> ticked: AI2 on
    for (int c = 0; c < kSix; ++c) {
      EXPECT_EQ(Value(address, qmrmap::bAiEnable, c), c == 4 ? 0u : 1u) << c;
      EXPECT_EQ(kiv::isChecked(page, tc::kChecks[c]), c == 4 ? kiv::BST_UNCHECKED : kiv::BST_CHECKED) << c;
    }
    ASSERT_TRUE(kiv::test::click(page, tc::kChecks[2]));  // a read box is on or off only
    EXPECT_EQ(kiv::isChecked(page, tc::kChecks[2]), kiv::BST_UNCHECKED);
    EXPECT_EQ(Value(address, qmrmap::bAiEnable, 2), 0u);
    ClearLog();
    ClosePage(page);
  }
}

// Channel 1 is reported open, channel 0 reads 30000 in its range.
TEST_F(SixChannel, OpenInputsAndCsvFieldsFollowEachPagesRule) {
  struct Case {
    int address;
    int32_t code0;
    const char* open;      // channel 1's text
    bool unitInCsv;        // the CSV field is the whole text with its unit
  };
  const Case cases[] = {{kSixC, 32, "8888.88", false}, {kSixD, 35, "8888.8", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    CThermocouplePage* page = OpenSix(c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->RangeCode(0), c.code0);
    HoldRaw(c.address, 0, 30000);
    for (int ch = 2; ch < kSix; ++ch) ASSERT_TRUE(kiv::test::click(page, tc::kChecks[ch]));
    kiv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("six.csv"));
    AcquireOnce(page, path, c.address == kSixC);
    QString withUnit;
    const float value = FormatRangeValue(uint32_t(c.code0), 30000, withUnit);
    const QString shown0 = c.unitInCsv ? withUnit : QString::asprintf("%0.2f", double(value));
    EXPECT_EQ(Text(page, tc::kValues[0]), shown0);
    EXPECT_EQ(Text(page, tc::kValues[1]), QString::fromUtf8(c.open));
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(℃)", "AI1(℃)"}));
    EXPECT_TRUE(lines.last().endsWith(PadCsvField(shown0) + PadCsvField(QString::fromUtf8(c.open))))
        << lines.last().toStdString();
    EXPECT_EQ(lines.last().mid(13, 1), QStringLiteral("-"));
    ClosePage(page);
  }
}

TEST_F(SixChannel, AnOpenInputOfTheTimerPageRecordsTheRangeMaximumInTheWaveform) {
  CThermocouplePage* page = OpenSix(kSixD);
  ASSERT_NE(page, nullptr);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  const std::vector<double> samples = page->WaveForm()->Samples(1);
  ASSERT_FALSE(samples.empty());
  EXPECT_DOUBLE_EQ(samples.back(), 200.0);
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
}

TEST_F(SixChannel, ChannelZerosRangeIsFollowedByAllAndTheSafeTimeIsSet) {
  SetScalar(kSixC, qmrmap::sSafeTime, 50);
  CThermocouplePage* page = OpenSix(kSixC);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, tc::kSafeTime), QStringLiteral("50"));
  ASSERT_TRUE(kiv::test::choose(page, tc::kRanges[0], RangeIndex(kModel3374C.ranges, 64)));
  EXPECT_EQ(Value(kSixC, qmrmap::bAiRange, 0), 64u);
  EXPECT_EQ(Value(kSixC, qmrmap::bAiRange, 3), 32u);
  ASSERT_TRUE(kiv::test::click(page, tc::kFollowChannel0));
  for (int c = 0; c < kSix; ++c) {
    EXPECT_EQ(Value(kSixC, qmrmap::bAiRange, c), 64u) << c;
    EXPECT_EQ(page->RangeCode(c), 64) << c;
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tc::kRanges[c])), RangeIndex(kModel3374C.ranges, 64)) << c;
  }
  ASSERT_TRUE(kiv::test::type(page, tc::kSafeTime, QStringLiteral("120")));
  ASSERT_TRUE(kiv::test::click(page, tc::kSetSafeTime));
  EXPECT_EQ(Scalar(kSixC, qmrmap::sSafeTime), 120u);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  SetSilent(kSixC, true);
  // Channel 0's entry changed but not written: the refused writes leave every channel on the range
  // the module holds.
  kiv::setComboSelection(kiv::comboItem(page, tc::kRanges[0]), RangeIndex(kModel3374C.ranges, 32));
  ASSERT_TRUE(kiv::test::click(page, tc::kFollowChannel0));
  for (int c = 0; c < kSix; ++c) {
    EXPECT_EQ(page->RangeCode(c), 64) << c;
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tc::kRanges[c])), RangeIndex(kModel3374C.ranges, 64)) << c;
  }
  ASSERT_TRUE(kiv::test::click(page, tc::kSetSafeTime));
  EXPECT_EQ(LogCount(QStringLiteral("修改输入量程失败")), kSix);
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信时间失败")), 1);
  EXPECT_EQ(LogModel(QStringLiteral("设置安全通信时间失败")), QStringLiteral("QMR-3374C"));
}

// A refused safe-time write whose read again fails too puts the edit back on the time the page
// read or the module took before, never empty while the page had one.
TEST_F(SixChannel, ARefusedSafeTimeGoesBackToTheTimeReadBefore) {
  for (int address : {kSixC, kSixD}) {
    SCOPED_TRACE(address);
    SetScalar(address, qmrmap::sSafeTime, 50);
    CThermocouplePage* page = OpenSix(address);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Text(page, tc::kSafeTime), QStringLiteral("50"));
    const auto set = [&](const char* text, bool silent) {
      SetSilent(address, silent);
      EXPECT_TRUE(kiv::test::type(page, tc::kSafeTime, QString::fromUtf8(text)));
      EXPECT_TRUE(kiv::test::click(page, tc::kSetSafeTime));
      SetSilent(address, false);
    };
    ClearLog();
    set("120", true);
    EXPECT_EQ(Text(page, tc::kSafeTime), QStringLiteral("50")) << "the time read at opening";
    EXPECT_EQ(LogCount(QStringLiteral("设置安全通信时间失败")), 1);
    set("80", false);
    EXPECT_EQ(Scalar(address, qmrmap::sSafeTime), 80u);
    set("90", true);
    EXPECT_EQ(Text(page, tc::kSafeTime), QStringLiteral("80")) << "the time the module took";
    EXPECT_EQ(Scalar(address, qmrmap::sSafeTime), 80u);
    ClosePage(page);
  }
}

}  // namespace
