// The QMR-344E page (eight inputs and two outputs on raw registers) against its simulated module:
// the parameter pass, converted data by type and byte order, the CSV files of inputs and outputs,
// a failed reading, the watchdog time and the parameter window.
#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/CAIList.h"
#include "dialogs/analog/CAODlg.h"
#include "dialogs/analog/CAOListDlg.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "pages/later_series/AnalogComboModels.h"
#include "pages/later_series/CQMR344E.h"
#include "tests/pages/later_series/AnalogComboFixture.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/ReplyFaults.h"

#include <QPointer>
#include <QSlider>
#include <QTabWidget>

using namespace later;
using namespace qmrmap;
namespace regids = kiv::register_ai::regids;
using kiv::later_series::comboids::kReadAO;

namespace {

constexpr uint32_t kCode344E = 0xB93A415E;
constexpr int k344E = 116;
constexpr int kWide344E = 117;  // its codes reach 32 bits: the wire bytes of a test value

class AnalogCombo : public AnalogPages {
 protected:
  AnalogCombo() {
    m_modules.push_back({k344E, kCode344E, nullptr, ""});
    m_modules.push_back({kWide344E, kCode344E, nullptr, ""});
    m_modules.back().extra = "AIFull=400000000";
  }
  CQMR344E* Open(int address = k344E) { return OpenPage<CQMR344E>(kCode344E, address); }
  // Requests of the register functions (3 holding, 4 input) as (function, first register).
  std::vector<std::pair<int, int>> RegisterReads() {
    std::vector<std::pair<int, int>> reads;
    for (const Frame& f : Frames())
      if (f.function == 3 || f.function == 4) reads.push_back({f.function, f.reg});
    return reads;
  }
};

TEST_F(AnalogCombo, ParameterPassReadsTheOutputsThenTheInputsIntoTheRecords) {
  const uint16_t ao[][2] = {{13, 11}, {100, 200}, {300, 400}, {500, 600}, {3, 7}};  // range, code, safe, power-on, rate
  const int blocks[] = {bAoRange, bAoValue, bAoSafe, bAoPowerOn, bAoSlope};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 2; ++j) SetValue(k344E, blocks[i], j, ao[i][j]);
  for (int k = 0; k < 8; ++k) {
    SetValue(k344E, bAiRange, k, k % 2 ? 12 : 13);
    SetValue(k344E, bAiEnable, k, k == 0 || k == 2);
    for (int l = 0; l < 4; ++l) SetFloat(k344E, 5457 + 8 * k + 2 * l, float(10 * k + l));
  }
  SetHolding(k344E, 5102, 2);
  SetFloat(k344E, 5103, 2.5f);
  SetScalar(k344E, sSafeTime, 77);
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  const std::vector<std::pair<int, int>> expected = {{3, 514}, {4, 986}, {4, 791},  {4, 921},  {4, 856},
                                                     {4, 1051}, {4, 136}, {4, 220}, {3, 5100}, {3, 5101},
                                                     {3, 5102}, {3, 5103}, {3, 5457}};
  EXPECT_EQ(RegisterReads(), expected) << "no codes, no units: only the block";
  EXPECT_EQ(kiv::itemText(page, regids::kWatchdog), QStringLiteral("77"));
  for (int j = 0; j < 2; ++j) {
    const SAOChannelData& o = page->Output(j);
    using Code = std::optional<uint16_t>;
    EXPECT_EQ((std::vector<Code>{o.wRange.Optional(), o.wOutput.Optional(), o.wSafe.Optional(), o.wPowerOn.Optional(),
                                 o.wSlope.Optional()}),
              (std::vector<Code>{ao[0][j], ao[1][j], ao[2][j], ao[3][j], ao[4][j]}));
  }
  EXPECT_EQ(page->EnableMask(), 0b0101u);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const SAnalogChannelParam& r = page->Record(k);
    EXPECT_EQ(r.wRange, k % 2 ? 12 : 13);
    EXPECT_EQ(r.bEnabled, k == 0 || k == 2 ? 1 : 0);
    EXPECT_EQ(r.wByteOrder, 2);
    EXPECT_EQ(r.fMultiplier, 2.5f);
    EXPECT_EQ((std::vector<float>{r.fCodeLower, r.fCodeUpper, r.fDataLower, r.fDataUpper}),
              (std::vector<float>{float(10 * k), float(10 * k + 1), float(10 * k + 2), float(10 * k + 3)}));
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// A start on a silent module leaves every output field and enable box unread and their controls
// write nothing; once the module answers, reading the outputs asks again for the ranges the start
// could not read, and their values and units come with them. A module that answers shows its values.
TEST_F(AnalogCombo, OutputsAndEnablesShowNothingUntilReadAndWriteNothingUnread) {
  const int outputFields[] = {CAODlg::IDC_RANGE, CAODlg::IDC_VALUE, CAODlg::IDC_READBACK,
                              CAODlg::IDC_SAFE,  CAODlg::IDC_POWER_ON, CAODlg::IDC_SLOPE};
  for (int address : {k344E, kWide344E}) {
    for (int j = 0; j < 2; ++j) {
      SetValue(address, bAoRange, j, 13);  // 0 ~ 5 V
      SetValue(address, bAoValue, j, 4095);
      SetValue(address, bAoSafe, j, 0);
      SetValue(address, bAoSlope, j, 3);
    }
    for (int k = 0; k < 8; ++k) SetValue(address, bAiEnable, k, k == 1);
  }
  SetSilent(k344E, true);
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    CAODlg* row = page->AOList()->m_pRows[size_t(j)];
    for (int id : outputFields) EXPECT_EQ(kiv::itemText(row, id), QString()) << id;
    EXPECT_FALSE(kiv::isItemEnabled(row, CAODlg::IDC_SLIDER));
  }
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(kiv::isChecked(page->AIList()->m_pRows[size_t(k)], CAIDlg::IDC_ENABLE), kiv::BST_INDETERMINATE) << k;

  SetSilent(k344E, false);
  Frames();
  CAODlg* row = page->AOList()->m_pRows[0];
  ASSERT_TRUE(kiv::test::type(row, CAODlg::IDC_VALUE, "2.5"));
  ASSERT_TRUE(kiv::test::click(row, CAODlg::IDC_SET));
  ASSERT_TRUE(kiv::test::click(page->AIList()->m_pRows[1], CAIDlg::IDC_ENABLE));
  EXPECT_TRUE(Frames().empty()) << "no output by a range never read, no enable never read";
  EXPECT_EQ(Value(k344E, bAoValue, 0), 4095u);
  EXPECT_EQ(kiv::isChecked(page->AIList()->m_pRows[1], CAIDlg::IDC_ENABLE), kiv::BST_INDETERMINATE);

  m_boxes.clear();
  Record(page);
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(kiv::test::click(page, kReadAO));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->OutputReadings() >= 1; }));
  EXPECT_EQ(page->Output(0).wOutput.Optional(), 4095);
  EXPECT_EQ(page->OutputText(0).ValueOr({}), QStringLiteral("5.000")) << "by the range read again, not by code 0";
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_READBACK), QStringLiteral("5.000"));
  EXPECT_EQ(kiv::itemText(row, CAODlg::IDC_RANGE), QStringLiteral("0 ～ 5V"));
  EXPECT_TRUE(kiv::isItemEnabled(row, CAODlg::IDC_SLIDER)) << "the output is known now";
  const QStringList aoLines = kiv::test::RecordedLines(page->Recorder()->GetPath(CSaveFile::kAO));
  EXPECT_TRUE(aoLines.contains(kiv::test::CsvFields({"Time", "AO0(V)", "AO1(V)"}))) << "the header takes the units";
  ASSERT_TRUE(kiv::test::click(page, kReadAO));

  CQMR344E* answered = Open(kWide344E);
  ASSERT_NE(answered, nullptr);
  CAODlg* shown = answered->AOList()->m_pRows[0];
  const std::pair<int, const char*> texts[] = {{CAODlg::IDC_RANGE, "0 ～ 5V"}, {CAODlg::IDC_VALUE, "5.000"},
                                               {CAODlg::IDC_READBACK, "5.000"}, {CAODlg::IDC_SAFE, "0.000"},
                                               {CAODlg::IDC_SLOPE, "3:0.25V/S"}};
  for (const auto& [id, text] : texts) EXPECT_EQ(kiv::itemText(shown, id), QString::fromUtf8(text)) << id;
  EXPECT_EQ(kiv::itemAs<QSlider>(shown, CAODlg::IDC_SLIDER)->value(), 4095);
  EXPECT_EQ(kiv::isChecked(answered->AIList()->m_pRows[0], CAIDlg::IDC_ENABLE), kiv::BST_UNCHECKED);
  EXPECT_EQ(kiv::isChecked(answered->AIList()->m_pRows[1], CAIDlg::IDC_ENABLE), kiv::BST_CHECKED);
}

// The wire bytes 12 34 56 78 by the module's byte order; an order the table does not know reads
// as 1. The CSV row shows the raw number by data type (floats with two decimals).
TEST_F(AnalogCombo, ConvertedBytesFollowTheByteOrder) {
  HoldRaw(kWide344E, 0, double(0x12345678));
  const struct {
    uint16_t type, order;
    uint32_t raw;
    const char* row;
  } cases[] = {{2, 0, 0x12345678, "305419896"}, {2, 1, 0x78563412, "2018915346"}, {2, 2, 0x34127856, "873625686"},
               {2, 3, 0x56781234, "1450709556"}, {2, 5, 0x78563412, "2018915346"}, {3, 1, 0x78563412, "2018915346"},
               {4, 0, 0x12345678, "0.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " order " << c.order);
    SetHolding(kWide344E, 5100, 1);
    SetHolding(kWide344E, 5101, c.type);
    SetHolding(kWide344E, 5102, c.order);
    CQMR344E* page = Open(kWide344E);
    ASSERT_NE(page, nullptr);
    SetHolding(kWide344E, 5101, 2);  // the module sends its code's bytes as they stand: 12 34 56 78
    SetHolding(kWide344E, 5102, 0);
    const QString path = Record(page);
    ASSERT_TRUE(Acquire(page));
    EXPECT_EQ(page->Record(0).dwRaw, c.raw);
    const QStringList row = FirstRow(path);
    ASSERT_GE(row.size(), 2);
    EXPECT_EQ(row[1], QString::fromUtf8(c.row));
    ClosePage(page);
  }
}

TEST_F(AnalogCombo, OnlyEnabledChannelsHaveColumnsAndTheOutputsTheirOwnFile) {
  for (int k = 0; k < 8; ++k) SetValue(k344E, bAiEnable, k, k == 0 || k == 2);
  SetValue(k344E, bAiRange, 0, 13);
  SetValue(k344E, bAoRange, 0, 13);
  SetValue(k344E, bAoRange, 1, 11);
  SetValue(k344E, bAoValue, 0, 4095);
  SetValue(k344E, bAoValue, 1, 2048);
  HoldRaw(k344E, 0, 4095);
  HoldRaw(k344E, 2, 1234);
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  page->m_ChannelFormat[2].nFormat = 1;  // the code itself
  const QString ai = Record(page), ao = page->Recorder()->GetPath(CSaveFile::kAO);
  ASSERT_TRUE(Acquire(page));
  EXPECT_EQ(FirstRow(ai).mid(1), (QStringList{"5.000", "1234"}));
  EXPECT_EQ(kiv::test::RecordedLines(ai).value(0), kiv::test::CsvFields({"Time", "AI0(V)", "AI2"}));
  EXPECT_FALSE(kiv::isItemEnabled(page, regids::kInterval));
  EXPECT_FALSE(kiv::isItemEnabled(page->AIList()->m_pRows[0], CAIDlg::IDC_ENABLE));

  kiv::test::click(page, kReadAO);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->OutputReadings() >= 1; }));
  EXPECT_EQ(page->OutputText(0).ValueOr({}), QStringLiteral("5.000"));
  EXPECT_EQ(FirstRow(ao).mid(1), (QStringList{page->OutputText(0).ValueOr({}), page->OutputText(1).ValueOr({})}));
  EXPECT_EQ(kiv::test::RecordedLines(ao).value(0), kiv::test::CsvFields({"Time", "AO0(V)", "AO1(mA)"}));
  EXPECT_EQ(page->Output(0).wOutput.Optional(), 4095);

  // "AI" off keeps its header; "AO" off clears its own; the interval is free once both are off.
  // (An empty header takes the kind's pending mark; the stored text stays.)
  const bool aiPending = page->Recorder()->IsHeaderPending(CSaveFile::kAI);
  ASSERT_TRUE(page->Recorder()->IsHeaderPending(CSaveFile::kAO));
  kiv::test::click(page, regids::kStart);
  EXPECT_EQ(page->Recorder()->IsHeaderPending(CSaveFile::kAI), aiPending);
  EXPECT_FALSE(kiv::isItemEnabled(page, regids::kInterval)) << "AO still reads";
  kiv::test::click(page, kReadAO);
  EXPECT_FALSE(page->Recorder()->IsHeaderPending(CSaveFile::kAO));
  EXPECT_TRUE(kiv::isItemEnabled(page, regids::kInterval));
  EXPECT_TRUE(kiv::isItemEnabled(page, regids::kParamConfig));
}

// Opened on a module that refused the ranges, a Start reads them again; a Stop and a Start while
// that pass still runs, which could not read them either: once it ends the page reads them again
// before it acquires, without a third Start.
TEST_F(AnalogCombo, AStartDuringAFailedPassReadsWhatThePassMissed) {
  for (int k = 0; k < 8; ++k) SetValue(k344E, bAiRange, k, 13);
  WithModule(k344E, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(136, 8, 2, 4));  // the range reads of two passes
    return 0;
  });
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  CAIDlg* row = page->AIList()->m_pRows[0];
  ASSERT_EQ(kiv::itemText(row, CAIDlg::IDC_RANGE), QString());
  WithModule(k344E, [](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = 30; });  // passes take a while
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(kiv::test::click(page, regids::kStart));  // reads the ranges again
  ASSERT_FALSE(page->ParamsRead());
  ASSERT_TRUE(kiv::test::click(page, regids::kStart));  // Stop
  ASSERT_TRUE(kiv::test::click(page, regids::kStart));  // and Start while the pass runs
  ASSERT_FALSE(page->ParamsRead()) << "the Start came while the pass ran";
  EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead() && !kiv::itemText(row, CAIDlg::IDC_RANGE).isEmpty(); }));
  EXPECT_EQ(LogCount(QStringLiteral("读取AI量程失败")), 2);
  WithModule(k344E, [](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = 0; });
  EXPECT_TRUE(Acquire(page)) << "and then it acquires";
  kiv::test::click(page, regids::kStart);
}

// A module that stops answering: the failure is logged, nothing of the old buffer is drawn or recorded.
TEST_F(AnalogCombo, AFailedReadingGivesNoSampleAndNoRow) {
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  Record(page);
  Refuse(k344E, true);
  Frames();
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  kiv::test::click(page, regids::kStart);
  int dataReads = 0;
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    for (const Frame& f : Frames()) dataReads += f.function == 4 && f.reg == 0;
    return dataReads >= 3;  // two cycles delivered
  }));
  kiv::test::processEvents();
  EXPECT_EQ(LogCount(QStringLiteral("读取AI数据失败")), 1);
  EXPECT_EQ(page->Readings(), 0);
  EXPECT_LE(kiv::test::RecordedLines(page->Recorder()->GetPath(CSaveFile::kAI)).size(), 1);
}

// The outputs' read-back while their read fails is not read (no "5.000" kept), gives no row, and
// comes back with the module.
TEST_F(AnalogCombo, TheOutputsReadBackWhileTheModuleIsSilentShowsNothingAndRecordsNothing) {
  SetValue(k344E, bAoRange, 0, 13);
  SetValue(k344E, bAoValue, 0, 4095);
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  Record(page);
  const QString ao = page->Recorder()->GetPath(CSaveFile::kAO);
  CAODlg* row = page->AOList()->m_pRows[0];
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(kiv::test::click(page, kReadAO));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(row, CAODlg::IDC_READBACK) == QStringLiteral("5.000"); }));
  SetSilent(k344E, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取AO输出值失败")) >= 1; }, 10000));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(row, CAODlg::IDC_READBACK).isEmpty(); }));
  EXPECT_FALSE(page->OutputText(0).IsRead());
  EXPECT_FALSE(page->OutputValue(0).IsRead());
  const qsizetype rows = kiv::test::RecordedLines(ao).size();
  const int readings = page->OutputReadings();
  Frames();
  int requests = 0;
  ASSERT_TRUE(kiv::test::waitUntil([&] { return (requests += int(Frames().size())) >= 6; }, 20000)) << "more cycles";
  EXPECT_EQ(kiv::test::RecordedLines(ao).size(), rows) << "no row while silent";
  EXPECT_EQ(page->OutputReadings(), readings);
  SetSilent(k344E, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(row, CAODlg::IDC_READBACK) == QStringLiteral("5.000"); }, 10000));
  ASSERT_TRUE(kiv::test::click(page, kReadAO));
}

// The outputs' ranges refused at the parameter pass: their codes still come, but no value can be
// made of them, so the outputs' file gets no row (not rows of a time alone) and no range is shown.
TEST_F(AnalogCombo, OutputCodesWithoutTheirRangesRecordNoRow) {
  SetValue(k344E, bAoRange, 0, 13);
  SetValue(k344E, bAoValue, 0, 4095);
  WithModule(k344E, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(kiv::ao::kRangeReg, 2));
    return 0;
  });
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  Record(page);
  const QString ao = page->Recorder()->GetPath(CSaveFile::kAO);
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(kiv::test::click(page, kReadAO));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->OutputReadings() >= 3; }));
  ASSERT_TRUE(kiv::test::click(page, kReadAO));
  EXPECT_TRUE(page->Output(0).wOutput.IsRead());
  CAODlg* row = page->AOList()->m_pRows[0];
  for (int id : {CAODlg::IDC_RANGE, CAODlg::IDC_READBACK, CAODlg::IDC_VALUE}) EXPECT_EQ(kiv::itemText(row, id), QString()) << id;
  const QStringList lines = kiv::test::RecordedLines(ao);
  EXPECT_LE(lines.size(), 1) << lines.join('|').toStdString();
}

// The outputs' ranges refused at every read: the read-back codes come, but no value is shown,
// kept or recorded by a range never read, and the AO file gets no row of a time alone; once the
// ranges answer, the reading switched on again converts by them.
TEST_F(AnalogCombo, AReadBackWhoseRangeWasNeverReadShowsAndRecordsNothing) {
  for (int j = 0; j < 2; ++j) {
    SetValue(k344E, bAoRange, j, 13);
    SetValue(k344E, bAoValue, j, 1000);
  }
  auto spans = kiv::test::FailedReadSpans(*m_bus, k344E);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(kiv::ao::kRangeReg, 2);
  }
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  Record(page);
  const QString ao = page->Recorder()->GetPath(CSaveFile::kAO);
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(kiv::test::click(page, kReadAO));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->OutputReadings() >= 3; }));
  for (int j = 0; j < 2; ++j) {
    EXPECT_TRUE(page->Output(j).wOutput.IsRead()) << j;
    EXPECT_FALSE(page->OutputText(j).IsRead()) << j;
    EXPECT_FALSE(page->OutputValue(j).IsRead()) << j;
    EXPECT_EQ(kiv::itemText(page->AOList()->m_pRows[size_t(j)], CAODlg::IDC_READBACK), QString()) << j;
  }
  EXPECT_GE(LogCount(QStringLiteral("读取AO量程失败")), 1);
  EXPECT_EQ(kiv::test::RecordedLines(ao), QStringList{kiv::test::CsvFields({"Time", "AO0()", "AO1()"})});
  ASSERT_TRUE(kiv::test::click(page, kReadAO));  // off

  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  const int readings = page->OutputReadings();
  ASSERT_TRUE(kiv::test::click(page, kReadAO));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->OutputReadings() >= readings + 2; }));
  EXPECT_EQ(page->OutputText(0).ValueOr({}), QStringLiteral("1.221"));
  EXPECT_FLOAT_EQ(page->OutputValue(0).ValueOr(0), 5.0f * 1000 / 4095);
  EXPECT_EQ(kiv::itemText(page->AOList()->m_pRows[0], CAODlg::IDC_READBACK), QStringLiteral("1.221"));
  // The ranges read give the header its units: the rows go on in a file of that header.
  const QString after = page->Recorder()->GetPath(CSaveFile::kAO);
  EXPECT_EQ(kiv::test::RecordedLines(after).value(0), kiv::test::CsvFields({"Time", "AO0(V)", "AO1(V)"}));
  EXPECT_EQ(FirstRow(after).mid(1), (QStringList{"1.221", "1.221"}));
  ASSERT_TRUE(kiv::test::click(page, kReadAO));
}

// Register 514 takes what one register holds: "70000" and "abc" are refused with the range box
// (the note's 5~65535 is no check).
TEST_F(AnalogCombo, WatchdogTimeIsRefusedPastTheRegister) {
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  const struct {
    const char* text;
    uint32_t written;  // 99: refused, the module keeps its time
  } cases[] = {{"25", 25}, {"70000", 99}, {"abc", 99}, {"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    SetScalar(k344E, sSafeTime, 99);
    kiv::setItemText(page, regids::kWatchdog, QString::fromUtf8(c.text));
    kiv::test::click(page, regids::kSetWatchdog);
    EXPECT_EQ(Scalar(k344E, sSafeTime), c.written);
    EXPECT_EQ(m_boxes.messages(), c.written == 99 ? QStringList{"请输入0~65535范围内的整数"} : QStringList{});
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(AnalogCombo, TheParameterWindowReplacesItselfAndHoldsBothReadings) {
  CQMR344E* page = Open();
  ASSERT_NE(page, nullptr);
  kiv::test::click(page, regids::kParamConfig);
  QPointer<CDlgParam> first = page->ParamWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->Frame()->m_pFormView->List(QStringLiteral("AO参数设置")), nullptr);
  EXPECT_NE(first->Frame()->m_pFormView->List(QStringLiteral("上下限值设置")), nullptr);
  for (int id : {regids::kStart, kReadAO, regids::kParamConfig}) EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
  page->OnBnClickedParamConfig();  // a second opening
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(page->ParamWindow(), nullptr);
  page->ParamWindow()->close();
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::isItemEnabled(page, regids::kParamConfig); }));
  for (int id : {regids::kStart, kReadAO}) EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
}

}  // namespace

namespace {

class AnalogComboDemo : public AnalogPages {
 protected:
  AnalogComboDemo() { m_demoBus = true; }
};

TEST_F(AnalogComboDemo, TheAIAOPageReadsItsModuleAndIsSaved) {
  auto* page = MakePage<CQMR344E>(kCode344E, 150);
  ASSERT_NE(page, nullptr);
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
  // Every channel starts in one of the module's ranges, so every row names it.
  for (int ch = 0; ch < page->AIList()->ChannelCount(); ++ch)
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page->AIList()->m_pRows[size_t(ch)], CAIDlg::IDC_RANGE).isEmpty(); }))
        << "AI" << ch;
  kiv::setItemText(page, regids::kInterval, QStringLiteral("200"));
  kiv::test::click(page, regids::kStart);
  kiv::test::click(page, kReadAO);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() >= 2 && page->OutputReadings() >= 1; }));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-344E_AI.png"))));
  auto* tab = kiv::itemAs<QTabWidget>(page, regids::kTab);
  ASSERT_NE(tab, nullptr);
  tab->setCurrentIndex(1);
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-344E_AO.png"))));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
