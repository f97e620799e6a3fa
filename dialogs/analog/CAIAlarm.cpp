#include "dialogs/analog/CAIAlarm.h"

#include "dialogs/analog/CAIAlarmList.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ChannelParams.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {
namespace ai_alarm {

using kiv::batch::RowValues;
constexpr const char* kModes[] = {"不报警", "锁存报警", "实时报警"};
constexpr int kEditW = 60;  // dialog units

}  // namespace ai_alarm
}  // namespace

CAIAlarm::CAIAlarm(CAIBatchList& list, int nChannel) : CAIBatchRow(list, nChannel) {
  using namespace ai_alarm;
  QGridLayout* grid = Build(3);
  Caption(grid, 0, 2726, "报警模式");
  Caption(grid, 1, 2656, "上限报警值");
  Caption(grid, 2, 1454, "下限报警值");
  m_pMode = kiv::makeControl<QComboBox>(IDC_MODE, m_pBox);
  for (const char* mode : kModes) kiv::addComboItem(m_pMode, QString::fromUtf8(mode));
  m_pUpper = kiv::form::edit(IDC_UPPER, m_pBox, kEditW);
  m_pLower = kiv::form::edit(IDC_LOWER, m_pBox, kEditW);
  grid->addWidget(m_pMode, 1, 0);
  grid->addWidget(m_pUpper, 1, 1);
  grid->addWidget(m_pLower, 1, 2);
}

kiv::analog::AlarmChannel CAIAlarm::Channel() const { return {List().m_nDeviceType, &Record(), &Format()}; }

void CAIAlarm::Show(const kiv::batch::Values& values) {
  kiv::setComboSelection(m_pMode, values[0] >= 0 && values[0] < m_pMode->count() ? values[0] : -1);
  m_pUpper->setText(kiv::analog::AlarmLimitText(Channel(), uint16_t(values[1])));
  m_pLower->setText(kiv::analog::AlarmLimitText(Channel(), uint16_t(values[2])));
}

void CAIAlarm::ShowUnknown(int k) {
  if (k == 0) kiv::setComboSelection(m_pMode, -1);
  else (k == 1 ? m_pUpper : m_pLower)->clear();
}

void CAIAlarm::ShowRecord() {
  const SAnalogChannelParam& p = Record();
  Show({p.wAlarmMode, p.wAlarmUpVal, p.wAlarmDownVal});
  SetRangeTip(kiv::analog::AlarmRangeText(Channel()));
}

void CAIAlarm::SetRangeTip(const QString& range) {
  m_pUpper->setToolTip(range);
  m_pLower->setToolTip(range);
}

void CAIAlarm::showEvent(QShowEvent* event) {
  CAIBatchRow::showEvent(event);
  SetRangeTip(kiv::analog::AlarmRangeText(Channel(), 3));
}

kiv::analog::AlarmLimits CAIAlarm::Limits() const {
  return kiv::analog::AlarmLimitsToRaw(Channel(), m_pUpper->text(), m_pLower->text());
}

kiv::batch::RowValues CAIAlarm::Values() const {
  using namespace ai_alarm;
  RowValues v{};
  const int mode = kiv::comboSelection(m_pMode);
  if (mode >= 0) v[0] = mode;
  const kiv::analog::AlarmLimits limits = Limits();
  if (limits.refusal.isEmpty()) {
    v[1] = limits.upper;
    v[2] = limits.lower;
  }
  return v;
}

void CAIAlarm::OnBnClickedSet() {
  const kiv::analog::AlarmLimits limits = Limits();
  if (!limits.refusal.isEmpty()) {
    kiv::appMessageBox(this, limits.refusal);
    return;
  }
  SAnalogChannelParam& p = Record();
  const int mode = kiv::comboSelection(m_pMode);
  const auto& list = static_cast<const CAIAlarmList&>(List());
  using R = SAnalogChannelParam;
  struct Write {
    int reg;
    uint16_t value;
    uint16_t* field;
    const char* failure;
    uint32_t bit;
  };
  const Write writes[] = {
      {list.Register(0) + m_nChannel, uint16_t(mode >= 0 ? mode : p.wAlarmMode), &p.wAlarmMode, "设置报警模式失败",
       kiv::known::kBit<&R::wAlarmMode>},
      {list.Register(1) + m_nChannel, limits.upper, &p.wAlarmUpVal, "设置上限报警值失败", kiv::known::kBit<&R::wAlarmUpVal>},
      {list.Register(2) + m_nChannel, limits.lower, &p.wAlarmDownVal, "设置下限报警值失败",
       kiv::known::kBit<&R::wAlarmDownVal>},
  };
  // A mode neither chosen nor read is not written.
  const bool modeUnset = mode < 0 && !kiv::known::Is<&R::wAlarmMode>(p);
  for (const Write& w : writes) {
    if (modeUnset && w.field == &p.wAlarmMode) continue;
    if (QMR8642K_WriteMultiRegsUInt16(List().Handle(), list.m_nAddress, w.reg, 1, &w.value)) {
      *w.field = w.value;
      p.dwKnown |= w.bit;
    } else {
      List().LogText(QString::fromUtf8(w.failure));
    }
  }
  if (modeUnset) List().SayNotSet({List().NotSetText("报警模式", {m_nChannel})});
  List().NotifyLive(m_nChannel);
}
