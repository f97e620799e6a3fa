/*
 * Runs the analog input calibration dialog: it puts a module into calibration mode, then sends
 * range, zero and full-scale frames channel by channel. The enter button has to succeed first,
 * because it enables the three step buttons. Each step click checks the typed values on the
 * dialog, packs the handle, address, channel list and frame builder into a step, and starts that
 * step's own worker. The workers share RunChannels, which switches the module to calibration mode
 * again before it sends anything. The zero and full-scale steps also share the last accepted full
 * scale, and that value decides which zero frame is sent.
 */
#include "pages/family_bases/CCalibratel_AI.h"

#include "core/PortRegistry.h"
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/StoredValue.h"
#include "pages/base/WindowFailure.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace calibration {

namespace {
// The CRC covers what is already in the frame, so this must be the last thing done to it. The high
// byte of the returned value goes first, the same order SwitchReplyOk compares.
void appendCrc(std::vector<uint8_t>& f) {
  const int32_t crc = QMR8642K_CRCVerify(f.data(), int32_t(f.size()));
  f.push_back(uint8_t((crc >> 8) & 0xFF));
  f.push_back(uint8_t(crc & 0xFF));
}
}  // namespace

// A Modbus write of one register: function 0x10, register 0x0208, count 1, two data bytes holding
// 0x0001. With the CRC the frame is 11 bytes long.
std::vector<uint8_t> SwitchFrame(uint8_t address) {
  std::vector<uint8_t> f{address, 0x10, 0x02, 0x08, 0x00, 0x01, 0x02, 0x00, 0x01};
  appendCrc(f);
  return f;
}

// Accepts the 8-byte answer to SwitchFrame: address and function must match, and the CRC over the
// first six bytes must equal the last two. A Modbus exception reply fails here, since it is
// shorter and carries function 0x90. The length test comes before any byte is read.
bool SwitchReplyOk(uint8_t address, const uint8_t* reply, int length) {
  if (!reply || length < 8 || reply[0] != address || reply[1] != 0x10) return false;
  const int32_t crc = QMR8642K_CRCVerify(reply, 6);
  return reply[6] == uint8_t((crc >> 8) & 0xFF) && reply[7] == uint8_t(crc & 0xFF);
}

// True only when the whole frame was written; a partial write or an error code counts as failure.
// It says nothing about whether the module acted on the frame, because no answer is read.
bool SendFrame(int32_t hDevice, const std::vector<uint8_t>& frame) {
  const int32_t n = QMR8642K_WriteDeviceChar(hDevice, frame.data(), int32_t(frame.size()), 100);
  return n == int32_t(frame.size());
}

// The switch and its reply in one exchange: no other page's request comes between them.
bool EnterCalibrationMode(int32_t hDevice, uint8_t address) {
  const std::vector<uint8_t> frame = SwitchFrame(address);
  uint8_t reply[8] = {};
  int32_t length = int32_t(sizeof reply);
  const int32_t n = QMR8642K_WriteReadChar(hDevice, frame.data(), int32_t(frame.size()), reply, &length, kReplyWaitMs);
  return n > 0 && SwitchReplyOk(address, reply, n);
}

}  // namespace calibration

namespace {

QPushButton* button(int id, const QString& text, QWidget* parent) {
  return kiv::makeControl<QPushButton>(id, text, parent);
}

}  // namespace

// The controls are made before the connects, which look the buttons up by id, and the combos are
// filled last.
CCalibratel_AI::CCalibratel_AI(CQMR8642K_RS485* pPort, int nAddress, const SCalibrationRange* pRanges,
                               int nRangeCount, const QString& strModel, QWidget* parent)
    : QDialog(parent),
      m_pPort(pPort),
      m_nAddress(nAddress),
      m_strModel(strModel),
      m_RangeStep(this, kiv::WorkerMode::Once, &CCalibratel_AI::RunChannels),
      m_ZeroStep(this, kiv::WorkerMode::Once, &CCalibratel_AI::RunChannels),
      m_FullStep(this, kiv::WorkerMode::Once, &CCalibratel_AI::RunChannels) {
  for (StepWorker* w : {&m_RangeStep, &m_ZeroStep, &m_FullStep}) w->setLog([this](const QString& t) { log(t); });
  // The pages give no model text: the rows name the module of the page that opened the dialog.
  if (const CBaseDlgClass* page = kiv::PageOf(parent); page && m_strModel.isEmpty()) m_strModel = page->m_strModel;
  // The rows are copied, so the caller's table need not outlive the dialog. A null pointer or a
  // count of zero leaves the list empty, and OnBnClickedSetRange then starts nothing.
  if (pRanges && nRangeCount > 0) m_Ranges.assign(pRanges, pRanges + nRangeCount);
  setWindowTitle(QStringLiteral("AI校准"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  setModal(false);

  // Template 386.
  auto* top = new QVBoxLayout(this);
  top->addWidget(button(IDC_ENTER_CALIBRATION, QStringLiteral("进入校准模式"), this));
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  // Made row by row, so that the tab order is the template's.
  namespace form = kiv::form;
  auto* channel = kiv::makeControl<QComboBox>(IDC_CHANNEL, this);
  form::labelledRow(grid, 0, QStringLiteral("通道选择"), {channel, button(IDC_SET_CHANNEL, QStringLiteral("设置通道"), this)});
  auto* range = kiv::makeControl<QComboBox>(IDC_RANGE, this);
  range->setMinimumContentsLength(14);
  form::labelledRow(grid, 1, QStringLiteral("量程选择"), {range, button(IDC_SET_RANGE, QStringLiteral("设置量程"), this)});
  form::labelledRow(grid, 2, QStringLiteral("当前值"),
                    {form::edit(IDC_CURRENT_VALUE, this), button(IDC_ZERO, QStringLiteral("零点校准"), this)});
  form::labelledRow(grid, 3, QStringLiteral("满度值"),
                    {form::edit(IDC_FULL_SCALE, this), button(IDC_FULL, QStringLiteral("满度校准"), this)});

  connect(kiv::itemAs<QPushButton>(this, IDC_ENTER_CALIBRATION), &QPushButton::clicked, this,
          &CCalibratel_AI::OnBnClickedEnterCalibration);
  connect(kiv::itemAs<QPushButton>(this, IDC_SET_CHANNEL), &QPushButton::clicked, this,
          &CCalibratel_AI::OnBnClickedSetChannel);
  connect(kiv::itemAs<QPushButton>(this, IDC_SET_RANGE), &QPushButton::clicked, this,
          &CCalibratel_AI::OnBnClickedSetRange);
  connect(kiv::itemAs<QPushButton>(this, IDC_ZERO), &QPushButton::clicked, this, &CCalibratel_AI::OnBnClickedZero);
  connect(kiv::itemAs<QPushButton>(this, IDC_FULL), &QPushButton::clicked, this, &CCalibratel_AI::OnBnClickedFull);
  // activated fires only for a choice made by the user, so the selections set below do not reach
  // these handlers; that is why the first full scale is written by hand.
  connect(range, &QComboBox::activated, this, &CCalibratel_AI::OnCbnSelchangeRange);
  connect(channel, &QComboBox::activated, this, &CCalibratel_AI::OnCbnSelchangeChannel);

  // Initialisation.
  for (const SCalibrationRange& r : m_Ranges) kiv::addComboItem(range, r.strName);
  kiv::setComboSelection(range, 0);
  // Fills the edit only. m_fFullScale stays as it is until a calibration click reads the edit.
  if (!m_Ranges.empty())
    kiv::setItemText(this, IDC_FULL_SCALE, QString::asprintf("%.2f", double(m_Ranges[0].fFullScale)));
  for (int i = 0; i < kChannelCount; ++i) kiv::addComboItem(channel, QString::number(i));
  // OnCbnSelchangeChannel recognises this row by its text, so both places must use the same word.
  // The rows before it have an index equal to their channel number.
  kiv::addComboItem(channel, QStringLiteral("All"));
  kiv::setComboSelection(channel, 0);
  EnableSteps(false);
}

// The steps' frames get no reply: they are sent only to a module that took calibration mode.
void CCalibratel_AI::EnableSteps(bool bEnable) {
  // The channel button is left out: it only picks channels and logs, and sends no frame.
  for (int id : {IDC_SET_RANGE, IDC_ZERO, IDC_FULL}) kiv::enableItem(this, id, bEnable);
}

CCalibratel_AI::~CCalibratel_AI() = default;  // the workers stop themselves (normally DestroyWindow did)

void CCalibratel_AI::DestroyWindow() {
  // A step under way runs to its end: its channels are not left half done.
  for (StepWorker* w : {&m_FullStep, &m_ZeroStep, &m_RangeStep}) w->finish();
  hide();
}

void CCalibratel_AI::closeEvent(QCloseEvent* event) {
  DestroyWindow();
  QDialog::closeEvent(event);
}

void CCalibratel_AI::log(const QString& text) const { kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text); }

// Without a port the handle is -1.
int32_t CCalibratel_AI::handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

bool CCalibratel_AI::IsStepRunning() const {
  return m_RangeStep.isRunning() || m_ZeroStep.isRunning() || m_FullStep.isRunning();
}

// The list is returned by value and goes into the step, so a channel picked while a step runs does
// not change that step.
std::vector<int> CCalibratel_AI::SelectedChannels() const {
  if (m_nChannel != kAllChannels) return {m_nChannel};
  std::vector<int> all;
  for (int i = 0; i < m_nChannelCount; ++i) all.push_back(i);
  return all;
}

void CCalibratel_AI::OnBnClickedEnterCalibration() {
  const uint8_t addr = uint8_t(m_nAddress);
  // Disabled before the attempt, so that a failure at either stage below leaves the steps off,
  // even if an earlier attempt had enabled them.
  EnableSteps(false);
  if (!calibration::EnterCalibrationMode(handle(), addr)) {
    log(QStringLiteral("进入校准模式失败"));
    return;
  }
  // In this and the other frames between kStart and kEnd the third byte equals the frame's total
  // length, here 8. A frame that gains or loses a byte needs that value changed too.
  const std::vector<uint8_t> select{calibration::kStart, addr, 0x08, 0x67, 0x00, 0x01, 0x00, calibration::kEnd};
  if (!calibration::SendFrame(handle(), select)) {
    log(QStringLiteral("选择校准模式为AI失败"));
    return;
  }
  log(QStringLiteral("进入校准模式成功"));
  EnableSteps(true);
}

void CCalibratel_AI::OnCbnSelchangeRange() {
  const int sel = kiv::comboSelection(kiv::comboItem(this, IDC_RANGE));
  if (sel >= 0 && sel < int(m_Ranges.size()))
    kiv::setItemText(this, IDC_FULL_SCALE, QString::asprintf("%0.2f", double(m_Ranges[size_t(sel)].fFullScale)));
}

void CCalibratel_AI::OnCbnSelchangeChannel() {
  QComboBox* combo = kiv::comboItem(this, IDC_CHANNEL);
  const int sel = kiv::comboSelection(combo);
  // With nothing selected the previous channel choice is kept.
  if (sel < 0) return;
  m_nChannel = combo->itemText(sel) == QLatin1String("All") ? kAllChannels : sel;
}

void CCalibratel_AI::OnBnClickedSetChannel() {
  // Reads the combo again, so the logged choice matches what is shown.
  OnCbnSelchangeChannel();
  if (m_nChannel == kAllChannels)
    log(QString::asprintf("进入校准批通道模式：通道总数=%d", m_nChannelCount));
  else
    log(QString::asprintf("选中校准通道%d", m_nChannel));
}

// A step's frames get no reply: the module first confirms it is still in calibration mode (the
// switch has one), or no frame goes and no row tells of a step done.
bool CCalibratel_AI::RunChannels(const SChannelStep& step, kiv::WorkerCycle& cycle) {
  if (!calibration::EnterCalibrationMode(step.hDevice, step.address)) {
    cycle.log(QStringLiteral("进入校准模式失败"));
    return false;
  }
  cycle.log(step.strEnter);
  // A channel whose frame could not be written is logged and the loop goes on to the next one. The
  // true returned at the end therefore means the pass was completed, not that every channel
  // succeeded.
  for (int ch : step.channels) {
    const bool ok = calibration::SendFrame(step.hDevice, step.frameOf(ch));
    cycle.log(step.textOf(ch, ok));
    cycle.pause(kPaceMs);
  }
  cycle.log(step.strLeave);
  return true;
}

void CCalibratel_AI::OnBnClickedSetRange() {
  log(QStringLiteral("设置量程中..."));
  const int sel = kiv::comboSelection(kiv::comboItem(this, IDC_RANGE));
  if (sel < 0 || sel >= int(m_Ranges.size())) return;
  const SCalibrationRange range = m_Ranges[size_t(sel)];
  const uint8_t addr = uint8_t(m_nAddress);
  // The lambdas hold copies of the address, code and name, so the running step does not depend on
  // the dialog's selection. Only the low byte of the range code fits the frame.
  m_RangeStep.start({handle(), addr, SelectedChannels(), QStringLiteral("**进入设置量程功能，在完成前请勿进行其它操作**"),
                     QStringLiteral("**退出设置量程功能，请继续其它操作**"),
                     [addr, code = uint8_t(range.nRangeCode & 0xFF)](int ch) {
                       return std::vector<uint8_t>{calibration::kStart, addr, 0x08, 0x69, uint8_t(ch),
                                                   code, 0x00, calibration::kEnd};
                     },
                     [name = range.strName](int ch, bool ok) {
                       // The name is appended rather than formatted in, so a percent sign in it is
                       // not taken as a format.
                       return ok ? QString::asprintf("成功设置通道%d量程(", ch) + name + QLatin1Char(')')
                                 : QString::asprintf("通道%d设置量程失败 ", ch);
                     }});
}

// Turns the current value into ten-thousandths of full scale: 5 of 20 gives 2500, or 0x09C4. A
// negative full scale works with a negative current value, as the quotient is positive.
bool CCalibratel_AI::ratioValue(int& v) {
  const float ratio = m_fCurrent / m_fFullScale * 10000.0f;
  // Out of 0..10000 (or no number at all) cannot be sent as a share of full scale.
  if (!(ratio >= 0.0f && ratio <= 10000.0f)) {
    kiv::messageBox(this, QStringLiteral("满度校准的当前值数值超限!"), QStringLiteral("Kiv"), kiv::MB_OK);
    return false;
  }
  // The fraction is cut off, and the largest result, 10000, fits the two bytes the frames have for
  // it.
  v = int(ratio);
  return true;
}

std::optional<float> CCalibratel_AI::TypedFullScale() {
  const std::optional<double> v = kiv::TypedNumber(kiv::itemText(this, IDC_FULL_SCALE));
  if (!v) {
    kiv::RefuseNotANumber(this);
    return std::nullopt;
  }
  return float(*v);
}

std::optional<float> CCalibratel_AI::TypedCurrent(float fullScale) {
  // Sorted so that a negative full scale still gives a proper range: -20 gives -20 to 0. The
  // limits only go to the refusal; a number outside them is caught later by ratioValue.
  const double low = std::min(0.0, double(fullScale)), high = std::max(0.0, double(fullScale));
  const std::optional<double> v = kiv::TypedNumber(kiv::itemText(this, IDC_CURRENT_VALUE));
  if (!v) {
    kiv::RefuseStoredNumber(this, low, high);
    return std::nullopt;
  }
  return float(*v);
}

void CCalibratel_AI::OnBnClickedZero() {
  // While no full scale has been accepted the short frame without a value is sent, and the edits
  // are not read. Once it is nonzero, both edits must hold valid numbers.
  if (m_fFullScale == 0.0f) {
    m_nZeroForm = 0;
  } else {
    const std::optional<float> full = TypedFullScale();
    // The current value is read only after a valid full scale, so one click raises at most one box
    // for a bad entry.
    const std::optional<float> current = full ? TypedCurrent(*full) : std::nullopt;
    if (!current) return;
    m_fCurrent = *current;
    m_fFullScale = *full;
    int v = 0;
    if (!ratioValue(v)) return;
    m_nZeroForm = 1;
    m_byZeroHi = uint8_t((v >> 8) & 0xFF);
    m_byZeroLo = uint8_t(v & 0xFF);
  }
  log(QStringLiteral("零点校准中..."));
  const uint8_t addr = uint8_t(m_nAddress), hi = m_byZeroHi, lo = m_byZeroLo;
  const bool withValue = m_nZeroForm == 1;
  m_ZeroStep.start({handle(), addr, SelectedChannels(), QStringLiteral("---进入校准零点功能，在完成前请勿进行其它操作---"),
                    QStringLiteral("---退出校准零点功能，请继续其它操作---"),
                    [addr, hi, lo, withValue](int ch) {
                      // The share goes low byte first: 2500 is sent as 0xC4, 0x09.
                      if (withValue)
                        return std::vector<uint8_t>{calibration::kStart, addr, 0x09, 0xF1, uint8_t(ch), lo, hi, 0x00,
                                                    calibration::kEnd};
                      return std::vector<uint8_t>{calibration::kStart, addr, 0x07, 0xF1, uint8_t(ch), 0x00,
                                                  calibration::kEnd};
                    },
                    [](int ch, bool ok) {
                      return ok ? QString::asprintf("成功校准通道%d零点", ch)
                                : QString::asprintf("通道%d校准零点失败 ", ch);
                    }});
}

void CCalibratel_AI::OnBnClickedFull() {
  const std::optional<float> full = TypedFullScale();
  if (!full) return;
  // Stored before the zero test, so an entry of 0 also makes the next zero calibration use its
  // short frame.
  m_fFullScale = *full;
  if (m_fFullScale == 0.0f) {
    kiv::messageBox(this, QStringLiteral("满度值为0，无法进行计算。退出满度校准"), QStringLiteral("Kiv"), kiv::MB_OK);
    return;
  }
  const std::optional<float> current = TypedCurrent(m_fFullScale);
  if (!current) return;
  m_fCurrent = *current;
  int v = 0;
  if (!ratioValue(v)) return;
  m_byFullHi = uint8_t((v >> 8) & 0xFF);
  m_byFullLo = uint8_t(v & 0xFF);
  const uint8_t addr = uint8_t(m_nAddress), hi = m_byFullHi, lo = m_byFullLo;
  // Same layout as the zero step's long frame, with 0xF2 in place of 0xF1; there is no short form,
  // since a full-scale step needs a value.
  m_FullStep.start({handle(), addr, SelectedChannels(), QStringLiteral("===进入校准满度功能，在完成前请勿进行其它操作==="),
                    QStringLiteral("===退出校准满度功能，请继续其它操作==="),
                    [addr, hi, lo](int ch) {
                      return std::vector<uint8_t>{calibration::kStart, addr, 0x09, 0xF2, uint8_t(ch), lo, hi, 0x00,
                                                  calibration::kEnd};
                    },
                    [](int ch, bool ok) {
                      return ok ? QString::asprintf("成功校准通道%d满度", ch)
                                : QString::asprintf("通道%d校准满度失败 ", ch);
                    }});
}
