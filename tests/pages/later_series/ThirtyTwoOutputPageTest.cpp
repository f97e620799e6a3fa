// The 32-output page: the parameter pass into the channel records, lamp switching, the
// safe-communication time, acquisition at an interval and its DO CSV rows.
#include "dialogs/digital/CDO_Mode.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/later_series/CQMR35642.h"
#include "platform/CodePage.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"

#include <mutex>

using namespace later;
using namespace qmrmap;
using P = CQMR35642;

namespace {

constexpr uint32_t kCode35642 = 0xC8CEE610;
constexpr int kAddress = 9;
constexpr int kFirstLamp = 57350, kParamConfig = 2196, kStartStop = 1584, kInterval = 1282, kSafeTime = 1283,
              kSetSafeTime = 1351, kSafeMode = 2449;

class ThirtyTwoOutputs : public LaterSeries {
 protected:
  ThirtyTwoOutputs() { m_modules.push_back({kAddress, kCode35642, nullptr, ""}); }
  P* Open() {
    P* p = MakePage<P>(kCode35642, kAddress);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamsRead(); }));
    return p;
  }
  static kiv::PictureState Shown(P* p, int ch) { return kiv::itemAs<kiv::StatePicture>(p, kFirstLamp + ch)->state(); }
  // The data lines (not the header) once there are at least n.
  QStringList WaitForRows(P* p, int n) {
    QStringList rows;
    kiv::test::waitUntil([&] {
      rows = kiv::test::RecordedLines(p->Recorder()->GetPath(P::kDOKind));
      rows.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("Time")); });
      return int(rows.size()) >= n;
    });
    return rows;
  }
  kiv::test::TempDir m_dir;
};

// The pass fills the records' mode, state, safe, power-on and both delay fields (32-bit delays,
// high-order register first), brackets itself in the log, and the lamps show the states.
TEST_F(ThirtyTwoOutputs, TheParameterPassFillsTheChannelRecords) {
  SetValue(kAddress, bDoMode, 2, 3);
  SetValue(kAddress, bDoState, 31, 1);
  SetValue(kAddress, bDoSafe, 20, 1);
  SetValue(kAddress, bDoPowerOn, 5, 1);
  SetValue(kAddress, bDoDelayHL, 3, 70000);
  SetValue(kAddress, bDoDelayLH, 30, 123456);
  SetScalar(kAddress, sSafeTime, 60);
  P* p = Open();
  EXPECT_EQ(p->Record(2).nMode, 3);
  EXPECT_EQ(p->Record(31).nState, 1);
  EXPECT_EQ(p->Record(20).nSafeValue, 1);
  EXPECT_EQ(p->Record(5).nPowerOnValue, 1);
  EXPECT_EQ(p->Record(3).nHighToLowDelay, 70000);
  EXPECT_EQ(p->Record(30).nLowToHighDelay, 123456);
  EXPECT_EQ(p->Record(0).bHasMode + p->Record(0).bHasAlarm + p->Record(0).bHasLowToHighDelay +
                p->Record(0).bHasSafePowerOn, 4);
  EXPECT_EQ(Shown(p, 31), kiv::PictureState::On);
  EXPECT_EQ(Shown(p, 30), kiv::PictureState::Off);
  EXPECT_EQ(kiv::itemText(p, kSafeTime), "60");
  EXPECT_EQ(kiv::itemText(p, kInterval), "1000");
  EXPECT_FALSE(kiv::itemAs<QWidget>(p, kSafeMode)->isEnabled());
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取界面参数......"), QStringLiteral("停止读取界面参数......")}));
  // The window's DO mode rows offer this model's three modes by the page's model text.
  EXPECT_EQ(CDO_Mode::Coding(p->Record(2), p->m_strModel).texts.size(), 3);
  ASSERT_TRUE(kiv::test::click(p, kParamConfig));
  ASSERT_NE(p->ParamWindow(), nullptr);
  EXPECT_FALSE(kiv::itemAs<QWidget>(p, kParamConfig)->isEnabled());
}

// A click switches the output; a refused write is logged and the lamp keeps the state it showed.
TEST_F(ThirtyTwoOutputs, ALampClickSwitchesAndAFailedWriteKeepsTheLamp) {
  SetValue(kAddress, bDoState, 17, 1);
  P* p = Open();
  ASSERT_EQ(Shown(p, 17), kiv::PictureState::On);
  Refuse(kAddress, true);
  ASSERT_TRUE(kiv::test::click(p, kFirstLamp + 17));
  Refuse(kAddress, false);
  EXPECT_EQ(LogCount(QStringLiteral("设置DO状态失败!")), 1);
  EXPECT_EQ(Shown(p, 17), kiv::PictureState::On);
  EXPECT_EQ(Value(kAddress, bDoState, 17), 1u);
  ASSERT_TRUE(kiv::test::click(p, kFirstLamp + 17));
  EXPECT_EQ(Value(kAddress, bDoState, 17), 0u);
  EXPECT_EQ(Shown(p, 17), kiv::PictureState::Off);
  ASSERT_TRUE(kiv::test::click(p, kFirstLamp + 17));
  EXPECT_EQ(Value(kAddress, bDoState, 17), 1u);
}

// A half of the states and the power-on states not read: those lamps keep the not-read picture and
// a click on one writes nothing; the records keep no value the module did not give.
TEST_F(ThirtyTwoOutputs, StatesNotReadKeepTheirLampsAndAreNotSwitched) {
  SetValue(kAddress, bDoState, 20, 1);
  SetValue(kAddress, bDoState, 3, 1);
  SetValue(kAddress, bDoPowerOn, 3, 1);
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(blockAddr(bDoState, 16), 16);
    spans->emplace_back(blockAddr(bDoPowerOn, 0), kBlockStride);
  }
  P* p = MakePage<P>(kCode35642, kAddress);
  ASSERT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamsRead(); }));
  EXPECT_EQ(Shown(p, 3), kiv::PictureState::On);
  EXPECT_EQ(Shown(p, 20), kiv::PictureState::Unknown);
  EXPECT_EQ(LogCount(QStringLiteral("获取上电值失败!")), 1) << "both halves failing are one row";
  Frames();
  ASSERT_TRUE(kiv::test::click(p, kFirstLamp + 20));
  EXPECT_TRUE(Written().empty());
  EXPECT_EQ(Value(kAddress, bDoState, 20), 1u);
  EXPECT_EQ(Shown(p, 20), kiv::PictureState::Unknown);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  ASSERT_TRUE(kiv::test::type(p, kInterval, QStringLiteral("50")));
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown(p, 20) == kiv::PictureState::On; }));
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
}

// While acquiring, a half whose read is refused shows its lamps not read (not the last states), the
// other half what it read; once answered, the states again.
TEST_F(ThirtyTwoOutputs, AHalfRefusedWhileAcquiringShowsItsLampsNotRead) {
  SetValue(kAddress, bDoState, 20, 1);
  SetValue(kAddress, bDoState, 3, 1);
  P* p = MakePage<P>(kCode35642, kAddress);
  ASSERT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamsRead(); }));
  ASSERT_TRUE(kiv::test::type(p, kInterval, QStringLiteral("50")));
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
  ASSERT_EQ(Shown(p, 20), kiv::PictureState::On);
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  const auto refuse = [&](bool on) {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
    if (on) spans->emplace_back(blockAddr(bDoState, 16), 16);
  };
  refuse(true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown(p, 20) == kiv::PictureState::Unknown; }));
  EXPECT_EQ(Shown(p, 3), kiv::PictureState::On);
  refuse(false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Shown(p, 20) == kiv::PictureState::On; }));
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
}

TEST_F(ThirtyTwoOutputs, TheSafeTimeIsCheckedBeforeItIsWritten) {
  P* p = Open();
  for (const char* text : {"abc", "70000"}) {
    SCOPED_TRACE(text);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(p, kSafeTime, QString::fromUtf8(text)));
    Frames();
    ASSERT_TRUE(kiv::test::click(p, kSetSafeTime));
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
  }
  ASSERT_TRUE(kiv::test::type(p, kSafeTime, QStringLiteral("300")));
  ASSERT_TRUE(kiv::test::click(p, kSetSafeTime));
  EXPECT_EQ(Scalar(kAddress, sSafeTime), 300u);
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty());
}

// While recording, every cycle writes a row that matches the header: 33 fields of 20 bytes, the
// time then the 32 states. Stopping and starting again sends the header again.
TEST_F(ThirtyTwoOutputs, AcquisitionRecordsHeaderAndRowsOfThirtyThreeFields) {
  SetValue(kAddress, bDoState, 0, 1);
  SetValue(kAddress, bDoState, 31, 1);
  P* p = Open();
  ASSERT_TRUE(kiv::test::type(p, kInterval, QStringLiteral("0")));
  kiv::test::RecordTo(p->Recorder(), m_boxes, m_dir.file(QStringLiteral("outputs.csv")));
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
  EXPECT_FALSE(kiv::itemAs<QWidget>(p, kInterval)->isEnabled());
  EXPECT_FALSE(kiv::itemAs<QWidget>(p, kParamConfig)->isEnabled());
  const QStringList rows = WaitForRows(p, 2);
  ASSERT_GE(rows.size(), 2);
  const QStringList lines = kiv::test::RecordedLines(p->Recorder()->GetPath(P::kDOKind));
  EXPECT_EQ(lines.front(), P::CsvHeader());
  for (const QString& line : {lines.front(), rows.front()}) {
    EXPECT_EQ(kiv::codepage::toCp936(line).size(), 33 * 20);
    EXPECT_EQ(line.count(QLatin1Char(',')), 33);
  }
  const QStringList fields = rows.front().split(QLatin1Char(','));
  EXPECT_EQ(fields[1].trimmed(), "1");
  EXPECT_EQ(fields[2].trimmed(), "0");
  EXPECT_EQ(fields[32].trimmed(), "1");
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
  EXPECT_FALSE(p->IsAcquiring());
  EXPECT_TRUE(kiv::itemAs<QWidget>(p, kInterval)->isEnabled());
  EXPECT_TRUE(kiv::itemAs<QWidget>(p, kParamConfig)->isEnabled());
  const qsizetype recorded = kiv::test::RecordedLines(p->Recorder()->GetPath(P::kDOKind)).size();
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    return kiv::test::RecordedLines(p->Recorder()->GetPath(P::kDOKind)).size() > recorded;
  }));
  EXPECT_EQ(kiv::test::RecordedLines(p->Recorder()->GetPath(P::kDOKind)).count(P::CsvHeader()), 1)
      << "the next start's rows go on under the file's one header";
}

// A start on a silent module: the safe time its pass could not read is asked again by the next
// "开始采集" once the module answers.
TEST_F(ThirtyTwoOutputs, AStartAfterAFailedStartReadsTheSafeTime) {
  SetScalar(kAddress, qmrmap::sSafeTime, 60);
  SetSilent(kAddress, true);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(kiv::itemText(p, kSafeTime), QString());
  SetSilent(kAddress, false);
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p, kSafeTime) == QStringLiteral("60"); }));
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
}

// "停止采集" during the first parameter pass does not cut it: the pass ends, and a later start
// reads the outputs.
TEST_F(ThirtyTwoOutputs, StopDuringTheFirstPassThenStartReadsAgain) {
  SetValue(kAddress, bDoState, 9, 1);
  SetSilent(kAddress, true);
  P* p = MakeStillReading<P>(kCode35642, kAddress);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->IsParamReadRunning());
  EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, kFirstLamp + 9)->shownPicture(), m_pictures.m_hbmDONone)
      << "not read yet: the grey output picture";
  p->OnBnClickedStartStop();  // the page is still disabled while it reads: the handler itself
  p->OnBnClickedStartStop();
  EXPECT_TRUE(p->IsParamReadRunning());
  SetSilent(kAddress, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }));
  EXPECT_EQ(p->Cycles(), 0);
  ASSERT_TRUE(kiv::test::click(p, kStartStop));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Cycles() >= 1 && Shown(p, 9) == kiv::PictureState::On; }));
}

}  // namespace
