// The timer pages with suffix variants (QMR-3362, QMR-3204), the sixteen-channel QMR-3104 and the
// QMR-3289 with its grounding mode: variant table, range codes, DI lamps, headers, input types,
// conversion, grounding and the channel boxes while recording.
#include "core/StatePictures.h"
#include "pages/analog_in_1/CQMR3289.h"
#include "pages/analog_in_1/CQMR3362.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CWaveWnd.h"
#include "platform/StatePicture.h"
#include "protocol/SystemRegisters.h"
#include "tests/pages/analog_in_1/TimerAIFixture.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>

#include <cmath>

using namespace aitest;
using namespace qmrmap;

namespace {

bool Hidden(QWidget* page, int id) { return kiv::item(page, id)->isHidden(); }

class Variants : public TimerAI {
 protected:
  // The next request to the module gets no reply (one read fails, the next answers).
  void DropNextReply(int address) {
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) {
      m.faults.scripted.push_back({});
      return 0;
    });
  }
  void SetInput(int address, int ch, bool on) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule& c) {
      c.setInput(ch, on, m.now());
      return 0;
    });
  }
  void Refuse(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refuse ? 4 : 0; });
  }
  void RefuseWrites(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = refuse; });
  }
  static kiv::PictureState Lamp(QWidget* page, int i) {
    return kiv::itemAs<kiv::StatePicture>(page, kiv::analog_in_1::ids::kDiLamps[i])->state();
  }
};

TEST_F(Variants, TheSuffixPicksCaptionModelAndChannels) {
  struct Case {
    uint32_t code;
    int address;
    const char* caption;
    const char* model;
    int channels;
    bool di;
    int shown = 0;  // channels shown (0: all of them)
  };
  const Case cases[] = {
      {0x3362, addr::k3362, "QMR-3362(8路模拟量输入)", "QMR-3362", 8, false},
      {0x3362, addr::k3362A, "QMR-3362A(8路模拟量输入)", "QMR-3362", 8, false},
      {0x3362, addr::k3362Q, "QMR-3362(8路模拟量输入)", "QMR-3362", 8, false},
      {0x3362, addr::k3362AH, "QMR-3362AH(4路模拟量输入,4路数字量输入)", "QMR-3362", 4, true},
      {0x3362, addr::k3362S, "QMR-3362S(8路电流,4路电压模拟量输入)", "QMR-3362", 12, false},
      {0x3204, addr::k3204, "QMR-3204F (8路模拟量输入)", "QMR-3204F", 8, false},
      {0x3204, addr::k3204S, "QMR-3204S (8路电流、4路电压模拟量输入)", "QMR-3204S", 12, false},
      {0x3204, addr::k3204AH, "QMR-3204AH (4路模拟量输入,4路数字量输入)", "QMR-3204AH", 4, true},
      {0x3289, addr::k3289BH, "QMR-3289BH ", "QMR-3289", 8, false, 4},  // differential
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    auto* page = MakePage<CTimerAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, 1463), QString::fromUtf8(c.caption));
    EXPECT_EQ(page->m_strModel, QString::fromUtf8(c.model));
    EXPECT_EQ(page->Channels(), c.channels);
    EXPECT_EQ(page->HasDI(), c.di);
    const int shown = c.shown ? c.shown : c.channels;
    EXPECT_FALSE(Hidden(page, 1262 + shown - 1));
    EXPECT_EQ(kiv::isChecked(page, 1262 + shown - 1), kiv::BST_CHECKED);
    if (shown < page->GridChannels()) {
      EXPECT_TRUE(Hidden(page, 1262 + shown));
    }
    if (c.di) {
      EXPECT_EQ(Lamp(page, 0), kiv::PictureState::Unknown) << "grey before a read";
    }
    ClosePage(page);
  }
}

// The frames around the channel blocks as each variant draws them: a frame taken away leaves its
// controls without border or caption; a drawn frame stays even with no channel in it.
TEST_F(Variants, EachVariantDrawsItsFrames) {
  struct Frame {
    bool shown;
    bool drawn;
    const char* caption;
  };
  struct Case {
    int address;
    uint32_t code;
    Frame upper, lower;  // 1520, 1521
  };
  const Case cases[] = {
      {addr::k3204, 0x3204, {true, false, ""}, {false, false, ""}},                         // F
      {addr::k3204Q, 0x3204, {true, true, "0 ～ 20mA"}, {true, true, "0 ～ 10V"}},          // unlisted suffix
      {addr::k3204S, 0x3204, {true, true, "0 ～ 20mA"}, {true, true, "0 ～ 10V"}},
      {addr::k3204AH, 0x3204, {true, false, ""}, {true, true, "DI 数字量输入"}},
      {addr::k3362, 0x3362, {true, true, ""}, {false, false, ""}},
      {addr::k3362F, 0x3362, {true, false, ""}, {false, false, ""}},
  };
  // Whether the frame itself (not its children) paints anything on the page's background.
  auto paints = [](QWidget* frame) {
    QImage image(frame->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    frame->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto* page = MakePage<CTimerAIPage>(c.code, c.address);
    ASSERT_NE(page, nullptr);
    page->resize(1000, 700);
    page->show();
    kiv::test::processEvents();
    const std::pair<int, Frame> frames[] = {{1520, c.upper}, {1521, c.lower}};
    for (const auto& [id, f] : frames) {
      SCOPED_TRACE(id);
      auto* frame = kiv::itemAs<QGroupBox>(page, id);
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->isVisible(), f.shown);
      if (!f.shown) continue;
      EXPECT_EQ(frame->title(), QString::fromUtf8(f.caption));
      EXPECT_EQ(paints(frame), f.drawn);
    }
    page->hide();
    ClosePage(page);
  }
}

// Variants without per-channel combos: every channel has a code, shown and written by Submit.
TEST_F(Variants, EveryChannelHasTheRangeItIsShownAndSubmittedWith) {
  struct Case {
    int address;
    int channels;
    int32_t moduleCode0;  // channel 0's code in the module; the others keep 14
    int32_t shown0to7;    // the code channels 0..7 show and Submit writes
  };
  const Case cases[] = {{addr::k3362F, 8, 8, 8}, {addr::k3362AH, 4, 9, 9}, {addr::k3362S, 12, 9, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    SetValue(c.address, bAiRange, 0, uint32_t(c.moduleCode0));
    for (int ch = 0; ch < c.channels; ++ch) HoldRaw(c.address, ch, 65535);
    auto* page = MakePage<CQMR3362>(0x3362, c.address);
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(kiv::comboItem(page, 1326 + ch)->count(), 0) << ch;
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    for (int ch = 0; ch < c.channels; ++ch) {
      SCOPED_TRACE(ch);
      const int32_t code = ch < 8 ? c.shown0to7 : 14;
      EXPECT_EQ(page->RangeRead(ch).ValueOr(-1), code);
      QString expected;
      FormatRangeValue(uint32_t(code), 65535, expected);
      EXPECT_EQ(Text(page, 1133 + ch), expected);
      EXPECT_FALSE(expected.isEmpty());
    }
    ASSERT_TRUE(kiv::test::click(page, 1127));
    for (int ch = 1; ch < 8; ++ch) SetValue(c.address, bAiRange, ch, 14);
    ASSERT_TRUE(kiv::test::click(page, CQMR3362::kSubmit));
    for (int ch = 0; ch < std::min(c.channels, 8); ++ch)
      EXPECT_EQ(Value(c.address, bAiRange, ch), uint32_t(c.shown0to7)) << ch;
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(Variants, PerChannelRangesChangeThePageAndSubmitWritesThem) {
  SetValue(addr::k3362, bAiRange, 5, 99);  // not in the list
  auto* page = MakePage<CQMR3362>(0x3362, addr::k3362);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1326)), 13);  // "0 ～ 10V"
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1331)), -1);
  ASSERT_TRUE(kiv::test::choose(page, 1327, 6));  // "-5 ～ +5V" on channel 1 only
  EXPECT_EQ(Value(addr::k3362, bAiRange, 1), 14u) << "a choice is not written";
  EXPECT_EQ(page->RangeRead(1).ValueOr(-1), 14) << "a choice not written converts nothing";
  ASSERT_TRUE(kiv::test::click(page, CQMR3362::kSameConfig));
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1326 + ch)), 13) << "channel 0's range for all";
    EXPECT_EQ(page->RangeRead(ch).ValueOr(-1), ch == 5 ? 99 : 14) << "the module's until submitted";
  }
  ASSERT_TRUE(kiv::test::choose(page, 1330, 9));  // "0 ～ 20mA" on every channel while the box is ticked
  ASSERT_TRUE(kiv::test::click(page, CQMR3362::kSubmit));
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(addr::k3362, bAiRange, ch), 11u) << ch;
  // A refused channel reads its range again: the module's, or the one read before when that read
  // fails too.
  for (const bool readsToo : {false, true}) {
    SCOPED_TRACE(readsToo);
    ASSERT_TRUE(kiv::test::choose(page, 1330, 6));  // "-5 ～ +5V" on every channel, not written
    ClearLog();
    (readsToo ? Refuse(addr::k3362, true) : RefuseWrites(addr::k3362, true));
    ASSERT_TRUE(kiv::test::click(page, CQMR3362::kSubmit));
    Refuse(addr::k3362, false);
    RefuseWrites(addr::k3362, false);
    EXPECT_EQ(LogCount(QStringLiteral("修改通道量程失败")), 8);
    EXPECT_EQ(LogCount(QStringLiteral("读取通道量程失败")), readsToo ? 8 : 0);
    for (int ch = 0; ch < 8; ++ch) {
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1326 + ch)), 9) << ch;
      EXPECT_EQ(page->RangeRead(ch).ValueOr(-1), 11) << ch;
      EXPECT_EQ(Value(addr::k3362, bAiRange, ch), 11u) << ch;
    }
  }
}

// A channel whose range was never read and never chosen is not written: its refusal is a row.
TEST_F(Variants, SubmitWritesNoRangeNeverRead) {
  WithModule(addr::k3362, [](sim::SimModule& m, sim::CallModule&) {
    m.faults.refuseFunction = 0x03;
    m.faults.refuseRegister = qmrmap::blockAddr(bAiRange, 3);
  });
  auto* page = MakePage<CQMR3362>(0x3362, addr::k3362);
  WithModule(addr::k3362, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseFunction = 0; });
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1329)), -1);
  ASSERT_TRUE(kiv::test::choose(page, 1326, 9));  // "0 ～ 20mA" on channel 0
  ClearLog();
  ASSERT_TRUE(kiv::test::click(page, CQMR3362::kSubmit));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改通道量程失败")});
  EXPECT_EQ(Value(addr::k3362, bAiRange, 0), 11u);
  EXPECT_EQ(Value(addr::k3362, bAiRange, 3), 14u) << "no code the module never gave";
  EXPECT_FALSE(page->RangeRead(3).IsRead());
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1329)), -1);
}

TEST_F(Variants, TracesTakeOnePointPerTickAndARepaintAddsNone) {
  auto* page = MakePage<CQMR3362>(0x3362, addr::k3362);
  page->resize(page->sizeHint());
  page->show();
  ASSERT_TRUE(kiv::test::click(page, 1263));  // channel 1 off: its trace stays off
  StartManual(page);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tick(page));
  CWaveWnd* trace = page->Trace(0);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(trace->m_nPoints, 3);
  trace->repaint();
  kiv::test::processEvents();
  EXPECT_EQ(trace->m_nPoints, 3);
  EXPECT_EQ(page->Trace(1)->m_nPoints, 0);
}

TEST_F(Variants, DiLampsAreReadOnEveryTickEvenWhenTheAnalogReadFails) {
  struct Case {
    uint32_t code;
    int address;
    const char* failure;
    const char* model;
  };
  const Case cases[] = {{0x3362, addr::k3362AH, "读取AD模拟量输入值失败！", "QMR-3362"},
                        {0x3204, addr::k3204AH, "AI数据读取失败!", "QMR-3204AH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ClearLog();
    SetInput(c.address, 0, true);
    SetInput(c.address, 1, false);
    auto* page = MakePage<CTimerAIPage>(c.code, c.address);
    kiv::test::TempDir dir;
    const QString path = dir.file("di.csv");
    Record(page, path);
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(Text(page, 1568), QStringLiteral("开"));
    EXPECT_EQ(Lamp(page, 0), kiv::PictureState::On);
    EXPECT_EQ(Text(page, 1569), QStringLiteral("关"));
    EXPECT_EQ(Lamp(page, 1), kiv::PictureState::Off);
    EXPECT_EQ(FileLines(path).size(), 2);

    SetInput(c.address, 1, true);
    DropNextReply(c.address);  // the analog read
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(LogCount(QString::fromUtf8(c.failure)), 1);
    EXPECT_EQ(LogModel(QString::fromUtf8(c.failure)), QString::fromUtf8(c.model));
    EXPECT_EQ(FileLines(path).size(), 2) << "no row for a failed read";
    EXPECT_EQ(Text(page, 1569), QStringLiteral("开")) << "the inputs were still read";
    EXPECT_EQ(Lamp(page, 1), kiv::PictureState::On);

    // The inputs not read: no state is shown as if it were the module's.
    WithModule(c.address, [](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDiState, 0), kBlockStride));
    });
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(FileLines(path).size(), 3) << "the analog read still succeeds";
    EXPECT_EQ(LogCount(QStringLiteral("读取开关量DI失败")), 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Text(page, 1568 + i), QString()) << i;
      EXPECT_EQ(Lamp(page, i), kiv::PictureState::Unknown) << i;
    }
    ClosePage(page);
  }
}

TEST_F(Variants, StartHeadersNameTheCheckedChannels) {
  struct Case {
    uint32_t code;
    int address;
    int32_t moduleType;  // written to channel 0 before the page is made (0: as the module starts)
    std::vector<int> unticked;
    std::vector<const char*> fields;
    bool typeRefused = false;  // its read refused: no type, not the list's row of code 0
  };
  const Case cases[] = {
      {0x3362, addr::k3362, 0, {2, 4, 5, 6, 7}, {"Time", "AI0", "AI1", "AI3"}},
      {0x3104, addr::k3104, 0, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {"Time", "AI0(0 ～ 10V)", "AI1(0 ～ 10V)", "AI2(0 ～ 10V)"}},
      // Channel 0 alone on a type the list lacks: channel 1 keeps its own.
      {0x3104, addr::k3104, 99, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {"Time", "AI0()", "AI1(0 ～ 10V)"}},
      {0x3104, addr::k3104, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {"Time", "AI0()", "AI1()"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.back());
    if (c.moduleType) SetValue(c.address, bAiRange, 0, uint32_t(c.moduleType));
    const auto spans = kiv::test::FailedReadSpans(*m_bus, c.address);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
      if (c.typeRefused) spans->emplace_back(blockAddr(bAiRange, 0), kBlockStride);
    }
    auto* page = MakePage<CTimerAIPage>(c.code, c.address);
    if (c.moduleType == 99 || c.typeRefused) {
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1325)), -1);
    }
    kiv::test::TempDir dir;
    const QString path = dir.file("h.csv");
    Record(page, path);
    for (int ch : c.unticked) ASSERT_TRUE(kiv::test::click(page, 1262 + ch));
    StartManual(page);
    EXPECT_FALSE(kiv::isItemEnabled(page, 1262)) << "the channel boxes are locked while acquiring";
    ASSERT_TRUE(Tick(page));
    const QStringList lines = FileLines(path);
    ASSERT_EQ(lines.size(), 2);
    QStringList expected;
    for (const char* f : c.fields) expected << QString::fromUtf8(f);
    EXPECT_EQ(Split(lines[0]), expected);
    EXPECT_EQ(lines[0], [&] {
      QString line;
      for (const QString& f : expected) line += PadCsvField(f);
      return line;
    }());
    EXPECT_TRUE(Text(page, 1133 + c.unticked.front()).isEmpty());
    ClosePage(page);
  }
}

TEST_F(Variants, AllSixteenChannelsAndTheSaveIntervalOfTheSixteenChannelPage) {
  auto* page = MakePage<CTimerAIPage>(0x3104, addr::k3104);
  EXPECT_EQ(page->Channels(), 16);
  EXPECT_EQ(Text(page, 1283), QStringLiteral("10000"));
  kiv::test::TempDir dir;
  const QString path = dir.file("all.csv");
  Record(page, path);
  kiv::setItemText(page, 1283, QStringLiteral("2500"));
  StartManual(page);
  EXPECT_EQ(page->SaveInterval(), 2500);
  EXPECT_FALSE(kiv::isItemEnabled(page, 1283));
  ASSERT_TRUE(Tick(page));
  const QStringList header = Split(FileLines(path).value(0));
  ASSERT_EQ(header.size(), 17);
  EXPECT_EQ(header.last(), QStringLiteral("AI15(0 ～ 10V)"));
  EXPECT_FALSE(Text(page, 1148).isEmpty());
  ASSERT_TRUE(kiv::test::click(page, 1127));
  EXPECT_TRUE(kiv::isItemEnabled(page, 1283));
}

// One input refuses a type change: it keeps converting, showing and recording by its own type,
// the others by the new one; the list shows no type while they differ, also on the next opening.
TEST_F(Variants, AnInputThatRefusesTheTypeKeepsItsOwn) {
  for (int ch = 0; ch < 16; ++ch) SetValue(addr::k3104, bAiRange, ch, 14);  // "0 ～ 10V"
  auto* page = MakePage<CTimerAIPage>(0x3104, addr::k3104);
  ClearLog();
  WithModule(addr::k3104, [](sim::SimModule& m, sim::CallModule&) {
    m.faults.refuseFunction = 16;
    return m.faults.refuseRegister = blockAddr(bAiRange, 5);
  });
  ASSERT_TRUE(kiv::test::choose(page, 1325, 7));  // "0 ～ 5V"
  WithModule(addr::k3104, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseFunction = 0; });
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改输入类型失败")});
  ASSERT_EQ(Value(addr::k3104, bAiRange, 5), 14u);
  ASSERT_EQ(Value(addr::k3104, bAiRange, 4), 13u);
  const auto check = [&](CTimerAIPage* p) {
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, 1325)), -1);
    EXPECT_EQ(p->RangeRead(5).ValueOr(-1), 14);
    EXPECT_EQ(p->RangeRead(4).ValueOr(-1), 13);
    for (int ch : {4, 5}) HoldRaw(addr::k3104, ch, 32768);
    kiv::test::TempDir dir;
    const QString path = dir.file("apart.csv");
    Record(p, path);
    StartManual(p);
    ASSERT_TRUE(Tick(p));
    ASSERT_TRUE(kiv::test::click(p, 1127));
    QString five, ten;
    FormatRangeValue(13, 32768, five);
    FormatRangeValue(14, 32768, ten);
    ASSERT_NE(five, ten);
    EXPECT_EQ(Text(p, 1137), five);
    EXPECT_EQ(Text(p, 1138), ten);
    const QStringList lines = FileLines(path);
    ASSERT_EQ(lines.size(), 2);
    const QStringList header = Split(lines[0]), row = Split(lines[1]);
    EXPECT_EQ(header.value(5), QStringLiteral("AI4(0 ～ 5V)"));
    EXPECT_EQ(header.value(6), QStringLiteral("AI5(0 ～ 10V)"));
    EXPECT_EQ(row.value(5), five);
    EXPECT_EQ(row.value(6), ten);
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile("qmr3104_types_apart.png")));
  };
  check(page);
  ClosePage(page);
  page = MakePage<CTimerAIPage>(0x3104, addr::k3104);  // opened again on the module as it is
  check(page);
  ClosePage(page);
}

TEST_F(Variants, AnInputTypeIsWrittenToChannelsZeroToSeven) {
  struct Case {
    int address;
    int channels;  // the module refuses channels past its inputs
  };
  for (const Case& c : {Case{addr::k3204, 8}, Case{addr::k3204AH, 4}}) {
    SCOPED_TRACE(c.address);
    ClearLog();
    for (int ch = 0; ch < 12; ++ch) SetValue(c.address, bAiRange, ch, 14);
    auto* page = MakePage<CTimerAIPage>(0x3204, c.address);
    ASSERT_TRUE(kiv::test::choose(page, 1325, 7));  // "-5 ～ +5V"
    for (int ch = 0; ch < c.channels; ++ch) EXPECT_EQ(Value(c.address, bAiRange, ch), 8u) << ch;
    EXPECT_EQ(Value(c.address, bAiRange, 8), 14u);
    EXPECT_EQ(LogCount(QStringLiteral("修改输入类型失败")), 8 - c.channels) << "channels 0..7 are all written";
    ClearLog();
    Refuse(c.address, true);
    ASSERT_TRUE(kiv::test::choose(page, 1325, 8));  // "-10 ～ +10V"
    EXPECT_EQ(LogCount(QStringLiteral("修改输入类型失败")), 8);
    EXPECT_EQ(page->InputType().ValueOr(-1), 8) << "the page keeps the type its module holds";
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1325)), 7) << "and shows it again";
    Refuse(c.address, false);
    ClosePage(page);
  }
}

TEST_F(Variants, TheTwelveChannelInputPageHidesItsTypeAndConvertsByChannelKind) {
  for (int ch = 0; ch < 12; ++ch) HoldRaw(addr::k3204S, ch, 65535);
  auto* page = MakePage<CTimerAIPage>(0x3204, addr::k3204S);
  EXPECT_TRUE(Hidden(page, 1325));
  EXPECT_TRUE(Hidden(page, 1519));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  QString current, voltage;
  FormatRangeValue(11, 65535, current);
  FormatRangeValue(14, 65535, voltage);
  EXPECT_EQ(Text(page, 1140), current);
  EXPECT_EQ(Text(page, 1141), voltage);
  EXPECT_NE(current, voltage);
}

// The S variant writes its current range to channel 0 at start: refused, the current channels
// convert nothing until a tick's write is taken; the voltage channels keep their fixed range.
TEST_F(Variants, TheSVariantsRefusedRangeWriteIsLoggedAndConvertsNoCurrentChannel) {
  for (int ch = 0; ch < 12; ++ch) HoldRaw(addr::k3362S, ch, 65535);
  const auto refuse = [&](int count) {
    WithModule(addr::k3362S, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bAiRange, 0), count));
    });
  };
  refuse(2);
  auto* page = MakePage<CTimerAIPage>(0x3362, addr::k3362S);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("修改通道量程失败")), 1);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  QString current, voltage;
  FormatRangeValue(11, 65535, current);
  FormatRangeValue(14, 65535, voltage);
  EXPECT_EQ(Text(page, 1133), QString());
  EXPECT_EQ(Text(page, 1141), voltage);
  refuse(0);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1133), current);
  EXPECT_EQ(LogCount(QStringLiteral("修改通道量程失败")), 2) << "one row per refused write";
}

// ---- grounding-mode page ----

TEST_F(Variants, GroundingPageConvertsByItsOwnScale) {
  struct Case {
    int address;
    double raw;
    const char* text;
    const char* field;
  };
  const Case cases[] = {{addr::k3289BH, 4096, "10.000 V", "10.000"},
                        {addr::k3289BH, 1024, "-5.000 V", "-5.000"},
                        {addr::k3289, 32768, "0.000 V", "0.000"},
                        {addr::k3289, 4096, "-8.750 V", "-8.750"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HoldRaw(c.address, 0, c.raw);
    auto* page = MakePage<CQMR3289>(0x3289, c.address);
    EXPECT_EQ(page->RangeRead(0).ValueOr(-1), 9);
    kiv::test::TempDir dir;
    const QString path = dir.file("g.csv");
    Record(page, path);
    StartManual(page);
    ASSERT_TRUE(Tick(page));
    EXPECT_EQ(Text(page, 1133), QString::fromUtf8(c.text));
    EXPECT_EQ(Split(FileLines(path).value(1)).value(1), QString::fromUtf8(c.field)) << "no unit in the file";
    ClosePage(page);
  }
}

// The suffix not read: no variant is assumed (its scale differs), values stay empty until a tick
// reads the identity.
TEST_F(Variants, AnIdentityNotReadConvertsNothingUntilItIsRead) {
  HoldRaw(addr::k3289BH, 0, 4096);
  auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3289BH);
  auto failIdentity = [&](bool fail) {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
    if (fail) spans->emplace_back(qmr::reg::kInfoTypeHigh, qmr::reg::kInfoCount);
  };
  failIdentity(true);
  auto* page = MakePage<CQMR3289>(0x3289, addr::k3289BH);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取设备信息失败")});
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1133), QString());
  ASSERT_NE(page->WaveForm(), nullptr);
  ASSERT_EQ(page->WaveForm()->DisplayMode(), 0) << "one range on every channel: engineering values";
  EXPECT_TRUE(std::isnan(page->WaveForm()->Samples(0).back())) << "no value drawn, a gap";
  failIdentity(false);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1133), QStringLiteral("10.000 V")) << "the variant's 4096 steps";
  EXPECT_EQ(LogTexts().size(), 1) << "the reads at the ticks log nothing";
}

// Opened and started on a silent module: the grounding mode is not read; once the module answers
// the first good read of a Start asks again for it, and the page lays out by it.
TEST_F(Variants, AGroundingModeNotReadAtOpeningIsReadAgainOnceStarted) {
  SetScalar(addr::k3289, sGrounding, 1);
  SetSilent(addr::k3289, true);
  auto* page = MakePage<CQMR3289>(0x3289, addr::k3289);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("读取接地方式失败")), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1010)), -1);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  SetSilent(addr::k3289, false);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1010)), 1);
  EXPECT_EQ(page->GroundMode(), 1);
  EXPECT_EQ(kiv::comboItem(page, 1334)->count(), 6) << "single-ended ranges";
  EXPECT_FALSE(Hidden(page, 1269));
  EXPECT_EQ(LogCount(QStringLiteral("读取接地方式失败")), 1) << "no more failure once read";
}

// A mode chosen while the module's was never read, its write refused: the combo goes back to no
// mode (the module's is not known), not the refused one; a refused write over a mode read goes
// back to that mode.
TEST_F(Variants, ARefusedGroundingGoesBackToTheModulesMode) {
  const int combo = 1010;
  struct Case {
    const char* name;
    bool readAtOpening;
    int shown;  // the combo after the refusal
  };
  for (const Case& c : {Case{"never read", false, -1}, Case{"read", true, 1}}) {
    SCOPED_TRACE(c.name);
    SetScalar(addr::k3289, sGrounding, 1);
    SetSilent(addr::k3289, !c.readAtOpening);
    auto* page = MakePage<CQMR3289>(0x3289, addr::k3289);
    ASSERT_NE(page, nullptr);
    SetSilent(addr::k3289, true);
    ASSERT_TRUE(kiv::test::choose(page, combo, 0));
    ClearLog();
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.setGrounding));
    SetSilent(addr::k3289, false);
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改接地方式失败")});
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, combo)), c.shown);
    EXPECT_EQ(Scalar(addr::k3289, sGrounding), 1u);
    ClosePage(page);
  }
}

TEST_F(Variants, DifferentialGroundingChangesThePageAndSetWritesOnlyTheMode) {
  SetScalar(addr::k3289, sGrounding, 1);
  for (int ch = 0; ch < 8; ++ch) SetValue(addr::k3289, bAiRange, ch, 14);
  auto* page = MakePage<CQMR3289>(0x3289, addr::k3289);
  EXPECT_EQ(kiv::comboItem(page, 1334)->count(), 6);
  EXPECT_FALSE(Hidden(page, 1269));
  EXPECT_EQ(page->WaveRange().nMode, 0);
  EXPECT_EQ(page->WaveRange().fMax, 10.0f);

  ASSERT_TRUE(kiv::test::choose(page, 1010, 0));
  for (int id : {1266, 1269, 1137, 1140, 1338, 1341}) EXPECT_TRUE(Hidden(page, id)) << id;
  for (int id : {1367, 1370}) EXPECT_FALSE(Hidden(page, id)) << id;
  // The module still holds 0 ～ 10V, which differential mode does not offer: no entry is shown as
  // the channel's, and the page goes on converting with the range the module holds.
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::comboItem(page, 1334 + ch)->count(), 2);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334 + ch)), -1);
    EXPECT_EQ(page->RangeRead(ch).ValueOr(-1), 14);
    EXPECT_EQ(Value(addr::k3289, bAiRange, ch), 14u) << "the ranges are not written";
  }
  EXPECT_EQ(page->WaveRange().fMax, 10.0f);
  EXPECT_EQ(Scalar(addr::k3289, sGrounding), 1u) << "nothing before 设置";
  ASSERT_TRUE(kiv::test::click(page, 1353));
  EXPECT_EQ(Scalar(addr::k3289, sGrounding), 0u);
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(addr::k3289, bAiRange, ch), 14u) << ch;
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  // A refused mode puts the page back on the mode the module holds, laid out for it.
  ASSERT_TRUE(kiv::test::choose(page, 1010, 1));
  RefuseWrites(addr::k3289, true);
  ASSERT_TRUE(kiv::test::click(page, 1353));
  RefuseWrites(addr::k3289, false);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改接地方式失败")});
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1010)), 0);
  EXPECT_EQ(page->GroundMode(), 0);
  EXPECT_TRUE(Hidden(page, 1269)) << "differential again";
  EXPECT_EQ(Scalar(addr::k3289, sGrounding), 0u);
}

TEST_F(Variants, GroundingPageRangesWriteAtOnceAndFollowChannelZero) {
  auto* page = MakePage<CQMR3289>(0x3289, addr::k3289);
  ASSERT_TRUE(kiv::test::choose(page, 1335, 0));  // channel 1: "-5 ～ +5V"
  EXPECT_EQ(Value(addr::k3289, bAiRange, 1), 8u);
  EXPECT_EQ(page->WaveRange().nMode, 1) << "different ranges: raw codes";
  ASSERT_TRUE(kiv::test::click(page, 1352));  // channel 0's "-10 ～ +10V" to every channel
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->IsFollowing(); }));
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Value(addr::k3289, bAiRange, ch), 9u) << ch;
  const int shown = kiv::comboSelection(kiv::comboItem(page, 1336));
  ASSERT_NE(shown, 0);
  Refuse(addr::k3289, true);
  ASSERT_TRUE(kiv::test::choose(page, 1336, 0));
  EXPECT_EQ(LogCount(QStringLiteral("修改输入量程失败")), 1);
  EXPECT_EQ(LogModel(QStringLiteral("修改输入量程失败")), QStringLiteral("QMR-3289"));
  EXPECT_EQ(page->RangeRead(2).ValueOr(-1), 9) << "a refused range leaves the channel on the module's";
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1336)), shown);
}

// A refused follow leaves every channel on the range the module holds: its combo, its code and its
// unit, a row for each refused write.
TEST_F(Variants, ARefusedFollowPutsEveryChannelBackOnTheModulesRange) {
  for (int ch = 0; ch < 8; ++ch) SetValue(addr::k3289, bAiRange, ch, 8);
  auto* page = MakePage<CQMR3289>(0x3289, addr::k3289);
  const int held = kiv::comboSelection(kiv::comboItem(page, 1335));
  ASSERT_GE(held, 0);
  const QString unit = kiv::itemText(page, 1356);
  ASSERT_TRUE(kiv::test::choose(page, 1334, held == 0 ? 1 : 0));
  const int32_t chosen = page->RangeRead(0).ValueOr(-1);
  ASSERT_NE(chosen, 8);
  ClearLog();
  RefuseWrites(addr::k3289, true);
  ASSERT_TRUE(kiv::test::click(page, 1352));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->IsFollowing(); }));
  RefuseWrites(addr::k3289, false);
  EXPECT_EQ(LogCount(QStringLiteral("修改输入量程失败")), 8);
  for (int ch = 1; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, 1334 + ch)), held);
    EXPECT_EQ(page->RangeRead(ch).ValueOr(-1), 8);
    EXPECT_EQ(Value(addr::k3289, bAiRange, ch), 8u);
  }
  EXPECT_EQ(kiv::itemText(page, 1356), unit);
  EXPECT_EQ(page->RangeRead(0).ValueOr(-1), chosen) << "channel 0 stays on the range it took";
}

// The rows follow the channel boxes: after a box changes while recording, the file keeps its one
// header and its rows, and the rows go on under the new header in a new file beside it.
TEST_F(Variants, UntickingAChannelWhileRecordingGoesOnUnderANewHeaderInANewFile) {
  auto* page = MakePage<CQMR3289>(0x3289, addr::k3289);
  kiv::test::TempDir dir;
  const QString path = dir.file("rec.csv");
  Record(page, path);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  EXPECT_TRUE(kiv::isItemEnabled(page, 1264)) << "the channel boxes stay usable";
  ASSERT_TRUE(kiv::test::click(page, 1264));  // channel 2 off
  EXPECT_FALSE(page->WaveForm()->IsShown(2));
  ASSERT_TRUE(Tick(page));
  const QStringList lines = FileLines(path);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(Split(lines[0]).size(), 9);
  EXPECT_EQ(Split(lines[1]).size(), 9);
  const QString moved = page->Recorder()->GetPath(CSaveFile::kSingle);
  ASSERT_NE(moved, path);
  const QStringList next = FileLines(moved);
  ASSERT_EQ(next.size(), 2);
  EXPECT_EQ(Split(next[0]), (QStringList{"Time", "AI0", "AI1", "AI3", "AI4", "AI5", "AI6", "AI7"}));
  EXPECT_EQ(Split(next[1]).size(), 8);
  ASSERT_TRUE(kiv::test::click(page, 1127));
}

}  // namespace
