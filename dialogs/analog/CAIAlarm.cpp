/*
 * Shows and writes one channel's alarm settings as a row of a batch list: a mode combo and two
 * limit edits. Reads, typed values and writes share one parameter order, 0 mode, 1 upper, 2 lower,
 * which must match the list's spec. Limits pass between text and raw words through the
 * AlarmChannel of the row.
 */
#include "dialogs/analog/CAIAlarm.h"

#include "dialogs/analog/CAIAlarmList.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadForm.h"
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
  // The mode number goes to and from this combo without a mapping, so the order of kModes matters.
  for (const char* mode : kModes) kiv::addComboItem(m_pMode, QString::fromUtf8(mode));
  m_pUpper = kiv::form::edit(IDC_UPPER, m_pBox, kEditW);
  m_pLower = kiv::form::edit(IDC_LOWER, m_pBox, kEditW);
  grid->addWidget(m_pMode, 1, 0);
  grid->addWidget(m_pUpper, 1, 1);
  grid->addWidget(m_pLower, 1, 2);
}

// Built anew on each call, so conversions use the row's present record and format.
kiv::analog::AlarmChannel CAIAlarm::Channel() const { return {List().m_nDeviceType, &Record(), &Format()}; }

kiv::ReadText CAIAlarm::LimitText(const kiv::ReadValue<int32_t>& raw) const {
  return raw.Map([this](int32_t code) { return kiv::analog::AlarmLimitText(Channel(), uint16_t(code)); });
}

void CAIAlarm::ShowReads(const kiv::batch::Reads& reads) {
  kiv::ShowRead(m_pMode, reads[0].Map([](int32_t mode) { return int(mode); }));
  kiv::ShowRead(this, IDC_UPPER, LimitText(reads[1]));
  kiv::ShowRead(this, IDC_LOWER, LimitText(reads[2]));
}

void CAIAlarm::ShowOwnRecord() { SetRangeTip(kiv::analog::AlarmRangeText(Channel())); }

void CAIAlarm::SetRangeTip(const QString& range) {
  m_pUpper->setToolTip(range);
  m_pLower->setToolTip(range);
}

void CAIAlarm::showEvent(QShowEvent* event) {
  CAIBatchRow::showEvent(event);
  // Set after the base handler, so this text replaces a tip set earlier.
  SetRangeTip(kiv::analog::AlarmRangeText(Channel(), 3));
}

kiv::analog::AlarmLimits CAIAlarm::Limits() const {
  return kiv::analog::AlarmLimitsToRaw(Channel(), m_pUpper->text(), m_pLower->text());
}

kiv::batch::RowValues CAIAlarm::Values() const {
  using namespace ai_alarm;
  RowValues v{};
  const int mode = kiv::comboSelection(m_pMode);
  // With no mode selected the entry stays empty, which OnBnClickedSet takes as not typed.
  if (mode >= 0) v[0] = mode;
  const kiv::analog::AlarmLimits limits = Limits();
  // One refusal covers both limits: either both are given or neither is.
  if (limits.refusal.isEmpty()) {
    v[1] = limits.upper;
    v[2] = limits.lower;
  }
  return v;
}

// The typed limits and the chosen mode, or the mode read; a mode neither is not written. A refused
// write puts the row back on what the module holds.
void CAIAlarm::OnBnClickedSet() {
  const kiv::analog::AlarmLimits limits = Limits();
  // Refused limits end the call before the first write, so the mode is not written either.
  if (!limits.refusal.isEmpty()) {
    kiv::appMessageBox(this, limits.refusal);
    return;
  }
  const auto& list = static_cast<const CAIAlarmList&>(List());
  const kiv::batch::ListSpec& spec = list.Spec();
  const kiv::batch::RowValues typed = Values();
  const kiv::batch::Reads held = list.StoredReads(m_nChannel);
  bool unset = false, refused = false;
  for (int k = 0; k < spec.params; ++k) {
    // A typed value wins over the one read from the module; a parameter with neither is skipped
    // and the loop goes on.
    const kiv::ReadValue<int32_t> value = typed[size_t(k)] ? kiv::ReadOf(*typed[size_t(k)]) : held[size_t(k)];
    if (!value) {
      unset = true;
      continue;
    }
    const uint16_t word = uint16_t(value.Value());
    // Each parameter is a write of its own, and its record changes only once the module accepts
    // it. A failure does not stop the later ones, so a set can be partly applied.
    if (QMR8642K_WriteMultiRegsUInt16(List().Handle(), list.m_nAddress, list.Register(k) + m_nChannel, 1, &word)) {
      spec.param[size_t(k)].store(list.m_pParams, m_nChannel, word);
    } else {
      List().LogText(QString::fromUtf8(spec.param[size_t(k)].writeFailure));
      refused = true;
    }
  }
  // Waits until the loop is done, so that words accepted after a failure are already in the
  // records shown.
  if (refused) ShowValues();
  if (unset) List().SayNotSet({List().NotSetText("报警模式", {m_nChannel})});
  List().NotifyLive(m_nChannel);
}
