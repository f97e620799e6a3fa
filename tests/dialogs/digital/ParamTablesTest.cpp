// The DO parameter table, and what the DO and DI tables share, against the simulated 4- and
// 16-channel DI/DO modules: what each operation writes and reads, what it stores, when the
// recorder's header is rebuilt, imports, exports and the tables' size.
#include "tests/dialogs/digital/ParamTablesFixture.h"

#include "dialogs/digital/ChannelIni.h"
#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace paramtabletest;

namespace {

// ---- DO table ----

TEST_F(ParamTables, DORowInPulseModeWritesBothWidthsEvenWhenTheModeWriteFails) {
  CDOParamSetListDlg* table = DOTable(4);
  Fail(addr::kSmall, bDoMode, true);
  CParamTableRow* row = table->Row(1);
  ASSERT_TRUE(kiv::test::choose(row, CDOParamSetDlg::IDC_MODE, 3));
  ASSERT_TRUE(kiv::test::type(row, CDOParamSetDlg::IDC_WIDTH_LOW, "3"));
  ASSERT_TRUE(kiv::test::type(row, CDOParamSetDlg::IDC_WIDTH_HIGH, "1"));
  EXPECT_EQ(Text(row, CDOParamSetDlg::IDC_FREQUENCY), "250.000");  // while typing
  EXPECT_EQ(Text(row, CDOParamSetDlg::IDC_DUTY), "25.000");
  ASSERT_TRUE(kiv::test::click(row, IDC_SET_CHANNEL));
  kiv::test::processEvents();

  EXPECT_EQ(LogCount("设置DO输出模式失败!"), 1);
  EXPECT_EQ(Value(addr::kSmall, bDoWidthLow, 1), 3u);
  EXPECT_EQ(Value(addr::kSmall, bDoWidthHigh, 1), 1u);
  EXPECT_EQ(m_doRecords[1].nMode, -1) << "the refused mode is not taken";
  EXPECT_EQ(m_doRecords[1].nPulseLowWidth, 3);
  EXPECT_EQ(m_doRecords[1].nPulseHighWidth, 1);
  EXPECT_EQ(Text(row, CDOParamSetDlg::IDC_FREQUENCY), "250.0000");  // after the write
  EXPECT_EQ(Text(row, CDOParamSetDlg::IDC_DUTY), "25.0000");
  EXPECT_TRUE(m_recorder->StoredHeader(kDOKind).isEmpty());  // no mode taken, no new header
}

TEST_F(ParamTables, DORowWritesOnlyWhatItsModeUses) {
  struct Case {
    int mode;
    bool lh, hl, widths;
  };
  const Case cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false}, {3, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    for (int b : {bDoDelayLH, bDoDelayHL, bDoWidthLow, bDoWidthHigh}) SetValue(addr::kSmall, b, 2, 9);
    CDOParamSetListDlg* table = DOTable(4);
    CParamTableRow* row = table->Row(2);
    row->Show({c.mode, 11, 12, 13, 14});
    ASSERT_TRUE(kiv::test::click(row, IDC_SET_CHANNEL));
    kiv::test::processEvents();
    EXPECT_EQ(Value(addr::kSmall, bDoMode, 2), uint32_t(c.mode));
    EXPECT_EQ(Value(addr::kSmall, bDoDelayLH, 2), c.lh ? 11u : 9u);
    EXPECT_EQ(Value(addr::kSmall, bDoDelayHL, 2), c.hl ? 12u : 9u);
    EXPECT_EQ(Value(addr::kSmall, bDoWidthLow, 2), c.widths ? 13u : 9u);
    EXPECT_EQ(Value(addr::kSmall, bDoWidthHigh, 2), c.widths ? 14u : 9u);
    EXPECT_EQ(m_recorder->StoredHeader(kDOKind), table->Header());  // a taken mode rebuilds the header
    EXPECT_EQ(kiv::isItemEnabled(row, CDOParamSetDlg::IDC_DELAY_LH), c.lh);
    EXPECT_EQ(kiv::isItemEnabled(row, CDOParamSetDlg::IDC_FREQUENCY), c.widths);
  }
}

TEST_F(ParamTables, DOApplyToAllTakesChannelZerosRecordNotWhatRowsShow) {
  CDOParamSetListDlg* table = DOTable(4);
  m_doRecords[0].dwKnown = ~0u;  // channel 0 read
  m_doRecords[0].nMode = 2;
  m_doRecords[0].nHighToLowDelay = 500;
  table->Row(0)->Show({3, 1, 2, 3, 4});  // typed, not stored
  table->Row(3)->Show({1, 7, 7, 7, 7});
  ASSERT_TRUE(Run(table, IDC_APPLY_ALL));
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(addr::kSmall, bDoMode, ch), 2u);
    EXPECT_EQ(Value(addr::kSmall, bDoDelayHL, ch), 500u);
    EXPECT_EQ(m_doRecords[size_t(ch)].nHighToLowDelay, 500);
    EXPECT_EQ(table->Row(ch)->Typed()[0], 2);  // rows refilled from the records
  }
  EXPECT_TRUE(m_recorder->StoredHeader(kDOKind).isEmpty());  // device-wide operations leave the header
}

TEST_F(ParamTables, DOGetAllStoresWhatWasReadAndKeepsAFailedSetting) {
  for (int ch = 0; ch < 4; ++ch) {
    SetValue(addr::kSmall, bDoMode, ch, 3);
    SetValue(addr::kSmall, bDoWidthLow, ch, 40 + ch);
  }
  Fail(addr::kSmall, bDoWidthHigh, false);
  CDOParamSetListDlg* table = DOTable(4);
  m_doRecords[2].nPulseHighWidth = 77;
  ASSERT_TRUE(Run(table, IDC_GET_ALL));
  EXPECT_EQ(m_doRecords[2].nMode, 3);
  EXPECT_EQ(m_doRecords[2].nPulseLowWidth, 42);
  EXPECT_EQ(m_doRecords[2].nPulseHighWidth, 77);
  EXPECT_EQ(LogCount("获取DO输出高电平宽度失败!"), 1);
  EXPECT_EQ(Text(table->Row(2), CDOParamSetDlg::IDC_WIDTH_LOW), "42");
}

TEST_F(ParamTables, HeaderLinesAreFixedWidthFieldsOfTheModes) {
  CDOParamSetListDlg* table = DOTable(3);
  m_doRecords[0].nMode = 0;
  m_doRecords[1].nMode = 3;
  m_doRecords[2].nMode = 7;  // no text: the bare column
  const QString header = table->Header();
  EXPECT_EQ(kiv::codepage::toCp936(header),
            QByteArray("Time               ,") + kiv::codepage::toCp936(QStringLiteral("DO0(立即输出)      ,")) +
                kiv::codepage::toCp936(QStringLiteral("DO1(脉冲输出)      ,")) + QByteArray("DO2                ,"));
  CDIParamSetListDlg* di = DITable(2);
  m_diRecords[1].nMode = 1;
  EXPECT_EQ(di->Header(), PadCsvField("Time") + PadCsvField(QStringLiteral("DI0")) +
                              PadCsvField(QStringLiteral("DI1(计数器)")))
      << "a mode never read has no text";
  m_diRecords[0].nMode = 0;
  EXPECT_EQ(di->Header(), PadCsvField("Time") + PadCsvField(QStringLiteral("DI0(DI输入)")) +
                              PadCsvField(QStringLiteral("DI1(计数器)")));
}

TEST_F(ParamTables, DOImportFillsRowsOnlyAndExportWritesTheRecords) {
  kiv::test::TempDir dir;
  const QString file = dir.file("in.ini");
  {
    kiv::Profile ini(file);
    ini.writeInt("1", "DOMode", 3);
    ini.writeInt("1", "LowWidth", 30);  // HighWidth missing: the row keeps what it shows
  }
  CDOParamSetListDlg* table = DOTable(2);
  m_doRecords[1].nPulseHighWidth = 5;
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(table, IDC_IMPORT));
  EXPECT_EQ(table->Row(1)->Typed()[0], 3);
  EXPECT_EQ(Text(table->Row(1), CDOParamSetDlg::IDC_WIDTH_LOW), "30");
  EXPECT_EQ(Text(table->Row(1), CDOParamSetDlg::IDC_WIDTH_HIGH), "") << "never read, not in the file";
  EXPECT_EQ(m_doRecords[1].nMode, -1);
  EXPECT_TRUE(m_boxes.messages().isEmpty());  // the DO import shows no box

  // A mode never read (channel 0's) writes no file; once read, the records are written.
  const QString out = dir.file("out.ini");
  m_doRecords[1].nMode = 0;
  m_boxes.answerPath(out);
  ASSERT_TRUE(kiv::test::click(table, IDC_EXPORT));
  EXPECT_EQ(m_boxes.messages(), QStringList{"导出配置文件失败"});
  EXPECT_FALSE(QFile::exists(out));
  m_boxes.clear();
  m_doRecords[0].nMode = 0;
  m_boxes.answerPath(out);  // the modes read, the delays and widths not: still no file
  ASSERT_TRUE(kiv::test::click(table, IDC_EXPORT));
  EXPECT_EQ(m_boxes.messages(), QStringList{"导出配置文件失败"});
  EXPECT_FALSE(QFile::exists(out));
  m_boxes.clear();
  m_doRecords[0].dwKnown = m_doRecords[1].dwKnown = ~0u;
  QFile::copy(file, out);  // replaced, not merged
  m_boxes.answerPath(out);
  ASSERT_TRUE(kiv::test::click(table, IDC_EXPORT));
  EXPECT_EQ(m_boxes.messages(), QStringList{"导出配置文件完成"});
  const kiv::Profile written(out);
  EXPECT_EQ(written.getInt("1", "DOMode", -1), 0);
  EXPECT_EQ(written.getInt("1", "HighWidth", -1), 5);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_LT(text.indexOf("HighWidth"), text.indexOf("LowWidth"));
  EXPECT_LT(text.indexOf("HtoLDelayTime"), text.indexOf("LtoHDelayTime"));
}

// A file of none of a table's keys (another list's) is said to be none of its files; no row changes.
TEST_F(ParamTables, ImportOfAnotherListsFileSaysSoAndChangesNoRow) {
  kiv::test::TempDir dir;
  const QString path = dir.file("flash.ini");
  {
    kiv::Profile ini(path);
    for (const char* ch : {"0", "1"}) ini.writeInt(ch, "FlashDelayTime", 7);
  }
  for (bool isDO : {true, false}) {
    CParamTableDlg* table = isDO ? static_cast<CParamTableDlg*>(DOTable(2)) : DITable(2);
    SCOPED_TRACE(table->Spec().caption);
    const kiv::table::Values before[] = {table->Row(0)->Typed(), table->Row(1)->Typed()};
    m_boxes.clear();
    m_boxes.answerPath(path);
    ASSERT_TRUE(kiv::test::click(table, IDC_IMPORT));
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(kiv::batch::kTextNotTheListsFile)});
    for (int ch = 0; ch < 2; ++ch) EXPECT_EQ(table->Row(ch)->Typed(), before[ch]) << ch;
  }
}

// Both tables import a file whose every setting is a bad number (keys and ranges from the
// tables' own settings), then one whose mode is a code the mode combo has no entry for: no row
// changes, nothing is sent, one box names key, value and file.
TEST_F(ParamTables, ImportRefusesNumbersTheModuleCannotHoldAndNamesThem) {
  kiv::test::TempDir dir;
  for (bool isDO : {true, false}) {
    // One table at a time: each has the fixture's one recorder.
    CParamTableDlg* table = isDO ? static_cast<CParamTableDlg*>(DOTable(2)) : DITable(2);
    SCOPED_TRACE(table->Spec().caption);
    const kiv::table::Values before[] = {table->Row(0)->Typed(), table->Row(1)->Typed()};
    for (int round = 0; round < 4; ++round) {
      const QString path = dir.file(QStringLiteral("bad%1.ini").arg(round));
      QFile::remove(path);
      kiv::Profile ini(path);
      QStringList named;
      for (int ch = 0; ch < 2; ++ch)
        for (const kiv::batch::Param& p : table->Spec().settings) {
          if (round == 3 && &p != &table->Spec().settings[0]) continue;  // the mode alone
          const QString bad = round == 0 ? QStringLiteral("abc")
                              : round == 1 ? QString::number(p.range.max + 1)
                              : round == 2 ? QString::number(p.range.min - 1)
                                           : QStringLiteral("4096");
          ASSERT_TRUE(ini.writeString(QString::number(ch), p.key, bad));
          named << QStringLiteral("[%1] %2=%3").arg(ch).arg(p.key, bad);
        }
      m_boxes.clear();
      SentFrames();
      m_boxes.answerPath(path);
      ASSERT_TRUE(kiv::test::click(table, IDC_IMPORT));
      EXPECT_TRUE(SentFrames().empty());
      for (int ch = 0; ch < 2; ++ch) EXPECT_EQ(table->Row(ch)->Typed(), before[ch]) << ch;
      const QStringList boxes = m_boxes.messages();
      ASSERT_FALSE(boxes.isEmpty());
      EXPECT_TRUE(boxes[0].contains(path));
      for (const QString& line : named) EXPECT_TRUE(boxes[0].contains(line)) << line.toStdString();
    }
  }
}

// In every mode of both tables' rows, every edit the mode leaves open to typing holds a setting
// the row's write and set-all take: a value the module cannot hold there shows the range box and
// sends nothing; the records and the typed text stay. The modes and edits are the rows' own.
TEST_F(ParamTables, TypedValuesTheModuleCannotHoldAreRefusedWithTheRangeBox) {
  int edits = 0;
  for (bool isDO : {true, false}) {
    CParamTableDlg* table = isDO ? static_cast<CParamTableDlg*>(DOTable(2)) : DITable(2);
    for (auto& r : m_doRecords) r.dwKnown = ~0u;  // as read: an empty edit is a refused entry
    for (auto& r : m_diRecords) r.dwKnown = ~0u;
    CParamTableRow* row = table->Row(1);
    const int modes = kiv::comboItem(row, isDO ? int(CDOParamSetDlg::IDC_MODE) : int(CDIParamSetDlg::IDC_MODE))->count();
    for (int mode = 0; mode < modes; ++mode) {
      kiv::table::Values shown{mode, 5, 6, 7, 8, 9};
      if (!isDO) shown = {mode, 1, 77, 1, 5, 6};  // the filter ticked: the widths are open
      for (const char* bad : {"abc", "", "-1", "4294967296"}) {
        row->Show(shown);
        table->Row(0)->Show(shown);  // a row that holds what set-all needs
        for (QLineEdit* edit : row->findChildren<QLineEdit*>()) {
          if (!edit->isEnabled() || edit->isReadOnly()) continue;
          SCOPED_TRACE(testing::Message() << table->Spec().caption << " mode " << mode << " edit "
                                          << kiv::controlId(edit) << " \"" << bad << "\"");
          if (*bad == 'a') ++edits;
          const QString before = edit->text();
          ASSERT_TRUE(kiv::test::type(row, kiv::controlId(edit), QString::fromUtf8(bad)));
          const kiv::table::Values stored = table->Stored(1);
          SentFrames();
          m_boxes.clear();
          ASSERT_TRUE(kiv::test::click(row, IDC_SET_CHANNEL));
          ASSERT_TRUE(kiv::test::click(table, IDC_SET_ALL));
          kiv::test::processEvents();
          EXPECT_TRUE(SentFrames().empty());
          // The row's own button names the range; set-all names the row too.
          const QString range = QStringLiteral("请输入0~4294967295范围内的整数");
          EXPECT_EQ(m_boxes.messages(), (QStringList{range, QString::fromLatin1(table->Spec().headerPrefix) + "1：" + range}));
          EXPECT_EQ(table->Stored(1), stored);
          EXPECT_EQ(Text(row, kiv::controlId(edit)), QString::fromUtf8(bad));
          EXPECT_TRUE(kiv::isItemEnabled(table, IDC_SET_ALL));
          kiv::setItemText(row, kiv::controlId(edit), before);
        }
      }
    }
  }
  EXPECT_GE(edits, 7) << "the delays, the widths and the preset were reached";
}

// A table made without a parent opens over its page's window (its boxes with it); the DI widths'
// "ms" labels stay as they are when the filter closes the width edits.
TEST_F(ParamTables, TablesOpenOverThePageAndTheWidthUnitsStay) {
  EXPECT_EQ(DOTable(2)->parentWidget(), m_host->window());
  CDIParamSetListDlg* di = DITable(2);
  EXPECT_EQ(di->parentWidget(), m_host->window());
  CParamTableRow* row = di->Row(1);
  row->Show({0, 0, 0, 0, 5, 6});  // DI input, filter off
  EXPECT_FALSE(kiv::isItemEnabled(row, CDIParamSetDlg::IDC_WIDTH_LOW));
  EXPECT_FALSE(kiv::isItemEnabled(row, CDIParamSetDlg::IDC_WIDTH_HIGH));
  for (int unit : {2583, 2584}) EXPECT_TRUE(kiv::isItemEnabled(row, unit)) << unit;
  kiv::setCheck(row, CDIParamSetDlg::IDC_FILTER, kiv::BST_CHECKED);
  ASSERT_TRUE(kiv::test::click(row, CDIParamSetDlg::IDC_FILTER));
  ASSERT_TRUE(kiv::test::click(row, CDIParamSetDlg::IDC_FILTER));
  for (int unit : {2583, 2584}) EXPECT_TRUE(kiv::isItemEnabled(row, unit)) << unit;
}

// A value never read shows the unknown picture and a click on it reads it before it writes the other.
TEST_F(ParamTables, DOSafeAndPowerOnIconsWriteTheOtherValue) {
  CDOParamSetListDlg* table = DOTable(2);
  auto* safe = kiv::itemAs<kiv::StatePicture>(table->Row(1), CDOParamSetDlg::IDC_SAFE);
  auto* powerOn = kiv::itemAs<kiv::StatePicture>(table->Row(1), CDOParamSetDlg::IDC_POWER_ON);
  EXPECT_EQ(safe->state(), kiv::PictureState::Unknown);
  EXPECT_EQ(powerOn->state(), kiv::PictureState::Unknown);
  safe->click();
  EXPECT_EQ(Value(addr::kSmall, bDoSafe, 1), 1u);
  EXPECT_EQ(m_doRecords[1].nSafeValue, 1);
  EXPECT_EQ(safe->state(), kiv::PictureState::On);
  Fail(addr::kSmall, bDoPowerOn, true);
  powerOn->click();
  EXPECT_EQ(LogCount("设置上电值失败"), 1);
  EXPECT_EQ(m_doRecords[1].nPowerOnValue, 0);  // as read before the refused write
  EXPECT_EQ(powerOn->state(), kiv::PictureState::Off);
}

// What a row gives for a typed text: its leading number, else (no number, past 32 bits) the
// channel's stored value, never 0 for a non-number.
TEST_F(ParamTables, RowsKeepTheStoredValueForATextThatIsNoNumber) {
  struct Case { const char* text; int32_t expected; } const cases[] = {
      {"12ab", 12}, {"ab", 7}, {"", 7}, {"-", 7}, {"4294967296", 7}, {"4294967295", -1}};
  CParamTableRow* di = DITable(1)->Row(0);
  m_diRecords[0].nLowWidth = 7;
  CParamTableRow* dout = DOTable(1)->Row(0);
  m_doRecords[0].nPulseLowWidth = 7;
  for (const Case& c : cases) {
    kiv::setItemText(di, CDIParamSetDlg::IDC_WIDTH_LOW, QString::fromUtf8(c.text));
    EXPECT_EQ(di->Typed()[4], c.expected) << "DI " << c.text;
    kiv::setItemText(dout, CDOParamSetDlg::IDC_WIDTH_LOW, QString::fromUtf8(c.text));
    EXPECT_EQ(dout->Typed()[3], c.expected) << "DO " << c.text;
  }
}

TEST_F(ParamTables, ClosingTheTableWaitsForARunningWorker) {
  for (int ch = 0; ch < 4; ++ch) SetValue(addr::kSmall, bDiWidthHigh, ch, 8);
  CDIParamSetListDlg* table = DITable(4);
  WithModule(addr::kSmall, [](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = 50; });
  ASSERT_TRUE(kiv::test::click(table, IDC_GET_ALL));
  table->reject();
  EXPECT_FALSE(table->IsBusy());
  EXPECT_EQ(m_diRecords[3].nHighWidth, 8);  // the worker's result was stored before the table went
}

TEST_F(ParamTables, FewChannelsFitAndManyScrollInTenPixelSteps) {
  struct Case {
    int channels;
    bool scrolls;
  };
  for (const Case& c : {Case{4, false}, Case{16, true}}) {
    SCOPED_TRACE(c.channels);
    const int address = c.channels == 4 ? addr::kSmall : addr::kWide;
    for (CParamTableDlg* table : {static_cast<CParamTableDlg*>(DOTable(c.channels, address)),
                                  static_cast<CParamTableDlg*>(DITable(c.channels, address))}) {
      table->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
      QScrollBar* bar = table->ScrollArea()->verticalScrollBar();
      EXPECT_EQ(bar->maximum() > 0, c.scrolls);
      EXPECT_EQ(bar->singleStep(), 10);
      EXPECT_GT(table->Row(0)->height(), table->Row(1)->height());  // row 0 carries the headings
      const QString name = QStringLiteral("%1_%2ch.png")
                               .arg(table == m_do.get() ? "DOParamSetList" : "DIParamSetList")
                               .arg(c.channels);
      EXPECT_TRUE(kiv::test::grabToPng(table, kiv::test::screenFile(name)));
    }
  }
}

}  // namespace

// Records the page never read: the tables show no delay, width, preset or flag, write nothing of
// them (a row or set-all names the rows instead) and export no file; a get-all fills them.
TEST_F(ParamTables, SettingsNeverReadShowNothingAndAreNotWritten) {
  CDOParamSetListDlg* dos = DOTable(2);
  for (int id : {CDOParamSetDlg::IDC_DELAY_LH, CDOParamSetDlg::IDC_DELAY_HL, CDOParamSetDlg::IDC_WIDTH_LOW,
                 CDOParamSetDlg::IDC_WIDTH_HIGH, CDOParamSetDlg::IDC_FREQUENCY, CDOParamSetDlg::IDC_DUTY})
    EXPECT_EQ(Text(dos->Row(1), id), "") << id;
  m_do.reset();

  for (int ch = 0; ch < 2; ++ch) {
    SetValue(addr::kSmall, bDiMode, ch, 1);
    SetValue(addr::kSmall, bDiReverse, ch, 1);
    SetValue(addr::kSmall, bDiCountInit, ch, 40 + ch);
    SetValue(addr::kSmall, bDiWidthLow, ch, 7);
  }
  CDIParamSetListDlg* table = DITable(2);
  CParamTableRow* row = table->Row(1);
  for (int id : {CDIParamSetDlg::IDC_INVERT, CDIParamSetDlg::IDC_FILTER})
    EXPECT_EQ(kiv::isChecked(row, id), kiv::BST_INDETERMINATE) << id;
  for (int id : {CDIParamSetDlg::IDC_PRESET, CDIParamSetDlg::IDC_WIDTH_LOW, CDIParamSetDlg::IDC_WIDTH_HIGH})
    EXPECT_EQ(Text(row, id), "") << id;

  // Modes chosen, the rest never read: set-all and a row's write send nothing of it.
  for (int ch = 0; ch < 2; ++ch) {
    ASSERT_TRUE(kiv::test::choose(table->Row(ch), CDIParamSetDlg::IDC_MODE, 2));  // a latch: no edit of its own
  }
  SentFrames();
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(table, IDC_SET_ALL));
  kiv::test::processEvents();
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_EQ(m_boxes.messages(), QStringList{"DI0、DI1未读取也未输入,未设置"});
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(row, IDC_SET_CHANNEL));  // the mode is written, the inversion not
  EXPECT_EQ(Value(addr::kSmall, bDiMode, 1), 2u);
  EXPECT_EQ(Value(addr::kSmall, bDiReverse, 1), 1u);
  EXPECT_EQ(m_boxes.messages(), QStringList{"DI1未读取也未输入,未设置"});
  EXPECT_EQ(LogCount("DI1未读取也未输入,未设置"), 1);
  kiv::test::TempDir dir;
  const QString out = dir.file("never-read.ini");
  m_boxes.clear();
  m_boxes.answerPath(out);
  ASSERT_TRUE(kiv::test::click(table, IDC_EXPORT));
  EXPECT_EQ(m_boxes.messages(), QStringList{"导出配置文件失败"});
  EXPECT_FALSE(QFile::exists(out));

  // A click enters a flag: on or off from then on.
  ASSERT_TRUE(kiv::test::click(row, CDIParamSetDlg::IDC_INVERT));
  EXPECT_NE(kiv::isChecked(row, CDIParamSetDlg::IDC_INVERT), kiv::BST_INDETERMINATE);

  SetValue(addr::kSmall, bDiMode, 1, 1);
  ASSERT_TRUE(Run(table, IDC_GET_ALL));
  EXPECT_EQ(kiv::isChecked(row, CDIParamSetDlg::IDC_INVERT), kiv::BST_CHECKED);
  EXPECT_EQ(kiv::isChecked(row, CDIParamSetDlg::IDC_FILTER), kiv::BST_UNCHECKED);
  EXPECT_EQ(Text(row, CDIParamSetDlg::IDC_PRESET), "41");
  EXPECT_EQ(Text(row, CDIParamSetDlg::IDC_WIDTH_LOW), "7");
  EXPECT_EQ(Text(row, CDIParamSetDlg::IDC_WIDTH_HIGH), "0");
}
