/*
 * Builds the calibration window of the energy modules and turns its buttons into frames for the
 * device. Two constant tables drive both ends: the constructor makes one control row per entry,
 * and the click handlers find the entry again by button id. The switch into calibration mode has
 * to succeed first, because its outcome is kept in m_bCalibrating and the step and share handlers
 * test that flag before sending. A typed percentage goes through ShareValue before it becomes part
 * of a frame.
 */
#include "pages/family_bases/CCalibratel_Energy.h"

#include "core/PortRegistry.h"
#include "core/CQMR8642K_RS485.h"
#include "pages/family_bases/CCalibratel_AI.h"
#include "pages/base/StoredValue.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One step button: code is the byte OnBnClickedStep puts into the shared frame, and text serves as
// both the button's caption and the start of its failure row.
struct Step {
  int id;
  uint8_t code;
  const char* text;
};
constexpr Step kSteps[] = {
    {CCalibratel_Energy::IDC_STEP_ZERO, 0x00, "电流和电压零点校准"},
    {CCalibratel_Energy::IDC_STEP_FULL, 0x01, "电流和电压满度校准"},
    {CCalibratel_Energy::IDC_STEP_POWER, 0x0A, "功率校准-能量"},
    {CCalibratel_Energy::IDC_STEP_NEUTRAL_ZERO, 0x0D, "零线电流零点校准"},
    {CCalibratel_Energy::IDC_STEP_NEUTRAL_FULL, 0x0E, "零线电流满度校准"},
};

// Ties a set button to the edit it reads and to the command byte that tells the four share frames
// apart.
struct Share {
  int button, edit;
  uint8_t cmd;
  const char* text;
};
constexpr Share kShares[] = {
    {CCalibratel_Energy::IDC_SET_VOLTAGE_FULL, CCalibratel_Energy::IDC_VOLTAGE_FULL_SHARE, 0xF2, "电压满度值占比"},
    {CCalibratel_Energy::IDC_SET_CURRENT_FULL, CCalibratel_Energy::IDC_CURRENT_FULL_SHARE, 0xF3, "电流满度值占比"},
    {CCalibratel_Energy::IDC_SET_VOLTAGE_ZERO, CCalibratel_Energy::IDC_VOLTAGE_ZERO_SHARE, 0xF4, "电压零点值占比"},
    {CCalibratel_Energy::IDC_SET_CURRENT_ZERO, CCalibratel_Energy::IDC_CURRENT_ZERO_SHARE, 0xF5, "电流零点值占比"},
};

}  // namespace

CCalibratel_Energy::CCalibratel_Energy(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel,
                                       QWidget* parent)
    : QDialog(parent),
      m_pPort(pPort),
      m_nAddress(nAddress),
      m_strModel(strModel),
      m_StepFrame{calibration::kStart, uint8_t(nAddress), 0x08, 0xCF, 0x01, 0x00, 0x00, calibration::kEnd} {
  setWindowTitle(QStringLiteral("电量模块校准"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});

  // Template 423.
  auto* top = new QVBoxLayout(this);
  auto* enter = kiv::makeControl<QPushButton>(IDC_ENTER_CALIBRATION, QStringLiteral("进入校准模式"), this);
  top->addWidget(enter);
  connect(enter, &QPushButton::clicked, this, &CCalibratel_Energy::OnBnClickedEnterCalibration);
  for (const Step& s : kSteps) {  // the step buttons stand in the dialog itself, under no frame
    auto* b = kiv::makeControl<QPushButton>(s.id, QString::fromUtf8(s.text), this);
    top->addWidget(b);
    // The click handler runs long after the loop has ended, so it captures a copy of the id and
    // not the loop's reference.
    const int id = s.id;
    connect(b, &QPushButton::clicked, this, [this, id] { OnBnClickedStep(id); });
  }
  auto* shares = new QGridLayout;
  int row = 0;
  for (const Share& s : kShares) {
    auto* b = kiv::makeControl<QPushButton>(s.button, QStringLiteral("设置"), this);
    kiv::form::labelledRow(shares, row, QString::fromUtf8(s.text),
                           {kiv::form::edit(s.edit, this), new QLabel(QStringLiteral("%"), this), b});
    const int id = s.button;
    connect(b, &QPushButton::clicked, this, [this, id] { OnBnClickedShare(id); });
    ++row;
  }
  top->addLayout(shares);

  // Initialisation.
  const bool neutral = m_strModel != QLatin1String("QMR-3452N");
  // The two neutral-line steps are created for each model and merely hidden for the QMR-3452N, so
  // the table and the handler need no special case.
  kiv::showItem(this, IDC_STEP_NEUTRAL_ZERO, neutral);
  kiv::showItem(this, IDC_STEP_NEUTRAL_FULL, neutral);
  // The shares are typed: no value the module never gave is shown in them.
}

void CCalibratel_Energy::log(const QString& text) const { kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text); }

int32_t CCalibratel_Energy::handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

// Success needs both a positive byte count and a reply that SwitchReplyOk accepts for this
// address; the count is passed on as the length to check.
bool CCalibratel_Energy::EnterCalibration() const {
  // The switch request and its reply are one exchange: one library call under the port's lock.
  const std::vector<uint8_t> request = calibration::SwitchFrame(uint8_t(m_nAddress));
  uint8_t reply[8] = {};
  int32_t replyLength = int32_t(sizeof reply);
  const int32_t n =
      QMR8642K_WriteReadChar(handle(), request.data(), int32_t(request.size()), reply, &replyLength, 200);
  return n > 0 && calibration::SwitchReplyOk(uint8_t(m_nAddress), reply, n);
}

void CCalibratel_Energy::OnBnClickedEnterCalibration() {
  // Each press overwrites the flag, so a failed second attempt locks the steps again even if an
  // earlier one had succeeded.
  m_bCalibrating = EnterCalibration();
  if (m_bCalibrating)
    log(QStringLiteral("设备已进入校准模式，可以进行校准操作。"));
  else
    log(QStringLiteral("进入校准模式失败"));
}

void CCalibratel_Energy::OnBnClickedStep(int nButtonId) {
  for (const Step& s : kSteps) {
    if (s.id != nButtonId) continue;
    // Byte 5 is the part that differs between steps: the power step gives A5 addr 08 CF 01 0A 00
    // 24.
    m_StepFrame[5] = s.code;
    // Outside calibration mode the test stops before SendFrame, so nothing is sent and just the
    // failure row appears.
    if (!m_bCalibrating || !calibration::SendFrame(handle(), m_StepFrame)) log(QString::fromUtf8(s.text) + QStringLiteral("失败"));
    return;
  }
}

std::optional<uint16_t> CCalibratel_Energy::ShareValue(const QString& text) {
  const std::optional<double> typed = kiv::TypedNumber(text);
  if (!typed || std::fabs(*typed) > 1e9) return std::nullopt;
  const double scaled = std::round(*typed * 100.0);
  // The range is tested after rounding: 655.354 becomes 65535 and passes, 655.36 becomes 65536 and
  // is refused.
  if (scaled < 0 || scaled > 65535) return std::nullopt;
  return uint16_t(scaled);
}

void CCalibratel_Energy::OnBnClickedShare(int nButtonId) {
  for (const Share& s : kShares) {
    if (s.button != nButtonId) continue;
    const std::optional<uint16_t> share = ShareValue(kiv::itemText(this, s.edit));
    if (!share) {
      kiv::RefuseStoredNumber(this, 0, 655.35);
      return;
    }
    const uint16_t v = *share;
    // The value goes low byte first: 99.5 % is 9950 = 0x26DE, sent as DE 26. The third byte, 0x09,
    // equals the frame's length in bytes.
    const std::vector<uint8_t> frame{calibration::kStart, uint8_t(m_nAddress), 0x09, s.cmd, 0x01,
                                     uint8_t(v & 0xFF), uint8_t(v >> 8), 0x00, calibration::kEnd};
    if (!m_bCalibrating || !calibration::SendFrame(handle(), frame))
      log(QStringLiteral("设置") + QString::fromUtf8(s.text) + QStringLiteral("失败"));
    return;
  }
}
