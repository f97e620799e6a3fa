// The seven-channel AC and DC power module pages: code conversion, the upload frames' windows,
// and the pages on the simulated bus (parameters, polling, a failed read, upload, units).
#include "dialogs/analog/CAIChannelSetDialog.h"
#include "pages/base/ReadingState.h"
#include "pages/energy_1/PowerModulePages.h"
#include "pages/energy_1/Pages.h"
#include "protocol/CallMap.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/MeterFixture.h"
#include "tests/support/ReplyFaults.h"

#include <gtest/gtest.h>

#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>

#include <mutex>

using namespace kiv::power;
namespace pids = kiv::power::powerids;

namespace {

constexpr uint32_t kAC = 0x2406A702, kDC = 0x2406B8EB;
constexpr int kAcAddr = 1, kDcAddr = 2;

struct SConvertCase {
  const SPowerModel* model;
  SConversion c;
  int32_t code;
  const char* text;
};

// 400 V and 50 A, the transform and format as given, all read from the module.
SConversion Read(int transform, int format) {
  return {.voltageRange = kiv::ReadOf(400), .currentRange = kiv::ReadOf(50), .transform = kiv::ReadOf(transform),
          .format = format};
}

// Measurement m = 0 (a voltage, range 400) of each case.
TEST(PowerModuleConversion, CodesBecomeTheTextsOfEachModeAndFormat) {
  const SConvertCase cases[] = {
      {&k3672ACModel, Read(0, 0), 0x8000, "-400.0000"},
      {&k3672ACModel, Read(0, 0), 0x7FFF, "400.0000"},
      {&k3672ACModel, Read(0, 0), 0, "0.0061"},
      {&k3672ACModel, Read(0, 0), 0x18000, "-400.0000"},  // only the low 16 bits count
      {&k3672ACModel, Read(1, 0), 10000, "400.0000"},
      {&k3672ACModel, Read(1, 0), 0xFFFF, "2621.4000"},
      {&k3672DCModel, Read(1, 0), 0xFFFF, "-0.0400"},
      {&k3672ACModel, Read(0, 1), 0x12345, "74565"},
      {&k3672ACModel, Read(1, 1), 0xFFFF, "65535"},
      {&k3672DCModel, Read(1, 1), 0xFFFF, "-1"},
      {&k3672DCModel, Read(0, 1), 0xFFFF, "65535"},
      // settings the module did not give: no value
      {&k3672ACModel, {.currentRange = kiv::ReadOf(50), .transform = kiv::ReadOf(0)}, 0x7FFF, ""},
      {&k3672ACModel, {.voltageRange = kiv::ReadOf(400), .currentRange = kiv::ReadOf(50)}, 0x7FFF, ""},
      {&k3672DCModel, {.format = 1}, 0xFFFF, ""},
      {&k3672DCModel, {.transform = kiv::ReadOf(0), .format = 1}, 0xFFFF, "65535"},
  };
  for (const SConvertCase& t : cases) {
    SPowerValues v;
    v.values[0] = 7.5f;
    v.codes[0] = kiv::ReadOf(t.code);
    Convert(*t.model, t.c, v);
    EXPECT_EQ(v.texts[0].IsRead(), *t.text != 0) << t.code;
    EXPECT_EQ(v.texts[0].ValueOr(QString()), QString::fromUtf8(t.text)) << t.code << " mode " << t.c.transform.ValueOr(-1) << " format " << t.c.format;
    if (t.c.format == 1 && *t.text) {
      EXPECT_EQ(v.values[0], 7.5f) << "a raw text keeps the last value";
    }
  }
}

TEST(PowerModuleConversion, PowerUsesBothRangesAndEnergiesNeverWrap) {
  SPowerValues v;
  v.codes[14] = kiv::ReadOf(0x7FFF);
  v.energies[0] = kiv::ReadOf(180u);
  v.energies[13] = kiv::ReadOf(0xFFFFFFFFu);
  v.energies[1] = kiv::ReadOf(214749u);
  Convert(k3672ACModel, Read(0, 0), v);
  EXPECT_EQ(v.texts[14].ValueOr(""), "20000.0000");
  EXPECT_EQ(v.energyTexts[0].ValueOr(""), "1.0000");
  EXPECT_EQ(v.energyTexts[1].ValueOr(""), "1193.0500");
  EXPECT_EQ(v.energyTexts[13].ValueOr(""), "23860929.4167");
  Convert(k3672ACModel, Read(0, 1), v);
  EXPECT_EQ(v.energyTexts[13].ValueOr(""), "4294967295");
  SConversion unread = Read(0, 0);
  unread.currentRange = {};
  Convert(k3672ACModel, unread, v);
  EXPECT_FALSE(v.texts[14].IsRead()) << "a power without its current range";
  EXPECT_FALSE(v.energyTexts[0].IsRead());
  EXPECT_EQ(RangeOf(Read(0, 0), 2 * kChannels).ValueOr(-1), 20000);
  EXPECT_EQ(RangeOf(unread, 0).ValueOr(-1), 400) << "a voltage needs only its own range";
  EXPECT_FALSE(RangeOf(unread, kChannels).IsRead());
  EXPECT_FALSE(RangeOf(unread, 2 * kChannels).IsRead()) << "no power scale without the current range";
}

std::vector<uint8_t> Frame(int address, int registers, int byteCount = -1) {
  std::vector<uint8_t> f(1024, 0);
  f[0] = uint8_t(address);
  f[1] = 4;
  f[2] = uint8_t(byteCount < 0 ? registers * 2 : byteCount);
  for (int j = 0; j < registers && 4 + 2 * j < 1024; ++j) {
    f[size_t(3 + 2 * j)] = uint8_t(j >> 8);
    f[size_t(4 + 2 * j)] = uint8_t(j + 1);  // register first + j holds j + 1
  }
  return f;
}

TEST(PowerModuleUpload, OnlyRegistersInsideTheWindowAndTheFrameAreTaken) {
  const struct {
    int first, count, byteCount;
    int32_t code0, code20;
    uint32_t forward0, forward1;
    const char* why;
  } cases[] = {
      {21, 2, -1, -7, -7, 0x00020001u, 7, "first 21, count 2: forward energy 0 only"},
      {22, 2, -1, -7, -7, 7, 7, "first 22, count 2: neither pair lies in the window"},
      {0, 21, -1, 1, 21, 7, 7, "the codes only"},
      {0, 25, 4, 1, -7, 7, 7, "the frame's byte count holds two registers"},
  };
  for (const auto& t : cases) {
    SPowerValues v;
    v.codes.fill(kiv::ReadOf(-7));
    v.energies.fill(kiv::ReadOf(7u));
    ASSERT_TRUE(DecodeUploadFrame(Frame(5, t.count, t.byteCount), {.address = 5, .first = t.first, .count = t.count}, v));
    EXPECT_EQ(v.codes[0].ValueOr(0), t.code0) << t.why;
    EXPECT_EQ(v.codes[20].ValueOr(0), t.code20) << t.why;
    EXPECT_EQ(v.energies[0].ValueOr(0), t.forward0) << t.why;
    EXPECT_EQ(v.energies[1].ValueOr(0), t.forward1) << t.why;
  }
  SPowerValues v;
  EXPECT_FALSE(DecodeUploadFrame(Frame(6, 2), {.address = 5, .first = 0, .count = 2}, v)) << "another module's frame";
  EXPECT_FALSE(v.codes[0].IsRead());
}

class PowerModules : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_1::PageCreators();
    const std::string upload = "UploadControl=577\nUploadFirstFrom=575\nUploadCountFrom=576\nUploadPeriodMs=50\n";
    m_modules = {{kAcAddr, kAC, nullptr, upload}, {kDcAddr, kDC, nullptr, upload}};
    MeterPages::SetUp();
    for (int a : {kAcAddr, kDcAddr}) {
      SetScalar(a, qmrmap::sVoltRange, 400);
      SetScalar(a, qmrmap::sCurrRange, 50);
    }
  }
  CPowerModulePage* Open(uint32_t code, int address) {
    auto* page = MakePage<CPowerModulePage>(code, address);
    EXPECT_NE(page, nullptr);
    if (!page) return nullptr;
    page->show();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
    return page;
  }
};

// The copy-down button's tip and the waveform panel's come up 200 ms after the pointer stops.
TEST_F(PowerModules, TipsComeUpAfter200Ms) {
  CPowerModulePage* page = Open(kAC, kAcAddr);
  ASSERT_TRUE(page);
  QWidget* copy = kiv::item(page, pids::kCopyEnable);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->toolTip(), QStringLiteral("采样使能向下复制"));
  QWidget* waveTool = nullptr;
  for (QWidget* w : page->WaveForm()->findChildren<QWidget*>())
    if (!w->toolTip().isEmpty()) waveTool = w;
  ASSERT_NE(waveTool, nullptr);
  for (QWidget* w : {copy, waveTool})
    EXPECT_EQ(w->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, w), 200) << w->toolTip().toStdString();
}

// Channel 0 enabled: its five texts in the edits and in each CSV row; the other channels empty.
TEST_F(PowerModules, PollingShowsTheEnabledChannelsAndRecordsTheirTexts) {
  HoldRaw(kAcAddr, 0, 0x8000);
  HoldRaw(kAcAddr, 7, 0x7FFF);
  SetValue(kAcAddr, qmrmap::bEnergy, 0, 180);
  CPowerModulePage* page = Open(kAC, kAcAddr);
  ASSERT_TRUE(page);
  for (int ch = 0; ch < kChannels; ++ch) kiv::setCheck(page, pids::kEnable[ch], ch == 0);
  page->OnBnClickedChannelEnable(0);
  ASSERT_EQ(page->Enable(0).Optional(), 1);
  ASSERT_EQ(page->Enable(1).Optional(), 0);
  EXPECT_EQ(page->CsvHeader(), PadCsvField("Time") + PadCsvField("电压0(V)") + PadCsvField("电流0(A)") +
                                   PadCsvField("有功功率0(W)") + PadCsvField("正向电度0(kwh)") + PadCsvField("反向电度0(kwh)"));
  kiv::test::TempDir dir;
  const QString path = dir.file("power.csv");
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  ASSERT_TRUE(kiv::test::type(page, pids::kInterval, "50"));
  ASSERT_TRUE(kiv::test::click(page, pids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, pids::kForward[0]) == "1.0000" && page->Readings() >= 2; }));
  EXPECT_EQ(Text(page, pids::kVoltage[0]), "-400.0000");
  EXPECT_EQ(Text(page, pids::kCurrent[0]), "50.0000");
  EXPECT_EQ(Text(page, pids::kVoltage[1]), "");
  for (const int* ids : {pids::kVoltage, pids::kReverse}) {
    EXPECT_TRUE(kiv::isItemEnabled(page, ids[0])) << "readings are not drawn greyed while polling";
    EXPECT_TRUE(kiv::itemAs<QLineEdit>(page, ids[0])->isReadOnly());
  }
  ASSERT_TRUE(kiv::test::click(page, pids::kStop));
  EXPECT_TRUE(kiv::isItemEnabled(page, pids::kVoltage[0]));
  const QStringList lines = Lines(path);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], page->CsvHeader());
  const QStringList fields = Fields(lines[1]);
  ASSERT_EQ(fields.size(), 6);
  EXPECT_EQ(fields.mid(1), (QStringList{"-400.0000", "50.0000", fields[3], "1.0000", "0.0000"}));
  // Raw codes from the display format message on: edits show the codes.
  kiv::sendMessage(page, WM_AI_DISPLAY_FORMAT, 1, 0);
  EXPECT_EQ(Text(page, pids::kVoltage[0]), "32768");
  EXPECT_EQ(Text(page, pids::kForward[0]), "180");
  EXPECT_EQ(Text(page, pids::kVoltageUnit[0]), " ");
  // A cleared energy is not read: the format's redraw leaves it empty.
  ASSERT_TRUE(kiv::test::click(page, pids::kClearForward));
  kiv::sendMessage(page, WM_AI_DISPLAY_FORMAT, 0, 0);
  EXPECT_EQ(Text(page, pids::kForward[0]), "");
  EXPECT_EQ(Text(page, pids::kReverse[0]), "0.0000");
  EXPECT_EQ(Text(page, pids::kVoltage[0]), "-400.0000");
  ClosePage(page);
}

// Enables never read show the boxes' third state and the upload window's edits stay empty; a click
// reads the enables first (nothing written while that read fails) and turns over only its channel;
// a refused write shows the module's enables again.
TEST_F(PowerModules, UnreadEnablesShowTheThirdStateAndAClickReadsThemFirst) {
  SetSilent(kAcAddr, true);
  CPowerModulePage* page = Open(kAC, kAcAddr);
  ASSERT_TRUE(page);
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(kiv::isChecked(page, pids::kEnable[ch]), kiv::BST_INDETERMINATE) << ch;
  EXPECT_EQ(Text(page, pids::kUploadFirst), "");
  EXPECT_EQ(Text(page, pids::kUploadCount), "");
  const auto writes = [](const std::vector<kiv::test::Request>& r) {
    return std::count_if(r.begin(), r.end(), [](const kiv::test::Request& q) { return q.function == 6 || q.function == 16; });
  };
  Requests();
  page->OnBnClickedChannelEnable(3);
  EXPECT_EQ(LogCount("获取AI通道使能状态失败！"), 2) << "the pass's row and the click's";
  EXPECT_EQ(writes(Requests()), 0);
  EXPECT_EQ(kiv::isChecked(page, pids::kEnable[3]), kiv::BST_INDETERMINATE);

  SetSilent(kAcAddr, false);
  page->OnBnClickedChannelEnable(3);
  EXPECT_GE(writes(Requests()), 1);
  ASSERT_TRUE(page->Enable(3).IsRead()) << "read first";
  const int on = page->Enable(3).Value();
  for (int ch = 0; ch < kChannels; ++ch)
    EXPECT_EQ(kiv::isChecked(page, pids::kEnable[ch]), page->Enable(ch).Value() ? kiv::BST_CHECKED : kiv::BST_UNCHECKED) << ch;
  // Turned over again by the box; then a refused write keeps the module's state on the boxes.
  ASSERT_TRUE(kiv::test::click(page, pids::kEnable[3]));
  EXPECT_EQ(page->Enable(3).Optional(), on ? 0 : 1);
  SetSilent(kAcAddr, true);
  ASSERT_TRUE(kiv::test::click(page, pids::kEnable[3]));
  EXPECT_EQ(LogCount("使能AD失败"), 1);
  EXPECT_EQ(page->Enable(3).Optional(), on ? 0 : 1);
  EXPECT_EQ(kiv::isChecked(page, pids::kEnable[3]), on ? kiv::BST_UNCHECKED : kiv::BST_CHECKED);
  SetSilent(kAcAddr, false);
  ClosePage(page);
}

// Opened and started on a silent module that then answers, a page stopped and started again reads
// its settings again first: the upload window shows and the codes are scaled by the ranges.
TEST_F(PowerModules, AStartOnASilentModuleReadsTheSettingsAgainOnceItAnswers) {
  HoldRaw(kAcAddr, 0, 0x8000);
  SetSilent(kAcAddr, true);
  CPowerModulePage* page = Open(kAC, kAcAddr);
  ASSERT_TRUE(page);
  ASSERT_TRUE(kiv::test::type(page, pids::kInterval, "50"));
  ASSERT_TRUE(kiv::test::click(page, pids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsPolling() && !kiv::IsReading(page); }));
  SetSilent(kAcAddr, false);
  ASSERT_TRUE(kiv::test::click(page, pids::kStop));
  // A poll between the module's return and the Stop may have read already: a reading of this Start
  // comes after its settings pass.
  const int readings = page->Readings();
  ASSERT_TRUE(kiv::test::click(page, pids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() > readings; }));
  EXPECT_FALSE(Text(page, pids::kUploadFirst).isEmpty());
  EXPECT_NE(kiv::isChecked(page, pids::kEnable[0]), kiv::BST_INDETERMINATE);
  if (page->Enable(0).Optional() == 1) {
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, pids::kVoltage[0]) == "-400.0000"; }));
  }
  ASSERT_TRUE(kiv::test::click(page, pids::kStop));
  ClosePage(page);
}

// A failed measurement read leaves every value not read (no zero, not the last value), a failed
// energy read only the energies (the 21 measurements read stay shown), and polling
// reads on: the run is one row when it goes and one when the module is back.
TEST_F(PowerModules, AFailedReadIsNotReadAndPollingReadsOn) {
  struct Case {
    const char* name;
    int first, count;
    const int* emptied;  // the edits of channel 0 that go not read
    const int* kept;     // null: none stays
  };
  const Case cases[] = {{"energies", kFirstEnergyReg, 28, pids::kForward, pids::kVoltage},
                        {"measurements", qmrmap::blockAddr(qmrmap::bAiValue, 0), 1, pids::kVoltage, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    CPowerModulePage* page = Open(kAC, kAcAddr);
    ASSERT_TRUE(page);
    ASSERT_TRUE(kiv::test::type(page, pids::kInterval, "0"));
    ASSERT_TRUE(kiv::test::click(page, pids::kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] {
      return page->Readings() > 0 && !Text(page, pids::kVoltage[0]).isEmpty() && !Text(page, pids::kForward[0]).isEmpty();
    }));
    FailReads(kAcAddr, c.first, c.count);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, c.emptied[0]).isEmpty(); })) << "not the last value";
    if (c.kept) {
      const int readings = page->Readings();
      ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() > readings + 1; }));
      EXPECT_FALSE(Text(page, c.kept[0]).isEmpty()) << "a value read is shown";
      EXPECT_TRUE(Text(page, c.emptied[0]).isEmpty());
    }
    Requests();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Requests().size() >= 4; })) << "polling reads on";
    EXPECT_TRUE(page->PollerRunning());
    EXPECT_EQ(LogCount(QStringLiteral("数据读取失败")), 1);
    FailReads(kAcAddr, 0, 0);
    const int readings = page->Readings();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() > readings && !Text(page, c.emptied[0]).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(page, pids::kStop));
    EXPECT_EQ(LogTexts().filter(QStringLiteral("模块恢复正常应答（数据读取失败，连续")).size(), 1) << LogTexts().join('|').toStdString();
    ClosePage(page);
  }
}

// Each clear button writes 1 to its register; done, its energy edits are emptied and the row logged;
// refused, the edits keep their texts and the failure is the row.
TEST_F(PowerModules, ClearButtonsEmptyTheirEnergiesOnlyWhenTheModuleClearedThem) {
  struct Case {
    int button, reg;
    bool forward, reverse;
    const char* log;
    const char* failure;
  };
  const Case cases[] = {{pids::kClearAll, kClearAllReg, true, true, "所有电量已全部清零！", "所有电量清零失败"},
                        {pids::kClearForward, kClearForwardReg, true, false, "所有正向电度已全部清零！", "正向电度清零失败"},
                        {pids::kClearReverse, kClearReverseReg, false, true, "所有反向电度已全部清零！", "反向电度清零失败"}};
  CPowerModulePage* page = Open(kAC, kAcAddr);
  ASSERT_TRUE(page);
  for (bool refused : {false, true}) {
    if (refused) FailWrites(kAcAddr, kClearAllReg, 3);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.log) + (refused ? " refused" : ""));
      for (int ch = 0; ch < kChannels; ++ch) {
        kiv::setItemText(page, pids::kForward[ch], "1.0000");
        kiv::setItemText(page, pids::kReverse[ch], "2.0000");
      }
      ClearLog();
      Requests();
      ASSERT_TRUE(kiv::test::click(page, c.button));
      const std::vector<kiv::test::Request> sent = Requests();
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back().function, 6);
      EXPECT_EQ(sent.back().first, c.reg);
      EXPECT_EQ(Text(page, pids::kForward[3]), !refused && c.forward ? "" : "1.0000");
      EXPECT_EQ(Text(page, pids::kReverse[3]), !refused && c.reverse ? "" : "2.0000");
      EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(refused ? c.failure : c.log)});
    }
  }
  ClosePage(page);
}

// Upload of registers 21 and 22: forward energy 0 shown, every other edit empty; unchecking ends it.
TEST_F(PowerModules, UploadShowsOnlyTheQuantitiesOfItsWindow) {
  SetValue(kAcAddr, qmrmap::bEnergy, 0, 360);
  CPowerModulePage* page = Open(kAC, kAcAddr);
  ASSERT_TRUE(page);
  ASSERT_TRUE(kiv::test::type(page, pids::kUploadFirst, "21"));
  ASSERT_TRUE(kiv::test::type(page, pids::kUploadCount, "2"));
  ASSERT_TRUE(kiv::test::click(page, pids::kUpload));
  ASSERT_TRUE(page->IsUploading());
  EXPECT_EQ(Holding(kAcAddr, kUploadFirstReg), 21);
  EXPECT_EQ(Holding(kAcAddr, kUploadCountReg), 2);
  EXPECT_FALSE(kiv::isItemEnabled(page, pids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    Advance(std::chrono::milliseconds(60));
    return page->Frames() > 0;
  }));
  EXPECT_EQ(Text(page, pids::kForward[0]), "2.0000");
  EXPECT_EQ(Text(page, pids::kReverse[0]), "");
  EXPECT_EQ(Text(page, pids::kVoltage[0]), "");
  EXPECT_EQ(Text(page, pids::kForward[1]), "");
  // Another format redraws what the window gave, and only that.
  kiv::sendMessage(page, WM_AI_DISPLAY_FORMAT, 1, 0);
  EXPECT_EQ(Text(page, pids::kForward[0]), "360");
  EXPECT_EQ(Text(page, pids::kVoltage[0]), "");
  EXPECT_EQ(Text(page, pids::kReverse[0]), "");
  ASSERT_TRUE(kiv::test::click(page, pids::kUpload));
  EXPECT_FALSE(page->IsUploading());
  EXPECT_TRUE(kiv::isItemEnabled(page, pids::kStart));
  ClosePage(page);
}

// Unchecking while the module refuses the end: a box and a row, the upload goes on as the
// module's does; the next uncheck it takes ends it.
TEST_F(PowerModules, AnUncheckTheModuleRefusesKeepsTheUpload) {
  CPowerModulePage* page = Open(kAC, kAcAddr);
  ASSERT_TRUE(page);
  ASSERT_TRUE(kiv::test::click(page, pids::kUpload));  // the window the module holds
  ASSERT_TRUE(page->IsUploading());
  const auto refuse = [&](int function) {
    WithModule(kAcAddr, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = function;
      return m.faults.refuseRegister = kUploadControlReg;
    });
  };
  refuse(6);
  ClearLog();
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(page, pids::kUpload));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("关闭主动上传失败，请稍后重试")});
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("关闭主动上传失败")});
  EXPECT_TRUE(page->IsUploading());
  EXPECT_EQ(kiv::isChecked(page, pids::kUpload), kiv::BST_CHECKED);
  EXPECT_FALSE(kiv::isItemEnabled(page, pids::kStart));
  const int frames = page->Frames();
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    Advance(std::chrono::milliseconds(60));
    return page->Frames() > frames;
  })) << "the frames still come in";
  refuse(0);
  ASSERT_TRUE(kiv::test::click(page, pids::kUpload));
  EXPECT_FALSE(page->IsUploading());
  EXPECT_EQ(kiv::isChecked(page, pids::kUpload), kiv::BST_UNCHECKED);
  EXPECT_TRUE(kiv::isItemEnabled(page, pids::kStart));
  ClosePage(page);
}

// An upload the module refused (its window or control write) or never answered: each failed write is a row,
// the box tells it, the check box and the acquisition buttons are as before, and a window edit whose
// write was refused shows what the module holds again.
TEST_F(PowerModules, AFailedUploadEnableIsARowAndUploadsNothing) {
  struct Case {
    const char* what;
    int address;
    uint32_t code;
    bool silent;
    QStringList rows;
    bool firstTaken, countTaken;
  };
  // A window the module did not take would decode its frames as the wrong quantities.
  const Case cases[] = {
      {"control write refused", kAcAddr, kAC, false, {"使能失败"}, true, true},
      {"window write refused", kDcAddr, kDC, false, {"设置自动上传寄存器个数失败", "使能失败"}, true, false},
      {"silent module", kDcAddr, kDC, true, {"设置自动上传起始地址失败", "设置自动上传寄存器个数失败", "使能失败"}, false,
       false},
  };
  WithModule(kAcAddr, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(kUploadControlReg, 1));
    return 0;
  });
  WithModule(kDcAddr, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(kUploadCountReg, 1));
    return 0;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPowerModulePage* page = Open(c.code, c.address);
    ASSERT_TRUE(page);
    const QString firstHeld = Text(page, pids::kUploadFirst), countHeld = Text(page, pids::kUploadCount);
    ASSERT_FALSE(firstHeld.isEmpty());
    ASSERT_NE(countHeld, "2");
    ASSERT_TRUE(kiv::test::type(page, pids::kUploadFirst, "21"));
    ASSERT_TRUE(kiv::test::type(page, pids::kUploadCount, "2"));
    if (c.silent) SetSilent(c.address, true);
    ClearLog();
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(page, pids::kUpload));
    EXPECT_FALSE(page->IsUploading());
    EXPECT_EQ(LogTexts(), c.rows);
    EXPECT_EQ(m_boxes.messages(), QStringList{"使能失败，请稍后重试"});
    EXPECT_EQ(kiv::isChecked(page, pids::kUpload), kiv::BST_UNCHECKED);
    EXPECT_TRUE(kiv::isItemEnabled(page, pids::kStart));
    EXPECT_EQ(Text(page, pids::kUploadFirst), c.firstTaken ? "21" : firstHeld);
    EXPECT_EQ(Text(page, pids::kUploadCount), c.countTaken ? "2" : countHeld);
    SetSilent(c.address, false);
    ClosePage(page);
  }
}

// The settings window shows what the page read: a transform, range, safe time or period whose read
// failed is an empty edit or a list with no row (not 0, "线性映射" or "40ms"); the rest the module's.
TEST_F(PowerModules, TheSettingsWindowShowsOnlyWhatThePageRead) {
  using D = CAIChannelSetDialog;
  struct Case {
    const char* name;
    uint32_t code;
    int address;
    std::vector<std::pair<int, int>> failing;  // register spans whose reads fail
    std::vector<int> unread;                    // the window's controls then not read
  };
  const std::vector<int> all = {D::IDC_TRANSFORM, D::IDC_VOLTAGE, D::IDC_CURRENT, D::IDC_WDG_TIME, D::IDC_PERIOD};
  const Case cases[] = {
      {"all read", kAC, kAcAddr, {}, {}},
      {"transform", kAC, kAcAddr, {{qmrmap::scalarAddr(qmrmap::sAiTransformMode), 2}}, {D::IDC_TRANSFORM}},
      {"ranges", kDC, kDcAddr, {{D::kRegVoltageRange, 2}}, {D::IDC_VOLTAGE, D::IDC_CURRENT}},
      {"safe time", kAC, kAcAddr, {{qmrmap::scalarAddr(qmrmap::sSafeTime), 2}}, {D::IDC_WDG_TIME}},
      {"period", kDC, kDcAddr, {{D::kRegSamplePeriod, 1}}, {D::IDC_PERIOD}},
      {"nothing", kDC, kDcAddr, {{0, 65535}}, all},
  };
  for (int a : {kAcAddr, kDcAddr}) {
    SetScalar(a, qmrmap::sAiTransformMode, 1);
    SetScalar(a, qmrmap::sSafeTime, 30);
    SetScalar(a, qmrmap::sSampleRate, 10);  // 100 ms: row 6
  }
  const std::map<int, QString> read = {{D::IDC_TRANSFORM, "数据直传"}, {D::IDC_VOLTAGE, "400"}, {D::IDC_CURRENT, "50"},
                                       {D::IDC_WDG_TIME, "30"},       {D::IDC_PERIOD, "100ms"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto spans = kiv::test::FailedReadSpans(*m_bus, c.address);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->assign(c.failing.begin(), c.failing.end());
    }
    CPowerModulePage* page = Open(c.code, c.address);
    ASSERT_TRUE(page);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
    }
    ASSERT_TRUE(kiv::test::click(page, pids::kChannelParams));
    CAIChannelSetDialog* d = page->ParamDialog();
    for (const auto& [id, text] : read) {
      const bool unread = std::find(c.unread.begin(), c.unread.end(), id) != c.unread.end();
      if (auto* combo = kiv::itemAs<QComboBox>(d, id)) {
        EXPECT_EQ(combo->currentIndex() < 0 ? QString() : combo->currentText(), unread ? QString() : text) << id;
      } else {
        EXPECT_EQ(kiv::itemText(d, id), unread ? QString() : text) << id;
      }
    }
    d->hide();
    ClosePage(page);
  }
}

// DC: a current of 100 or more turns its unit to "mA" until the display format is set again.
TEST_F(PowerModules, LargeDirectCurrentShowsMilliamps) {
  SetScalar(kDcAddr, qmrmap::sCurrRange, 5000);
  SetScalar(kDcAddr, qmrmap::sAiTransformMode, 1);
  HoldRaw(kDcAddr, 7, 300);  // 300 x 5000 x 0.0001 = 150
  HoldRaw(kDcAddr, 8, 100);  // 50
  CPowerModulePage* page = Open(kDC, kDcAddr);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->Conversion().transform.ValueOr(0), 1);
  ASSERT_TRUE(kiv::test::click(page, pids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() > 0; }));
  ASSERT_TRUE(kiv::test::click(page, pids::kStop));
  EXPECT_EQ(Text(page, pids::kCurrentUnit[0]), "mA");
  EXPECT_EQ(Text(page, pids::kCurrentUnit[1]), "A");
  kiv::sendMessage(page, WM_AI_DISPLAY_FORMAT, 0, 0);
  EXPECT_EQ(Text(page, pids::kCurrentUnit[0]), "A");
  ClosePage(page);
}

}  // namespace

namespace {

// A direct code of the DC module is signed: with the transform mode not read no raw code is known,
// neither as a text nor as a sample on the waveform.
TEST_F(PowerModules, RawCodesWithoutTheTransformModeDrawNoSamples) {
  HoldRaw(kDcAddr, 0, 0xFFFF);
  WithModule(kDcAddr, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(qmrmap::scalarAddr(qmrmap::sAiTransformMode), 1));
    return 0;
  });
  CPowerModulePage* page = Open(kDC, kDcAddr);
  ASSERT_TRUE(page);
  ASSERT_FALSE(page->Conversion().transform.IsRead());
  kiv::sendMessage(page, WM_AI_DISPLAY_FORMAT, 1, 0);
  ASSERT_TRUE(kiv::test::type(page, pids::kInterval, "50"));
  ASSERT_TRUE(kiv::test::click(page, pids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() >= 2; }));
  ASSERT_TRUE(kiv::test::click(page, pids::kStop));
  EXPECT_FALSE(page->Conversion().transform.IsRead());
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(page->WaveForm()->SampleCount(ch), 0) << ch;
  ClosePage(page);
}

class PowerDemoBus : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_1::PageCreators();
    UseDemoBus();
    MeterPages::SetUp();
  }
};

// Both pages on the demo bus: parameters read, one polled reading shown, saved as a picture.
TEST_F(PowerDemoBus, BothPagesReadTheirModulesAndAreSaved) {
  const std::pair<uint32_t, int> pages[] = {{kAC, 20}, {kDC, 51}};
  for (const auto& [code, address] : pages) {
    auto* page = MakePage<CPowerModulePage>(code, address);
    ASSERT_NE(page, nullptr);
    page->show();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
    kiv::setCheck(page, pids::kEnable[0], 1);
    page->OnBnClickedChannelEnable(0);
    ASSERT_TRUE(kiv::test::click(page, pids::kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !Text(page, pids::kVoltage[0]).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(page, pids::kStop));
    kiv::test::processEvents();
    EXPECT_LE(page->sizeHint().width(), 960);
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(page->ModelRow().caption))));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace
