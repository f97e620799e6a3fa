#include "pages/analog_in_2/CQMR3481.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace kiv::analog_in_2;

CQMR3481::CQMR3481(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CQMR3481(kModel3481, row, nComPort, nAddress) {
  m_nDeviceType = k3481Type;
}

CQMR3481::CQMR3481(const AveragingModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CAveragingAIPage(model, row, nComPort, nAddress) {}

// The identity, channel 0's range (rows that read it: "量程读取失败!"), then the safe time.
COneTemplatePage::StartStep CQMR3481::StartReads() {
  return [this, firstRange = m_Avg.readsFirstRange](const StartSnapshot& s, kiv::WorkerCycle& cycle) {
    StartRead r;
    ReadIdentityInto(s, r);
    int32_t range = 0;
    if (firstRange && !cycle.stopping() && !QMR8642K_AMM_AD_GetInputRange(s.handle, s.address, &range, 0))
      cycle.log(QStringLiteral("量程读取失败!"));
    if (!cycle.stopping()) ReadSafeTimeInto(s, r);
    // Run by the page itself on the UI thread.
    r.more = [this, identity = r.identity] { TakeIdentityOf(identity); };
    return r;
  };
}

// A read identity gives the device type (rows that take it) and the caption with the suffix letter.
void CQMR3481::TakeIdentityOf(const kiv::ReadValue<kiv::one_template::SIdentity>& identity) {
  if (!identity) {
    Log(QStringLiteral("获取设备信息失败"));
    return;
  }
  if (m_Avg.deviceTypeFromIdentity) m_nDeviceType = uint32_t(identity.Value().deviceType);
  const char letter = char((identity.Value().modelSuffix >> 8) & 0xFF);
  const QString suffix = letter ? QString(QLatin1Char(letter)) : QString();  // no letter: nothing, not a NUL
  kiv::setItemText(this, m_Model.ids.caption, QString::fromUtf8(m_Avg.shownCaption).arg(suffix));
}

// The waveform keeps the row's model text; the AI panel, the recorder and the log take the variant's.
void CQMR3481::ChooseVariant() {
  if (m_nDeviceType != k3721Type) return;
  const SThermoVariant& v = Thermo3721Variant();
  m_strModel = QString::fromUtf8(v.model);
  kiv::setItemText(this, m_Model.ids.caption, QString::fromUtf8(v.caption));
  m_Ranges.clear();
  for (const SRangeItem& item : v.ranges) m_Ranges.push_back({QString::fromUtf8(item.name), item.code});
}

void CQMR3481::CreateExtraControls(QWidget* outer, QHBoxLayout* row) {
  const STemperatureIds& id = m_Avg.temperature;
  QHBoxLayout* line = ExtraRowBox(outer, row);
  QWidget* box = line->parentWidget();
  line->addWidget(kiv::form::button(id.readAmbient, QStringLiteral("读环境温度"), box));
  line->addWidget(kiv::form::valueEdit(id.ambient, box, kExtraEditW));
  line->addWidget(new QLabel(QStringLiteral("℃"), box));
  line->addSpacing(kiv::dluX(box->font(), kExtraGapW));
  line->addWidget(kiv::form::button(id.calibrate, QStringLiteral("校准温度"), box));
  line->addWidget(kiv::form::edit(id.calibration, box, kExtraEditW));
  line->addWidget(new QLabel(QStringLiteral("℃"), box));
  kiv::onClicked(this, id.readAmbient, [this] { OnBnClickedReadEnvTemp(); });
  kiv::onClicked(this, id.calibrate, [this] { OnBnClickedCalibrateTemp(); });
  connect(kiv::itemAs<QLineEdit>(this, id.calibration), &QLineEdit::textChanged, this, [this] { kiv::tc::ClampCalibrationEdit(this, m_Avg.temperature.calibration); });
}

// The enables are locked while acquiring on every model. The QMR-3721N never locks its range combos
// and "same range as AI0"; the other modules lock them from the first Start on, Stop unlocks only
// the enables.
void CQMR3481::LockChannelControls(bool locked) {
  CAveragingAIPage::LockChannelControls(locked);
  const bool rangesFree = m_nDeviceType == k3721Type;
  if (rangesFree != locked) return;
  for (int n = 0; n < m_nChannels; ++n) kiv::enableItem(m_pDialogAI, CAIPanel::IDC_FIRST_RANGE + n, rangesFree);
  kiv::enableItem(m_pDialogAI, CAIPanel::IDC_RANGE_LIKE_AI0, rangesFree);
}

// The module reports ambient + 40.
void CQMR3481::OnBnClickedReadEnvTemp() {
  if (!m_pDialogAI) return;
  float t = 0;
  const kiv::ReadValue<float> read = kiv::FromCall(QMR8642K_GetEnvironmentTemp(Handle(), m_nAddress, &t), t);
  if (!read) Log(QStringLiteral("读取环境温度失败"));
  // A failed read leaves the field not read, not on the last reading.
  const auto text = [](float v) { return QString::asprintf("%4.1f", double(float(double(v) - kAmbientOffset))); };
  kiv::ShowRead(this, m_Avg.temperature.ambient, read.Map(text));
}

// Tenths of a degree, truncated toward zero, as one signed byte.
void CQMR3481::OnBnClickedCalibrateTemp() {
  if (!m_pDialogAI) return;
  const std::optional<int32_t> b = kiv::tc::TypedCalibrationByte(this, m_Avg.temperature.calibration);
  if (!b) return;
  const bool taken = QMR8642K_SetAdjustTemp(Handle(), m_nAddress, *b) != 0;
  if (!taken) Log(QStringLiteral("校准温度失败"));
  kiv::tc::ShowCalibrationWritten(this, m_Avg.temperature.calibration, int8_t(*b), taken);
}
