// The NTC thermistor page: start-up reads of the B value, nominal resistance and conversion mode,
// their writes and byte orders, the channel texts by mode, status and display type, the CSV
// header, and the page on the demo bus.
#include "pages/analog_in_1/CQMR3457.h"
#include "pages/analog_in_1/Pages.h"

#include "core/DataUnit.h"
#include "dialogs/analog/CDialogAI.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>

using namespace kiv::analog_in_1;

namespace {

// Drives the NTC page against a simulated module at one address, or against the demo bus, and
// compares the module's registers with what the page shows, logs, plots and records. A test
// usually prepares registers and codes first, because opening the page reads the settings at once,
// then opens it and acquires for a few readings. Faults are injected by refusing reads or writes
// of chosen registers or by silencing the module. The conversion mode matters throughout: it
// decides how a code becomes a text and whether the channel controls are locked.
constexpr uint32_t kCode = 0xB937E4F6;
constexpr int kAddress = 9;
constexpr int kFirstValue = CAIPanel::IDC_FIRST_VALUE;

class NtcPage : public kiv::test::SimulatedPort {
 protected:
  // The page creators and the choice of bus are settled before the base SetUp runs, so a derived
  // fixture has to set m_demoBus earlier, in its constructor.
  void SetUp() override {
    m_creators = PageCreators();
    if (m_demoBus) UseDemoBus();
    else m_modules = {{kAddress, kCode}};
    SimulatedPort::SetUp();
  }
  // Returns once the start-up reads are shown, so a test can check the settings straight away. The
  // checks here are not fatal, as the function returns a value; callers must test the pointer
  // themselves.
  CQMR3457* Open(int address = kAddress) {
    auto* page = MakePage<CQMR3457>(kCode, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  uint16_t Holding(int reg) {
    return WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)]; });
  }
  void SetHolding(int reg, uint16_t v) {
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)] = v; });
  }
  // Gives each channel the same constant code and then moves the clock on by 1 ms. It can be
  // called during an acquisition to change what the next readings find.
  void HoldCodes(double raw) {
    WithModule(kAddress, [&](sim::SimModule&, sim::CallModule& c) {
      for (int ch = 0; ch < kNtcChannels; ++ch) c.wave(ch) = sim::Waveform{sim::Waveform::Constant, raw, 0, 1, 0, 0};
      return 0;
    });
    Advance(std::chrono::milliseconds(1));
  }
  // Runs from Start to Stop and waits for a number of newly shown readings, counted from before
  // the Start so that earlier runs do not matter. A fatal failure in here leaves only this helper,
  // not the calling test.
  void Acquire(CQMR3457* page, int shown = 2) {
    const int from = page->ReadingsShown();
    page->show();
    kiv::setItemText(page, CQMR3457::IDC_INTERVAL, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_START));
    // Not fatal, so that the acquisition is still stopped when the readings do not come.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= from + shown; }));
    ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_STOP));
  }
  static QString Text(QWidget* w, int id) { return kiv::itemText(w, id); }

  bool m_demoBus = false;
  QTemporaryDir m_dir;
};

// 10.0f is 0x41200000: its bytes least significant first are 00 00 20 41, two registers on the wire.
TEST_F(NtcPage, StartUpShowsBValueRntcAndModeInTheirByteOrders) {
  SetHolding(3020, 3950);  // high byte first: the register value itself
  SetHolding(3021, 0x0000);
  SetHolding(3022, 0x2041);
  // Mode 1 is the direct mode, in which the channel controls are locked; mode 0 is linear and
  // leaves them free while nothing is being acquired.
  SetScalar(kAddress, qmrmap::sAiTransformMode, 1);
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, CQMR3457::IDC_B), QStringLiteral("3950"));
  EXPECT_EQ(Text(page, CQMR3457::IDC_RNTC), QStringLiteral("10.000000"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3457::IDC_CONVERSION)), 1);
  EXPECT_FALSE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK));  // direct mode
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Each range box shows its longest range name whole.
TEST_F(NtcPage, RangeBoxesShowTheirNamesWhole) {
  CQMR3457* page = Open();
  ASSERT_NE(page, nullptr);
  // The boxes get their final widths only after the page has been laid out at its preferred size,
  // so resizing, showing and event processing all come before the measuring.
  page->resize(page->sizeHint());
  page->show();
  kiv::test::processEvents();
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    QComboBox* box = kiv::comboItem(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE + ch);
    ASSERT_NE(box, nullptr);
    // An empty box would let the loop below pass without comparing anything.
    ASSERT_GT(box->count(), 0);
    // The box must be more than 16 pixels wider than the text: a name 100 pixels wide needs a box
    // of at least 117.
    for (int i = 0; i < box->count(); ++i)
      EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->itemText(i)) + 16) << box->itemText(i).toStdString();
  }
  page->hide();
}

TEST_F(NtcPage, BValueAndRntcAreWrittenInTheirByteOrders) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  kiv::setItemText(page, CQMR3457::IDC_B, QStringLiteral("3435"));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_SET_B));
  EXPECT_EQ(Holding(3020), 3435);
  // An empty text or one past the register is refused with the range box, not written as 0 or cut.
  for (const char* refused : {"", "65536"}) {
    kiv::setItemText(page, CQMR3457::IDC_B, QString::fromUtf8(refused));
    ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_SET_B));
    // The register still holds the value of the accepted write. Cut to 16 bits, 65536 would have
    // become 0, the same as an empty text taken for a number.
    EXPECT_EQ(Holding(3020), 3435) << refused;
  }
  EXPECT_EQ(m_boxes.messages(), QStringList(2, QStringLiteral("请输入0~65535范围内的整数")));
  kiv::setItemText(page, CQMR3457::IDC_B, QStringLiteral("3435"));
  kiv::setItemText(page, CQMR3457::IDC_RNTC, QStringLiteral("10"));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_SET_RNTC));
  EXPECT_EQ(Holding(3021), 0x0000);
  EXPECT_EQ(Holding(3022), 0x2041);
  // The page's own copy follows the accepted write; -1 stands for a value that is not known.
  EXPECT_EQ(page->m_Rntc.ValueOr(-1), 10.0f);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  kiv::setItemText(page, CQMR3457::IDC_RNTC, QStringLiteral("abc"));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_SET_RNTC));  // refused: the module keeps 10
  EXPECT_EQ(Holding(3022), 0x2041);
  // Index 2 is the third box, after the two about the range. QList::value gives an empty string if
  // no third box came, so the check fails instead of reading past the end.
  EXPECT_EQ(m_boxes.messages().value(2), QStringLiteral("请输入一个数值"));
  kiv::setItemText(page, CQMR3457::IDC_B, QStringLiteral("4000"));
  kiv::setItemText(page, CQMR3457::IDC_RNTC, QStringLiteral("20"));
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
    // Three registers from 3020 cover B at 3020 and both halves of Rntc at 3021 and 3022, so each
    // of the two writes below is refused.
    m.attach(std::make_unique<kiv::test::FailWritesAt>(3020, 3));
    return 0;
  });
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_SET_B));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_SET_RNTC));
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("设置B值失败"), QStringLiteral("设置Rntc失败")}));
  // Refused: both edits show what the module holds again.
  EXPECT_EQ(kiv::itemText(page, CQMR3457::IDC_B), QStringLiteral("3435"));
  EXPECT_EQ(kiv::itemText(page, CQMR3457::IDC_RNTC), QStringLiteral("10.000000"));
  EXPECT_EQ(page->m_Rntc.ValueOr(-1), 10.0f);
}

// A conversion mode not read shows no mode, and no reading is converted with one until the user
// sets a mode the module takes.
TEST_F(NtcPage, AModeNotReadShowsNoModeAndConvertsNothing) {
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddress);
  {
    // The bus consults this list when it answers, so it is changed under the bus mutex. The braces
    // release the lock before the page starts reading.
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(508, 1);
  }
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3457::IDC_CONVERSION)), -1);
  // Only a known direct mode locks the channels; an unknown mode leaves them free.
  EXPECT_TRUE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取数据转换方式失败！")});
  page->show();
  kiv::setItemText(page, CQMR3457::IDC_INTERVAL, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_START));
  // ReadingsDone also advances for readings that put nothing on the page, so it can be waited on
  // where no value is expected.
  const int from = page->ReadingsDone();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() >= from + 2; }));
  EXPECT_EQ(Text(page->AIPanel(), kFirstValue), QString());
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_STOP));
  // One row comes from opening the page and one from Start; the readings in between add none.
  EXPECT_EQ(LogCount(QStringLiteral("获取数据转换方式失败！")), 2) << "Start asks again";
  // Answered again: the next Start reads the mode and converts.
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  Acquire(page);
  EXPECT_NE(kiv::comboSelection(kiv::comboItem(page, CQMR3457::IDC_CONVERSION)), -1);
  EXPECT_NE(Text(page->AIPanel(), kFirstValue), QString());
  ASSERT_TRUE(kiv::test::choose(page, CQMR3457::IDC_CONVERSION, 0));
  Acquire(page);
  EXPECT_NE(Text(page->AIPanel(), kFirstValue), QString());
}

// Changing the mode while acquiring keeps the channel controls locked (the run's header holds).
TEST_F(NtcPage, ModeChangeWhileAcquiringKeepsTheChannelsLocked) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_START));
  // The second pass matters most: going back to linear would free the controls if nothing were
  // running, as the check after Stop shows.
  for (int mode : {1, 0}) {
    ASSERT_TRUE(kiv::test::choose(page, CQMR3457::IDC_CONVERSION, mode));
    EXPECT_FALSE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK)) << mode;
  }
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_STOP));
  EXPECT_TRUE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK));
}

TEST_F(NtcPage, ConversionModeWriteOrPutBack) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, CQMR3457::IDC_CONVERSION, 1));
  EXPECT_EQ(Scalar(kAddress, qmrmap::sAiTransformMode), 1u);
  EXPECT_FALSE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE));
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(508, 1));
    return 0;
  });
  // The write is refused, so the box has to return to 1 and the ranges have to stay locked, as the
  // module is still in direct mode.
  ASSERT_TRUE(kiv::test::choose(page, CQMR3457::IDC_CONVERSION, 0));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3457::IDC_CONVERSION)), 1);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("设置数据转换方式失败"));
  EXPECT_FALSE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE));
}

// While acquiring, a change of the transfer mode (written or refused) leaves the channel boxes as
// the Start left them: the recording's columns cannot change under its header.
TEST_F(NtcPage, ConversionModeChangeWhileAcquiringKeepsTheChannelBoxesLocked) {
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  // Starting from direct mode makes the first change in the loop a real one, towards the mode that
  // would otherwise unlock the boxes.
  ASSERT_TRUE(kiv::test::choose(page, CQMR3457::IDC_CONVERSION, 1));
  page->show();
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_START));
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "written");
    if (refused)
      WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
        m.attach(std::make_unique<kiv::test::FailWritesAt>(508, 1));
        return 0;
      });
    // Written: direct to linear; then refused: linear stays.
    ASSERT_TRUE(kiv::test::choose(page, CQMR3457::IDC_CONVERSION, refused ? 1 : 0));
    // Linear in both passes: first because the write of 0 was accepted, then because the write of
    // 1 was refused and the known mode was kept.
    EXPECT_EQ(page->m_ConvertMode.ValueOr(-1), 0);
    EXPECT_FALSE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK));
    EXPECT_FALSE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE));
  }
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_STOP));
}

TEST_F(NtcPage, ChannelTextsByModeStatusAndDisplayType) {
  // The show type selects the text: 0 is the reading in the module's unit, 1 the bare code and 2 a
  // reading scaled to the custom limits. The direct flag says whether the code is already a
  // reading or a fraction of the range.
  struct Case {
    const char* name;
    int showType;
    bool direct;
    bool invalid;
    uint16_t code;
    const char* text;
  };
  // 0xFF38 is 65336 unsigned and -200 as a signed 16-bit number, which in hundredths is -2.00.
  // 32768 is half of full scale, so it gives 50.00 over 0 to 100 and 5.000 over 0 to 10. The raw
  // case prints the unsigned number even in direct mode.
  const Case cases[] = {
      {"direct, signed hundredths", 0, true, false, 0xFF38, "-2.00"},
      {"linear over NTC10K 0..100", 0, false, false, 32768, "50.00"},
      {"invalid reading", 0, false, true, 32768, "8888.88"},
      {"raw code, unsigned", 1, true, false, 0xFF38, "65336"},
      {"custom limits 0..10", 2, false, false, 32768, "5.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker no case produces as a reading, so an untouched output can be told from a written
    // one.
    float value = -1;
    EXPECT_EQ(NtcChannelText(c.showType, 144, 10, 0, c.direct, c.invalid, c.code, value), QString::fromUtf8(c.text));
    if (c.invalid || c.showType == 1) {
      EXPECT_EQ(value, -1);  // no value: the last one stays
    }
  }
}

TEST_F(NtcPage, AcquisitionShowsRecordsAndPlotsTheCodes) {
  SetScalar(kAddress, qmrmap::sAiTransformMode, 1);
  HoldCodes(0xFF38);
  // The status flag of channel 3 makes its reading invalid although its code is the same as that
  // of the others, hence 8888.88 there.
  SetValue(kAddress, qmrmap::bAiBurnout, 3, 1);
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  const QString path = m_dir.filePath(QStringLiteral("ntc.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  // Only channel 1 is switched to raw codes, so a single run covers a converted, a raw and an
  // invalid channel. The message carries the address of this local, which is valid for the direct
  // call below.
  SChannelFormat raw{.nFormat = 1, .nChannel = 1, .strUnit = QString(), .dMax = 0, .dMin = 0};
  page->AIPanel()->onMessage(WM_FORMAT_CHANGED, WPARAM(&raw), 0);
  // Raw codes have no unit: the header names none, as the page shows none.
  EXPECT_TRUE(page->CsvHeader().startsWith(kiv::test::CsvFields({"Time", "AI0(℃)", "AI1()", "AI2(℃)"})))
      << page->CsvHeader().toStdString();
  Acquire(page);
  EXPECT_EQ(Text(page->AIPanel(), kFirstValue), QStringLiteral("-2.00"));
  EXPECT_EQ(Text(page->AIPanel(), kFirstValue + 1), QStringLiteral("65336"));
  EXPECT_EQ(Text(page->AIPanel(), kFirstValue + 3), QStringLiteral("8888.88"));
  EXPECT_GT(page->WaveForm()->SampleCount(0), 0);
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], page->CsvHeader());
  const QStringList fields = lines[1].split(QLatin1Char(','));
  // Field 0 is the time, so channel n stands in field n + 1. The fields are padded, hence the
  // trimming.
  ASSERT_GE(fields.size(), 5);
  EXPECT_EQ(fields[1].trimmed(), QStringLiteral("-2.00"));
  EXPECT_EQ(fields[4].trimmed(), QStringLiteral("8888.88"));
  EXPECT_TRUE(kiv::isItemEnabled(page, CQMR3457::IDC_START));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The status decides between a reading and "8888.88": a reading whose status read was refused
// (the codes answered) is neither shown, plotted nor recorded (its channels are not read), and the
// refusal is a log row.
TEST_F(NtcPage, AReadingWithoutItsStatusIsNeitherShownPlottedNorRecorded) {
  SetScalar(kAddress, qmrmap::sAiTransformMode, 1);
  HoldCodes(0xFF38);
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  const QString path = m_dir.filePath(QStringLiteral("status.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  page->show();
  kiv::setItemText(page, CQMR3457::IDC_INTERVAL, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_START));
  // A good reading has to be on the page first; otherwise the empty text expected later could
  // simply mean that nothing was ever shown.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page->AIPanel(), kFirstValue) == QStringLiteral("-2.00"); }));
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(ntc_regs::kStatus, kNtcChannels));
    return 0;
  });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取AI状态失败")) > 0; }));
  const auto readings = [&](int n) {
    const int from = page->ReadingsDone();
    return kiv::test::waitUntil([&] { return page->ReadingsDone() >= from + n; });
  };
  ASSERT_TRUE(readings(1));  // one on its way may still bring its status
  // Rows and samples are counted only after the reading that may have overlapped the fault, so
  // from here on both numbers must stand still.
  const qsizetype rows = kiv::test::RecordedLines(path).size();
  const int samples = page->WaveForm()->SampleCount(0);
  // 0xFF9C is -100 as a signed number and would show as -1.00, so a reading that slipped through
  // could not be mistaken for the old -2.00.
  HoldCodes(0xFF9C);
  ASSERT_TRUE(readings(3));
  // Not the last one either: not read.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page->AIPanel(), kFirstValue).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_STOP));
  EXPECT_EQ(page->WaveForm()->SampleCount(0), samples);
  EXPECT_EQ(kiv::test::RecordedLines(path).size(), rows);
}

// While the module is silent no value shows and no row is recorded; a page opened on the silent
// module asks at the next Start for the settings its start-up lacked, and acquires with them.
TEST_F(NtcPage, ASilentModuleShowsNoValueAndTheNextStartReadsWhatTheStartUpLacked) {
  SetScalar(kAddress, qmrmap::sAiTransformMode, 1);
  HoldCodes(0xFF38);
  SetSilent(kAddress, true);
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  page->show();
  for (int id : {int(CQMR3457::IDC_B), int(CQMR3457::IDC_RNTC)}) EXPECT_EQ(Text(page, id), QString()) << id;
  kiv::setItemText(page, CQMR3457::IDC_INTERVAL, QStringLiteral("20"));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_START));
  // One failed reading is enough to show that the run goes on without an answer and that Stop
  // still works afterwards.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() >= 1; }));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_STOP));
  SetSilent(kAddress, false);
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_START));
  // Checked straight after the click with no waiting, so Start must have fetched the missing
  // settings by the time it returns.
  EXPECT_FALSE(Text(page, CQMR3457::IDC_B).isEmpty());
  EXPECT_FALSE(Text(page, CQMR3457::IDC_RNTC).isEmpty());
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page->AIPanel(), kFirstValue) == QStringLiteral("-2.00"); }));
  const QString path = m_dir.filePath(QStringLiteral("silent.csv"));
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  // Two lines are the header and a first row, so recording is known to work before the module
  // falls silent again.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
  ClearLog();
  SetSilent(kAddress, true);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page->AIPanel(), kFirstValue).isEmpty(); }));
  // Counted once the value has vanished, when the page has already noticed the silence; the three
  // failed readings that follow must add no row.
  const qsizetype rows = kiv::test::RecordedLines(path).size();
  const int from = page->ReadingsDone();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsDone() >= from + 3; }));
  EXPECT_EQ(kiv::test::RecordedLines(path).size(), rows);
  // However many readings fail in this run, the log gets a single row. It was cleared beforehand
  // to drop the rows of the first silence.
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("数据读取失败!")});
  SetSilent(kAddress, false);
  // The value returns by itself once the module answers, without another Start.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page->AIPanel(), kFirstValue) == QStringLiteral("-2.00"); }));
  ASSERT_TRUE(kiv::test::click(page, CQMR3457::IDC_STOP));
}

// The same fixture on the demo bus. The flag is set in the constructor because GoogleTest calls
// SetUp only after construction.
class NtcDemoBus : public NtcPage {
 protected:
  NtcDemoBus() { m_demoBus = true; }
};

TEST_F(NtcDemoBus, PageAcquiresAndIsSaved) {
  auto* page = MakePage<CQMR3457>(kCode, 213);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
  page->resize(page->sizeHint());
  Acquire(page, 3);
  kiv::test::processEvents();
  // Channel 4 of the demo module reads as invalid, so the saved picture includes that text as
  // well.
  EXPECT_EQ(Text(page->AIPanel(), kFirstValue + 4), QStringLiteral("8888.88"));
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_QMR-3457.png"))));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace
