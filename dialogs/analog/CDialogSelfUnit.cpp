/*
 * Edits how each channel's value is displayed: engineering unit, raw code or a custom scale with
 * its own unit and limits. The settings live in one _DATA_UNIT record per module address in the
 * port's list, which the constructor finds or creates before it makes and fills the controls.
 * Choosing a channel or a format changes only what the dialog shows. Apply alone writes the choice
 * into the record, then notifies the opener with WM_FORMAT_CHANGED.
 */
#include "dialogs/analog/CDialogSelfUnit.h"

#include "core/CQMR8642K_RS485.h"
#include "dialogs/analog/PostRecord.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/StoredValue.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cfloat>

namespace {
namespace dialog_self_unit {

constexpr int kEditWidth = 60;  // dialog units
// The index is both the combo row and the stored nFormat, so the order is fixed. The custom format
// comes last so that models without it can simply stop after two rows.
const char* const kFormats[] = {"工程单位", "原码值", "自定义"};

}  // namespace dialog_self_unit
}  // namespace

// At least one channel is kept because Channels[0] is read unconditionally, and at most
// kDataUnitChannels because the count bounds the indexes into the record.
CDialogSelfUnit::CDialogSelfUnit(CBaseDlgClass* parent, int nChannelCount, const QString& strModel)
    : QDialog(parent), m_pParent(parent), m_nChannelCount(std::clamp(nChannelCount, 1, kDataUnitChannels)),
      m_strModel(strModel) {
  if (parent) {
    m_pPort = parent->m_pPort;
    m_nAddress = parent->m_nAddress;
  }
  m_pDataUnit = FindOrCreateRecord();
  CreateControls();
  OnInitDialog();
}

// Returns a pointer to the record itself, not a copy, so Apply changes what the port holds. A new
// record joins the port's list as soon as the dialog opens, whether or not Apply follows.
_DATA_UNIT* CDialogSelfUnit::FindOrCreateRecord() {
  if (m_pPort)
    for (_DATA_UNIT& unit : m_pPort->m_DataUnitList)
      if (unit.nAddress == m_nAddress) return &unit;
  // Every entry starts as engineering unit, not only the opener's channels.
  _DATA_UNIT scratch;
  scratch.nAddress = m_nAddress;
  scratch.bAllChannels = 1;
  for (int n = 0; n < kDataUnitChannels; ++n) {
    scratch.Channels[n] = SChannelFormat{};
    scratch.Channels[n].nChannel = n;
  }
  // Without a port the record belongs to the dialog and ends with it.
  if (!m_pPort) {
    m_OwnRecord = scratch;
    return &m_OwnRecord;
  }
  m_pPort->m_DataUnitList.push_back(scratch);
  return &m_pPort->m_DataUnitList.back();
}

void CDialogSelfUnit::CreateControls() {
  using namespace dialog_self_unit;
  setWindowTitle(QStringLiteral("数据格式设置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  m_pChannel = kiv::makeControl<QComboBox>(IDC_CHANNEL, this);
  m_pFormat = kiv::makeControl<QComboBox>(IDC_FORMAT, this);
  m_pUnit = kiv::form::edit(IDC_UNIT, this, kEditWidth);
  m_pMax = kiv::form::edit(IDC_MAX, this, kEditWidth);
  m_pMin = kiv::form::edit(IDC_MIN, this, kEditWidth);
  auto* apply = kiv::form::button(IDC_APPLY, QStringLiteral("应用"), this);

  auto* top = new QGridLayout;
  kiv::form::labelledRow(top, 0, QStringLiteral("通道号"), {m_pChannel});
  kiv::form::labelledRow(top, 1, QStringLiteral("数据显示格式"), {m_pFormat});
  auto* group = new QGroupBox(QStringLiteral("自定义量程单位"), this);
  auto* custom = new QGridLayout(group);
  kiv::form::labelledRow(custom, 0, QStringLiteral("单位"), {m_pUnit});
  kiv::form::labelledRow(custom, 1, QStringLiteral("最大值"), {m_pMax, new QLabel(QStringLiteral("(max)"), group)});
  kiv::form::labelledRow(custom, 2, QStringLiteral("最小值"), {m_pMin, new QLabel(QStringLiteral("(min)"), group)});
  auto* page = new QVBoxLayout(this);
  page->addLayout(top);
  page->addWidget(group);
  page->addWidget(apply, 0, Qt::AlignRight);

  connect(apply, &QPushButton::clicked, this, &CDialogSelfUnit::OnBnClickedApply);
  // The activated signal comes only from a choice by the user, so the setComboSelection calls in
  // these handlers do not set off the handlers again.
  connect(m_pFormat, &QComboBox::activated, this, &CDialogSelfUnit::OnFormatSelChange);
  connect(m_pChannel, &QComboBox::activated, this, &CDialogSelfUnit::OnChannelSelChange);
}

bool CDialogSelfUnit::OnInitDialog() {
  using namespace dialog_self_unit;
  for (int n = 0; n < m_nChannelCount; ++n) kiv::addComboItem(m_pChannel, QString::number(n));
  // "All" sits right after the channels, so its row equals m_nChannelCount: with 8 channels, rows
  // 0 to 7 are channels and row 8 is "All". AllSelected and Apply rely on this.
  kiv::addComboItem(m_pChannel, QStringLiteral("All"));
  const bool noCustom = m_strModel.contains(QLatin1String("3850N")) || m_strModel.contains(QLatin1String("3622")) ||
                        m_strModel.contains(QLatin1String("3850"));
  for (int row = 0; row < (noCustom ? 2 : 3); ++row) kiv::addComboItem(m_pFormat, QString::fromUtf8(kFormats[row]));
  kiv::setComboSelection(m_pChannel, m_pDataUnit->bAllChannels ? m_nChannelCount : 0);
  const SChannelFormat& first = m_pDataUnit->Channels[0];
  kiv::setComboSelection(m_pFormat, std::clamp(first.nFormat, 0, m_pFormat->count() - 1));
  ShowCustom(first.nFormat == 2 ? &first : nullptr);
  return true;
}

bool CDialogSelfUnit::AllSelected() const { return kiv::comboSelection(m_pChannel) == m_nChannelCount; }

// A null entry means there is no custom scale to show: the edits are disabled and emptied.
void CDialogSelfUnit::ShowCustom(const SChannelFormat* entry) {
  for (QLineEdit* e : {m_pUnit, m_pMax, m_pMin}) e->setEnabled(entry != nullptr);
  m_pUnit->setText(entry ? entry->strUnit : QString());
  m_pMax->setText(entry ? QString::asprintf("%.2f", entry->dMax) : QString());
  m_pMin->setText(entry ? QString::asprintf("%.2f", entry->dMin) : QString());
}

void CDialogSelfUnit::OnFormatSelChange() {
  // Leaving custom clears only the edits. The record keeps its values until Apply, so choosing
  // custom again for a single channel brings them back.
  if (kiv::comboSelection(m_pFormat) != 2) {
    ShowCustom(nullptr);
    return;
  }
  if (AllSelected()) {
    // While bAllChannels is set the channels agree, so the first one stands for them all.
    if (m_pDataUnit->bAllChannels) ShowCustom(&m_pDataUnit->Channels[0]);
    return;  // "All" over differing channels: the edits stay as they are
  }
  ShowCustom(&m_pDataUnit->Channels[kiv::comboSelection(m_pChannel)]);
}

void CDialogSelfUnit::OnChannelSelChange() {
  // Differing channels have no common format to show, so the dialog falls back to the first format
  // with empty edits; the record is not changed.
  if (AllSelected() && !m_pDataUnit->bAllChannels) {
    kiv::setComboSelection(m_pFormat, 0);
    ShowCustom(nullptr);
    return;
  }
  const SChannelFormat& entry = m_pDataUnit->Channels[AllSelected() ? 0 : kiv::comboSelection(m_pChannel)];
  kiv::setComboSelection(m_pFormat, std::clamp(entry.nFormat, 0, m_pFormat->count() - 1));
  ShowCustom(entry.nFormat == 2 ? &entry : nullptr);
}

// Compares the opener's channels only; entries past m_nChannelCount do not count. Limits must
// match exactly, and a single channel is equal by definition.
bool CDialogSelfUnit::AllChannelsEqual() const {
  const SChannelFormat& first = m_pDataUnit->Channels[0];
  for (int n = 1; n < m_nChannelCount; ++n) {
    const SChannelFormat& e = m_pDataUnit->Channels[n];
    if (e.nFormat != first.nFormat || e.dMax != first.dMax || e.dMin != first.dMin || e.strUnit != first.strUnit)
      return false;
  }
  return true;
}

void CDialogSelfUnit::OnBnClickedApply() {
  // The limits are doubles as the record holds them; a custom scale that is no number (or past
  // what the panels' float limits hold) is refused with the limits' own box. The other formats
  // leave the edits empty: 0.
  const bool custom = kiv::comboSelection(m_pFormat) == 2;
  const auto typed = [custom](const QLineEdit* e) {
    return custom ? kiv::ParseStoredNumber(e->text(), -FLT_MAX, FLT_MAX) : std::optional<double>(0);
  };
  const std::optional<double> typedMax = typed(m_pMax), typedMin = typed(m_pMin);
  // Equal limits pass, which the 0 and 0 of the other formats need; a minimum of 20 with a maximum
  // of 10 is refused. The return comes before any write, so a refusal leaves the record as it was.
  if (!typedMax || !typedMin || *typedMin > *typedMax) {
    kiv::messageBox(this, QStringLiteral("设置的最大、最小值不合规范，请重试。"), QString());
    return;
  }
  // A combo without a selection gives -1, which is raised to row 0. For "All", nChannel holds
  // m_nChannelCount, which is no channel's index.
  const SChannelFormat format{.nFormat = std::max(0, kiv::comboSelection(m_pFormat)),
                              .nChannel = std::max(0, kiv::comboSelection(m_pChannel)),
                              .strUnit = m_pUnit->text(),
                              .dMax = *typedMax,
                              .dMin = *typedMin};
  // The entry's own nChannel is left alone: format.nChannel is the combo row, and under "All"
  // copying it would give every entry the same number.
  const auto take = [&](int n) {
    SChannelFormat& e = m_pDataUnit->Channels[n];
    e.nFormat = format.nFormat;
    e.strUnit = format.strUnit;
    e.dMax = format.dMax;
    e.dMin = format.dMin;
  };
  if (format.nChannel == m_nChannelCount) {
    for (int n = 0; n < m_nChannelCount; ++n) take(n);
    m_pDataUnit->bAllChannels = 1;
  } else {
    take(format.nChannel);
    // One channel's change can break or restore the agreement: setting channel 3 to raw code among
    // engineering-unit channels gives 0, and making it match them again in format, unit and limits
    // gives 1.
    m_pDataUnit->bAllChannels = AllChannelsEqual() ? 1 : 0;
  }
  // Comes after the record is written, so an opener that reads the record on this message finds
  // the new values.
  kiv::analog::PostRecord(m_pParent, WM_FORMAT_CHANGED, format, kiv::analog::RecordIn::WParam);
}

// The dialog lasts only for this call; what remains with a port is the record in its list.
void OnBnClickedDataFormat(CBaseDlgClass* page, int nChannelCount, const QString& strModel) {
  CDialogSelfUnit dlg(page, nChannelCount, strModel);
  dlg.DoModal();
}
