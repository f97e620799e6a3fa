// The thermocouple page against simulated modules: firmware gates, break markers on screen and in
// the CSV bytes, the W variant's cold junction, the adjustment's byte and its clamp, the
// secondary calibration switch.
#include "pages/analog_in_1/CQMR3444KB.h"
#include "tests/pages/analog_in_1/ThermocoupleFixture.h"

#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "protocol/SystemRegisters.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QFileInfo>

#include <cmath>
#include <cstring>

using namespace tctest;

namespace {

TEST_F(Thermocouple, FirmwareGatesTheSmallestRangeAndTheCalibration) {
  struct Case {
    int address;
    bool accepts15mV;
    bool calibration;
  };
  const Case cases[] = {{kW612, false, false}, {kFw613, true, false}, {kFw614, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    m_boxes.clear();
    CThermocouplePage* page = Open(c.address);
    ASSERT_NE(page, nullptr);
    for (int id : {tc::kOffsetCal, tc::kSecondaryCal, tc::kTwoPointCal})
      EXPECT_EQ(kiv::item(page, id)->isEnabled(), c.calibration) << id;
    const std::optional<int32_t> before = page->RangeCode(3);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(kiv::test::choose(page, tc::kRanges[3], 0));
    const int32_t module = int32_t(Value(c.address, qmrmap::bAiRange, 3));
    if (c.accepts15mV) {
      EXPECT_EQ(m_boxes.count(), 0);
      EXPECT_EQ(module, 1);
      EXPECT_EQ(page->RangeCode(3), 1);
      EXPECT_EQ(page->ChannelRecord(3).wRange, 1);
    } else {
      EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("版本不支持，需V6.13版本以上固件")});
      EXPECT_EQ(module, before);
      EXPECT_EQ(page->RangeCode(3), before);
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tc::kRanges[3])), RangeIndex(kModel3444.ranges, *before));
    }
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Channel 0 is a K-type input and channel 1 a millivolt input, both reported open.
TEST_F(Thermocouple, AnOpenThermocoupleShowsTheMarkerAndRecordsItWithoutTheBlank) {
  CThermocouplePage* page = Open(kFw614);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->RangeCode(0), 17);
  ASSERT_EQ(page->RangeCode(1), 2);
  HoldRaw(kFw614, 1, 40000);
  for (int ch = 2; ch < 8; ++ch) ASSERT_TRUE(kiv::test::click(page, tc::kChecks[ch]));  // only 0 and 1
  kiv::test::TempDir dir;
  const QString path = dir.file(QStringLiteral("tc.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  QString millivolts;
  FormatRangeValueFine(2, 40000, millivolts);
  EXPECT_EQ(Text(page, tc::kValues[0]), QStringLiteral("8888.8 "));
  EXPECT_EQ(Text(page, tc::kValues[1]), millivolts);
  EXPECT_EQ(Text(page, tc::kValues[2]), QString());
  ASSERT_TRUE(kiv::test::click(page, tc::kStop));
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(℃)", "AI1(mV)"}));
  const QString fields = kiv::test::CsvFields({"8888.8"}) + PadCsvField(millivolts.section(' ', 0, 0));
  EXPECT_TRUE(lines[1].endsWith(fields)) << lines[1].toStdString();
  EXPECT_EQ(lines[1].size(), 3 * 20);  // time and two fields of 19 bytes and a comma
}

// A refused identity read is a log row beside its box.
TEST_F(Thermocouple, ARefusedIdentityIsALogRowBesideItsBox) {
  WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(qmr::reg::kInfoTypeHigh, 1));
    return 0;
  });
  CThermocouplePage* page = Open(kFw614, 0x3444);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().contains(QStringLiteral("获取设备信息失败，或将引起不可预计问题。")));
}

TEST_F(Thermocouple, TheWVariantShowsItsColdJunctionFortyDegreesLower) {
  CThermocouplePage* page = Open(kW612);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsW());
  EXPECT_EQ(Text(page, tc::kTitle), QStringLiteral("QMR-3444W(8 路热电偶模拟量输入)"));
  ASSERT_EQ(int16_t(Scalar(kW612, qmrmap::sCJTemp)), -15);
  ASSERT_TRUE(kiv::test::click(page, tc::kReadColdJunction));
  EXPECT_EQ(Text(page, tc::kColdJunction), QStringLiteral("-41.5"));
}

// The recorder's file is named after the model the identity read found, the W variant's too.
TEST_F(Thermocouple, TheRecorderFileNamesTheVariantTheModuleReported) {
  struct Case {
    int address;
    uint32_t code;
    const char* model;
  };
  for (const Case& c : {Case{kW612, 0x3444, "QMR-3444W"}, Case{kFw614, 0x3444, "QMR-3444"},
                        Case{kPacedW620, 0x3721, "QMR-3721W"}, Case{kPaced621, 0x3721, "QMR-3721"}}) {
    SCOPED_TRACE(c.model);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Recorder(), nullptr);
    EXPECT_EQ(QFileInfo(page->Recorder()->GetPath(CSaveFile::kSingle)).fileName(),
              QStringLiteral("COM%1_ID%2_%3.csv").arg(kiv::test::SimulatedPort::kCom).arg(c.address).arg(c.model));
    ClosePage(page);
  }
}

TEST_F(Thermocouple, TheAdjustmentGoesAsTenthsInOneByteAndIsClampedWhileTyped) {
  CThermocouplePage* page = Open(kFw614);
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* typed;
    const char* kept;  // the edit after the clamp
    uint32_t byte;
    bool box;
  };
  const Case cases[] = {{"-12.8", "-12.8", 0x80, false}, {"12.7", "12.7", 0x7F, false},
                        {"-0.5", "-0.5", 0xFB, false},   {"13", "12.7", 0x7F, true},
                        {"-20", "-12.8", 0x80, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    SetScalar(kFw614, qmrmap::sAdjustTemp, 0x55);
    ASSERT_TRUE(kiv::test::type(page, tc::kAdjustValue, QString::fromUtf8(c.typed)));
    EXPECT_EQ(Text(page, tc::kAdjustValue), QString::fromUtf8(c.kept));
    EXPECT_EQ(m_boxes.messages(),
              c.box ? QStringList{QStringLiteral("校准数据范围在-12.8~12.7")} : QStringList{});
    ASSERT_TRUE(kiv::test::click(page, tc::kAdjustColdJunction));
    EXPECT_EQ(Scalar(kFw614, qmrmap::sAdjustTemp), c.byte);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(Thermocouple, SecondaryCalibrationTogglesAndIsSwitchedOffBeforeACalibration) {
  WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) { return m.holding[tc::kSecondaryCalRegister] = 2; });
  CThermocouplePage* page = Open(kFw614);
  ASSERT_NE(page, nullptr);
  auto reg = [&] {
    return WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) { return m.holding[tc::kSecondaryCalRegister]; });
  };
  EXPECT_EQ(Text(page, tc::kSecondaryCal), QStringLiteral("关闭二次校准"));
  ASSERT_TRUE(kiv::test::click(page, tc::kSecondaryCal));
  EXPECT_EQ(reg(), 0);
  EXPECT_EQ(Text(page, tc::kSecondaryCal), QStringLiteral("使能二次校准"));
  ASSERT_TRUE(kiv::test::click(page, tc::kSecondaryCal));
  EXPECT_EQ(reg(), 2);
  bool opened = false;
  WhenModal<CQMR3444KB>([&](CQMR3444KB&) { opened = reg() == 0; });  // switched off before it opens
  ASSERT_TRUE(kiv::test::click(page, tc::kOffsetCal));
  EXPECT_TRUE(opened);
  EXPECT_EQ(reg(), 0);
  EXPECT_EQ(Text(page, tc::kSecondaryCal), QStringLiteral("使能二次校准"));
  SetSilent(kFw614, true);
  ASSERT_TRUE(kiv::test::click(page, tc::kSecondaryCal));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("二次校准使能失败")});
  EXPECT_EQ(Text(page, tc::kSecondaryCal), QStringLiteral("使能二次校准"));
}

// The switch refused at start-up: the caption names no state; a click reads it and shows it,
// writing nothing; the next click switches.
TEST_F(Thermocouple, AnUnreadSecondaryCalibrationShowsNoStateUntilAClickReadsIt) {
  WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) {
    m.holding[tc::kSecondaryCalRegister] = 2;
    m.attach(std::make_unique<kiv::test::FailReadsAt>(tc::kSecondaryCalRegister, 1, 1));
    return 0;
  });
  CThermocouplePage* page = Open(kFw614);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("读取二次校准使能失败")), 1);
  EXPECT_EQ(Text(page, tc::kSecondaryCal), QStringLiteral("二次校准"));
  ASSERT_TRUE(kiv::test::click(page, tc::kSecondaryCal));
  EXPECT_EQ(Text(page, tc::kSecondaryCal), QStringLiteral("关闭二次校准"));
  auto reg = [&] {
    return WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) { return m.holding[tc::kSecondaryCalRegister]; });
  };
  EXPECT_EQ(reg(), 2) << "the read wrote nothing";
  ASSERT_TRUE(kiv::test::click(page, tc::kSecondaryCal));
  EXPECT_EQ(reg(), 0);
  EXPECT_EQ(Text(page, tc::kSecondaryCal), QStringLiteral("使能二次校准"));
}

TEST_F(Thermocouple, TheKBFactorsAreReadIntoTheChannelRecords) {
  WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) {
    for (int c = 0; c < 8; ++c) {
      const float kb[2] = {1.0f + c, -0.5f * c};
      uint16_t words[4];
      std::memcpy(words, kb, sizeof words);  // low-order register first, as the library reads them
      for (int w = 0; w < 4; ++w) m.holding[size_t(tc::kKBRegister + 4 * c + w)] = words[w];
    }
    return 0;
  });
  CThermocouplePage* page = Open(kFw614);
  ASSERT_NE(page, nullptr);
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    EXPECT_FLOAT_EQ(page->ChannelRecord(c).fK, 1.0f + c);
    EXPECT_FLOAT_EQ(page->ChannelRecord(c).fB, -0.5f * c);
  }
}

TEST_F(Thermocouple, CopyButtonsGiveChannelZerosEnableAndRangeToAll) {
  CThermocouplePage* page = Open(kFw613);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, tc::kRanges[0], RangeIndex(kModel3444.ranges, 18)));
  ASSERT_TRUE(kiv::test::click(page, tc::kCopyRange));
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(Value(kFw613, qmrmap::bAiRange, c), 18u) << c;
    EXPECT_EQ(page->RangeCode(c), 18) << c;
  }
  EXPECT_EQ(page->WaveRange().nMode, 0);
  EXPECT_EQ(page->WaveRange().nReserved1, 18);
  EXPECT_FLOAT_EQ(page->WaveRange().fMin, -200);
  ASSERT_TRUE(kiv::test::choose(page, tc::kRanges[5], RangeIndex(kModel3444.ranges, 2)));
  EXPECT_EQ(page->WaveRange().nMode, 1);  // mixed ranges: raw codes, no limits
  EXPECT_FLOAT_EQ(page->WaveRange().fMax, 0);
  ASSERT_TRUE(kiv::test::click(page, tc::kChecks[0]));
  ASSERT_TRUE(kiv::test::click(page, tc::kCopyEnable));
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(kiv::isChecked(page, tc::kChecks[c]), kiv::BST_UNCHECKED) << c;
    EXPECT_EQ(Text(page, tc::kValues[c]), QStringLiteral(" ")) << c;
  }
}

// Ranges not read at start-up: the page's row, no selection and no engineering value until a
// reading reads them again (here after one whose range reads get no reply).
TEST_F(Thermocouple, RangesNotReadShowNoValueUntilReadAgain) {
  struct Case {
    int address;
    uint32_t code;
    const char* row;
    int channel;     // one without an open sensor
    int rangeReads;  // a reading's reads of the ranges
    bool paced;      // read by the page's worker at its own pace
    bool unitHeader;  // the header names units: it waits for the codes, no row before it
  };
  const Case cases[] = {{kFw614, 0x3444, "读取输入量程失败", 3, 8, false, true},
                        {kOneType, 0x3578, "读取输入类型失败", 0, 1, false, false},
                        {kSixC, 0x3374C, "读取输入量程失败", 0, 6, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    SCOPED_TRACE(c.code);
    ClearLog();
    HoldRaw(c.address, c.channel, 30000);
    const auto faults = [&](bool badCrc, int unanswered) {
      kiv::test::SetReplyFaults(*m_bus, c.address, badCrc, unanswered);
    };
    faults(true, 0);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    if (c.paced) page->show();  // a hidden paced page shows no readings
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), 1) << LogTexts().join('|').toStdString();
    EXPECT_FALSE(page->RangeKnown(c.channel));
    const bool shared = c.code == 0x3578;
    QComboBox* range = kiv::comboItem(page, shared ? tc::kInputType : tc::kRanges[c.channel]);
    EXPECT_EQ(kiv::comboSelection(range), -1);
    faults(false, c.rangeReads);
    kiv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("unknown.csv"));
    if (!c.paced) kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    const int before = page->ResultsShown();
    StartManual(page);  // the paced page reads at once, then waits its interval
    if (!c.paced) page->OnTimer(kAcquireTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ResultsShown() > before; }));
    EXPECT_EQ(page->RawCode(c.channel), 30000) << "the values were read";
    EXPECT_FALSE(page->RangeKnown(c.channel));
    EXPECT_EQ(Text(page, tc::kValues[c.channel]), QString());
    if (c.paced) {
      ASSERT_TRUE(kiv::test::click(page, tc::kStop));
      kiv::setItemText(page, tc::kInterval, QStringLiteral("0"));
      ASSERT_TRUE(kiv::test::click(page, tc::kStart));
      ASSERT_TRUE(kiv::test::waitUntil([&] { return page->RangeKnown(c.channel); }));
    } else {
      ASSERT_TRUE(Tick(page));
    }
    EXPECT_TRUE(page->RangeKnown(c.channel));
    EXPECT_NE(kiv::comboSelection(range), -1);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !Text(page, tc::kValues[c.channel]).isEmpty(); }));
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), 1);
    if (!c.paced) {
      const QStringList lines = kiv::test::RecordedLines(path);
      // The header, then the reading with its range: the one before it converted nothing, no row.
      ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
      EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Time"))) << lines[0].toStdString();
      EXPECT_FALSE(lines[0].contains(QStringLiteral("()"))) << lines[0].toStdString();
    }
    ClosePage(page);
  }
}

}  // namespace

namespace {

// A refused range or input type leaves the combo, the code the page converts with and the module
// on the range the module holds, with a log row for each refused write.
TEST_F(Thermocouple, ARefusedRangeOrTypeStaysOnTheModulesRange) {
  struct Case {
    int address;
    uint32_t code;
    int combo;
    const char* row;
    int rows;  // one write per channel the combo sets
  };
  const Case cases[] = {{kFw614, 0x3444, tc::kRanges[1], "修改输入量程失败", 1},
                        {kPaced621, 0x3721, tc::kRanges[1], "修改输入量程失败", 1},
                        {kSixC, 0x3374C, tc::kRanges[1], "修改输入量程失败", 1},
                        {kOneType, 0x3578, tc::kInputType, "修改输入类型失败", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    QComboBox* combo = kiv::comboItem(page, c.combo);
    ASSERT_NE(combo, nullptr);
    const int shown = kiv::comboSelection(combo);
    ASSERT_GE(shown, 0);
    const std::optional<int32_t> held = page->RangeCode(1);
    ASSERT_TRUE(held.has_value());
    const uint32_t stored = Value(c.address, qmrmap::bAiRange, 1);
    ClearLog();
    Refuse(c.address, true);
    ASSERT_TRUE(kiv::test::choose(page, c.combo, shown == 1 ? 2 : 1));
    Refuse(c.address, false);
    EXPECT_EQ(LogCount(QString::fromUtf8(c.row)), c.rows) << LogTexts().join('|').toStdString();
    EXPECT_EQ(kiv::comboSelection(combo), shown);
    EXPECT_EQ(page->RangeCode(1), held);
    EXPECT_EQ(Value(c.address, qmrmap::bAiRange, 1), stored);
    ClosePage(page);
  }
}

}  // namespace

namespace {

// Channel 3 on a code the range table has no row for: the code is the module's (no entry
// selected), and its readings convert to nothing, so no value is shown or recorded, on every way
// a page writes its value text.
TEST_F(Thermocouple, ACodeNoRangeConvertsShowsAndRecordsNoValue) {
  struct Case {
    int address;
    uint32_t code;
    bool paced;
  };
  const Case cases[] = {{kFw614, 0x3444, false},  // the range's text with its unit
                        {kPaced621, 0x3721, true},  // "%.3f"
                        {kSixC, 0x3374C, true},     // "%.2f"
                        {kSixD, 0x3374D, false}};   // the range's text
  constexpr int32_t kNoRow = 28;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetValue(c.address, qmrmap::bAiRange, 3, kNoRow);
    HoldRaw(c.address, 0, 30000);
    HoldRaw(c.address, 3, 30000);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    page->show();  // a hidden paced page shows no readings
    EXPECT_EQ(page->RangeCode(3), kNoRow);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, tc::kRanges[3])), -1);
    kiv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("norow.csv"));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    if (c.paced) {
      kiv::setItemText(page, tc::kInterval, QStringLiteral("0"));
      ASSERT_TRUE(kiv::test::click(page, tc::kStart));
      ASSERT_TRUE(Readings(page, 2));
      ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(page, tc::kValues[0]).isEmpty(); }));
    } else {
      StartManual(page);
      ASSERT_TRUE(Tick(page));
    }
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    EXPECT_FALSE(Text(page, tc::kValues[0]).isEmpty()) << "the reading was taken";
    EXPECT_EQ(Text(page, tc::kValues[3]), QString());
    const QStringList lines = kiv::test::RecordedLines(path);
    ASSERT_GE(lines.size(), 2) << lines.join('|').toStdString();
    for (qsizetype n = 1; n < lines.size(); ++n) {
      const QStringList fields = lines[n].split(QLatin1Char(','));
      ASSERT_GT(fields.size(), 4) << lines[n].toStdString();
      EXPECT_FALSE(fields[1].trimmed().isEmpty()) << lines[n].toStdString();
      EXPECT_TRUE(fields[4].trimmed().isEmpty()) << lines[n].toStdString();
    }
    ClosePage(page);
  }
}

}  // namespace

namespace {

// Range codes not read give the waveform no range (raw codes, no limits), never the limits of a
// code the module was not asked for, and the channel records no range; the reading that reads
// them gives their common range.
TEST_F(Thermocouple, RangesNotReadGiveTheWaveformNoRange) {
  struct Case {
    int address;
    uint32_t code;
  };
  const Case cases[] = {{kFw613, 0x3444}, {kSixD, 0x3374D}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto spans = std::make_shared<kiv::test::ReadSpans>(
        kiv::test::ReadSpans{{qmrmap::blockAddr(qmrmap::bAiRange, 0), 2 * qmrmap::kMaxChannels}});
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsIn>(spans));
      return 0;
    });
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->RangeKnown(0));
    // Nor does the record the calibration dialogs convert with hold one.
    EXPECT_FALSE(kiv::known::Is<&SAnalogChannelParam::wRange>(page->ChannelRecord(0)));
    EXPECT_FLOAT_EQ(page->WaveRange().fMax, 0);
    EXPECT_FLOAT_EQ(page->WaveRange().fMin, 0);
    if (c.code == 0x3444) {
      EXPECT_EQ(page->WaveRange().nMode, 1) << "raw codes";
    }
    WithModule(c.address, [&](sim::SimModule&, sim::CallModule&) {
      spans->clear();
      return 0;
    });
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    ASSERT_TRUE(page->RangeCode(0).has_value());
    EXPECT_TRUE(kiv::known::Is<&SAnalogChannelParam::wRange>(page->ChannelRecord(0)));
    EXPECT_EQ(page->ChannelRecord(0).wRange, *page->RangeCode(0));
    float mn = 0, mx = 0;
    QString unit;
    ASSERT_TRUE(GetRangeLimits(uint32_t(*page->RangeCode(0)), mn, mx, unit));
    EXPECT_EQ(page->WaveRange().nMode, 0);
    EXPECT_FLOAT_EQ(page->WaveRange().fMax, mx);
    EXPECT_FLOAT_EQ(page->WaveRange().fMin, mn);
    ClosePage(page);
  }
}

}  // namespace

namespace {

// A reading that gives a channel no value draws a gap in the waveform, never 0 or the channel's
// last value: an open input of the page that marks every channel open, and channels whose common
// code no range converts.
TEST_F(Thermocouple, AChannelWithoutAValueIsAGapInTheWaveform) {
  struct Case {
    const char* name;
    int address;
    uint32_t code;
    int channel;
    bool paced;
  };
  const Case cases[] = {{"open input, QMR-3374C", kSixC, 0x3374C, 1, true},
                        {"code 28 on every channel, QMR-3444", kFw613, 0x3444, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.code == 0x3444)
      for (int ch = 0; ch < 8; ++ch) SetValue(c.address, qmrmap::bAiRange, ch, 28);
    CThermocouplePage* page = Open(c.address, c.code);
    ASSERT_NE(page, nullptr);
    page->show();
    ASSERT_NE(page->WaveForm(), nullptr);
    if (c.paced) {
      kiv::setItemText(page, tc::kInterval, QStringLiteral("0"));
      ASSERT_TRUE(kiv::test::click(page, tc::kStart));
      ASSERT_TRUE(Readings(page, 2));
    } else {
      StartManual(page);
      ASSERT_TRUE(Tick(page));
      ASSERT_TRUE(Tick(page));
    }
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    EXPECT_EQ(page->WaveRange().nMode, 0) << "engineering values";
    const std::vector<double> samples = page->WaveForm()->Samples(c.channel);
    ASSERT_FALSE(samples.empty());
    for (double v : samples) EXPECT_TRUE(std::isnan(v)) << v;
    ClosePage(page);
  }
}

}  // namespace
