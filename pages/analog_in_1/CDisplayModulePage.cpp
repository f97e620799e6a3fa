#include "pages/analog_in_1/CDisplayModulePage.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

namespace {
namespace display_module_page {

using namespace kiv::analog_in_1;

constexpr int kEditW = 56;  // dialog units
constexpr int kComboW = 64;
constexpr int kLedChars = 5;
constexpr double kCorrectionMax = kiv::tc::kCalibrationMax, kCorrectionMin = kiv::tc::kCalibrationMin;
const QString kLedValueHint = QStringLiteral("请输入显示值");

}  // namespace display_module_page
}  // namespace

CDisplayModulePage::CDisplayModulePage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CTimerAIPage(model, row, nComPort, nAddress) {}

// ---- template ----

void CDisplayModulePage::BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) {
  if (Display().alarms) BuildAlarmBlock(outer, column);
  BuildLedBlock(outer, column);
  if (Display().ambient) BuildAmbientBlock(outer, column);
}

void CDisplayModulePage::BuildAlarmBlock(QGroupBox* outer, QVBoxLayout* column) {
  using namespace display_module_page;
  auto* group = new QGroupBox(QStringLiteral("报警设置"), outer);
  auto* grid = new QGridLayout(group);
  kiv::form::labelledRow(grid, 0, QStringLiteral("上限值"), {kiv::form::edit(ids::kHighLimit, group, kEditW)});
  kiv::form::labelledRow(grid, 1, QStringLiteral("下限值"), {kiv::form::edit(ids::kLowLimit, group, kEditW),
                                                          kiv::form::button(ids::kSetLimits, QStringLiteral("设置上下限值"), group)});
  kiv::form::labelledRow(grid, 2, QStringLiteral("输出电平"), {kiv::form::edit(ids::kOutputLevel, group, kEditW),
                                                           kiv::form::button(ids::kSetOutputLevel, QStringLiteral("设置输出电平"), group)});
  auto* lamp = kiv::makeControl<kiv::StatePicture>(ids::kAlarmLamp, group);
  // The disc lamps: red for an alarm, green for none, grey until read.
  lamp->setPictures(Pictures().m_hbmDIOn, Pictures().m_hbmDIOff, Pictures().m_hbmDIUnknown);
  kiv::form::labelledRow(grid, 3, QStringLiteral("报警状态"), {lamp});
  column->addWidget(group);
  kiv::onClicked(this, ids::kSetLimits, [this] { OnBnClickedSetLimits(); });
  kiv::onClicked(this, ids::kSetOutputLevel, [this] { OnBnClickedSetOutputLevel(); });
}

void CDisplayModulePage::BuildLedBlock(QGroupBox* outer, QVBoxLayout* column) {
  using namespace display_module_page;
  auto* group = new QGroupBox(QStringLiteral("LED 显示控制"), outer);
  if (Display().ledGroupId) kiv::setControlId(group, Display().ledGroupId);
  auto* grid = new QGridLayout(group);
  auto* mode = kiv::makeControl<QComboBox>(ids::kLedMode, group);
  mode->setFixedWidth(kiv::dluX(mode->font(), kComboW));
  for (const SLedMode& m : Display().ledModes) kiv::addComboItem(mode, QString::fromUtf8(m.text), m.mode);
  kiv::form::labelledRow(grid, 0, QStringLiteral("显示模式"), {mode});
  QLineEdit* value = kiv::form::edit(ids::kLedValue, group, kEditW);
  kiv::form::labelledRow(grid, 1, QString(), {value, kiv::form::button(ids::kSetLedValue, QStringLiteral("设置显示值"), group)});
  column->addWidget(group);
  EnableLedValue(false);  // as the template has them
  connect(mode, &QComboBox::activated, this, [this] { OnCbnSelchangeLedMode(); });
  kiv::onClicked(this, ids::kSetLedValue, [this] { OnBnClickedSetLedValue(); });
}

void CDisplayModulePage::BuildAmbientBlock(QGroupBox* outer, QVBoxLayout* column) {
  using namespace display_module_page;
  auto* group = new QWidget(outer);  // the template has no frame around these four
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(kiv::form::button(ids::kReadAmbient, QStringLiteral("读取环境温度"), group), 0, 0);
  grid->addWidget(kiv::form::valueEdit(ids::kAmbient, group, kEditW), 0, 1);
  grid->addWidget(kiv::form::button(ids::kCalibrate, QStringLiteral("校准温度"), group), 1, 0);
  QLineEdit* correction = kiv::form::edit(ids::kCorrection, group, kEditW);
  grid->addWidget(correction, 1, 1);
  column->addWidget(group);
  kiv::onClicked(this, ids::kReadAmbient, [this] { OnBnClickedReadAmbientTemp(); });
  kiv::onClicked(this, ids::kCalibrate, [this] { OnBnClickedCalibrateTemp(); });
  // Also when the page sets the text: the clamp's own text comes back here, in range.
  connect(correction, &QLineEdit::textChanged, this, [this] { OnEnChangeCalibrationOffset(); });
}

// ---- initialisation ----

// Worker thread: the limits and output level (models with alarms), then the LED display mode.
kiv::FirstReadsShow CDisplayModulePage::ReadSideBlocks(int32_t h, int address) {
  using namespace display_module_page;
  std::optional<SLimitReading> limits;
  if (Display().alarms) limits = FetchLimits(h, address);
  kiv::ReadValue<int32_t> mode;
  if (Display().readLedMode) {
    int32_t code = 0;
    mode = kiv::FromCall(QMR8642K_GetDLedMode(h, address, &code), code);
  }
  return [this, limits, mode] {
    if (limits) ShowAlarmSettings(*limits);
    if (mode || !Display().readLedMode) {
      InitLedMode(mode);
      return;
    }
    // Not read: no mode selected and the value controls off until the user chooses one.
    Log(QStringLiteral("读取LED显示模式失败"));
    if (Display().ledValue == LedValue::Never) kiv::setItemText(this, ids::kLedValue, kLedValueHint);
    kiv::ShowRead(this, ids::kLedMode, m_LedModeRow);
    EnableLedValue(false);
  };
}

void CDisplayModulePage::InitLedMode(const kiv::ReadValue<int32_t>& mode) {
  using namespace display_module_page;
  auto* combo = kiv::comboItem(this, ids::kLedMode);
  if (Display().ledValue == LedValue::Never) kiv::setItemText(this, ids::kLedValue, kLedValueHint);
  if (!Display().readLedMode) {  // a mode the page never reads is not shown as the module's
    kiv::ShowRead(combo, m_LedModeRow);
    EnableLedValue(false);
    return;
  }
  m_LedMode = m_LedMode.Refreshed(mode);
  m_LedModeRow = m_LedMode.Map([this](int32_t m) {
    int index = -1;
    for (size_t i = 0; i < Display().ledModes.size(); ++i)
      if (Display().ledModes[i].mode == m) index = int(i);
    return index < 0 ? Display().ledOtherIndex : index;
  });
  kiv::ShowRead(combo, m_LedModeRow);
  const int index = m_LedModeRow.ValueOr(-1);
  EnableLedValue(index >= 0 && Display().ledModes[size_t(index)].hostControl);
}

void CDisplayModulePage::EnableLedValue(bool enable) {
  using namespace display_module_page;
  enable = enable && Display().ledValue != LedValue::Never;
  kiv::enableItem(this, ids::kLedValue, enable);
  kiv::enableItem(this, ids::kSetLedValue, enable);
}

// ---- LED display ----

void CDisplayModulePage::OnCbnSelchangeLedMode() {
  using namespace display_module_page;
  const int sel = kiv::comboSelection(kiv::comboItem(this, ids::kLedMode));
  if (sel < 0 || size_t(sel) >= Display().ledModes.size()) return;
  const SLedMode& m = Display().ledModes[size_t(sel)];
  if (!QMR8642K_SetDLedMode(Handle(), m_nAddress, m.mode)) {
    Log(QStringLiteral("设置LED显示模式失败"));
    // The combo goes back to the mode the module holds (none when it was never read).
    kiv::ShowRead(this, ids::kLedMode, m_LedModeRow);
    return;
  }
  m_LedMode = kiv::ReadOf(m.mode);
  m_LedModeRow = kiv::ReadOf(sel);
  const bool host = m.hostControl && Display().ledValue != LedValue::Never;
  EnableLedValue(host);
  kiv::setItemText(this, ids::kLedValue, host ? QString() : kLedValueHint);
}

QString CDisplayModulePage::LedText5(const QString& text) {
  using namespace display_module_page;
  return text.size() >= kLedChars ? text.right(kLedChars) : QString(kLedChars - text.size(), QLatin1Char(' ')) + text;
}

void CDisplayModulePage::OnBnClickedSetLedValue() {
  using namespace display_module_page;
  QString text = kiv::itemText(this, ids::kLedValue);
  if (Display().ledValue == LedValue::Five) text = LedText5(text);
  const std::wstring wide = text.toStdWString();
  if (QMR8642K_SetDLedValueW(Handle(), m_nAddress, wide.c_str(), int32_t(wide.size()))) {
    Log(QStringLiteral("设置LED显示值成功"));
    // The display keeps five characters, the last ones of a longer text: the edit shows those
    // (without the blanks in front of a shorter one).
    QString held = LedText5(text);
    while (held.startsWith(QLatin1Char(' '))) held.remove(0, 1);
    m_LedText = kiv::ReadOf(held);
  } else {
    Log(QStringLiteral("设置LED显示值失败"));
  }
  kiv::ShowRead(this, ids::kLedValue, m_LedText);
}

// ---- alarms ----

QString CDisplayModulePage::LimitText(int32_t type, int32_t code) const {
  const uint32_t range = uint32_t(type);
  QString text;
  if (Display().shortLimits)
    FormatRangeValueShort(range, unsigned(code), text);
  else
    FormatRangeValue(range, unsigned(code), text);
  return text;
}

// Any thread: the limits and the output level asked for, each read whatever the others gave.
CDisplayModulePage::SLimitReading CDisplayModulePage::FetchLimits(int32_t handle, int address, SLimitAsk ask) {
  SLimitReading r;
  r.asked = ask;
  int32_t low = 0, high = 0, level = 0;
  if (ask.low) r.low = kiv::FromCall(QMR8642K_GetLowLimitVal(handle, address, &low, 0, 0), low);
  if (ask.high) r.high = kiv::FromCall(QMR8642K_GetHighLimitVal(handle, address, &high, 0, 0), high);
  if (ask.level) r.level = kiv::FromCall(QMR8642K_GetAlarmPulse(handle, address, &level, 0), level);
  return r;
}

// Worker thread: the pause the module needs after the change, then the read; nothing when the
// page closes meanwhile.
CDisplayModulePage::SLimitReading CDisplayModulePage::ReadLimits(const SLimitJob& job, kiv::WorkerCycle& cycle) {
  if (!cycle.pause(job.pauseMs)) {
    SLimitReading skipped;
    skipped.skipped = true;
    return skipped;
  }
  return FetchLimits(job.handle, job.address);
}

// A value read before keeps its text when a read again fails.
void CDisplayModulePage::ShowAlarmSettings(const SLimitReading& r, QStringList* failures) {
  using namespace display_module_page;
  if (r.skipped) return;
  const auto fail = [&](const QString& text) { failures ? void(*failures << text) : Log(text); };
  m_LowCode = m_LowCode.Refreshed(r.low);
  m_HighCode = m_HighCode.Refreshed(r.high);
  if ((r.asked.low && !r.low) || (r.asked.high && !r.high)) fail(QStringLiteral("读取报警上下限值失败"));
  ShowLimitTexts();
  m_AlarmLevel = m_AlarmLevel.Refreshed(r.level);
  if (r.level) ShowOutputLevel();
  else if (r.asked.level) fail(QStringLiteral("读取报警输出电平失败"));
}

kiv::ReadText CDisplayModulePage::LimitShown(const kiv::ReadValue<int32_t>& code) const {
  return kiv::Combine([this](int32_t type, int32_t c) { return LimitText(type, c); }, ConversionRange(0), code);
}

// A limit never read keeps what its edit holds (a typed entry not yet written).
void CDisplayModulePage::ShowLimitTexts() {
  using namespace display_module_page;
  if (m_LowCode) kiv::ShowRead(this, ids::kLowLimit, LimitShown(m_LowCode));
  if (m_HighCode) kiv::ShowRead(this, ids::kHighLimit, LimitShown(m_HighCode));
}

// The module's level is unsigned.
void CDisplayModulePage::ShowOutputLevel() {
  using namespace display_module_page;
  kiv::ShowRead(this, ids::kOutputLevel, m_AlarmLevel.Map([](int32_t level) { return QString::number(uint32_t(level)); }));
}

// What the start-up could not read (limits, level, LED mode) is asked again at the next good read.
CTimerAIPage::SideReread CDisplayModulePage::SideBlocksReread() {
  using namespace display_module_page;
  const SLimitAsk ask{.low = !m_LowCode, .high = !m_HighCode, .level = !m_AlarmLevel};
  const bool limits = Display().alarms && (ask.low || ask.high || ask.level);
  const bool mode = Display().readLedMode && !m_LedMode;
  if (!limits && !mode) return {};
  const int32_t h = Handle();
  const int address = m_nAddress;
  return [this, h, address, ask, limits, mode]() -> std::function<void(QStringList&)> {
    std::optional<SLimitReading> r;
    if (limits) r = FetchLimits(h, address, ask);
    kiv::ReadValue<int32_t> fresh;
    if (mode) {
      int32_t code = 0;
      fresh = kiv::FromCall(QMR8642K_GetDLedMode(h, address, &code), code);
    }
    return [this, r, mode, fresh](QStringList& failures) {
      if (r) ShowAlarmSettings(*r, &failures);
      if (fresh)
        InitLedMode(fresh);
      else if (mode)
        failures << QStringLiteral("读取LED显示模式失败");
    };
  };
}

void CDisplayModulePage::OnBnClickedSetLimits() {
  using namespace display_module_page;
  // A limit is a 16-bit code over the input range: a value outside the range (or a range not
  // read) has no code.
  float min = 0, max = 0;
  QString unit;
  const kiv::ReadValue<int32_t> type = ConversionRange(0);
  if (!type || !GetRangeLimits(uint32_t(type.Value()), min, max, unit)) {
    Log(QStringLiteral("设置报警上下限值失败"));
    return;
  }
  const std::optional<double> low = kiv::CheckStoredNumber(this, kiv::itemText(this, ids::kLowLimit), min, max);
  if (!low) return;
  const std::optional<double> high = kiv::CheckStoredNumber(this, kiv::itemText(this, ids::kHighLimit), min, max);
  if (!high) return;
  int32_t lowCode = std::clamp(ValueToCode16(uint32_t(type.Value()), float(*low)), 0, 65535);
  int32_t highCode = std::clamp(ValueToCode16(uint32_t(type.Value()), float(*high)), 0, 65535);
  // Each limit the module took is the module's; a refused one goes back to what it holds.
  const bool lowTaken = QMR8642K_SetLowLimitVal(Handle(), m_nAddress, &lowCode, 0, 0) != 0;
  if (lowTaken) m_LowCode = kiv::ReadOf(lowCode);
  const bool highTaken = lowTaken && QMR8642K_SetHighLimitVal(Handle(), m_nAddress, &highCode, 0, 0) != 0;
  if (highTaken) m_HighCode = kiv::ReadOf(highCode);
  Log(highTaken ? QStringLiteral("设置报警上下限值成功") : QStringLiteral("设置报警上下限值失败"));
  if (highTaken) return;
  kiv::ShowRead(this, ids::kLowLimit, LimitShown(m_LowCode));
  kiv::ShowRead(this, ids::kHighLimit, LimitShown(m_HighCode));
}

void CDisplayModulePage::OnBnClickedSetOutputLevel() {
  using namespace display_module_page;
  const std::optional<int64_t> level = kiv::CheckStoredItem(this, ids::kOutputLevel, kiv::kRegisterPair);
  if (!level) return;
  const int32_t wanted = int32_t(uint32_t(*level));
  if (QMR8642K_SetAlarmPulse(Handle(), m_nAddress, wanted, 0)) {
    m_AlarmLevel = kiv::ReadOf(wanted);
    Log(QStringLiteral("设置报警输出电平成功"));
    return;
  }
  Log(QStringLiteral("设置报警输出电平失败"));
  // Refused: the edit shows the module's level again (empty when never read).
  ShowOutputLevel();
}

// A failed read is logged by the run rule with the reading's; the lamp is unknown until read again.
void CDisplayModulePage::ShowAlarmState(const kiv::ReadValue<int32_t>& state) {
  using namespace display_module_page;
  m_AlarmState = state;
  kiv::ShowRead(this, ids::kAlarmLamp, m_AlarmState.Map([](int32_t s) { return s != 0; }));
}

void CDisplayModulePage::AfterInputTypeChanged() {
  using namespace display_module_page;
  if (!Display().rereadLimits) return;
  if (!m_pLimitReader) {
    m_pLimitReader = std::make_unique<kiv::PageWorker<SLimitJob, SLimitReading>>(
        this, kiv::WorkerMode::Armed, &CDisplayModulePage::ReadLimits);
    m_pLimitReader->setFailurePause(0);
    m_pLimitReader->onRow([this](const SLimitReading& r) {
      ShowAlarmSettings(r);
      if (m_bRereadAgain)  // once this request is closed
        QMetaObject::invokeMethod(this, [this] {
          m_bRereadAgain = false;
          AfterInputTypeChanged();
        }, Qt::QueuedConnection);
    });
  }
  // A change while a read is under way: one more read, its own pause after it.
  if (!m_pLimitReader->request({Handle(), m_nAddress, kLimitRereadMs})) m_bRereadAgain = true;
}

// ---- ambient temperature and correction ----

void CDisplayModulePage::OnBnClickedReadAmbientTemp() {
  using namespace display_module_page;
  float t = 0;
  const kiv::ReadValue<float> read = kiv::FromCall(QMR8642K_GetEnvironmentTemp(Handle(), m_nAddress, &t), t);
  if (!read) Log(QStringLiteral("读取环境温度失败"));
  // A failed read shows no temperature, not the previous reading.
  kiv::ShowRead(this, ids::kAmbient, read.Map([](float v) { return QString::asprintf("%4.1f", double(v)); }));
}

void CDisplayModulePage::OnBnClickedCalibrateTemp() {
  using namespace display_module_page;
  const std::optional<int32_t> byte = kiv::tc::TypedCalibrationByte(this, ids::kCorrection);
  if (!byte) return;
  const bool taken = QMR8642K_SetAdjustTemp(Handle(), m_nAddress, *byte) != 0;
  if (!taken) Log(QStringLiteral("校准温度失败"));
  kiv::tc::ShowCalibrationWritten(this, ids::kCorrection, int8_t(*byte), taken);
}

void CDisplayModulePage::OnEnChangeCalibrationOffset() {
  using namespace display_module_page;
  const double v = kiv::crt::atof(kiv::itemText(this, ids::kCorrection));
  if (v > kCorrectionMax) {
    SendOperationLog(QStringLiteral("范围在12.7~-12.8"));
    kiv::setItemText(this, ids::kCorrection, QStringLiteral("12.7"));
  } else if (v < kCorrectionMin) {
    SendOperationLog(QStringLiteral("范围在12.7~-12.8"));
    kiv::setItemText(this, ids::kCorrection, QStringLiteral("-12.8"));
  }
}

// ---- closing ----

bool CDisplayModulePage::DestroyWindow() {
  return CTimerAIPage::DestroyWindow();  // the page base stops the limit reader
}
