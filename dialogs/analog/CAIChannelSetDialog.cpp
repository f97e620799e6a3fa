/*
 * Lets the user change module-wide analog settings, keeping for each register setting the last
 * value known to be held by the module. SetValues fills those values from the page; a handler then
 * writes the user's choice, and only after success stores it and notifies the page. On failure the
 * control is redrawn from the stored value, so it does not go on showing a setting the module did
 * not take. The display format is the exception: it is neither written nor stored, just passed to
 * the page.
 */
#include "dialogs/analog/CAIChannelSetDialog.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/base/WindowFailure.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
namespace ai_channel_set_dialog {

// Used both to build the row and to write the time, so the two agree on the control ids.
constexpr kiv::SafeTimeRow kSafeTime{.call = kiv::SafeTimeCall::Watchdog, .editId = CAIChannelSetDialog::IDC_WDG_TIME,
                                      .buttonId = CAIChannelSetDialog::IDC_SET_WDG_TIME, .editWidth = 50};

}  // namespace ai_channel_set_dialog
}  // namespace

CAIChannelSetDialog::CAIChannelSetDialog(QWidget* pPage, kiv::MessageTarget* pNotify, int nAddress,
                                         CQMR8642K_RS485* pPort)
    : QDialog(pPage), m_pNotify(pNotify), m_nAddress(nAddress), m_pPort(pPort) {
  using namespace ai_channel_set_dialog;
  setWindowTitle(QStringLiteral("参数配置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* grid = new QGridLayout(this);
  // The module's settings select nothing until the page gives them; the display format is the page's.
  auto combo = [this](int id, std::initializer_list<const char*> rows, int selected) {
    auto* c = kiv::makeControl<QComboBox>(id, this);
    for (const char* r : rows) kiv::addComboItem(c, QString::fromUtf8(r));
    kiv::setComboSelection(c, selected);
    return c;
  };
  // The row order matters: the row index is the mode written to the module, 0 or 1.
  auto* transform = combo(IDC_TRANSFORM, {"线性映射", "数据直传"}, -1);
  auto* display = combo(IDC_DISPLAY, {"工程值", "原码值"}, 0);
  auto* period = kiv::makeControl<QComboBox>(IDC_PERIOD, this);
  // Row 0 reads 40ms and the last row, 96, reads 1000ms.
  for (int r = 0; r < kPeriodRows; ++r) kiv::addComboItem(period, QStringLiteral("%1ms").arg(40 + 10 * r));
  kiv::setComboSelection(period, -1);
  auto number = [this](int id) { return kiv::form::edit(id, this, 50, Qt::AlignRight | Qt::AlignVCenter); };
  auto unit = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
  kiv::form::labelledRow(grid, 0, QStringLiteral("码值转换方式"), {transform});
  kiv::form::labelledRow(grid, 1, QStringLiteral("数据显示格式"), {display});
  kiv::form::labelledRow(grid, 2, QStringLiteral("采样周期"), {period});
  kiv::form::labelledRow(grid, 3, QStringLiteral("电压量程"),
                         {number(IDC_VOLTAGE), unit("V"), kiv::form::button(IDC_SET_VOLTAGE, QStringLiteral("设置"), this)});
  kiv::form::labelledRow(grid, 4, QStringLiteral("电流量程"),
                         {number(IDC_CURRENT), unit("A"), kiv::form::button(IDC_SET_CURRENT, QStringLiteral("设置"), this)});
  QLineEdit* wdg = kiv::safeTimeRow(grid, 5, this, kSafeTime).edit;
  // Admits digits only, but also an empty text and a number of any length, so the value still has
  // to be checked when it is set.
  wdg->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), wdg));

  // Qt emits activated for a choice by the user, not for a selection made in code, so redrawing a
  // list from its stored value does not write to the module again.
  connect(transform, &QComboBox::activated, this, [this] { OnTransformModeSelChange(); });
  connect(display, &QComboBox::activated, this, [this] { OnDisplayFormatSelChange(); });
  connect(period, &QComboBox::activated, this, [this] { OnSamplePeriodSelChange(); });
  kiv::onClicked(this, IDC_SET_VOLTAGE, [this] { OnBnClickedSetVoltageRange(); });
  kiv::onClicked(this, IDC_SET_CURRENT, [this] { OnBnClickedSetCurrentRange(); });
  kiv::onClicked(this, IDC_SET_WDG_TIME, [this] { OnBnClickedSetWdgTime(); });
}

// Without a port the library calls get -1 as their handle.
int32_t CAIChannelSetDialog::Handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

void CAIChannelSetDialog::Notify(unsigned msg, intptr_t wParam, intptr_t lParam) {
  if (m_pNotify) kiv::sendMessage(m_pNotify, msg, WPARAM(wParam), LPARAM(lParam));
}

void CAIChannelSetDialog::Failed(const QString& text) { kiv::WindowFailureBox(this, text); }

// A period index outside the list is no period the list can show.
void CAIChannelSetDialog::SetValues(Known nTransformMode, Known nVoltageRange, Known nCurrentRange, Known nWdgTime,
                                    Known nPeriodIndex) {
  m_TransformMode = Value::FromOptional(nTransformMode);
  m_VoltageRange = Value::FromOptional(nVoltageRange);
  m_CurrentRange = Value::FromOptional(nCurrentRange);
  m_WdgTime = Value::FromOptional(nWdgTime);
  // Row 96 is kept; 97 or -1 becomes a value not known, and the list then shows no selection.
  m_PeriodIndex = Value::FromOptional(nPeriodIndex).Map(
      [](int32_t row) { return row >= 0 && row < kPeriodRows ? kiv::ReadOf(row) : Value(); });
  ShowTransform();
  ShowNumber(IDC_VOLTAGE, m_VoltageRange);
  ShowNumber(IDC_CURRENT, m_CurrentRange);
  ShowNumber(IDC_WDG_TIME, m_WdgTime);
  ShowPeriod();
}

void CAIChannelSetDialog::ShowNumber(int editId, const Value& value) {
  // Map converts only a value that is there, so an unknown one stays unknown and is not shown as
  // 0.
  kiv::ShowRead(this, editId, value.Map([](int32_t v) { return QString::number(v); }));
}

void CAIChannelSetDialog::ShowTransform() {
  // Any mode other than 0 selects row 1; the stored value keeps the number the page gave.
  kiv::ShowRead(this, IDC_TRANSFORM, m_TransformMode.Map([](int32_t mode) { return mode ? 1 : 0; }));
}

void CAIChannelSetDialog::ShowPeriod() { kiv::ShowRead(this, IDC_PERIOD, m_PeriodIndex); }

void CAIChannelSetDialog::OnTransformModeSelChange() {
  const int row = kiv::comboSelection(kiv::comboItem(this, IDC_TRANSFORM));
  if (row < 0) return;
  const int32_t mode = row != 0 ? 1 : 0;
  if (!QMR8642K_AISetTransformMode(Handle(), m_nAddress, &mode, 1, 2)) {
    Failed(QStringLiteral("设置数据转换方式失败"));
    // m_TransformMode has not been touched yet, so this brings back the selection from before the
    // user's choice.
    ShowTransform();
    return;
  }
  // Stored ahead of the message, so a page that asks TransformMode() while handling it gets the
  // new mode.
  m_TransformMode = kiv::ReadOf(mode);
  Notify(WM_AI_TRANSFORM_MODE, mode, 0);
}

void CAIChannelSetDialog::OnDisplayFormatSelChange() {
  // The message carries the row: 0 for the first format, 1 for the second.
  Notify(WM_AI_DISPLAY_FORMAT, kiv::comboSelection(kiv::comboItem(this, IDC_DISPLAY)), 0);
}

// A text that is no number or past the register is refused (the edit shows the confirmed value
// again), not taken for 0 or cut.
void CAIChannelSetDialog::SetRange(int editId, int reg, Value& stored, int which, const char* failure) {
  // Nothing comes back for a refused text, and in that case neither the module nor the page hears
  // of it.
  const std::optional<int64_t> checked = kiv::CheckStoredItem(this, editId, kiv::kOneRegister);
  if (!checked) {
    ShowNumber(editId, stored);
    return;
  }
  // Cannot lose digits, as the number was just checked against the limits of one register.
  const int32_t range = int32_t(*checked);
  if (!QMR8642K_AISetRng_Addr(Handle(), m_nAddress, reg, &range, 1, 2)) {
    ShowNumber(editId, stored);
    Failed(QString::fromUtf8(failure));
    return;
  }
  // `stored` refers to the member the caller passed, so this updates m_VoltageRange or
  // m_CurrentRange.
  stored = kiv::ReadOf(range);
  // Both ranges share one message; `which` in the second argument tells them apart, 0 for voltage
  // and 1 for current.
  Notify(WM_AI_RANGES_SET, range, which);
}

void CAIChannelSetDialog::OnBnClickedSetVoltageRange() {
  SetRange(IDC_VOLTAGE, kRegVoltageRange, m_VoltageRange, 0, "设置电压量程失败，请重试!");
}

void CAIChannelSetDialog::OnBnClickedSetCurrentRange() {
  SetRange(IDC_CURRENT, kRegCurrentRange, m_CurrentRange, 1, "设置电流量程失败，请重试!");
}

void CAIChannelSetDialog::OnBnClickedSetWdgTime() {
  using namespace ai_channel_set_dialog;
  // A refused time or a failed write: the edit shows the confirmed time again (the failure in a box).
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTime,
                                                [this](const QString& text) { Failed(text); }, m_WdgTime);
  if (!w) {
    // Refused by the module: the time it holds, which the page hears when it is not the one given.
    const Value before = m_WdgTime;
    m_WdgTime = m_WdgTime.Refreshed(w.held);
    ShowNumber(IDC_WDG_TIME, m_WdgTime);
    // With 100 stored before, a held time of 50 is shown and sent to the page; a held time of 100
    // is shown but not sent.
    if (m_WdgTime && !(m_WdgTime == before)) Notify(WM_WDG_TIME_SET, m_WdgTime.Value(), 0);
    return;
  }
  m_WdgTime = kiv::ReadOf(w.value);
  Notify(WM_WDG_TIME_SET, w.value, 0);
}

// Row r is a period of 40 + 10 r ms; the register holds it in 10 ms units, high byte first.
void CAIChannelSetDialog::OnSamplePeriodSelChange() {
  const int row = kiv::comboSelection(kiv::comboItem(this, IDC_PERIOD));
  if (row < 0) return;
  // Row 0 gives 4 (40 ms) and row 96 gives 100 (1000 ms), sent as the bytes 0x00 0x64.
  const int value = row + 4;
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value & 0xFF)};
  if (!QMR8642K_WriteMultiRegs(Handle(), m_nAddress, kRegSamplePeriod, 1, bytes)) {
    Failed(QStringLiteral("设置采样周期失败"));
    ShowPeriod();
    return;
  }
  // What is stored and sent is the row, not milliseconds; whoever receives it works out the period
  // as 40 + 10 * row.
  m_PeriodIndex = kiv::ReadOf(int32_t(row));
  Notify(WM_SAMPLE_PERIOD_SET, row, 0);
}
