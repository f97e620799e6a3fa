/*
 * Lists the sensors of one bus and keeps their temperatures current. ShowSensorTable rebuilds the
 * rows from the records whose channel is m_nChannel, and ShowData then overwrites temperatures by
 * matching the number column. The list itself is the only store of sequence and sensor numbers, so
 * the getters parse or copy its cell texts. CreateControls must run before anything else touches
 * m_pList.
 */
#include "pages/temperature_weighing/CPropertyPage3574CH0.h"

#include "dialogs/analog/SensorRecords.h"
#include "pages/base/CListCtrlCl.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"

#include <QItemSelectionModel>
#include <QVBoxLayout>

using namespace kiv::sensors;

CPropertyPage3574CH0::CPropertyPage3574CH0(int nComPort, int nChannel) : m_nChannel(nChannel) {
  m_nComPort = nComPort;
}

void CPropertyPage3574CH0::CreateControls(unsigned) {
  m_pList = kiv::makeControl<CListCtrlCl>(kListId, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pList);
}

bool CPropertyPage3574CH0::OnInitDialog() {
  SetUpSensorList(*m_pList, QStringLiteral("顺序号"), 50);
  connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { KeepOneSelected(); });
  return true;
}

// A click that hits no row gives the last selected row back.
void CPropertyPage3574CH0::KeepOneSelected() {
  // Setting the row back may raise the selection signal again; that second pass finds a row and
  // only stores it, so it ends there.
  const int row = m_pList->selectedRow();
  if (row >= 0)
    m_nLastSelected = row;
  else if (m_nLastSelected >= 0 && m_nLastSelected < m_pList->itemCount())
    m_pList->setSelectedRow(m_nLastSelected);
}

void CPropertyPage3574CH0::ShowSensorTable(std::span<const SSensorParam> table) {
  // Forgotten before the rows go, so that a selection change during the clearing cannot bring back
  // a row of the old table.
  m_nLastSelected = -1;
  m_pList->deleteAllItems();
  for (const SSensorParam& r : table)
    if (!IsEmpty(r) && kiv::sensors::Channel(r) == m_nChannel)
      m_pList->appendRow(SensorRowTexts(r, TemperatureText(BusTemperature(TempCode(r)))));
  SelectRow(0);
}

void CPropertyPage3574CH0::ShowData(const std::array<QString, 128>& texts) {
  for (int n = 0; n < 128; ++n) {
    // A "0" leaves the cell as it was, for instance at the temperature from the sensor table.
    if (texts[size_t(n)] == QLatin1String("0")) continue;
    for (int row = 0; row < m_pList->itemCount(); ++row)
      if (kiv::crt::atoi(m_pList->itemText(row, kNumberColumn)) == n)
        m_pList->setItemText(row, kTempColumn, texts[size_t(n)]);
  }
}

bool CPropertyPage3574CH0::GetSelectedSensor(int& sequence, int& number) const {
  const int row = m_pList->selectedRow();
  if (row < 0) return false;
  sequence = kiv::crt::atoi(m_pList->itemText(row, 0));
  number = kiv::crt::atoi(m_pList->itemText(row, kNumberColumn));
  return true;
}

QStringList CPropertyPage3574CH0::Column(int col) const {
  QStringList texts;
  for (int row = 0; row < m_pList->itemCount() && row < kMaxRows; ++row) texts << m_pList->itemText(row, col);
  return texts;
}

QStringList CPropertyPage3574CH0::GetSequenceNumbers() const { return Column(0); }
QStringList CPropertyPage3574CH0::GetSensorNumbers() const { return Column(kNumberColumn); }

// On an empty list even row 0 is out of range, so nothing is selected and GetSelectedSensor
// returns false.
void CPropertyPage3574CH0::SelectRow(int row) {
  if (row >= 0 && row < m_pList->itemCount()) m_pList->setSelectedRow(row);
}
