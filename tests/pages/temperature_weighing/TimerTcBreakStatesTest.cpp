// The timer-polled pages of this family whose temperature inputs depend on their break states
// (QMR-3338, QMR-3766): what a channel shows and records while those states are not read.
#include "pages/base/CSaveDataDlg_csv.h"
#include "tests/pages/temperature_weighing/TimerTcFixture.h"
#include "tests/support/ReplyFaults.h"

#include <mutex>

using namespace twtest;
using namespace qmrmap;

// A refused break-state read while acquiring: a temperature channel's value depends on its break
// state, so it shows and records nothing (not a reading of an input that may be open); a voltage
// channel still shows its reading; the run of refusals is one row, and the value comes back with
// the next break states read.
TEST_F(TimerTc, TemperatureChannelsShowNoValueWhileTheirBreakStatesAreNotRead) {
  struct Case {
    uint32_t code;
    int address;
    int32_t voltageRange;
  };
  for (const Case c : {Case{0x3338, kAddr3338, 2}, Case{0x3766, kAddr3766, 13}}) {
    SCOPED_TRACE(c.code);
    ClearLog();
    SetValue(c.address, bAiRange, 0, 17);  // K
    SetValue(c.address, bAiRange, 1, c.voltageRange);
    for (int ch = 0; ch < 2; ++ch) HoldRaw(c.address, ch, 32768);
    auto* page = Open<CTimerAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    const auto spans = kiv::test::FailedReadSpans(*m_bus, c.address);
    const auto refuseBreaks = [&](bool refused) {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      if (refused) *spans = {{blockAddr(bAiBurnout, 0), kBlockStride}};
      else spans->clear();
    };
    kiv::test::TempDir dir;
    const QString path = dir.file("breaks.csv");
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    const int tc = page->ModelRow().valueIds[0], voltage = page->ModelRow().valueIds[1];
    refuseBreaks(true);
    StartManual(page);
    for (int tick = 0; tick < 2; ++tick) {
      ASSERT_TRUE(Tick(page));
      EXPECT_EQ(Text(page, tc), QString()) << tick;
      EXPECT_FALSE(Text(page, voltage).isEmpty()) << tick;
    }
    EXPECT_EQ(LogCount(QStringLiteral("获取断偶状态失败!")), 1) << LogTexts().join('|').toStdString();
    refuseBreaks(false);
    ASSERT_TRUE(Tick(page));
    EXPECT_FALSE(Text(page, tc).isEmpty());
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    const qsizetype field = PadCsvField(QString()).size();
    for (int row = 1; row <= 2; ++row) {
      EXPECT_EQ(lines[row].mid(field, field), PadCsvField(QString())) << lines[row].toStdString();
      EXPECT_NE(lines[row].mid(2 * field, field), PadCsvField(QString())) << lines[row].toStdString();
    }
    EXPECT_NE(lines[3].mid(field, field), PadCsvField(QString())) << lines[3].toStdString();
    ClosePage(page);
  }
}
