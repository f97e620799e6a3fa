// The AC current pages against the simulator: where each model keeps its settings, how codes
// become amperes, what typed values are refused, and the sixteen-channel module's option.
#include "Energy2Fixture.h"

#include "pages/energy_2/CQMR3650N.h"
#include "pages/energy_2/Models.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace energy2test {
namespace {

using namespace kiv::energy_2;
using kiv::test::FailRequestsAt;

// Settings as the module gave them.
SConversion Settings(int range, int transform, int format) {
  return {.range = kiv::ReadOf(range), .transform = kiv::ReadOf(transform), .format = format};
}

TEST(ACCurrentConversion, RangeTransformAndFormatGiveTheText) {
  struct Case {
    const char* what;
    const SCurrentModel* model;
    SConversion c;
    uint16_t code;
    const char* text;
  };
  const Case cases[] = {
      {"range 10 direct: three decimals", &kCurrent3107, Settings(10, 2, kEngineering), 1234, "1.234"},
      {"range 11 direct: two decimals", &kCurrent3107, Settings(11, 2, kEngineering), 1234, "12.34"},
      {"range 5 direct", &kCurrent3407, Settings(5, 2, kEngineering), 1234, "1.234"},
      {"range 20 direct", &kCurrent3407, Settings(20, 2, kEngineering), 1234, "12.34"},
      {"range 10 linear: three decimals", &kCurrent3735, Settings(10, 0, kEngineering), 65535, "10.000"},
      {"range 11 linear: two decimals", &kCurrent3735, Settings(11, 0, kEngineering), 32768, "5.50"},
      {"3407 linear over 65535", &kCurrent3407, Settings(1000, 0, kEngineering), 65535, "1000.00"},
      {"3107N linear over 65535", &kCurrent3107N, Settings(1000, 0, kEngineering), 65535, "1000.00"},
      {"3107 linear over 65536", &kCurrent3107, Settings(1000, 0, kEngineering), 65535, "999.98"},
      {"3107C linear over 65536", &kCurrent3107C, Settings(1000, 0, kEngineering), 65535, "999.98"},
      {"3735 linear over 65536", &kCurrent3735, Settings(1000, 0, kEngineering), 65535, "999.98"},
      {"raw: the code", &kCurrent3735, Settings(1000, 0, kRaw), 65535, "65535"},
      {"no format: not read", &kCurrent3735, Settings(1000, 0, -1), 65535, nullptr},
      {"range not read: not read", &kCurrent3107, {.transform = kiv::ReadOf(2)}, 1234, nullptr},
      {"transform not read: not read", &kCurrent3735, {.range = kiv::ReadOf(10)}, 65535, nullptr},
      {"neither read, raw: the code", &kCurrent3735, {.format = kRaw}, 65535, "65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float value = -1;
    kiv::ReadText text = kiv::ReadOf(QStringLiteral("old"));
    ConvertCurrent(*c.model, c.c, c.code, value, text);
    EXPECT_EQ(text.Optional(), c.text ? std::optional<QString>(c.text) : std::nullopt);
  }
  float hz = 0;
  kiv::ReadText text;
  ConvertFrequency({}, 6553, hz, text);
  EXPECT_EQ(text.ValueOr("not read"), "50.00");
  ConvertFrequency({}, 0, hz, text);
  EXPECT_EQ(text.ValueOr("not read"), "0.00");
  EXPECT_FLOAT_EQ(WaveMaximum(Settings(1000, 2, kEngineering)).ValueOr(-1), 655.36f);
  EXPECT_FLOAT_EQ(WaveMaximum(Settings(500, 2, kEngineering)).ValueOr(-1), 500.f);
  EXPECT_FLOAT_EQ(WaveMaximum(Settings(1000, 0, kEngineering)).ValueOr(-1), 1000.f);
  EXPECT_FALSE(WaveMaximum({.range = kiv::ReadOf(1000)}).IsRead()) << "no axis from a transform mode not read";
}

// Each model's row against its module: the range written where the module keeps it, the codes
// read from their registers, scaled by the range the module took.
TEST_F(Energy2Pages, EveryModelWritesItsRangeReadsItsCodesAndScalesThem) {
  struct Case {
    uint32_t code;
    const char* model;
    int rangeHolding;  // 0: the range call's block
    int first, count;  // the current read (function 4)
    const char* full;  // code 65535 at range 1000
    const char* unit;
    uint32_t record;   // the waveform range record's code
  };
  const Case cases[] = {
      {k3407, "QMR-3407", 257, 60, 16, "1000.00", "A", 0x3407},   {k3107, "QMR-3107", 0, 0, 3, "999.98", "A", k3107},
      {k3107C, "QMR-3107C", 256, 0, 3, "999.98", "mA", k3107C},   {k3107N, "QMR-3107N", 257, 60, 3, "1000.00", "A", k3107N},
      {k3735, "QMR-3735", 0, 0, 8, "999.98", "A", k3735},         {k3650N, "QMR-3650N", 257, 0, 8, "999.98", "A", k3650N},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    CACCurrentPage* page = Open(c.code);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, c.model);
    EXPECT_EQ(Text(page, ids::kRange), "20") << "the module's range";
    EXPECT_EQ(Text(page, ids::kCurrentUnits[0]), c.unit);
    Enter(page, ids::kRange, "1000", ids::kSetRange);
    const int held = c.rangeHolding ? Holding(c.code, c.rangeHolding)
                                    : int(Value(AddressOf(c.code), qmrmap::bAiRange, 0));
    EXPECT_EQ(held, 1000);
    EXPECT_EQ(page->CurrentRange().Optional(), 1000);
    for (int ch = 0; ch < page->Channels(); ++ch) HoldRaw(AddressOf(c.code), ch, 65535);
    SentFrames();
    ASSERT_TRUE(Acquire(page));
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    const std::vector<Request> sent = Requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].function, 4);
    EXPECT_EQ(sent[0].first, c.first);
    EXPECT_EQ(sent[0].count, c.count);
    EXPECT_EQ(Text(page, ids::kFirstCurrent), c.full);
    EXPECT_EQ(Text(page, ids::kFirstCurrent + c.count - 1), c.full);
    EXPECT_FLOAT_EQ(page->WaveForm()->RangeRecord().fMax, 1000.f);
    EXPECT_EQ(page->WaveForm()->RangeRecord().nReserved2, int32_t(c.record)) << "the record code";
  }
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
  EXPECT_TRUE(Failures().isEmpty()) << Failures().join('|').toStdString();
}

// A module silent through the parameter pass leaves every setting unread: the range and safe time
// edits empty, no transform mode (nor option, nor safe mode) selected, and an acquisition shows
// no ampere value and feeds the waveform nothing until range and transform mode are known; raw
// codes need neither.
TEST_F(Energy2Pages, UnreadSettingsShowNothingAndScaleNothing) {
  for (uint32_t code : {k3407, k3107, k3107C, k3107N, k3735, k3650N}) {
    ClearLog();
    SetSilent(AddressOf(code), true);
    CACCurrentPage* page = Open(code);
    ASSERT_NE(page, nullptr);
    SCOPED_TRACE(page->m_strModel.toStdString());
    EXPECT_EQ(LogCount("获取电流量程失败"), 1) << "one row per page";
    EXPECT_EQ(Text(page, ids::kRange), "");
    EXPECT_EQ(Text(page, ids::kSafeTime), "");
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kTransform)), -1);
    if (code == k3407) {
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kOption)), -1);
      // The option is read at set-up, before the parameter pass logs its start.
      const QStringList logs = LogTexts();
      const qsizetype option = logs.indexOf(QStringLiteral("获取采集功能选项失败"));
      ASSERT_GE(option, 0) << logs.join('|').toStdString();
      EXPECT_LT(option, logs.indexOf(QStringLiteral("进行界面参数初始化......"))) << logs.join('|').toStdString();
    }
    if (code == k3650N) {
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kSafeMode)), -1);
    }
    // Answering again, the transform mode's read refused on (the Start and the sets ask again).
    SetSilent(AddressOf(code), false);
    Fail(code, FailRequestsAt::Reads, page->ModelRow().transformReg, 1);
    for (int ch = 0; ch < page->Channels(); ++ch) HoldRaw(AddressOf(code), ch, 65535);
    ASSERT_TRUE(Acquire(page));
    EXPECT_EQ(Text(page, ids::kRange), "20") << "read again by the Start";
    EXPECT_EQ(Text(page, ids::kFirstCurrent), "") << "no transform mode: no amperes";
    EXPECT_EQ(page->WaveForm()->SampleCount(0), 0);
    // The range alone is not enough; with the transform mode the codes scale.
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    Enter(page, ids::kRange, "1000", ids::kSetRange);
    EXPECT_EQ(page->CurrentRange().Optional(), 1000);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); })) << "the set asks again";
    ASSERT_TRUE(Acquire(page));
    EXPECT_EQ(Text(page, ids::kFirstCurrent), "");
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    ASSERT_TRUE(kiv::test::choose(page, ids::kTransform, 0));
    EXPECT_EQ(page->TransformMode().Optional(), 0);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    ASSERT_TRUE(Acquire(page));
    EXPECT_FALSE(Text(page, ids::kFirstCurrent).isEmpty());
    EXPECT_GT(page->WaveForm()->SampleCount(0), 0);
    EXPECT_FLOAT_EQ(page->WaveForm()->RangeRecord().fMax, 1000.f);
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  }
}

TEST_F(Energy2Pages, BadRangesAndSafeTimesAreRefusedWithNothingWritten) {
  struct Case {
    uint32_t code;
    int edit, button;
    const char* text;
    const char* box;
  };
  const Case cases[] = {
      {k3407, ids::kRange, ids::kSetRange, "0", "电流量程数值超范围[1,65535]"},
      {k3407, ids::kRange, ids::kSetRange, "65536", "电流量程数值超范围[1,65535]"},
      {k3650N, ids::kRange, ids::kSetRange, "131072", "电流量程数值超范围[1,65535]"},
      {k3107C, ids::kRange, ids::kSetRange, "abc", nullptr},  // digits only: the letters never reach the edit
      {k3107, ids::kRange, ids::kSetRange, "20", nullptr},  // the module's range: nothing to write
      {k3407, ids::kSafeTime, ids::kSetSafeTime, "abc", "请输入0~65535范围内的整数"},
      {k3107C, ids::kSafeTime, ids::kSetSafeTime, "70000", "请输入0~65535范围内的整数"},
      {k3650N, ids::kSafeTime, ids::kSetSafeTime, "abc", "请输入0~65535范围内的整数"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 %2").arg(c.code, 0, 16).arg(c.text).toStdString());
    CACCurrentPage* page = Open(c.code);
    SentFrames();
    m_boxes.clear();
    Enter(page, c.edit, c.text, c.button);
    Advance(std::chrono::milliseconds(100));
    kiv::test::processEvents();
    EXPECT_FALSE(Writes(Requests()));
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{c.box} : QStringList{});
    EXPECT_EQ(page->CurrentRange().Optional(), 20);
  }
}

// The range edit takes digits only; the values sit in a frame (the QMR-3650N's group "AI") under the
// heading "电流值"; the safe-time edit carries the watchdog explanation.
TEST_F(Energy2Pages, TheRangeEditTakesDigitsAndTheValuesGroupHasItsTitle) {
  for (uint32_t code : {k3407, k3107, k3107C, k3107N, k3735, k3650N}) {
    SCOPED_TRACE(QString::number(code, 16).toStdString());
    CACCurrentPage* page = Open(code);
    ASSERT_TRUE(kiv::test::type(page, ids::kRange, "4x5-"));
    EXPECT_EQ(Text(page, ids::kRange), "45");
    QWidget* values = kiv::item(page, ids::kFirstCurrent)->parentWidget();
    auto* group = qobject_cast<QGroupBox*>(values);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), code == k3650N ? "AI" : "");
    QStringList headings;
    for (QLabel* label : group->findChildren<QLabel*>()) headings << label->text();
    EXPECT_TRUE(headings.contains("电流值"));
    EXPECT_FALSE(headings.contains("电流"));
    EXPECT_EQ(kiv::item(page, ids::kSafeTime)->toolTip(), CBaseDlgClass::WatchdogToolText());
  }
}

TEST_F(Energy2Pages, SafeTimeAndTransformModeReachTheirPlaces) {
  struct Case {
    uint32_t code;
    int transformReg;
  };
  for (const Case& c : {Case{k3407, 200}, Case{k3107, 135}, Case{k3107C, 135}, Case{k3735, 135}}) {
    SCOPED_TRACE(c.code);
    CACCurrentPage* page = Open(c.code);
    Enter(page, ids::kSafeTime, "123", ids::kSetSafeTime);
    EXPECT_EQ(Scalar(AddressOf(c.code), qmrmap::sSafeTime), 123u);
    EXPECT_EQ(page->SafeTime().Optional(), 123);
    ASSERT_TRUE(kiv::test::choose(page, ids::kTransform, 1));
    EXPECT_EQ(Holding(c.code, c.transformReg), 2) << "0x00, 0x02 as two bytes or one word";
    EXPECT_EQ(page->TransformMode().Optional(), 2);
    EXPECT_FLOAT_EQ(page->WaveForm()->RangeRecord().fMax, 20.f);
  }
  // Read back: a new page shows the mode the module holds.
  CACCurrentPage* again = Open(k3107);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(again, ids::kTransform)), 1);
  EXPECT_EQ(again->TransformMode().Optional(), 2);
}

TEST_F(Energy2Pages, FailedWritesAreLoggedAndKeepTheStoredValues) {
  CACCurrentPage* page = Open(k3407);
  Fail(k3407, FailRequestsAt::Writes, 0, 1000);
  Enter(page, ids::kRange, "50", ids::kSetRange);
  EXPECT_EQ(LogCount("设置电流量程失败"), 1);
  EXPECT_EQ(Text(page, ids::kRange), "20") << "the range again";
  ASSERT_TRUE(kiv::test::choose(page, ids::kTransform, 1));
  EXPECT_EQ(LogCount("设置数据转换方式失败"), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kTransform)), 0);
  EXPECT_EQ(page->TransformMode().Optional(), 0);

  CACCurrentPage* outputs = Open(k3650N);
  Fail(k3650N, FailRequestsAt::Writes, 257, 1);
  Enter(outputs, ids::kRange, "50", ids::kSetRange);
  EXPECT_EQ(Text(outputs, ids::kRange), "50") << "the typed text stays";
  EXPECT_EQ(outputs->CurrentRange().Optional(), 20);
}

// The format switch converts the last codes by the settings they were read under: a transform
// mode changed since does not rescale them.
TEST_F(Energy2Pages, RawFormatShowsCodesAndSwitchingBackShowsValues) {
  CACCurrentPage* page = Open(k3735);
  HoldRaw(AddressOf(k3735), 0, 32768);
  ASSERT_TRUE(Acquire(page));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_EQ(Text(page, ids::kFirstCurrent), "10.00");
  ASSERT_TRUE(kiv::test::choose(page, ids::kDisplayFormat, kRaw));
  EXPECT_EQ(Text(page, ids::kFirstCurrent), "32768");
  EXPECT_EQ(Text(page, ids::kCurrentUnits[0]), "");
  EXPECT_EQ(page->WaveForm()->RangeRecord().nMode, 1);
  ASSERT_TRUE(kiv::test::choose(page, ids::kTransform, 1));
  ASSERT_EQ(page->TransformMode().Optional(), 2);
  ASSERT_TRUE(kiv::test::choose(page, ids::kDisplayFormat, kEngineering));
  EXPECT_EQ(Text(page, ids::kFirstCurrent), "10.00") << "by the transform mode the code was read under";
  EXPECT_EQ(Text(page, ids::kCurrentUnits[0]), "A");
  // The last codes were read in linear mode: a transform mode chosen since does not convert them.
  ASSERT_TRUE(kiv::test::choose(page, ids::kTransform, 1));
  ASSERT_EQ(page->TransformMode().Optional(), 2);
  for (int format : {kRaw, kEngineering}) ASSERT_TRUE(kiv::test::choose(page, ids::kDisplayFormat, format));
  EXPECT_EQ(Text(page, ids::kFirstCurrent), "10.00");
}

// Silent while acquiring: the values are not read (not the last cycle's), the run is one row.
TEST_F(Energy2Pages, ASilenceWhileAcquiringLeavesTheValuesNotRead) {
  CACCurrentPage* page = Open(k3735);
  HoldRaw(AddressOf(k3735), 0, 32768);
  ASSERT_TRUE(Acquire(page));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, ids::kFirstCurrent) == "10.00"; }));
  ClearLog();
  SetSilent(AddressOf(k3735), true);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, ids::kFirstCurrent).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_EQ(LogTexts().filter(QStringLiteral("数据读取失败!")).size(), 1) << LogTexts().join('|').toStdString();
  SetSilent(AddressOf(k3735), false);
}

// Opened and started on a silent module that then answers, a page stopped and started again reads
// its settings again before it acquires: the range, transform mode and safe time show and the
// currents are scaled (the outputs' settings too where the model has them).
TEST_F(Energy2Pages, AStartOnASilentModuleReadsTheSettingsAgainOnceItAnswers) {
  for (uint32_t code : {k3107, k3650N}) {
    SCOPED_TRACE(code);
    const int a = AddressOf(code);
    HoldRaw(a, 0, 32768);
    SetSilent(a, true);
    CACCurrentPage* page = Open(code);
    EXPECT_EQ(Text(page, ids::kRange), "");
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsRunning() && !kiv::IsReading(page); }));
    SetSilent(a, false);
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    ASSERT_TRUE(Acquire(page));
    EXPECT_EQ(Text(page, ids::kRange), "20");
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, ids::kTransform)), 0);
    EXPECT_EQ(Text(page, ids::kSafeTime), "0");
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, ids::kFirstCurrent) == "10.00"; }));
    if (auto* outputs = dynamic_cast<CQMR3650N*>(page)) {
      EXPECT_NE(kiv::comboSelection(kiv::comboItem(page, ids::kSafeMode)), -1);
      EXPECT_TRUE(outputs->Output(0).dwKnown != 0) << "the alarm settings read";
    }
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    ClosePage(page);
  }
}

TEST_F(Energy2Pages, RecordedRowsHoldTheShownTextsAndFrequencies) {
  kiv::test::TempDir dir;
  const QString path = dir.file("ac.csv");
  CACCurrentPage* page = Open(k3407);
  for (int ch = 0; ch < 16; ++ch) HoldRaw(AddressOf(k3407), ch, 32768);
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  ASSERT_TRUE(kiv::test::type(page, ids::kInterval, "0"));  // back to back
  ASSERT_TRUE(Acquire(page, 3));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_GE(lines.size(), 4);
  QStringList header = lines[0].split(',', Qt::SkipEmptyParts);
  for (QString& f : header) f = f.trimmed();
  ASSERT_EQ(header.size(), 33);
  EXPECT_EQ(header[1], "CH0(A)");
  EXPECT_EQ(header[17], "CH0(Hz)");
  const QStringList row = lines[1].split(',', Qt::SkipEmptyParts);
  ASSERT_EQ(row.size(), 33);
  EXPECT_EQ(row[1].trimmed(), "10.00");
  EXPECT_EQ(row[17].trimmed(), "50.00");
  EXPECT_EQ(Text(page, ids::kFrequencies[15]), "50.00");
}

// Codes no setting converts are no values: with the transform mode's read refused, a model
// without frequencies records no row (it would hold a time alone), one with frequencies rows whose
// current fields are empty.
TEST_F(Energy2Pages, CodesTheSettingsDoNotConvertRecordNoValues) {
  struct Case {
    uint32_t code;
    const SCurrentModel& model;
  };
  for (const Case& c : {Case{k3735, kCurrent3735}, Case{k3407, kCurrent3407}}) {
    kiv::test::TempDir dir;
    const QString path = dir.file("ac.csv");
    Fail(c.code, FailRequestsAt::Reads, c.model.transformReg, 1);
    CACCurrentPage* page = Open(c.code);
    ASSERT_NE(page, nullptr);
    SCOPED_TRACE(page->m_strModel.toStdString());
    ASSERT_FALSE(page->TransformMode().IsRead());
    for (int ch = 0; ch < page->Channels(); ++ch) HoldRaw(AddressOf(c.code), ch, 32768);
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    ASSERT_TRUE(kiv::test::type(page, ids::kInterval, "0"));  // back to back
    ASSERT_TRUE(Acquire(page, 3));
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_FALSE(lines.isEmpty()) << "the header";
    if (!c.model.frequencies) {
      EXPECT_EQ(lines.size(), 1) << lines.value(1).toStdString();
      continue;
    }
    ASSERT_GE(lines.size(), 4);
    const QStringList row = lines[1].split(',');
    ASSERT_GT(row.size(), 17);
    EXPECT_EQ(row[1].trimmed(), "");
    EXPECT_EQ(row[17].trimmed(), "50.00");
  }
}

TEST_F(Energy2Pages, AFailedFrequencyReadLogsAndMakesNoRow) {
  CACCurrentPage* page = Open(k3407);
  Fail(k3407, FailRequestsAt::Reads, kFrequencyReg, 16);
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount("数据读取失败!") > 0; }));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_EQ(page->Readings(), 0);
  EXPECT_EQ(Text(page, ids::kFirstCurrent), "");
}

TEST_F(Energy2Pages, TheAcquisitionOptionStopsAndLocksThePage) {
  CACCurrentPage* page = Open(k3407);
  ASSERT_TRUE(Acquire(page));
  ASSERT_TRUE(kiv::test::choose(page, ids::kOption, 1));
  EXPECT_FALSE(page->Acquirer()->isRunning());
  EXPECT_EQ(Holding(k3407, kOptionReg), 1);
  EXPECT_EQ(m_boxes.messages(), QStringList{"修改成功,请重新搜索模块!"});
  for (int id : {ids::kStart, ids::kStop, ids::kInterval, ids::kSetSafeTime, ids::kTransform})
    EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
  // A failed write leaves the page stopped and usable.
  Fail(k3407, FailRequestsAt::Writes, kOptionReg, 1);
  CACCurrentPage* other = Open(k3407);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(other, ids::kOption)), 1) << "the module's option";
  ASSERT_TRUE(kiv::test::choose(other, ids::kOption, 0));
  EXPECT_EQ(LogCount("设置采集功能选项失败"), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(other, ids::kOption)), 1) << "back on the module's option";
  EXPECT_TRUE(kiv::isItemEnabled(other, ids::kStart));
}

}  // namespace
}  // namespace energy2test
