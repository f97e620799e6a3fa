/*
 * Reads and writes the limit alarms of three phases through 16-bit registers, and converts limits
 * between register codes and values of the watched quantity. OnInitDialog starts a one-shot
 * worker; ReadPass gathers the registers there and TakePass moves them into the phase members,
 * which stand for what the module holds. The combo and button handlers call the module directly: a
 * member takes a new setting only after the write succeeded, and a refused one puts the held value
 * back on screen. A limit code has a meaning only with the phase's full scale, so the signal has
 * to be known before limits can be shown or set.
 */
#include "pages/energy_3/CMeterAlarmDlg.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/base/WindowFailure.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

using namespace kiv::energy_3;

namespace {

// These values index kFirstReg, kReadFailed, Pass::values and the table in TakePass, so all of
// them must keep this order. The two limits stay last: the loops end at kLowerKind, and TakePass
// tells a limit by k >= kUpperKind.
enum Kind { kSignalKind, kModeKind, kRangeKind, kUpperKind, kLowerKind };
constexpr uint16_t kFirstReg[5] = {regmap::kAlarmSignal, regmap::kAlarmMode, regmap::kAlarmRange, regmap::kUpperLimit,
                                   regmap::kLowerLimit};
const char* const kReadFailed[5] = {"获取报警信号失败！", "获取报警模式失败！", "获取报警范围失败！", "获取上限报警值失败！",
                                    "获取下限报警值失败！"};

// Code 65535 stands for the full scale and 0 for zero: with a full scale of 500, code 13107 gives
// 500 * 13107 / 65535 = "100.00".
QString LimitText(float fullScale, uint16_t code) {
  return QString::asprintf("%.2f", double(float(double(fullScale) * code / 65535.0)));
}

// The combo item of a value: not read for an unread one or one past the items (no selection).
kiv::ReadValue<int> Item(const kiv::ReadValue<uint16_t>& value, int offset, int items) {
  // The offset is the register value of the first item. Signals start at 1, so with offset 1 and
  // two items, value 2 selects item 1, while value 0 becomes -1 and selects nothing.
  return value.Map([offset, items](uint16_t v) {
    const int item = int(v) - offset;
    return item < 0 || item >= items ? kiv::ReadValue<int>() : kiv::ReadOf(item);
  });
}

}  // namespace

// Row and settings are kept by reference, so both must outlive the dialog. In return FullScale
// works with the settings as they are at each call, not as they were at construction.
CMeterAlarmDlg::CMeterAlarmDlg(const SAlarmDlgRow& row, int nComPort, int nAddress, const SEnergyRange& settings)
    : m_row(row), m_settings(settings) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
}

CMeterAlarmDlg::~CMeterAlarmDlg() = default;

void CMeterAlarmDlg::CreateForPage(CBaseDlgClass* page) {
  // Context and model are set ahead of Create, so that the port lookup and the worker start in
  // OnInitDialog find them in place.
  SetContext(page->Context());
  m_strModel = page->m_strModel;  // the rows of its worker name the module
  Create(m_row.templateId, page);
}

void CMeterAlarmDlg::CreateControls(unsigned) {
  setWindowFlags(Qt::Dialog);
  setWindowTitle(QStringLiteral("报警设置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Nothing, kiv::WindowKey::Cancel});
  auto* grid = new QGridLayout(this);
  const char* headings[] = {"", "报警信号", "报警模式", "上限报警值", "下限报警值", "", "报警范围"};
  for (int c = 0; c < (m_row.ranges ? 7 : 6); ++c) grid->addWidget(new QLabel(QString::fromUtf8(headings[c]), this), 0, c);
  const char* phases[] = {"A相", "B相", "C相"};
  for (int p = 0; p < 3; ++p) {
    const int r = p + 1;
    grid->addWidget(new QLabel(QString::fromUtf8(phases[p]), this), r, 0);
    auto* signal = kiv::makeControl<QComboBox>(kSignal[p], this);
    auto* mode = kiv::makeControl<QComboBox>(kMode[p], this);
    grid->addWidget(signal, r, 1);
    grid->addWidget(mode, r, 2);
    grid->addWidget(kiv::form::edit(kUpper[p], this, 50), r, 3);
    grid->addWidget(kiv::form::edit(kLower[p], this, 50), r, 4);
    grid->addWidget(kiv::form::button(kSet[p], QStringLiteral("设置"), this), r, 5);
    // Qt emits activated for a choice by the user, not for a selection set by code, so showing
    // read values in TakePass writes nothing back to the module.
    connect(signal, &QComboBox::activated, this, [this, p] { OnCbnSelchangeSignal(p); });
    connect(mode, &QComboBox::activated, this, [this, p] { OnCbnSelchangeMode(p); });
    kiv::onClicked(this, kSet[p], [this, p] { OnBnClickedSetLimits(p); });
    // The range combos exist only on models with ranges; TakePass tests the same flag before it
    // looks one up.
    if (!m_row.ranges) continue;
    auto* range = kiv::makeControl<QComboBox>(kRange[p], this);
    for (const char* text : {"上下限报警", "中间报警"}) kiv::addComboItem(range, QString::fromUtf8(text));
    kiv::ShowRead(range, kiv::ReadValue<int>());  // not read yet
    grid->addWidget(range, r, 6);
    connect(range, &QComboBox::activated, this, [this, p] { OnCbnSelchangeRange(p); });
  }
}

bool CMeterAlarmDlg::OnInitDialog() {
  // Without a port no worker is made: m_pReader stays null, and IsReading and Shown both stay
  // false.
  if (!FindPort()) {
    kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"));
    return false;
  }
  for (int p = 0; p < 3; ++p) {
    QComboBox* signal = kiv::comboItem(this, kSignal[p]);
    QComboBox* mode = kiv::comboItem(this, kMode[p]);
    signal->clear();
    mode->clear();
    // The item order is the register coding: a signal is its index + 1 (1 voltage, 2 current), a
    // mode is its index (0 none, 1 latched, 2 live). Inserting or moving an item would change what
    // gets written.
    for (const char* text : {"电压报警", "电流报警"}) kiv::addComboItem(signal, QString::fromUtf8(text));
    for (const char* text : {"不报警", "锁存报警", "实时报警"}) kiv::addComboItem(mode, QString::fromUtf8(text));
    kiv::ShowRead(signal, kiv::ReadValue<int>());  // not read yet
    kiv::ShowRead(mode, kiv::ReadValue<int>());
  }
  m_pReader = std::make_unique<kiv::PageWorker<Snapshot, Pass>>(this, kiv::WorkerMode::Once, &CMeterAlarmDlg::ReadPass);
  m_pReader->onRow([this](const Pass& pass) { TakePass(pass); });
  // The worker gets plain copies in the snapshot, and ReadPass is static, so the thread touches no
  // member of the dialog.
  m_pReader->start({.handle = Handle(), .address = m_nAddress, .ranges = m_row.ranges});
  return true;
}

void CMeterAlarmDlg::closeEvent(QCloseEvent* event) {
  event->ignore();  // closing only hides the window
  hide();
}

// Worker thread: per phase signal, mode, (range,) upper and lower limit; a stop ends the pass.
CMeterAlarmDlg::Pass CMeterAlarmDlg::ReadPass(const Snapshot& s, kiv::WorkerCycle& cycle) {
  // Every value starts as unread, so a pass that is stopped early leaves the rest marked unread
  // instead of as zeros.
  Pass pass;
  for (int p = 0; p < 3; ++p) {
    for (int k = kSignalKind; k <= kLowerKind; ++k) {
      if (k == kRangeKind && !s.ranges) continue;
      uint16_t value = 0;
      // Each kind has one register per phase, in a row from kFirstReg[k]. They are read one by
      // one, so a failed call costs a single value.
      const bool read = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, kFirstReg[k] + p, 1, &value) != 0;
      pass.values[size_t(k)][size_t(p)] = kiv::FromCall(read, value);
      // Asked after every call, so a stop waits for one register read at the most.
      if (cycle.stopping()) return pass;
    }
  }
  return pass;
}

void CMeterAlarmDlg::ReportFailure(const QString& text, int phase) {
  if (isVisible()) kiv::WindowFailureBox(this, text, PhaseName(phase));
  else kiv::LogWindowFailure(this, text, PhaseName(phase));
}

// A row for every read that failed, in the pass's order (phase by phase); what was read is shown,
// what was not stays empty, the modes reported.
void CMeterAlarmDlg::TakePass(const Pass& pass) {
  PhaseWords* into[5] = {&m_Signal, &m_Mode, &m_AlarmRange, &m_Upper, &m_Lower};
  for (int p = 0; p < 3; ++p)
    for (int k = kSignalKind; k <= kLowerKind; ++k) {
      if (k == kRangeKind && !m_row.ranges) continue;
      const kiv::ReadValue<uint16_t>& read = pass.values[size_t(k)][size_t(p)];
      kiv::ReadValue<uint16_t>& held = (*into[k])[size_t(p)];
      // A limit is a code of the full scale of now: one not read is not kept.
      held = k >= kUpperKind ? read : held.Refreshed(read);
      if (!read) ReportFailure(QString::fromUtf8(kReadFailed[k]), p);
    }
  // Showing starts once the values are stored, because ShowLimit needs the phase's signal as well
  // as its code.
  for (int p = 0; p < 3; ++p) {
    kiv::ShowRead(kiv::comboItem(this, kSignal[p]), Item(m_Signal[size_t(p)], 1, 2));
    kiv::ShowRead(kiv::comboItem(this, kMode[p]), Item(m_Mode[size_t(p)], 0, 3));
    if (m_row.ranges) kiv::ShowRead(kiv::comboItem(this, kRange[p]), Item(m_AlarmRange[size_t(p)], 0, 2));
    EnableLimits(p);
    ShowLimit(p, true);
    ShowLimit(p, false);
  }
  // Set before the signal goes out, so a receiver that asks Shown() already gets true. The signal
  // is emitted even when mode reads failed, and its entries can then be unread.
  m_bShown = true;
  emit AlarmModesChanged(m_Mode);
}

std::optional<float> CMeterAlarmDlg::FullScale(int phase) const {
  const SEnergyRange& s = m_settings;
  // Multiplied as double: two uint16_t values would be promoted to int, and 65535 * 65535
  // overflows it. A range of 500 with a ratio of 2 gives 1000.
  const auto scale = [](uint16_t range, uint16_t ratio) { return float(double(range) * double(ratio)); };
  const kiv::ReadValue<uint16_t>& signal = m_Signal[size_t(phase)];
  if (!signal) return std::nullopt;
  // Only the pair that the signal selects has to be read: unread current settings do not hinder a
  // voltage alarm. A signal other than 1 or 2 gives 0, for which any code shows as "0.00".
  switch (signal.Value()) {
    case 1: return kiv::Combine(scale, s.wVoltageRange, s.wVoltageRatio).Optional();
    case 2: return kiv::Combine(scale, s.wCurrentRange, s.wCurrentRatio).Optional();
    default: return 0.0f;
  }
}

// A limit whose code or full scale is unread is empty.
void CMeterAlarmDlg::ShowLimit(int phase, bool upper) {
  const size_t p = size_t(phase);
  const kiv::ReadValue<uint16_t>& code = (upper ? m_Upper : m_Lower)[p];
  kiv::ShowRead(this, (upper ? kUpper : kLower)[phase],
                kiv::Combine(LimitText, kiv::ReadValue<float>::FromOptional(FullScale(phase)), code));
}

// The limits can be set where the module alarms (an unread mode: not yet).
void CMeterAlarmDlg::EnableLimits(int phase) {
  const bool on = m_Mode[size_t(phase)].Map([](uint16_t mode) { return mode != 0; }).ValueOr(false);
  for (int id : {kUpper[phase], kLower[phase], kSet[phase]}) kiv::enableItem(this, id, on);
}

bool CMeterAlarmDlg::ReadLimit(int phase, bool upper) {
  // Unlike ReadPass this runs in the caller's thread, as the answer to a choice just made in the
  // window; a failure is therefore a box at once.
  uint16_t code = 0;
  const uint16_t reg = uint16_t((upper ? regmap::kUpperLimit : regmap::kLowerLimit) + phase);
  const bool read = QMR8642K_ReadMultiRegsUInt16(Handle(), m_nAddress, reg, 1, &code) != 0;
  // A failed read: the old code is of the other full scale, so the edit is empty until read.
  (upper ? m_Upper : m_Lower)[size_t(phase)] = kiv::FromCall(read, code);
  ShowLimit(phase, upper);
  if (!read)
    kiv::WindowFailureBox(this, QString::fromUtf8(kReadFailed[upper ? kUpperKind : kLowerKind]), PhaseName(phase));
  return read;
}

// The limits are codes of the new full scale: read them again and show them in its unit.
void CMeterAlarmDlg::OnCbnSelchangeSignal(int phase) {
  QComboBox* combo = kiv::comboItem(this, kSignal[phase]);
  // No selection is -1, which the next line would turn into signal 0 and write.
  if (kiv::comboSelection(combo) < 0) return;
  const uint16_t signal = uint16_t(kiv::comboSelection(combo) + 1);
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kAlarmSignal + phase, 1, &signal)) {
    kiv::WindowFailureBox(this, QStringLiteral("设置报警信号失败！"), PhaseName(phase));
    kiv::ShowRead(combo, Item(m_Signal[size_t(phase)], 1, 2));
    return;
  }
  // Must precede the two reads: ShowLimit converts with FullScale, which looks at this member.
  // Going from a full scale of 500 to one of 5, code 13107 changes from "100.00" to "1.00".
  m_Signal[size_t(phase)] = kiv::ReadOf(signal);
  ReadLimit(phase, true);
  ReadLimit(phase, false);
}

void CMeterAlarmDlg::OnCbnSelchangeMode(int phase) {
  QComboBox* combo = kiv::comboItem(this, kMode[phase]);
  // Here -1 would be cast to 65535 and written as a mode.
  if (kiv::comboSelection(combo) < 0) return;
  const uint16_t mode = uint16_t(kiv::comboSelection(combo));
  if (QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kAlarmMode + phase, 1, &mode)) {
    m_Mode[size_t(phase)] = kiv::ReadOf(mode);
    emit AlarmModesChanged(m_Mode);
  } else {
    kiv::WindowFailureBox(this, QStringLiteral("设置报警模式失败！"), PhaseName(phase));
    kiv::ShowRead(combo, Item(m_Mode[size_t(phase)], 0, 3));
  }
  // Done after success and refusal alike: it goes by m_Mode, so a refused change leaves the limits
  // enabled or disabled by the mode still held.
  EnableLimits(phase);
}

void CMeterAlarmDlg::OnCbnSelchangeRange(int phase) {
  QComboBox* combo = kiv::comboItem(this, kRange[phase]);
  if (kiv::comboSelection(combo) < 0) return;
  const uint16_t range = uint16_t(kiv::comboSelection(combo));
  if (QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kAlarmRange + phase, 1, &range)) {
    m_AlarmRange[size_t(phase)] = kiv::ReadOf(range);
    return;
  }
  kiv::WindowFailureBox(this, QStringLiteral("设置报警范围失败！"), PhaseName(phase));
  kiv::ShowRead(combo, Item(m_AlarmRange[size_t(phase)], 0, 2));
}

// Both limits are checked against 0 .. full scale before anything is written; "0" and "0" write
// nothing.
void CMeterAlarmDlg::OnBnClickedSetLimits(int phase) {
  const QString lowerText = kiv::itemText(this, kLower[phase]);
  const QString upperText = kiv::itemText(this, kUpper[phase]);
  // Compared as text: "0.00", which LimitText gives for code 0, does not match and goes on to the
  // checks.
  if (lowerText == QLatin1String("0") && upperText == QLatin1String("0")) return;
  const std::optional<float> scale = FullScale(phase);
  if (!scale) return;  // no code without the module's signal, range and ratio (the limits are empty)
  const float fullScale = *scale;
  // A rejected entry is replaced by the held limit and ends the call, so a bad upper limit also
  // keeps a good lower one from being written.
  const auto lower = kiv::CheckStoredNumber(this, lowerText, 0.0, double(fullScale));
  if (!lower) return ShowLimit(phase, false);
  const auto upper = kiv::CheckStoredNumber(this, upperText, 0.0, double(fullScale));
  if (!upper) return ShowLimit(phase, true);
  // The inverse of LimitText, rounding down: 250 of 500 gives 32767.5, cut to 32767, which still
  // shows as "250.00". The checks above keep the value within the full scale, so the code fits 16
  // bits; a full scale of 0 would divide by zero and gives code 0.
  auto code = [fullScale](double value) {
    return fullScale > 0 ? uint16_t(std::trunc(value * 65535.0 / double(fullScale))) : uint16_t(0);
  };
  // The model row decides which limit is written first. The writes are independent: a refused
  // first one is reported and the second is still sent.
  const bool order[2] = {!m_row.lowerFirst, m_row.lowerFirst};  // true: the upper limit
  for (bool isUpper : order) WriteLimit(phase, isUpper, code(isUpper ? *upper : *lower));
}

// After a success the edit keeps the text as typed; after a refusal it returns to the limit held
// before.
bool CMeterAlarmDlg::WriteLimit(int phase, bool upper, uint16_t code) {
  const uint16_t reg = uint16_t((upper ? regmap::kUpperLimit : regmap::kLowerLimit) + phase);
  if (QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, reg, 1, &code)) {
    (upper ? m_Upper : m_Lower)[size_t(phase)] = kiv::ReadOf(code);
    return true;
  }
  kiv::WindowFailureBox(this, QString::fromUtf8(upper ? "设置上限报警值失败！" : "设置下限报警值失败！"), PhaseName(phase));
  ShowLimit(phase, upper);
  return false;
}
