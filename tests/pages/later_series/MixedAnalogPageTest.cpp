// The QMR-3518 page (four analog inputs and two outputs on raw registers, four digital inputs and
// outputs through the state calls) against its simulated module: the start-up reads, one file per
// kind, the reading switches and the settings they lock, the output pictures, the safe time and
// mode, a failed reading, and the page on the demo bus.
#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/CAIList.h"
#include "dialogs/analog/CAODlg.h"
#include "dialogs/analog/CAOListDlg.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "pages/later_series/AnalogComboModels.h"
#include "pages/later_series/CQMR3518.h"
#include "tests/pages/later_series/AnalogComboFixture.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QSet>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>

using namespace later;
using namespace qmrmap;
namespace regids = kiv::register_ai::regids;
namespace mixids = kiv::later_series::comboids;

namespace {

constexpr uint32_t kCode3518 = 0xB93A41D1;
constexpr int k3518 = 118;

class MixedAnalog : public AnalogPages {
 protected:
  MixedAnalog() {
    m_modules.push_back({k3518, kCode3518, nullptr, ""});
    // The channel counts come from the page row; the inputs move only when a test sets them.
    m_modules.back().extra = "AIFull=4095\nDIPeriod0=0\nDIPeriod1=0\nDIPeriod2=0\nDIPeriod3=0";
  }
  // The page once its parameters and its digital states were read.
  CQMR3518* Open() {
    auto* page = OpenPage<CQMR3518>(kCode3518, k3518);
    EXPECT_TRUE(page && kiv::test::waitUntil([&] { return page->DigitalStartRead(); }));
    return page;
  }
  static bool Tick(CQMR3518* page, int box) { return kiv::test::click(page, box); }
  // Readings of the other kinds on at a short interval; true once `more` were applied.
  static bool ReadOthers(CQMR3518* page, std::initializer_list<int> boxes, int more = 1) {
    const int target = page->OtherReadings() + more;
    kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
    for (int box : boxes) EXPECT_TRUE(Tick(page, box)) << box;
    return kiv::test::waitUntil([&] { return page->OtherReadings() >= target; });
  }
  static std::vector<bool> Shown(kiv::StatePicture* (CQMR3518::*picture)(int) const, const CQMR3518* page) {
    std::vector<bool> on;
    for (int ch = 0; ch < CQMR3518::kDigital; ++ch) on.push_back((page->*picture)(ch)->state() == kiv::PictureState::On);
    return on;
  }
  // The module's input levels, or its outputs as a write sets them, or a block of stored values.
  void SetStates(int block, std::initializer_list<uint32_t> states) {
    WithModule(k3518, [&](sim::SimModule& m, sim::CallModule& c) {
      int ch = 0;
      for (uint32_t s : states) {
        if (block == bDiState) c.setInput(ch, s != 0, m.now());
        else if (block == bDoState) c.writeValue(m, {sim::ValueRef::Block, bDoState, ch}, s);
        else c.value(block, ch) = s;
        ++ch;
      }
      return 0;
    });
  }
};

// With no box ticked the page shows what the start-up reads gave and reads and records nothing more.
TEST_F(MixedAnalog, StartUpReadsFillEveryListAndPictureOnce) {
  const uint16_t ranges[] = {13, 130, 11, 12};
  const double codes[] = {4095, 2048, 1024, 2048};
  for (int k = 0; k < 4; ++k) {
    SetValue(k3518, bAiRange, k, ranges[k]);
    SetValue(k3518, bAiAlmModeHi, k, uint32_t(k));
    SetValue(k3518, bAiAlmValHi, k, uint32_t(3000 + k));
    SetValue(k3518, bAiAlmValLow, k, uint32_t(100 + k));
    HoldRaw(k3518, k, codes[k]);
  }
  SetValue(k3518, bAiAlmStatHi, 1, 1);
  const uint16_t ao[][2] = {{13, 12}, {100, 200}, {300, 400}, {500, 600}};  // range, code, safe, power-on
  const int blocks[] = {bAoRange, bAoValue, bAoSafe, bAoPowerOn};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) SetValue(k3518, blocks[i], j, ao[i][j]);
  SetStates(bDoState, {0, 1, 1, 0});
  SetStates(bDiState, {1, 0, 0, 1});
  SetStates(bDoPowerOn, {1, 0, 0, 0});
  SetStates(bDoSafe, {0, 0, 0, 1});
  SetScalar(k3518, sSafeTime, 55);
  SetScalar(k3518, sSafeMode, 1);
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);

  EXPECT_EQ(kiv::itemText(page, regids::kSafeTime), QStringLiteral("55"));
  EXPECT_EQ(kiv::itemAs<QComboBox>(page, mixids::kSafeMode)->currentIndex(), 1);
  EXPECT_EQ(page->EnableMask(), 0xFFu);
  // The range flag gives 1 ～ 5V and 4 ～ 20mA their own spans.
  const char* values[] = {"5.000", "3.000", "5.001", "12.002"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const SAnalogChannelParam& r = page->Record(k);
    EXPECT_EQ(r.wRange, ranges[k]);
    EXPECT_EQ(r.bEnabled, 1);
    EXPECT_EQ((std::vector<int>{r.wAlarmMode, r.wAlarmUpVal, r.wAlarmDownVal, r.byAlarmState}),
              (std::vector<int>{k, 3000 + k, 100 + k, k == 1}));
    EXPECT_EQ(page->ValueText(k), QString::fromUtf8(values[k]));
  }
  for (int j = 0; j < 2; ++j) {
    const SAOChannelData& o = page->Output(j);
    using Code = std::optional<uint16_t>;
    EXPECT_EQ((std::vector<Code>{o.wRange.Optional(), o.wOutput.Optional(), o.wSafe.Optional(), o.wPowerOn.Optional()}),
              (std::vector<Code>{ao[0][j], ao[1][j], ao[2][j], ao[3][j]}));
  }
  EXPECT_EQ(Shown(&CQMR3518::DOPicture, page), (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(Shown(&CQMR3518::DIPicture, page), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ((std::vector<int>{page->DORecord(0).nPowerOnValue, page->DORecord(3).nSafeValue}), (std::vector<int>{1, 1}));
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(kiv::itemText(page, mixids::kDIEdits[ch]), QStringLiteral("DI输入"));
    EXPECT_EQ(kiv::itemText(page, mixids::kDOEdits[ch]), QStringLiteral("DO输出"));
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();

  // Nothing ticked: a later change of the module is not read.
  Frames();
  SetStates(bDiState, {0, 1, 1, 0});
  kiv::test::processEvents();
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(Shown(&CQMR3518::DIPicture, page), (std::vector<bool>{true, false, false, true}));
}

TEST_F(MixedAnalog, EachKindIsRecordedIntoItsOwnFileWithItsHeader) {
  const uint16_t ranges[] = {13, 130, 11, 12};
  for (int k = 0; k < 4; ++k) {
    SetValue(k3518, bAiRange, k, ranges[k]);
    HoldRaw(k3518, k, 4095);
  }
  SetValue(k3518, bAoRange, 0, 13);
  SetValue(k3518, bAoRange, 1, 11);
  SetValue(k3518, bAoValue, 0, 4095);
  SetValue(k3518, bAoValue, 1, 2048);
  SetStates(bDiState, {1, 0, 1, 1});
  SetStates(bDoState, {0, 1, 0, 0});
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  Record(page);
  ASSERT_TRUE(ReadOthers(page, {mixids::kReadDI, mixids::kReadAO, mixids::kReadDO}));
  ASSERT_TRUE(Acquire(page));
  const struct {
    int kind;
    std::initializer_list<const char*> header;
    QStringList row;
  } files[] = {
      {CSaveFile::kAI, {"Time", "AI0(V)", "AI1(V)", "AI2(mA)", "AI3(mA)"}, {"5.000", "5.000", "20.000", "20.000"}},
      {CSaveFile::kAO, {"Time", "AO0(V)", "AO1(mA)"}, {"5.000", "10.002"}},
      {CSaveFile::kDI, {"Time", "DI0", "DI1", "DI2", "DI3"}, {"1", "0", "1", "1"}},
      {CSaveFile::kDO, {"Time", "DO0", "DO1", "DO2", "DO3"}, {"0", "1", "0", "0"}},
  };
  QStringList paths;
  for (const auto& f : files) {
    SCOPED_TRACE(f.kind);
    const QString path = page->Recorder()->GetPath(f.kind);
    paths << path;
    EXPECT_EQ(FirstRow(path).mid(1), f.row);
    EXPECT_EQ(kiv::test::RecordedLines(path).value(0), kiv::test::CsvFields(f.header));
  }
  EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 4) << paths.join('|').toStdString();
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The interval and the window stay locked while any kind is read; the window holds "AI" only, and
// its close frees all four.
TEST_F(MixedAnalog, SettingsStayLockedWhileAnyKindIsRead) {
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  auto locked = [&] {
    return !kiv::isItemEnabled(page, regids::kInterval) && !kiv::isItemEnabled(page, regids::kParamConfig);
  };
  ASSERT_TRUE(Tick(page, mixids::kReadDI));
  ASSERT_TRUE(Tick(page, mixids::kReadAO));
  EXPECT_TRUE(locked());
  ASSERT_TRUE(Tick(page, mixids::kReadDI));  // "DI" cleared, "AO" still ticked
  EXPECT_TRUE(locked());
  EXPECT_FALSE(page->Recorder()->IsHeaderPending(CSaveFile::kDI));
  EXPECT_TRUE(page->Recorder()->IsHeaderPending(CSaveFile::kAO));
  ASSERT_TRUE(Tick(page, mixids::kReadAO));
  EXPECT_FALSE(locked());

  ASSERT_TRUE(kiv::test::click(page, regids::kParamConfig));
  ASSERT_NE(page->ParamWindow(), nullptr);
  CFrameParamView* view = page->ParamWindow()->Frame()->m_pFormView;
  for (const char* list : {"AO参数设置", "DO参数设置", "报警设置"})
    EXPECT_NE(view->List(QString::fromUtf8(list)), nullptr) << list;
  EXPECT_FALSE(kiv::isItemEnabled(page, regids::kStart));
  // The window leaves its own button free: a second press puts a new window in its place.
  ASSERT_TRUE(kiv::isItemEnabled(page, regids::kParamConfig));
  ASSERT_TRUE(kiv::test::click(page, regids::kParamConfig));
  ASSERT_NE(page->ParamWindow(), nullptr);
  EXPECT_FALSE(kiv::isItemEnabled(page, regids::kStart));
  page->ParamWindow()->close();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::isItemEnabled(page, regids::kStart); }));
  for (int id : {mixids::kReadDI, mixids::kReadAO, mixids::kReadDO, regids::kParamConfig})
    EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
}

// A picture showing on writes 0, one showing off writes 1; a write the module refuses changes
// nothing and says nothing.
TEST_F(MixedAnalog, AClickOnAnOutputPictureSwitchesIt) {
  SetStates(bDoState, {0, 0, 1, 0});
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  const struct {
    bool refused;
    uint32_t module;
    bool shown;
  } clicks[] = {{false, 0, false}, {false, 1, true}, {true, 1, true}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(testing::Message() << "refused " << c.refused);
    Refuse(k3518, c.refused);
    ASSERT_TRUE(kiv::test::click(page, mixids::kDOPictures[2]));
    Refuse(k3518, false);
    EXPECT_EQ(Value(k3518, bDoState, 2), c.module);
    EXPECT_EQ(page->DOPicture(2)->state() == kiv::PictureState::On, c.shown);
    EXPECT_EQ(page->DORecord(2).nState, int(c.shown));
  }
  EXPECT_EQ(Value(k3518, bDoState, 0) + Value(k3518, bDoState, 1) + Value(k3518, bDoState, 3), 0u);
  EXPECT_EQ(LogTexts(), QStringList{"设置DO输出状态失败!"});  // the refused click
}

// The time goes with the mode shown; a time that is no number within one register writes neither.
TEST_F(MixedAnalog, SafeTimeGoesWithItsModeAndABadTimeIsRefused) {
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  const struct {
    const char* text;
    int mode;
    uint32_t time, written;  // 99 / 7: refused, the module keeps both
  } cases[] = {{"25", 1, 25, 1}, {"70000", 1, 99, 7}, {"abc", 0, 99, 7}, {"-1", 0, 99, 7}, {"0", 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    SetScalar(k3518, sSafeTime, 99);
    SetScalar(k3518, sSafeMode, 7);
    kiv::itemAs<QComboBox>(page, mixids::kSafeMode)->setCurrentIndex(c.mode);
    kiv::setItemText(page, regids::kSafeTime, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(page, regids::kSetSafeTime));
    EXPECT_EQ(Scalar(k3518, sSafeTime), c.time);
    EXPECT_EQ(Scalar(k3518, sSafeMode), c.written);
    EXPECT_EQ(m_boxes.messages(), c.time == 99 ? QStringList{"请输入0~65535范围内的整数"} : QStringList{});
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// A module that stops answering: each kind's failure is logged, nothing old is drawn or recorded.
TEST_F(MixedAnalog, AFailedReadingGivesNoSampleAndNoRow) {
  SetStates(bDiState, {1, 1, 1, 1});
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  Record(page);
  Refuse(k3518, true);
  Frames();
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(Tick(page, regids::kStart));
  ASSERT_TRUE(Tick(page, mixids::kReadDI));
  int dataReads = 0;
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    for (const Frame& f : Frames()) dataReads += f.function == 4 && f.reg == 0;
    return dataReads >= 3;  // two cycles delivered
  }));
  kiv::test::processEvents();
  EXPECT_GE(LogCount(QStringLiteral("读取AI数据失败")), 1);
  EXPECT_GE(LogCount(QStringLiteral("获取DI输入状态失败!")), 1);
  EXPECT_EQ(page->Readings(), 0);
  EXPECT_EQ(page->OtherReadings(), 0);
  for (int ch = 0; ch < 4; ++ch)  // not the inputs read before the module stopped answering
    EXPECT_EQ(page->DIPicture(ch)->state(), kiv::PictureState::Unknown) << ch;
  for (int kind : {CSaveFile::kAI, CSaveFile::kDI})
    EXPECT_LE(kiv::test::RecordedLines(page->Recorder()->GetPath(kind)).size(), 1) << kind;
}

// Opened and started while its module was silent: after it answers, a Start reads the settings
// the start-up reads could not (the safe mode, the digital states) and reads the inputs again.
TEST_F(MixedAnalog, AStartAfterAFailedStartReadsAgainAndAcquires) {
  SetStates(bDiState, {1, 0, 1, 1});
  SetScalar(k3518, sSafeMode, 1);
  SetSilent(k3518, true);
  auto* page = OpenPage<CQMR3518>(kCode3518, k3518);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->DigitalStartRead() && page->ParamsRead(); }));
  EXPECT_EQ(kiv::itemAs<QComboBox>(page, mixids::kSafeMode)->currentIndex(), -1);
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(Tick(page, mixids::kReadDI));
  const int failed = LogCount(QStringLiteral("获取DI输入状态失败!"));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("获取DI输入状态失败!")) > failed; }));
  SetSilent(k3518, false);
  ASSERT_TRUE(Tick(page, mixids::kReadDI));  // off
  const int readings = page->OtherReadings();
  ASSERT_TRUE(Tick(page, mixids::kReadDI));  // on
  EXPECT_TRUE(kiv::test::waitUntil([&] { return page->OtherReadings() >= readings + 2; }));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return page->DIPicture(0)->state() == kiv::PictureState::On; }));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemAs<QComboBox>(page, mixids::kSafeMode)->currentIndex() == 1; }));
  ASSERT_TRUE(Tick(page, mixids::kReadDI));
  ClosePage(page);
}

// A start on a silent module leaves the digital pictures unknown (a click switches nothing); the
// first reading of a side draws it. The acquisition reads the alarm states after the codes.
TEST_F(MixedAnalog, DigitalPicturesStayUnknownUntilTheirSideIsRead) {
  SetStates(bDiState, {1, 0, 0, 0});
  SetStates(bDoState, {0, 1, 0, 0});
  SetSilent(k3518, true);
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
  for (int ch = 0; ch < CQMR3518::kDigital; ++ch) {
    EXPECT_EQ(page->DIPicture(ch)->state(), kiv::PictureState::Unknown) << ch;
    EXPECT_EQ(page->DOPicture(ch)->state(), kiv::PictureState::Unknown) << ch;
  }
  SetSilent(k3518, false);
  Frames();
  ASSERT_TRUE(kiv::test::click(page, mixids::kDOPictures[0]));
  EXPECT_TRUE(Frames().empty()) << "an output never read is not switched";
  ASSERT_TRUE(ReadOthers(page, {mixids::kReadDO}));
  EXPECT_EQ(Shown(&CQMR3518::DOPicture, page), (std::vector<bool>{false, true, false, false}));
  // The box switched on asks the start-up reads again: the inputs are drawn from their read.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return page->DIPicture(0)->state() == kiv::PictureState::On; }));
  ASSERT_TRUE(Tick(page, mixids::kReadDO));
  kiv::test::processEvents();
  Frames();
  ASSERT_TRUE(Tick(page, regids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() >= 1; }));
  ASSERT_TRUE(Tick(page, regids::kStart));
  std::vector<std::pair<int, int>> reads;  // (function, register) of the data reads in order
  for (const Frame& f : Frames())
    if ((f.function == 4 && f.reg == 0) || (f.function == 2 && f.reg == 915)) reads.emplace_back(f.function, f.reg);
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[0], std::make_pair(4, 0)) << "the codes first";
  EXPECT_EQ(reads[1], std::make_pair(2, 915));
}

// A start on a silent module: no safe time or mode is shown and "设置" writes neither; once the
// module answers, readings of inputs and outputs whose range was never read show no value and
// record an empty field (the code would convert by range 0).
TEST_F(MixedAnalog, NothingNeverReadIsShownWrittenOrConvertedBy) {
  for (int k = 0; k < 4; ++k) {
    SetValue(k3518, bAiRange, k, 13);  // 0 ~ 5 V
    HoldRaw(k3518, k, 2048);
  }
  SetScalar(k3518, sSafeTime, 44);
  for (int j = 0; j < 2; ++j) {
    SetValue(k3518, bAoRange, j, 13);
    SetValue(k3518, bAoValue, j, 1000);
  }
  SetSilent(k3518, true);
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::itemText(page, regids::kSafeTime), QString());
  EXPECT_EQ(kiv::itemAs<QComboBox>(page, mixids::kSafeMode)->currentIndex(), -1);
  SetSilent(k3518, false);
  Frames();
  ASSERT_TRUE(kiv::test::click(page, regids::kSetSafeTime));
  EXPECT_TRUE(Frames().empty()) << "no time or mode written from an empty edit";
  EXPECT_EQ(Scalar(k3518, sSafeTime), 44u);
  m_boxes.clear();

  // Start asks again for the ranges the silent start could not read: the readings convert by
  // them, and the run's header takes their units.
  const QString path = Record(page);
  ASSERT_TRUE(Acquire(page, 2));
  EXPECT_EQ(page->ValueText(0), QStringLiteral("2.501"));
  EXPECT_EQ(kiv::itemText(page->AIList()->m_pRows[0], CAIDlg::IDC_VALUE), QStringLiteral("2.501"));
  const QStringList row = FirstRow(path);
  ASSERT_EQ(row.size(), 5) << row.join('|').toStdString();
  for (int k = 1; k < 5; ++k) EXPECT_EQ(row[k], QStringLiteral("2.501")) << k;
  EXPECT_EQ(kiv::test::RecordedLines(path).value(0),
            kiv::test::CsvFields({"Time", "AI0(V)", "AI1(V)", "AI2(V)", "AI3(V)"}));
  EXPECT_EQ(page->AIList()->WaveRange().nMode, kiv::analog::kShowEngineering);

  // The outputs' ranges came with that pass.
  const QString ao = page->Recorder()->GetPath(CSaveFile::kAO);
  ASSERT_TRUE(ReadOthers(page, {mixids::kReadAO}, 2));
  EXPECT_EQ(page->Output(0).wOutput.Optional(), 1000);
  EXPECT_EQ(page->OutputText(0).ValueOr({}), QStringLiteral("1.221"));
  EXPECT_EQ(kiv::itemText(page->AOList()->m_pRows[0], CAODlg::IDC_READBACK), QStringLiteral("1.221"));
  EXPECT_EQ(kiv::test::RecordedLines(ao).value(0), kiv::test::CsvFields({"Time", "AO0(V)", "AO1(V)"}));
  EXPECT_EQ(FirstRow(ao).mid(1), (QStringList{"1.221", "1.221"}));
}

// The start-up pass asked again by a Start (its power-on read refused, so it is incomplete) on a
// module that no longer answers: the states the first pass read are not read any more.
TEST_F(MixedAnalog, StatesTheStartUpPassReadsAgainInVainAreNotShown) {
  SetStates(bDiState, {1, 0, 0, 0});
  SetStates(bDoState, {0, 1, 0, 0});
  auto spans = kiv::test::FailedReadSpans(*m_bus, k3518);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(blockAddr(bDoPowerOn, 0), kBlockStride);
  }
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
  ASSERT_EQ(page->DIPicture(0)->state(), kiv::PictureState::On);
  ASSERT_EQ(page->DOPicture(1)->state(), kiv::PictureState::On);
  EXPECT_GE(LogCount(QStringLiteral("获取上电值失败!")), 1);
  SetSilent(k3518, true);
  kiv::setItemText(page, regids::kInterval, QStringLiteral("10"));
  ASSERT_TRUE(Tick(page, regids::kStart));
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    return page->DIPicture(0)->state() == kiv::PictureState::Unknown &&
           page->DOPicture(1)->state() == kiv::PictureState::Unknown;
  }));
  EXPECT_EQ(page->DORecord(1).nState, -1);
  ASSERT_TRUE(Tick(page, regids::kStart));
  SetSilent(k3518, false);
}

// The outputs' ranges refused at every read: the read-back codes come, but no value is shown or
// recorded by a range never read, and the AO file gets no row of a time alone; once the ranges
// answer, a reading switched on again converts by them.
TEST_F(MixedAnalog, AReadBackWhoseRangeWasNeverReadShowsAndRecordsNothing) {
  for (int j = 0; j < 2; ++j) {
    SetValue(k3518, bAoRange, j, 13);
    SetValue(k3518, bAoValue, j, 1000);
  }
  auto spans = kiv::test::FailedReadSpans(*m_bus, k3518);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(kiv::ao::kRangeReg, 2);
  }
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
  Record(page);
  const QString ao = page->Recorder()->GetPath(CSaveFile::kAO);
  ASSERT_TRUE(ReadOthers(page, {mixids::kReadAO}, 3));
  for (int j = 0; j < 2; ++j) {
    EXPECT_TRUE(page->Output(j).wOutput.IsRead()) << j;
    EXPECT_FALSE(page->OutputText(j).IsRead()) << j;
    EXPECT_EQ(kiv::itemText(page->AOList()->m_pRows[size_t(j)], CAODlg::IDC_READBACK), QString()) << j;
  }
  EXPECT_GE(LogCount(QStringLiteral("读取AO量程失败")), 1);
  EXPECT_EQ(kiv::test::RecordedLines(ao), QStringList{kiv::test::CsvFields({"Time", "AO0()", "AO1()"})});
  ASSERT_TRUE(Tick(page, mixids::kReadAO));  // off

  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  ASSERT_TRUE(ReadOthers(page, {mixids::kReadAO}, 2));
  EXPECT_EQ(page->OutputText(0).ValueOr({}), QStringLiteral("1.221"));
  EXPECT_EQ(kiv::itemText(page->AOList()->m_pRows[0], CAODlg::IDC_READBACK), QStringLiteral("1.221"));
  ASSERT_TRUE(Tick(page, mixids::kReadAO));
}

// An interval edited on the way through "1" to a refused "abc" never runs: ticking a kind gives the
// box and the interval in force (at first the page's own) stays and is shown, so the next kind
// takes it without a box.
TEST_F(MixedAnalog, ARefusedIntervalKeepsTheIntervalInForce) {
  CQMR3518* page = Open();
  ASSERT_NE(page, nullptr);
  auto* edit = kiv::itemAs<QLineEdit>(page, regids::kInterval);
  edit->setFocus();
  edit->end(false);
  for (int i = 0; i < 4; ++i) QTest::keyClick(edit, Qt::Key_Backspace);  // 100, 10, 1, ""
  QTest::keyClicks(edit, "abc");
  bool first = true;
  for (int box : {mixids::kReadDI, regids::kStart}) {
    SCOPED_TRACE(box);
    m_boxes.clear();
    ASSERT_TRUE(Tick(page, box));
    EXPECT_EQ(m_boxes.messages(), first ? QStringList{QStringLiteral("请输入一个整数。")} : QStringList{});
    EXPECT_EQ(page->m_nInterval, kiv::register_ai::kRegisterIntervalMs);
    EXPECT_EQ(edit->text(), QString::number(kiv::register_ai::kRegisterIntervalMs));
    ASSERT_TRUE(Tick(page, box));
    first = false;
  }
}

class MixedAnalogDemo : public AnalogPages {
 protected:
  MixedAnalogDemo() { m_demoBus = true; }
};

TEST_F(MixedAnalogDemo, TheMixedPagesReadTheirModulesAndAreSaved) {
  for (int address : {50, 151}) {
    SCOPED_TRACE(address);
    auto* page = MakePage<CQMR3518>(kCode3518, address);
    ASSERT_NE(page, nullptr);
    page->show();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead() && page->DigitalStartRead(); }));
    kiv::setItemText(page, regids::kInterval, QStringLiteral("200"));
    for (int box : {regids::kStart, mixids::kReadDI, mixids::kReadAO, mixids::kReadDO})
      ASSERT_TRUE(kiv::test::click(page, box)) << box;
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() >= 2 && page->OtherReadings() >= 2; }));
    kiv::test::processEvents();
    const QString name = QStringLiteral("demo_QMR-3518_%1").arg(address);
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(name + QStringLiteral("_AI.png"))));
    auto* tab = kiv::itemAs<QTabWidget>(page, regids::kTab);
    ASSERT_NE(tab, nullptr);
    tab->setCurrentIndex(1);
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(name + QStringLiteral("_AO.png"))));
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace

