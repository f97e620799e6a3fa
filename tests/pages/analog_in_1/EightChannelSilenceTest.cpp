// The eight-channel pages when their module falls silent: while acquiring (no reading shown or
// recorded, one log row for the run and one for its end), and at start-up (the next Start reads
// again what the first could not).
#include "tests/pages/analog_in_1/EightChannelFixture.h"

#include "core/DataUnit.h"
#include "protocol/CallMap.h"

using namespace eighttest;
using namespace kiv::analog_in_1;

namespace {

struct SilentCase {
  const char* name;
  uint32_t code;
  int address;
};
const SilentCase kSilentCases[] = {
    {"QMR-3639PA", kCodePA, addr::kPA},
    {"QMR-3639PL", kCodePL, addr::kPL},
    {"QMR-3204S2", kCodeS2, addr::kS2},
};

bool AllShown(CEightChannelAIPage* page) {
  for (int ch = 0; ch < page->ChannelCount(); ++ch)
    if (kiv::itemText(page, page->ModelRow().ids.valueIds[size_t(ch)]).trimmed().isEmpty()) return false;
  return true;
}
bool NoneShown(CEightChannelAIPage* page) {
  for (int ch = 0; ch < page->ChannelCount(); ++ch)
    if (!kiv::itemText(page, page->ModelRow().ids.valueIds[size_t(ch)]).isEmpty()) return false;
  return true;
}

TEST_F(EightChannel, ALiveReadingIsNotReadWhileItsModuleIsSilentAndComesBackAfter) {
  for (const SilentCase& c : kSilentCases) {
    SCOPED_TRACE(c.name);
    for (int ch = 0; ch < kEightChannels; ++ch) SetValue(c.address, qmrmap::bAiRange, ch, c.code == kCodePA ? 141 : 9);
    HoldRaw(c.address, 32768);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    page->show();
    const QString path = Record(page);
    kiv::setItemText(page, eight_ids::kInterval, QStringLiteral("20"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return AllShown(page) && FileLines(path).size() >= 2; }));
    ClearLog();
    SetSilent(c.address, true);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return NoneShown(page); })) << kiv::itemText(page, 1133).toStdString();
    const int lines = int(FileLines(path).size());
    const int done = page->ReadingsDone();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() >= done + 3; }));
    EXPECT_TRUE(NoneShown(page));
    EXPECT_EQ(FileLines(path).size(), lines) << "rows recorded while silent";
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(page->ModelRow().readFailure)});
    SetSilent(c.address, false);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return AllShown(page); }));
    EXPECT_EQ(LogTexts().size(), 2) << LogTexts().join('|').toStdString();  // the run's end
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    ClosePage(page);
  }
}

// Opened and started on a silent module that then answers: the run reads the settings the start-up
// could not once the module gives a reading, and converts with them; Stop and Start acquire as on a
// page opened on the answering module.
TEST_F(EightChannel, ARunStartedOnASilentModuleReadsTheSettingsAgainOnceItAnswers) {
  for (const SilentCase& c : kSilentCases) {
    SCOPED_TRACE(c.name);
    for (int ch = 0; ch < kEightChannels; ++ch) SetValue(c.address, qmrmap::bAiRange, ch, c.code == kCodePA ? 141 : 9);
    HoldRaw(c.address, 32768);
    SetSilent(c.address, true);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    page->show();
    kiv::setItemText(page, eight_ids::kInterval, QStringLiteral("20"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsRunning() && page->ReadingsDone() >= 1; }));
    EXPECT_TRUE(NoneShown(page));
    SetSilent(c.address, false);
    const auto settingsShown = [&] {
      for (int ch = 0; ch < page->ChannelCount(); ++ch)
        if (kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + ch)) < 0 ||
            kiv::itemText(page, page->ModelRow().ids.unitIds[size_t(ch)]).isEmpty())
          return false;
      return true;
    };
    EXPECT_TRUE(kiv::test::waitUntil([&] { return settingsShown() && AllShown(page); }))
        << kiv::itemText(page, 1133).toStdString();
    EXPECT_FALSE(kiv::isItemEnabled(page, page->ModelRow().ids.start)) << "a run under way";
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    const int shown = page->ReadingsShown();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= shown + 2 && AllShown(page); }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    ClosePage(page);
  }
}

}  // namespace
