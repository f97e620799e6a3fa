// The QMR-3142 AI tab with an enable or alarm mode not read, and its rows when enables change
// while recording.
#include "pages/base/ReadingState.h"
#include "pages/later_series/CQMR3142.h"
#include "pages/later_series/CQMR3142_AI.h"
#include "pages/later_series/CQMR3142_AI_Set.h"
#include "pages/later_series/CQMR3142_AO.h"
#include "pages/later_series/CQMR3142_DI.h"
#include "platform/StatePicture.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"

#include <mutex>

using namespace later;
using namespace qmrmap;
namespace mixed = kiv::later_series::mixed;
namespace setids = kiv::later_series::mixed::setids;

namespace {
namespace mixed_ai_tab_not_read_test {

constexpr uint32_t kCode3142 = 0x3142;
constexpr int kAddress = 62;

class MixedAITab : public LaterSeries {
 protected:
  MixedAITab() { m_modules.push_back({kAddress, kCode3142, nullptr, ""}); }

  CQMR3142* Open() {
    auto* p = MakePage<CQMR3142>(kCode3142, kAddress);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] {
      return !kiv::IsReading(p) && p->AITab()->SettingsArrived() && p->AOTab()->ReadsShown() > 0 &&
             p->DITab()->FirstPassShown();
    }));
    return p;
  }
  kiv::test::TempDir m_dir;
};

// A channel whose enable or alarm mode was not read shows no alarm lamp, also once the module
// accepted "清报警状态" (its state is then 0, but the channel may not be one that alarms).
TEST_F(MixedAITab, AChannelWithItsEnableOrAlarmModeNotReadShowsNoLamp) {
  const struct {
    const char* name;
    int firstReg;
    int count;
  } cases[] = {
      {"enables", qmrmap::blockAddr(qmrmap::bAiEnable, 0), 2 * mixed::kChannels},
      {"alarm modes", mixed::regs::kAlarmMode, mixed::kChannels},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int ch = 0; ch < mixed::kChannels; ++ch) SetValue(kAddress, bAiAlmModeHi, ch, mixed::kLatched);
    auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->emplace_back(c.firstReg, c.count);
    }
    CQMR3142* p = Open();
    ASSERT_NE(p, nullptr);
    p->show();
    CQMR3142_AI* ai = p->AITab();
    ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_CLEAR_ALARM));
    ASSERT_EQ(LogCount(QStringLiteral("清AI报警状态成功")), 1);
    for (int ch = 0; ch < mixed::kChannels; ++ch) {
      SCOPED_TRACE(ch);
      const auto* lamp = kiv::itemAs<kiv::StatePicture>(ai, CQMR3142_AI::IDC_LAMP[size_t(ch)]);
      EXPECT_EQ(lamp->state(), kiv::PictureState::Unknown);
      EXPECT_EQ(kiv::itemText(ai, CQMR3142_AI::IDC_VALUE[size_t(ch)]), QString());
    }
    ClosePage(p);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
    }
    ClearLog();
  }
}

// A re-read of the settings ("获取配置参数") reads no alarm state: the lamps and states stay as the
// last display read them (not a cleared state the module never gave).
TEST_F(MixedAITab, ARereadOfTheSettingsKeepsTheAlarmStatesRead) {
  for (int ch = 0; ch < mixed::kChannels; ++ch) SetValue(kAddress, bAiAlmModeHi, ch, mixed::kLatched);
  SetValue(kAddress, bAiAlmStatHi, 1, 1);
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  p->show();
  CQMR3142_AI* ai = p->AITab();
  CQMR3142_AI_Set* set = ai->SettingsDialog();
  const auto lamp = [&](int ch) { return kiv::itemAs<kiv::StatePicture>(ai, CQMR3142_AI::IDC_LAMP[size_t(ch)])->state(); };
  ASSERT_TRUE(kiv::test::type(ai, CQMR3142_AI::IDC_INTERVAL, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lamp(1) == kiv::PictureState::On; }));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  const int reads = set->ReadsShown();
  ASSERT_TRUE(kiv::test::click(set, setids::kGetParams));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return set->ReadsShown() > reads; }));
  EXPECT_EQ(lamp(1), kiv::PictureState::On);
  EXPECT_EQ(ai->AlarmState(1).ValueOr(-1), 1);
  EXPECT_EQ(lamp(0), kiv::PictureState::Off);
}

// Rows keep the header's columns when a channel is switched off in the settings window while
// recording: the channel's fields are then empty.
TEST_F(MixedAITab, RowsKeepTheHeadersColumnsWhenAChannelIsSwitchedOff) {
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  p->show();
  CQMR3142_AI* ai = p->AITab();
  CQMR3142_AI_Set* set = ai->SettingsDialog();
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_CONFIG));  // the window stays open while acquiring
  const QString path = m_dir.file(QStringLiteral("switched.csv"));
  kiv::test::RecordTo(ai->Recorder(), m_boxes, path);
  ASSERT_TRUE(kiv::test::type(ai, CQMR3142_AI::IDC_INTERVAL, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
  const QString header = ai->CsvHeader();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ai->Cycles() >= 2; }));
  ASSERT_TRUE(kiv::test::click(set, setids::kEnable[1]));
  ASSERT_EQ(kiv::isChecked(set, setids::kEnable[1]), kiv::BST_UNCHECKED);
  ASSERT_TRUE(kiv::test::click(set, setids::kSetEnables));
  ASSERT_EQ(Value(kAddress, bAiEnable, 1), 0u);
  const int cycles = ai->Cycles();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ai->Cycles() >= cycles + 2; }));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  kiv::test::processEvents();
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], header);
  const auto fields = [](const QString& line) {
    QStringList f = line.split(QLatin1Char(','));
    for (QString& t : f) t = t.trimmed();
    return f;
  };
  const QStringList columns = fields(header);
  ASSERT_EQ(columns.size(), 2 * mixed::kChannels + 2) << "Time, AI and AlarmSts of each channel, and the line's end";
  for (const QString& line : lines) EXPECT_EQ(fields(line).size(), columns.size()) << line.toStdString();
  const QStringList last = fields(lines.last());
  ASSERT_EQ(last.size(), columns.size());
  for (int ch = 0; ch < mixed::kChannels; ++ch) {
    SCOPED_TRACE(ch);
    const int at = 1 + 2 * ch;
    EXPECT_TRUE(columns[at].startsWith(QStringLiteral("AI%1(").arg(ch)));
    EXPECT_EQ(last[at].isEmpty(), ch == 1) << "the value";
    if (ch == 1) {
      EXPECT_TRUE(last[at + 1].isEmpty()) << "the alarm state";
    }
  }
  EXPECT_EQ(kiv::itemText(ai, CQMR3142_AI::IDC_VALUE[1]), QString());
}

// The alarm states are read with a display; a row whose cycle read none carries none (not the
// last display's states under a later time), as while the tab is hidden.
TEST_F(MixedAITab, RowsCarryOnlyTheAlarmStatesTheirCycleRead) {
  CQMR3142* p = Open();
  ASSERT_NE(p, nullptr);
  p->show();
  CQMR3142_AI* ai = p->AITab();
  const QString path = m_dir.file(QStringLiteral("alarms.csv"));
  kiv::test::RecordTo(ai->Recorder(), m_boxes, path);
  ASSERT_TRUE(kiv::test::type(ai, CQMR3142_AI::IDC_INTERVAL, QStringLiteral("10")));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ai->Displays() >= 2; }));
  ai->hide();  // no display, so no alarm read, from here on
  const int cycles = ai->Cycles();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ai->Cycles() >= cycles + 3; }));
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  kiv::test::processEvents();
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_GE(lines.size(), 3);
  QStringList last = lines.last().split(QLatin1Char(','));
  for (QString& t : last) t = t.trimmed();
  bool anyState = false;
  for (const QString& line : lines.mid(1)) anyState = anyState || !line.split(QLatin1Char(','))[2].trimmed().isEmpty();
  EXPECT_TRUE(anyState) << "a displayed cycle's row carries its states";
  for (int ch = 0; ch < mixed::kChannels; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_FALSE(last.value(1 + 2 * ch).isEmpty()) << "the value";
    EXPECT_TRUE(last.value(2 + 2 * ch).isEmpty()) << "no alarm state read in this cycle";
  }
}

}  // namespace mixed_ai_tab_not_read_test
}  // namespace
