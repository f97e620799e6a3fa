/*
 * Shows one channel's unit text and writes it to the module as a fixed-length register field. The
 * edit is filled from the channel's record, and the record changes only after a successful write,
 * so redrawing from it afterwards suits both outcomes.
 */
#include "dialogs/analog/CDlgAIConvertUnit.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/UnitFields.h"
#include "dialogs/analog/RecordReads.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

CDlgAIConvertUnit::CDlgAIConvertUnit(CAIBatchList& list, int nChannel) : CAIBatchRow(list, nChannel) {
  m_pUnit = kiv::analog::AddUnitEdit(Build(1), m_pBox, nChannel, IDC_UNIT, nullptr);
}

void CDlgAIConvertUnit::ShowRecord() {
  kiv::ShowRead(this, IDC_UNIT, kiv::analog::KnownRead<&SAnalogChannelParam::strUnit>(Record()));
}

void CDlgAIConvertUnit::ShowRecordValues(const QString& unit) { m_pUnit->setText(unit); }

QString CDlgAIConvertUnit::Text() const { return m_pUnit->text(); }

// An empty edit over a unit that was read is a real entry: it clears the unit.
bool CDlgAIConvertUnit::Unentered() const {
  return m_pUnit->text().isEmpty() && !kiv::analog::KnownRead<&SAnalogChannelParam::strUnit>(Record());
}

void CDlgAIConvertUnit::OnBnClickedSet() {
  if (Unentered()) {
    List().SayNotSet({List().NotSetText("单位", {m_nChannel})});
    return;
  }
  // The span covers the whole list, not just this row, because the field's register is worked out
  // from the channels' records together. They must lie contiguously from Record(0).
  const std::span<const SAnalogChannelParam> records(&List().Record(0), size_t(List().m_nChannels));
  const int bytes = Record().nUnitBytes;
  // Two bytes go into one register, so an 8-byte field is written as 4 registers.
  QByteArray field = kiv::analog::UnitField(m_pUnit->text(), bytes);
  const int reg = kiv::analog::UnitFieldRegister(records, m_nChannel);
  // Taken: the record holds the field as the module does (a text longer than it cut); the edit
  // shows that, or the module's unit again when refused.
  if (QMR8642K_WriteMultiRegs(List().Handle(), List().m_nAddress, reg, int(field.size() / 2),
                              reinterpret_cast<const uint8_t*>(field.constData())))
    kiv::known::Take<&SAnalogChannelParam::strUnit>(Record(), kiv::analog::UnitText(field));
  else
    List().LogText(QStringLiteral("设置单位失败"));
  ShowRecord();
  List().NotifyLive(m_nChannel);
}
