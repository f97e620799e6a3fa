// The eight-channel raw-register input pages (history, K/B and range families; custom units;
// active upload) against the simulated modules.
#include "dialogs/analog/CDlgAICommonList.h"
#include "dialogs/analog/CDlgCommonSet.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "protocol/CallMap.h"
#include "tests/pages/analog_in_2/RegisterAIFixture.h"

#include <QCheckBox>
#include <QComboBox>

using namespace regtest;
using namespace qmrmap;
using std::chrono::milliseconds;

namespace {

const Module& PageOf(int address) {
  for (const Module& m : kPages)
    if (m.address == address) return m;
  return kPages[0];
}

class RawRegisterAI : public RegisterAI {
 protected:
  CRegisterAIPage* OpenAt(int address) { return Open(PageOf(address)); }
  // The uploading page; a long silence, so that a busy machine does not end the upload early.
  CRegisterAIPage* OpenUploading(int silenceMs = 20000) {
    m_port->m_nBaudIndex = 16;  // the 750K setting
    CRegisterAIPage* page = OpenAt(addr::k3449S2);
    page->m_nUploadSilenceMs = silenceMs;
    return page;
  }
  // Fields of the first data row of a recording.
  QStringList FirstRow(const QString& path) {
    EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 2; }));
    const QStringList lines = kiv::test::RecordedLines(path);
    return lines.size() < 2 ? QStringList() : Fields(lines[1]);
  }
  static QStringList Fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    for (QString& f : fields) f = f.trimmed();
    return fields;
  }
  QStringList RangeTexts(CRegisterAIPage* page, int ch) {
    auto* common = dynamic_cast<CDlgAICommonList*>(
        page->ParamWindow()->Frame()->m_pFormView->List(QStringLiteral("量程设置")));
    if (!common) return {};
    QStringList t;
    QComboBox* combo = kiv::comboItem(common->CommonRow(ch), CDlgCommonSet::IDC_RANGE);
    for (int i = 0; i < combo->count(); ++i) t << combo->itemText(i);
    return t;
  }
  // Frames among these that read input registers from `first`.
  static int InputReadsFrom(const std::vector<QByteArray>& frames, int first) {
    int n = 0;
    for (const QByteArray& f : frames)
      if (f.size() >= 6 && uint8_t(f[1]) == 4 && (uint8_t(f[2]) << 8 | uint8_t(f[3])) == first) ++n;
    return n;
  }
  // Module time moves on until `done` holds (the uploading module sends a frame every 50 ms of it).
  bool UploadUntil(const std::function<bool()>& done) {
    return kiv::test::waitUntil([&] {
      Advance(milliseconds(60));
      return done();
    });
  }
  uint16_t UploadControl() {
    return WithModule(addr::k3449S2, [](sim::SimModule& m, sim::CallModule&) { return m.holding[4000]; });
  }
  static bool UploadTicked(CRegisterAIPage* page) { return kiv::isChecked(page, ids::kUpload) != 0; }
};

TEST_F(RawRegisterAI, EachChannelOffersOnlyTheRangesOfItsFamily) {
  const struct {
    uint16_t code;
    QStringList ranges;
  } cases[] = {{95, {"0 ～ +10V", "-10 ～ 0V", "-10 ～ +10V"}},
               {11, {"0 ～ 20mA", "4 ～ 20mA", "-20 ～ 20mA"}},  // its family stands twice: listed once
               {139, {"0 ～ 30mV", "-30 ～ +30mV"}},
               {200, {"200"}}};  // in no family: only the current code
  for (int k = 0; k < 4; ++k) SetValue(addr::k3362P, bAiRange, k, cases[k].code);
  CRegisterAIPage* page = OpenAt(addr::k3362P);
  EXPECT_EQ(page->m_Ranges.size(), 42u);
  kiv::test::click(page, ids::kParamConfig);
  ASSERT_NE(page->ParamWindow(), nullptr);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(cases[k].code);
    EXPECT_EQ(RangeTexts(page, k), cases[k].ranges);
  }
  // The window's lists: conversion with limits and K/B, no units.
  auto* view = page->ParamWindow()->Frame()->m_pFormView;
  EXPECT_NE(view->List(QStringLiteral("KB值设置")), nullptr);
  EXPECT_NE(view->List(QStringLiteral("上下限值设置")), nullptr);
  EXPECT_EQ(view->List(QStringLiteral("单位设置")), nullptr);
}

TEST_F(RawRegisterAI, PlainCodesShowFourDecimalsWithHistoryFromItsRegisters) {
  HoldRaw(addr::k3362P, 0, 32768);  // 0..10 V
  SetValue(addr::k3362P, bAiHistMax, 0, 65535);
  SetValue(addr::k3362P, bAiHistMin, 0, 0);
  CRegisterAIPage* page = OpenAt(addr::k3362P);
  SentFrames();
  const QString path = Record(page);
  ASSERT_TRUE(Acquire(page, 1));
  const SAnalogChannelParam& r = page->Record(0);
  EXPECT_EQ(page->ValueText(0), QStringLiteral("5.0001"));
  EXPECT_EQ(r.wHisMaxCode, 65535);
  EXPECT_FLOAT_EQ(r.fHisMax, 10.0f);
  EXPECT_EQ(r.wHisMinCode, 0);
  EXPECT_FLOAT_EQ(r.fHisMin, 0.0f);
  EXPECT_EQ(kiv::itemText(page->AIList()->m_pRows[0], CAIDlg::IDC_HIS_MAX), QStringLiteral("10.0000"));
  EXPECT_EQ(kiv::itemText(page->AIList()->m_pRows[0], CAIDlg::IDC_HIS_MIN), QStringLiteral("0.0000"));
  const QStringList row = FirstRow(path);
  ASSERT_EQ(row.size(), 1 + 8);
  EXPECT_EQ(row[1], QStringLiteral("5.0001"));
  const std::vector<QByteArray> frames = SentFrames();
  EXPECT_GT(InputReadsFrom(frames, 225), 0);
  EXPECT_GT(InputReadsFrom(frames, 292), 0);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// A custom display scales the code from its minimum up to its maximum: the full code is the
// maximum, code 0 the minimum (never the other way round).
TEST_F(RawRegisterAI, ACustomDisplayRisesFromItsMinimumToItsMaximum) {
  HoldRaw(addr::k3362P, 0, 65535);
  HoldRaw(addr::k3362P, 1, 0);
  CRegisterAIPage* page = OpenAt(addr::k3362P);
  for (int ch : {0, 1}) {
    SChannelFormat& f = page->m_ChannelFormat[size_t(ch)];
    f.nFormat = 2, f.dMin = -50, f.dMax = 150, f.strUnit = QStringLiteral("kPa");
  }
  ASSERT_TRUE(Acquire(page, 1));
  EXPECT_TRUE(page->ValueText(0).startsWith(QStringLiteral("150."))) << page->ValueText(0).toStdString();
  EXPECT_TRUE(page->ValueText(1).startsWith(QStringLiteral("-50."))) << page->ValueText(1).toStdString();
}

// Rows of converted data by model; byte order 7 reads as 1 on the history page and keeps the
// previous values on the twelve-bit ones (the module lays out an unknown order as order 0).
TEST_F(RawRegisterAI, ConvertedRowsFollowEachModelsPrecisionAndByteOrder) {
  const struct {
    int address;
    uint16_t type, order;
    const char* row;  // null: no value, no row
  } cases[] = {
      {addr::k3362P, 0, 0, "1000"},        {addr::k3362P, 1, 0, "-31768"},  {addr::k3362P, 2, 3, "1000"},
      {addr::k3362P, 3, 0, "-31768"},      {addr::k3362P, 4, 1, "1000.0000"}, {addr::k3362P, 2, 7, "3892510720"},
      {addr::k3449S2, 4, 2, "1000.000"},   {addr::k3449S2, 2, 7, nullptr},  {addr::k3449B, 4, 0, "1000.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.address << " type " << c.type << " order " << c.order);
    HoldRaw(c.address, 0, 1000);
    Conversion(c.address, 1, c.type, c.order);
    CRegisterAIPage* page = OpenAt(c.address);
    const QString path = Record(page);
    ASSERT_TRUE(Acquire(page, 1));
    if (!c.row) {  // a byte order the module has no code for: nothing recorded, not the record's 0
      EXPECT_EQ(kiv::test::RecordedLines(path).size(), 1) << "the header alone";
      ClosePage(page);
      continue;
    }
    const QStringList row = FirstRow(path);
    const int first = PageOf(c.address).model->dateHeader ? 2 : 1;
    ASSERT_GT(row.size(), first);
    EXPECT_EQ(row[first], QString::fromUtf8(c.row));
    ClosePage(page);
  }
}

TEST_F(RawRegisterAI, WaveformGetsTheInputQuantityComputedBack) {
  // Range 0..20 mA over the sixteen-bit span: 12 mA and 10 mA.
  const struct {
    uint16_t mode;
    uint16_t data;
    double sample;
  } cases[] = {{1, 5000, 39321}, {2, 21, 32768}};
  SetValue(addr::k3362P, bAiRange, 0, 11);
  SetFloat(addr::k3362P, 5457, 4);       // input lower
  SetFloat(addr::k3362P, 5459, 20);      // input upper
  SetFloat(addr::k3362P, 5461, 0);       // data lower
  SetFloat(addr::k3362P, 5463, 10000);   // data upper
  SetFloat(addr::k3362P, 5200, 2);       // K
  SetFloat(addr::k3362P, 5202, 1);       // B
  SetFloat(addr::k3362P, 5103, 1);       // multiplier
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    HoldRaw(addr::k3362P, 0, c.data);
    Conversion(addr::k3362P, c.mode, 0, 0);
    CRegisterAIPage* page = OpenAt(addr::k3362P);
    EXPECT_EQ(page->Record(0).fK, 2.0f);
    EXPECT_EQ(page->Record(0).fB, 1.0f);
    ASSERT_TRUE(Acquire(page, 1));
    const std::vector<double> samples = page->AIList()->m_pWave->Samples(0);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.back(), c.sample);
    ClosePage(page);
  }
}

// A data type the module does not have: nothing is read, drawn or recorded (a row of no value is
// left out), and nothing is logged.
TEST_F(RawRegisterAI, UnknownDataTypeReadsNothingAndWritesNoRow) {
  Conversion(addr::k3362P, 1, 5, 0);
  CRegisterAIPage* page = OpenAt(addr::k3362P);
  const QString path = Record(page);
  SentFrames();
  ASSERT_TRUE(Acquire(page, 2));
  EXPECT_EQ(page->AIList()->m_pWave->SampleCount(0), 0);
  EXPECT_EQ(InputReadsFrom(SentFrames(), 0), 0);
  EXPECT_EQ(kiv::test::RecordedLines(path).size(), 1) << "the header alone";
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(RawRegisterAI, CustomUnitsAreTrimmedAndNameTheConvertedColumns) {
  WithModule(addr::k3449B, [](sim::SimModule&, sim::CallModule& c) {
    c.unit(0) = "kPa";       // then NUL bytes
    c.unit(1) = "ABCDEFGH";  // fills its four registers
    c.unit(2) = " m3/h ";
    return 0;
  });
  SetValue(addr::k3449B, bAiRange, 1, 14);  // not one of the page's four ranges
  CRegisterAIPage* page = OpenAt(addr::k3449B);
  EXPECT_EQ(page->Record(0).strUnit, QStringLiteral("kPa"));
  EXPECT_EQ(page->Record(1).strUnit, QStringLiteral("ABCDEFGH"));
  EXPECT_EQ(page->Record(2).strUnit, QStringLiteral("m3/h"));
  EXPECT_TRUE(page->CsvHeader().startsWith(kiv::test::CsvFields({"Date", "Time", "AI0(V)(0 ～ 5V)", "AI1(V)()"})))
      << page->CsvHeader().toStdString();
  ClosePage(page);
  Conversion(addr::k3449B, 1, 0, 0);
  page = OpenAt(addr::k3449B);
  EXPECT_TRUE(page->CsvHeader().startsWith(kiv::test::CsvFields({"Date", "Time", "AI0(kPa)", "AI1(ABCDEFGH)"})))
      << page->CsvHeader().toStdString();
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The parameter pass reads the module's block in its model's order (function, first register,
// registers), the library's own calls aside; the twelve-bit pages read the watchdog word first.
TEST_F(RawRegisterAI, ParameterPassReadsTheBlockInTheModelsOrder) {
  using Read = std::array<int, 3>;
  const std::vector<Read> conversion = {{3, 5100, 1}, {3, 5101, 1}, {3, 5102, 1}, {3, 5103, 2}};
  auto join = [](std::vector<Read> a, const std::vector<Read>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Read> twelveBit = join({{3, 514, 1}, {4, 136, 8}, {4, 0, 8}, {4, 220, 1}}, conversion);
  const struct {
    int address;
    std::vector<Read> reads;
  } cases[] = {
      {addr::k3362P, join(join({{4, 136, 8}, {4, 220, 1}}, conversion), {{3, 5200, 32}, {3, 5457, 64}})},
      {addr::k3449B, join(twelveBit, {{3, 5457, 64}, {4, 7000, 32}})},
      {addr::k3449S2, join(twelveBit, {{3, 5457, 64}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    SentFrames();
    CRegisterAIPage* page = OpenAt(c.address);
    ASSERT_NE(page, nullptr);
    std::vector<Read> reads;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 6 || uint8_t(f[0]) != c.address) continue;
      const int reg = uint8_t(f[2]) << 8 | uint8_t(f[3]);
      if (reg < 9000) reads.push_back({uint8_t(f[1]), reg, uint8_t(f[4]) << 8 | uint8_t(f[5])});
    }
    EXPECT_EQ(reads, c.reads);
    ClosePage(page);
  }
}

TEST_F(RawRegisterAI, SafeTimeAndReadingAllParametersAgain) {
  SetScalar(addr::k3362P, sSafeTime, 40);
  CRegisterAIPage* page = OpenAt(addr::k3362P);
  EXPECT_EQ(kiv::itemText(page, ids::kSafeTime), QStringLiteral("40"));
  kiv::setItemText(page, ids::kSafeTime, QStringLiteral("3"));  // below the hint, written unchecked
  kiv::test::click(page, ids::kSetSafeTime);
  EXPECT_EQ(Scalar(addr::k3362P, sSafeTime), 3u);
  for (int address : {addr::k3362P, addr::k3449S2}) {
    SCOPED_TRACE(address);
    CRegisterAIPage* p = address == addr::k3362P ? page : OpenAt(address);
    SetValue(address, bAiRange, 3, 12);
    ASSERT_TRUE(kiv::test::click(p, ids::kReadAll));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead() && p->Record(3).wRange == 12; }));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::isItemEnabled(p, ids::kReadAll); }));
    EXPECT_TRUE(kiv::isItemEnabled(p, ids::kStart));
    EXPECT_TRUE(kiv::isItemEnabled(p, ids::kParamConfig));
  }
  SetSilent(addr::k3362P, true);
  kiv::test::click(page, ids::kSetSafeTime);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置安全通信时间失败")});
}

// ---- active upload ----

TEST_F(RawRegisterAI, UploadNeedsTheFastestBaudSetting) {
  CRegisterAIPage* page = OpenAt(addr::k3449S2);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, ids::kUpload));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("需要设置750K波特率才能开启主动上传")});
  EXPECT_FALSE(UploadTicked(page));
  EXPECT_FALSE(page->IsUploading());
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_TRUE(kiv::isItemEnabled(page, ids::kStart));
}

TEST_F(RawRegisterAI, UploadedFramesReachTheListByDataType) {
  const struct {
    uint16_t mode, type;
    int length;
    const char* shown;
  } cases[] = {{1, 2, 36, "1000"}, {1, 1, 20, "-1048"}, {0, 0, 20, "1.221"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type);
    HoldRaw(addr::k3449S2, 0, 1000);
    Conversion(addr::k3449S2, c.mode, c.type, 0);
    CRegisterAIPage* page = OpenUploading();
    const QString path = Record(page);
    ASSERT_TRUE(kiv::test::click(page, ids::kUpload));
    ASSERT_TRUE(page->IsUploading());
    EXPECT_EQ(page->m_nUploadLength, c.length);
    EXPECT_EQ(UploadControl(), 1u);
    EXPECT_TRUE(UploadTicked(page));
    for (int id : {ids::kUpload, ids::kStart, ids::kParamConfig, ids::kReadAll})
      EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
    ASSERT_TRUE(UploadUntil([&] { return ListValue(page, 0) == QString::fromUtf8(c.shown); }))
        << ListValue(page, 0).toStdString();
    EXPECT_GT(page->AIList()->m_pWave->SampleCount(0), 0);
    EXPECT_EQ(page->Readings(), 0);  // nothing polled
    EXPECT_EQ(kiv::test::RecordedLines(path).size(), 0);  // and no rows, though recording
    ClosePage(page);
    EXPECT_EQ(UploadControl(), 0u);
  }
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST_F(RawRegisterAI, AnUploadThatEndsGivesTheControlsBackAndReleases) {
  CRegisterAIPage* page = OpenUploading(2000);
  ASSERT_TRUE(kiv::test::click(page, ids::kUpload));
  ASSERT_TRUE(UploadUntil([&] { return page->AIList()->m_pWave->SampleCount(0) > 0; }));
  // Module time stands still: no more frames, and the library reports the upload over.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->IsUploading(); }));
  EXPECT_FALSE(page->UploadReaderRunning());
  EXPECT_FALSE(UploadTicked(page));
  EXPECT_EQ(UploadControl(), 0u);
  for (int id : {ids::kUpload, ids::kStart, ids::kParamConfig, ids::kReadAll})
    EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
  // Polling locks the upload in turn.
  ASSERT_TRUE(Acquire(page, 1));
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kUpload));
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kReadAll));
  kiv::test::click(page, ids::kStart);
  EXPECT_TRUE(kiv::isItemEnabled(page, ids::kUpload));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(RawRegisterAI, ClosingDuringAnUploadJoinsTheReaderAndReleases) {
  CRegisterAIPage* page = OpenUploading();
  ASSERT_TRUE(kiv::test::click(page, ids::kUpload));
  ASSERT_TRUE(UploadUntil([&] { return page->AIList()->m_pWave->SampleCount(0) > 0; }));
  std::erase(m_pages, page);
  static_cast<CBaseDlgClass*>(page)->DestroyWindow();
  EXPECT_FALSE(page->UploadReaderRunning());
  EXPECT_FALSE(page->IsUploading());
  EXPECT_EQ(UploadControl(), 0u);
  delete page;
}

}  // namespace
