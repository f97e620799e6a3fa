// The eight-channel pages' configuration file: export and import, a refused range write on import,
// an import while acquiring, and the pages on the demo bus saved as pictures.
#include "tests/pages/analog_in_1/EightChannelFixture.h"

#include "core/DataUnit.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"

using namespace eighttest;
using namespace kiv::analog_in_1;

namespace {

class EightChannelConfig : public EightChannel {
 protected:
  // A file of the page's present settings with channel 3 custom 0..100 "kPa" and channel 5 off;
  // the page goes back to its default display and every channel on.
  QString ExportCustomised(CEightChannelAIPage* page) {
    SChannelFormat custom{.nFormat = 2, .nChannel = 3, .strUnit = QStringLiteral("kPa"), .dMax = 100, .dMin = 0};
    page->onMessage(WM_FORMAT_CHANGED, WPARAM(&custom), 0);
    EXPECT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 5));
    const QString path = m_dir.filePath(QStringLiteral("config.ini"));
    m_boxes.answerPath(path);
    EXPECT_TRUE(kiv::test::click(page, eight_ids::kExport));
    EXPECT_TRUE(kiv::test::click(page, eight_ids::kRestoreDisplay));
    EXPECT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 5));
    return path;
  }
  void Import(CEightChannelAIPage* page, const QString& path) {
    m_boxes.answerPath(path);
    ASSERT_TRUE(kiv::test::click(page, eight_ids::kImport));
  }
  static void ExpectImported(CEightChannelAIPage* page) {
    EXPECT_EQ(page->m_nShowType[3], 2);
    EXPECT_EQ(page->m_strUnit[3], QStringLiteral("kPa"));
    EXPECT_EQ(page->m_fMax[3], 100);
    EXPECT_EQ(Text(page, 1593), QStringLiteral("kPa"));
    EXPECT_EQ(page->Enabled(5), 0);
    EXPECT_FALSE(Checked(page, eight_ids::kFirstEnable + 5));
    EXPECT_EQ(page->m_nShowType[2], 0);
  }
};

TEST_F(EightChannelConfig, ExportThenImportRestoresTypesUnitsEnablesAndRanges) {
  auto* page = Open(kCodePA, addr::kPA);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 1, 0));  // 141
  const QString path = ExportCustomised(page);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导出配置文件成功"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = kiv::codepage::fromCp936(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("[QMR-3639PA]"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Unit=kPa"))) << text.toStdString();
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 1, 2));  // 143 again
  Import(page, path);
  ExpectImported(page);
  EXPECT_EQ(page->m_Ranges[1].ValueOr(-1), 141);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 1)), 0);
  EXPECT_EQ(Value(addr::kPA, qmrmap::bAiRange, 1), 141u);
  EXPECT_EQ(Value(addr::kPA, qmrmap::bAiEnable, 5), 0u);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导入配置文件完成"));
  EXPECT_EQ(m_boxes.count(), 2);  // the two file dialogs, no box
  // A file without the model's section changes nothing.
  const QString missing = m_dir.filePath(QStringLiteral("missing.ini"));
  Import(page, missing);
  // One row: the failure, with no second row of reasons.
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导入配置文件失败"));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件失败")), 1);
  ExpectImported(page);
}

// Refused enable and range writes: each a box and a row, the page keeps the enables and ranges it
// had (its own enables too: the module did not take the file's), the file's display types apply.
TEST_F(EightChannelConfig, RefusedWritesKeepTheEnablesAndRangesAndStillApplyTheFilesTypes) {
  auto* page = Open(kCodePA, addr::kPA);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 1, 0));  // 141 in the file
  const QString path = ExportCustomised(page);
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 1, 2));  // 143 in the module
  Refuse(addr::kPA, true);
  Import(page, path);
  const QStringList refused{"导入AI使能参数失败", "导入AI量程参数失败"};
  EXPECT_EQ(m_boxes.messages(), refused);
  EXPECT_EQ(page->m_nShowType[3], 2);
  EXPECT_EQ(page->m_strUnit[3], QStringLiteral("kPa"));
  EXPECT_EQ(page->Enabled(5), 1) << "the file's enable was refused";
  EXPECT_TRUE(Checked(page, eight_ids::kFirstEnable + 5));
  EXPECT_EQ(page->m_Ranges[1].ValueOr(-1), 143);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 1)), 2);
  // Each refusal is a log row, and the import is not told as done.
  EXPECT_EQ(LogTexts().mid(LogTexts().size() - 2), refused);
  EXPECT_FALSE(LogTexts().contains(QStringLiteral("导入配置文件完成")));
}

TEST_F(EightChannelConfig, ModuleOwnedEnablesKeepTheModulesStateWhenRefused) {
  auto* page = Open(kCodeS2, addr::kS2);
  ASSERT_NE(page, nullptr);
  const QString path = ExportCustomised(page);
  Refuse(addr::kS2, true);
  Import(page, path);
  EXPECT_EQ(m_boxes.messages(), (QStringList{QStringLiteral("导入AI使能参数失败"), QStringLiteral("导入AI量程参数失败")}));
  EXPECT_EQ(page->Enabled(5), 1);
  EXPECT_TRUE(Checked(page, eight_ids::kFirstEnable + 5));
  EXPECT_EQ(page->m_nShowType[3], 2);
  EXPECT_EQ(Text(page, 2212), QStringLiteral("kPa"));
  EXPECT_EQ(LogTexts().mid(LogTexts().size() - 2), m_boxes.messages());  // each refusal a row, no success row
  EXPECT_FALSE(LogTexts().contains(QStringLiteral("导入配置文件成功")));
}

// A refused import still applies the file's display types: a channel shown as raw codes that the
// file puts back in engineering units shows its range's unit again.
TEST_F(EightChannelConfig, ARefusedImportThatEndsRawCodesShowsTheUnitAgain) {
  auto* page = Open(kCodeS2, addr::kS2);
  ASSERT_NE(page, nullptr);
  const QString path = m_dir.filePath(QStringLiteral("engineering.ini"));
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kExport));  // every channel in engineering units
  const QString unit = Text(page, 2212);
  ASSERT_FALSE(unit.isEmpty());
  SChannelFormat raw{.nFormat = 1, .nChannel = 3, .strUnit = QString(), .dMax = 0, .dMin = 0};
  page->onMessage(WM_FORMAT_CHANGED, WPARAM(&raw), 0);
  ASSERT_EQ(Text(page, 2212), QString());
  Refuse(addr::kS2, true);
  Import(page, path);
  Refuse(addr::kS2, false);
  EXPECT_EQ(m_boxes.messages().size(), 2);  // both writes refused
  EXPECT_EQ(page->m_nShowType[3], 0);
  EXPECT_EQ(Text(page, 2212), unit);
}

// An import while acquiring gives the recorder a new header of the imported units over the Start's
// columns: the file keeps its one header and its rows, the rows go on under the new header in a new
// file beside it, and the channel the import switched off keeps its column with empty fields.
TEST_F(EightChannelConfig, ImportWhileAcquiringGoesOnUnderANewHeaderInANewFile) {
  for (int ch = 0; ch < kEightChannels; ++ch) SetValue(addr::kPA, qmrmap::bAiRange, ch, 141);
  HoldRaw(addr::kPA, 32768);
  auto* page = Open(kCodePA, addr::kPA);
  ASSERT_NE(page, nullptr);
  const QString config = ExportCustomised(page);
  const QString rows = Record(page);
  kiv::setItemText(page, eight_ids::kInterval, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, 1125));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(rows).size() >= 2; }));
  Import(page, config);
  const QString header =
      Fields({"Time", "AI0(V)", "AI1(V)", "AI2(V)", "AI3(kPa)", "AI4(V)", "AI5(V)", "AI6(V)", "AI7(V)"});
  const auto moved = [&] { return page->Recorder()->GetPath(CSaveFile::kSingle); };
  EXPECT_TRUE(kiv::test::waitUntil([&] { return moved() != rows && FileLines(moved()).size() >= 2; }));
  ASSERT_TRUE(kiv::test::click(page, 1127));
  const QStringList first = FileLines(rows);
  EXPECT_EQ(first[0].count(QLatin1Char(',')), 9);
  EXPECT_EQ(first.indexOf(header), -1);
  const QStringList lines = FileLines(moved());
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], header);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 10) << lines[i].toStdString();
    EXPECT_EQ(fields[4].trimmed(), QStringLiteral("50.001"));  // 0..100 kPa at 32768 of 65535
    EXPECT_EQ(fields[6].trimmed(), QString());                 // AI5 switched off
  }
}

class EightChannelDemoBus : public EightChannel {
 protected:
  EightChannelDemoBus() { m_demoBus = true; }
};

TEST_F(EightChannelDemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* name;
  };
  const Shown pages[] = {{kCodePA, 40, "QMR-3639PA"}, {kCodePL, 41, "QMR-3639PL"}, {kCodeS2, 42, "QMR-3204S2"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.name);
    auto* page = Open(s.code, s.address);
    ASSERT_NE(page, nullptr);
    page->resize(page->sizeHint());
    page->show();
    kiv::setItemText(page, eight_ids::kInterval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 4; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    kiv::test::processEvents();
    EXPECT_FALSE(Text(page, page->ModelRow().ids.valueIds[0]).isEmpty());
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.name))));
  }
  for (const QString& text : LogTexts()) EXPECT_FALSE(text.contains(QStringLiteral("失败"))) << text.toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
