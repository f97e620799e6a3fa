#include "pages/temperature_weighing/CQMR3338.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstring>

using namespace kiv::timer_ai;
namespace q = kiv::temperature_weighing::q3338;

namespace {

constexpr int kBValueRegister = 224;   // 16 bits, high byte first
constexpr int kRntcRegister = 225;     // a float's four bytes in memory order
constexpr int32_t kFirstTc = 16, kLastTc = 22;  // thermocouple codes
constexpr int kNtcEditW = 50;          // dialog units

}  // namespace

// ---- template ----

void CQMR3338::CreateControls(unsigned nIDTemplate) {
  CTimerAIPage::CreateControls(nIDTemplate);
  // The copy-down button shows the down arrow alone.
  if (auto* copy = kiv::itemAs<QPushButton>(this, q::kCopyRange)) copy->setIcon(kiv::standardIcon(QStyle::SP_ArrowDown));
  kiv::onClicked(this, q::kCopyRange, [this] { OnBnClickedCopyRange(); });
  for (int ch = 0; ch < kChannels; ++ch) kiv::onClicked(this, q::kFirstCheck + ch, [this, ch] { OnBnClickedChannel(ch); });
  kiv::onClicked(this, q::kReadEnvTemp, [this] { OnBnClickedReadEnvTemp(); });
  kiv::onClicked(this, q::kCalibrate, [this] { OnBnClickedCalibrateTemp(); });
  kiv::onClicked(this, q::kSetBValue, [this] { OnBnClickedSetBValue(); });
  kiv::onClicked(this, q::kSetRntc, [this] { OnBnClickedSetRntc(); });
}

// The waveform, then the cold junction and the NTC parameters under it.
void CQMR3338::BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) {
  BuildWaveFrame(outer, column);
  auto* group = new QGroupBox(outer);
  auto* grid = new QGridLayout(group);
  const auto row = [&](int r, int buttonId, const char* caption, int editId, const char* unit) {
    grid->addWidget(kiv::form::button(buttonId, QString::fromUtf8(caption), group), r, 0);
    grid->addWidget(kiv::form::edit(editId, group, kNtcEditW), r, 1);
    if (unit) grid->addWidget(new QLabel(QString::fromUtf8(unit), group), r, 2);
  };
  row(0, q::kReadEnvTemp, "读取环境温度", q::kEnvTemp, nullptr);
  row(1, q::kCalibrate, "校准温度", q::kCalibValue, nullptr);
  row(2, q::kSetBValue, "B值设置", q::kBValue, nullptr);
  row(3, q::kSetRntc, "Rntc标称值设置", q::kRntc, "kΩ");
  grid->setColumnStretch(3, 1);
  column->addWidget(group);
}

// ---- start-up ----

// Worker thread: the twelve ranges and the enables.
kiv::FirstReadsShow CQMR3338::ReadRanges(int32_t h, int address, const STimerVariant*, int channels,
                                         kiv::WorkerCycle& cycle) {
  kiv::FirstReadsShow ranges = ReadRangeCodes(h, address, channels);
  kiv::FirstReadsShow enables = ReadEnables(h, address, channels, &cycle);
  return [ranges, enables] {
    ranges();
    enables();
  };
}

// Worker thread, at a tick while a range is unknown (a start that could not read them): the ranges,
// the enables and the NTC parameters again, so that nothing the start-up lacked stays unread. The
// tick's failed read is the row of a silent module.
kiv::FirstReadsShow CQMR3338::RereadRanges(int32_t h, int address, const STimerVariant*, int channels,
                                           kiv::WorkerCycle&) {
  kiv::FirstReadsShow ranges = ReadRangeCodes(h, address, channels);
  kiv::FirstReadsShow enables = ReadEnables(h, address, channels, nullptr);
  kiv::FirstReadsShow side = ReadNtc(h, address, false);
  return [ranges, enables, side] {
    ranges();
    enables();
    side();
  };
}

kiv::FirstReadsShow CQMR3338::ReadEnables(int32_t h, int address, int channels, kiv::WorkerCycle* log) {
  std::array<uint8_t, kChannels> enables{};
  const auto read =
      kiv::FromCall(QMR8642K_AMM_AD_GetChanEnableSts(h, address, enables.data(), 0, channels - 1), enables);
  if (!read && log) log->log(QStringLiteral("获取AI通道使能状态失败"));
  return [this, read] {
    // Unread enables: every box shows no state, and the page counts every channel as enabled; read
    // before, they are kept.
    m_Enables = m_Enables.Refreshed(read);
    ShowEnables();
  };
}

// Unread, the combos keep no selection and the channels no unit.
kiv::FirstReadsShow CQMR3338::ReadRangeCodes(int32_t h, int address, int channels) {
  std::array<int32_t, kChannels> codes{};
  const auto read = kiv::FromCall(QMR8642K_AIGetRng(h, address, codes.data(), 0, channels - 1, 2), codes);
  return [this, read] {
    for (int ch = 0; ch < kChannels; ++ch) {
      TakeRange(ch, read.Map([ch](const auto& c) { return c[size_t(ch)]; }));
      ShowRange(ch);
    }
  };
}

// Worker thread: the B value and the nominal resistance.
kiv::FirstReadsShow CQMR3338::ReadSideBlocks(int32_t h, int address) { return ReadNtc(h, address, true); }

// A value read before is kept when a read again fails; only the first read logs a refusal.
kiv::FirstReadsShow CQMR3338::ReadNtc(int32_t h, int address, bool logFailures) {
  uint8_t b[2] = {};
  const int32_t bResult = QMR8642K_ReadMultiRegs(h, address, kBValueRegister, 1, b);
  const kiv::ReadValue<int> bValue = kiv::FromCall(bResult, b[0] * 256 + b[1]);
  uint8_t r[4] = {};
  const int32_t rResult = QMR8642K_ReadMultiRegs(h, address, kRntcRegister, 2, r);
  float rntc = 0;
  std::memcpy(&rntc, r, sizeof rntc);
  const kiv::ReadValue<float> rntcValue = kiv::FromCall(rResult, rntc);
  return [this, bValue, rntcValue, logFailures] {
    if (bValue && !m_BValue) {
      m_BValue = bValue;
      ShowBValue();
    } else if (!bValue && logFailures) {
      Log(QStringLiteral("获取B值失败"));
    }
    if (rntcValue && !m_Rntc) {
      m_Rntc = rntcValue;
      ShowRntc();
    } else if (!rntcValue && logFailures) {
      Log(QStringLiteral("获取Rntc失败"));
    }
  };
}

void CQMR3338::ShowBValue() {
  kiv::ShowRead(this, q::kBValue, m_BValue.Map([](int b) { return QString::number(b); }));
}

void CQMR3338::ShowRntc() {
  kiv::ShowRead(this, q::kRntc, m_Rntc.Map([](float r) { return QString::asprintf("%f", double(r)); }));
}

void CQMR3338::InitSideBlocks() {
  m_pWaveForm = MakeWaveForm();
  UpdateWaveRange();
}

void CQMR3338::ShowEnables() {
  for (int ch = 0; ch < kChannels; ++ch) {
    const bool on = Enable(ch) != 0;
    ShowEnable(ch);
    kiv::enableItem(this, m_Model.valueIds[size_t(ch)], on);
    if (!on) kiv::setItemText(this, m_Model.valueIds[size_t(ch)], QStringLiteral(" "));
  }
}

void CQMR3338::ShowEnable(int nChannel) { kiv::ShowRead(this, m_Model.checkIds[size_t(nChannel)], EnableRead(nChannel)); }

// A channel whose range was not read (or has no limits) has no unit.
kiv::ReadText CQMR3338::Unit(int nChannel) const {
  return RangeRead(nChannel).Map([](int32_t code) -> kiv::ReadText {
    float min = 0, max = 0;
    QString unit;
    return GetRangeLimits(uint32_t(code), min, max, unit) ? kiv::ReadOf(unit) : kiv::ReadText();
  });
}

// ---- acquisition ----

void CQMR3338::BeforeTimerStarts() {
  if (m_pWaveForm) m_pWaveForm->ClearData();
}

// A thermocouple's text by its break state: not read while that is not.
kiv::ReadText CQMR3338::FormatChannelValue(int nChannel, int32_t code, int32_t nRaw, float& value) {
  QString text;
  value = FormatRangeValueFine(uint32_t(code), unsigned(nRaw), text);
  if (code < kFirstTc || code > kLastTc) return Converted(text);
  return BreakRead(nChannel).Map([&text](bool open) { return open ? kiv::ReadOf(QStringLiteral("8888.8 ")) : Converted(text); });
}

QString CQMR3338::ChannelHeaderField(int nChannel) const {
  return QStringLiteral("AI%1(%2)").arg(nChannel).arg(Unit(nChannel).ValueOr(QString()));
}

// The value without its unit: the text up to its first blank.
QString CQMR3338::ChannelRowField(int, const QString& text) const {
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  return blank < 0 ? text : text.left(blank);
}

void CQMR3338::AfterValuesShown() {
  if (m_pWaveForm) m_pWaveForm->AddSamplesAndDraw(m_fValue.data(), m_nRaw.data());
}
