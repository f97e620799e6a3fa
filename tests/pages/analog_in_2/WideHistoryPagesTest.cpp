// The twenty-four- and thirty-two-channel history pages: their conversion, the enables above
// channel 15, and the points where the two pages differ.
#include "core/DataUnit.h"
#include "core/PageRows.h"
#include "pages/analog_in_2/WideHistoryModels.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "tests/pages/analog_in_2/HistoryAIFixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace histtest;
using namespace qmrmap;
using namespace kiv::analog_in_2;

namespace {

// The tests that need one particular page rely on the order of the table: its first entry has
// twenty-four channels, its second thirty-two.
const Member& k24 = kWideMembers[0];
const Member& k32 = kWideMembers[1];

class WideHistory : public HistoryAI {
 protected:
  // The register writes since the last call, in order: (first register, registers).
  std::vector<std::pair<int, int>> Writes() {
    std::vector<std::pair<int, int>> writes;
    for (const QByteArray& f : SentFrames()) {
      // The register count is read from bytes 4 and 5, so a shorter frame has to be passed over
      // before any indexing.
      if (f.size() < 6) continue;
      // Modbus sends the high byte first. The casts matter where char is signed: the low byte of
      // register 221 (0xDD) would otherwise extend to a negative number and spoil the sum.
      const int reg = uint8_t(f[2]) << 8 | uint8_t(f[3]);
      // Function 16 carries its register count in the frame, while function 6 writes a single
      // register and carries the value in those bytes, so its count is given as 1.
      if (uint8_t(f[1]) == 16) writes.push_back({reg, uint8_t(f[4]) << 8 | uint8_t(f[5])});
      if (uint8_t(f[1]) == 6) writes.push_back({reg, 1});
    }
    return writes;
  }
  // Channel 0 alone enabled on the module; its channel count.
  int OnlyChannelZeroOn(const Member& m) {
    const int n = kiv::pages::FindPageRow(m.code)->channels.ai;
    // Clearing comes first; the other way round it would wipe channel 0 again. Callers do this
    // before opening the page, so that the page reads these states from the module.
    SetAll(m.address, bAiEnable, n, 0);
    SetValue(m.address, bAiEnable, 0, 1);
    return n;
  }
  // Tells what the box on the page shows. The page's own flag (Enabled) and the module's register
  // (Value) are separate states, and the tests compare them with it.
  bool Checked(CHistoryAIPage* p, int ch) {
    return kiv::isChecked(p, p->ModelRow().ids->enable[size_t(ch)]) == kiv::BST_CHECKED;
  }
};

TEST(WideHistoryConversion, FormatCodeValueByRangeCode) {
  struct Case {
    int32_t range, code;
    const char* text;
    float value;
  };
  // Codes run linearly over 0 to 65535, so the middle code is not quite the middle value: range 9
  // gives -10 + 20 * 32768 / 65535 = 0.00015, shown as 0.000. Ranges 3 and 107 have no conversion
  // and give 0 with an empty text.
  const Case cases[] = {
      {4, 65535, "150.00", 150.0f},   {5, 0, "-500.00", -500.0f},     {6, 0, "-1.0000", -1.0f},
      {8, 65535, "5.0000", 5.0f},     {9, 32768, "0.000", 0.00015258789f}, {9, 0, "-10.000", -10.0f},
      {10, 65535, "20.000", 20.0f},   {11, 32768, "10.000", 10.000153f},  {12, 0, "4.000", 4.0f},
      {13, 65535, "5.0000", 5.0f},    {14, 65535, "10.000", 10.0f},   {128, 65535, "22.000", 22.0f},
      {130, 0, "1.0000", 1.0f},       {3, 40000, "", 0.0f},           {107, 65535, "", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.range << " code " << c.code);
    // Filled beforehand so that a range without a conversion must really empty the text, not just
    // leave it untouched.
    QString text = QStringLiteral("stale");
    EXPECT_FLOAT_EQ(FormatCodeValue(c.range, c.code, text), c.value);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
  // The page's custom format keeps its "%0.2f" over the same conversion table.
  QString text;
  // The custom limits replace those of range 14: full scale gives 100 where the range itself would
  // give 10, and the text has two decimals, not three.
  const SChannelScale custom{.range = 14, .showType = kShowCustom, .max = 100, .min = 0};
  EXPECT_FLOAT_EQ(ConvertCode(*kWideMembers[1].row, kWideMembers[1].code, custom, 65535, text), 100.0f);
  EXPECT_EQ(text, "100.00");
}

TEST_F(WideHistory, EnablesAboveChannelFifteenAreReadAndWrittenThroughTheHighRegister) {
  for (const Member& m : kWideMembers) {
    SCOPED_TRACE(m.model);
    const int n = kiv::pages::FindPageRow(m.code)->channels.ai;
    // Switched off before the page opens, so a high channel differs from its neighbours and a page
    // that took the high states for all on would be caught.
    SetValue(m.address, bAiEnable, 17, 0);
    CHistoryAIPage* p = Open(m);
    ASSERT_EQ(p->Channels(), n);
    EXPECT_TRUE(Checked(p, 15));
    EXPECT_FALSE(Checked(p, 17));
    EXPECT_TRUE(Checked(p, n - 1));
    EXPECT_EQ(Text(p, p->ModelRow().ids->unit[n - 1]), "V");

    // One click: channels 0..15 by the named call, then every higher channel by register 221.
    SentFrames();
    // The frames of the opening were drained just before, so the writes compared next are those of
    // this click alone.
    ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids->enable[20]));
    // Sixteen channels take 32 registers, two for each; the high channels share a single register.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{blockAddr(bAiEnable, 0), 32}, {kHighEnableRegister, 1}}));
    EXPECT_EQ(Value(m.address, bAiEnable, 20), 0u);
    EXPECT_EQ(Value(m.address, bAiEnable, n - 1), 1u);  // the count covers the last channel
    // Channel 17 is written again along with channel 20, so the word must be built from the states
    // the page read, or this click would switch 17 on.
    EXPECT_EQ(Value(m.address, bAiEnable, 17), 0u);
    EXPECT_EQ(Text(p, p->ModelRow().ids->unit[20]), "");
  }
  EXPECT_EQ(LogCount(QStringLiteral("获取AI通道使能状态失败")), 0);
}

// The read boxes stand over the value and history columns and the copy-down buttons in channel 0's
// row, so both are above the channel rows however far the table reaches down.
TEST_F(WideHistory, ReadBoxesAndCopyButtonsStandAtTheTopOfTheTable) {
  namespace hid = kiv::history_ai::ids;
  for (const Member& m : kWideMembers) {
    SCOPED_TRACE(m.model);
    CHistoryAIPage* p = Open(m);
    p->resize(p->sizeHint());
    p->show();
    // Positions are measured only after the page is shown and its events have run, since the
    // layout has not placed the controls before.
    kiv::test::processEvents();
    const kiv::history_ai::SHistoryIds& id = *p->ModelRow().ids;
    // Both helpers map to the page's coordinates, so controls with different parents can be
    // compared.
    const auto top = [p](int control) { return kiv::item(p, control)->mapTo(p, QPoint(0, 0)).y(); };
    const auto middle = [p](int control) {
      QWidget* w = kiv::item(p, control);
      return w->mapTo(p, QPoint(0, w->height() / 2)).y();
    };
    const int row0Top = top(id.enable[0]), row0Bottom = row0Top + kiv::item(p, id.enable[0])->height();
    for (int box : {hid::kReadValues, hid::kReadHistMax, hid::kReadHistMin}) EXPECT_LT(top(box), row0Top) << box;
    for (int button : {hid::kEnableCopy, hid::kRangeCopy, hid::kResetAllMax, hid::kResetAllMin}) {
      // A button may stand up to 4 pixels outside the row: with a row from 100 to 120 its middle
      // may lie between 96 and 124.
      EXPECT_GE(middle(button), row0Top - 4) << button;
      EXPECT_LE(middle(button), row0Bottom + 4) << button;
    }
  }
}

TEST_F(WideHistory, RefusedEnableCopyDownChangesNothingOnEitherPage) {
  struct Case {
    const Member* m;
    const char* text;
  };
  const Case cases[] = {{&k24, "AI0~AI23修改使能状态失败"}, {&k32, "设置通道AI使能状态失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m->model);
    CHistoryAIPage* p = Open(*c.m);
    ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids->enable[0]));  // channel 0 off: the copy would clear all
    // Cleared after channel 0 has been switched off, so the exact comparison below sees the rows
    // of the refused copy alone.
    ClearLog();
    Refuse(c.m->address, true);
    ASSERT_TRUE(kiv::test::click(p, ids::kEnableCopy));
    Refuse(c.m->address, false);
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.text)});
    // Starts at 1 because channel 0 was switched off by the accepted click; the refused copy must
    // leave the others on, in box and flag alike.
    for (int ch = 1; ch < p->Channels(); ++ch) {
      EXPECT_TRUE(Checked(p, ch)) << ch;
      EXPECT_EQ(p->Enabled(ch), 1) << ch;
    }
    // Taken: every flag and box follows channel 0, on the module too.
    ASSERT_TRUE(kiv::test::click(p, ids::kEnableCopy));
    // The samples take one channel below 16, the first one above 15 and the last, so both the low
    // and the high call are covered.
    for (int ch : {1, 16, p->Channels() - 1}) {
      EXPECT_FALSE(Checked(p, ch)) << ch;
      EXPECT_EQ(Value(c.m->address, bAiEnable, ch), 0u) << ch;
    }
  }
}

// A copy-down of two calls whose second (the high register) is refused: the page shows, acquires
// and records what the module took. On the thirty-two-channel page the first call carries
// channels 0..15, on the twenty-four-channel page every channel.
TEST_F(WideHistory, HalfTakenEnableCopyDownLeavesEachChannelAsTheModuleHoldsIt) {
  struct Case {
    const Member* m;
    int taken;  // channels from 0 the first call set
  };
  QTemporaryDir dir;
  for (const Case& c : {Case{&k24, 24}, Case{&k32, 16}}) {
    SCOPED_TRACE(c.m->model);
    const int n = OnlyChannelZeroOn(*c.m);
    CHistoryAIPage* p = Open(*c.m);
    ClearLog();
    WithModule(c.m->address, [](sim::SimModule& m, sim::CallModule&) {
      // Function and register are given together, so the first call, which uses other registers,
      // still gets through and only the second is refused.
      m.faults.refuseFunction = 16;
      return m.faults.refuseRegister = kHighEnableRegister;
    });
    ASSERT_TRUE(kiv::test::click(p, ids::kEnableCopy));
    WithModule(c.m->address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseFunction = 0; });
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置通道AI使能状态失败")});
    for (int ch = 0; ch < n; ++ch) {
      // On the thirty-two-channel page channel 15 is held on and channel 16 off; on the
      // twenty-four-channel page all are on although the second call failed.
      const uint32_t held = ch < c.taken ? 1u : 0u;
      ASSERT_EQ(Value(c.m->address, bAiEnable, ch), held) << ch;
      EXPECT_EQ(Checked(p, ch), held == 1) << ch;
      EXPECT_EQ(p->Enabled(ch), int32_t(held)) << ch;
    }
    const QString path = dir.filePath(QString::fromUtf8(c.m->model) + QStringLiteral(".csv"));
    Record(p, path);
    p->show();
    StartAndTake(p, 2);
    const int lastOn = p->ModelRow().ids->value[size_t(c.taken - 1)];
    // Two lines are a header and at least one row, so the header can be split after the stop
    // without finding an empty file.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 2 && !Text(p, lastOn).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    const QStringList header = FileLines(path)[0].split(QLatin1Char(','));
    // The anchor and the bracket make the number exact: a search for AI1 would otherwise find AI15
    // too.
    EXPECT_EQ(header.filter(QRegularExpression(QStringLiteral("^AI%1\\(").arg(c.taken - 1))).size(), 1);
    EXPECT_TRUE(header.filter(QRegularExpression(QStringLiteral("^AI%1\\(").arg(c.taken))).isEmpty());
    // With every channel taken there is no next one, and its index would lie past the last
    // channel.
    if (c.taken < n) {
      EXPECT_TRUE(Text(p, p->ModelRow().ids->value[size_t(c.taken)]).isEmpty());
    }
    ClosePage(p);
  }
}

TEST_F(WideHistory, ValueColumnsCarryTheRangeCaptionOnlyOnTheTwentyFourChannelPage) {
  struct Case {
    const Member* m;
    const char* first;
  };
  const Case cases[] = {{&k24, "AI0(V)(0 ～ 10V)"}, {&k32, "AI0(V)"}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m->model);
    const int n = OnlyChannelZeroOn(*c.m);
    // With the first and the last channel on, the header must skip all those between and still
    // number the last by its channel, not by its place.
    SetValue(c.m->address, bAiEnable, n - 1, 1);
    CHistoryAIPage* p = Open(*c.m);
    const QString path = dir.filePath(QString::fromUtf8(c.m->model) + QStringLiteral(".csv"));
    Record(p, path);
    StartAndTake(p, 2);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 2; }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    // Kept in a named variable because the list below takes a plain pointer into its bytes.
    const QByteArray last = QStringLiteral("AI%1(V)").arg(n - 1).toUtf8() + (n == 24 ? "(0 ～ 10V)" : "");
    const QStringList lines = FileLines(path);
    EXPECT_EQ(lines[0], Fields({"Time", c.first, last.constData(), "HisMax0", qPrintable(QStringLiteral("HisMax%1").arg(n - 1)),
                                "HisMin0", qPrintable(QStringLiteral("HisMin%1").arg(n - 1))}));
    // Time, two values, two maxima and two minima are seven fields, each followed by a comma.
    EXPECT_EQ(lines[1].count(QLatin1Char(',')), 7);
  }
}

TEST_F(WideHistory, AllChannelFormatNoticeKeepsCustomFormatsOnlyOnTheTwentyFourChannelPage) {
  for (const Member& m : kWideMembers) {
    SCOPED_TRACE(m.model);
    CHistoryAIPage* p = Open(m);
    const int n = p->Channels();
    const int unit = p->ModelRow().ids->unit[3];
    SChannelFormat custom{.nFormat = kShowCustom, .nChannel = 3, .strUnit = QStringLiteral("kPa"), .dMax = 200, .dMin = 0};
    // The notice carries the address of a local object, and the next line already expects the unit
    // to have changed, so it has to be handled before the call returns.
    kiv::sendMessage(p, WM_FORMAT_CHANGED, reinterpret_cast<WPARAM>(&custom), 0);
    ASSERT_EQ(Text(p, unit), "kPa");
    // The notice a range copy-down gives.
    ASSERT_TRUE(kiv::test::click(p, ids::kRangeCopy));
    // The expectation follows the flag in the model's row, not the channel count. Either way the
    // range copy itself must reach the module's last channel, as checked after both branches.
    if (m.row->allFormatResets) {
      EXPECT_EQ(p->m_nShowTypes[3], kShowByRange);
      EXPECT_EQ(Text(p, unit), "V");
      EXPECT_FLOAT_EQ(p->m_fMax[3], 10.0f);
    } else {
      EXPECT_EQ(p->m_nShowTypes[3], kShowCustom);
      EXPECT_EQ(Text(p, unit), "kPa");
      EXPECT_FLOAT_EQ(p->m_fMax[3], 200.0f);
    }
    EXPECT_EQ(Value(m.address, bAiRange, n - 1), 14u);
  }
}

TEST_F(WideHistory, ThirtyTwoChannelStartWaitsForTheParameterPassAndReadsEveryChannel) {
  CHistoryAIPage* p = MakePage<CHistoryAIPage>(k32.code, k32.address);
  ASSERT_NE(p, nullptr);
  p->show();
  // Start right after the parameters arrive: the one slot is free before acquisition reads.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }));
  // Full scale on the last channel gives a text, 10.000, that can appear only if the reading
  // covers all thirty-two channels.
  SetValue(k32.address, bAiValue, 31, 65535);
  StartAndTake(p, 1, QStringLiteral("0"));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(p, p->ModelRow().ids->value[31]) == "10.000"; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  // As the last row, the end of the initialisation also shows that acquiring logged nothing after
  // it.
  EXPECT_EQ(LogTexts().last(), QStringLiteral("结束界面初始化......"));
}

class WideDemoBus : public WideHistory {
 protected:
  WideDemoBus() { m_demoBus = true; }
};

TEST_F(WideDemoBus, BothPagesReadTheirModulesAndAreSaved) {
  for (const auto& [m, address] : {std::pair{&k24, 183}, {&k32, 184}}) {
    SCOPED_TRACE(m->model);
    // The member is rebuilt with the demo bus address; everything else is taken over from the
    // table.
    CHistoryAIPage* p = Open({m->code, address, m->model, m->row, m->range0});
    ASSERT_NE(p, nullptr);
    p->show();
    StartAndTake(p, 3, QStringLiteral("100"));
    const auto& id = *p->ModelRow().ids;
    const size_t last = size_t(p->Channels() - 1);
    EXPECT_TRUE(kiv::test::waitUntil(
        [&] { return !Text(p, id.value[last]).isEmpty() && !Text(p, id.histMin[last]).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m->model))));
  }
  // The log is not cleared between the pages, so the count covers both together.
  EXPECT_EQ(LogTexts().size(), 4) << LogTexts().join('|').toStdString();
}

}  // namespace
