/*
 * Lays out 128 sensor numbers as a fixed grid in which a row of labels alternates with a row of
 * temperatures. OnInitDialog creates all cells once; later calls only replace the value texts.
 * ShowSensorTable marks which numbers exist in the caller's array, and ShowData takes such an
 * array to decide which cells get a text.
 */
#include "pages/temperature_weighing/CPropertyPage3574Main.h"

#include "dialogs/analog/SensorRecords.h"
#include "pages/base/CListCtrlCl.h"
#include "platform/DialogBuilder.h"

#include <QHeaderView>
#include <QVBoxLayout>

using namespace kiv::sensors;

namespace {
constexpr COLORREF kLabelColor = 0x96F0F0;  // RGB(240, 240, 150)
// Number 37 is in block 37 / 16 = 2, so its value is at row 5, column 5, with its label in row 4.
int ValueRow(int n) { return (n / CPropertyPage3574Main::kColumns) * 2 + 1; }
int ValueColumn(int n) { return n % CPropertyPage3574Main::kColumns; }
}  // namespace

CPropertyPage3574Main::CPropertyPage3574Main(int nComPort, int nAddress) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
}

void CPropertyPage3574Main::CreateControls(unsigned) {
  m_pList = kiv::makeControl<CListCtrlCl>(kListId, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pList);
}

bool CPropertyPage3574Main::OnInitDialog() {
  for (int c = 0; c < kColumns; ++c) m_pList->InsertColumn(c, QString(), 39);
  m_pList->SetRowHeight(20);
  m_pList->setGridLines(true);
  m_pList->setSelectionMode(QAbstractItemView::NoSelection);
  // 128 / 16 * 2 gives 16 rows, which must exist before the loop below writes into them.
  for (int r = 0; r < kNumbers / kColumns * 2; ++r) m_pList->appendRow(QStringList(kColumns, QString()));
  for (int n = 0; n < kNumbers; ++n) {
    m_pList->setItemText(ValueRow(n) - 1, ValueColumn(n), QStringLiteral("%1.").arg(n));
    m_pList->SetItemColor(ValueColumn(n), ValueRow(n) - 1, kLabelColor);
  }
  return true;
}

// Flags are set but not cleared here, so the caller resets the array when old sensors should
// vanish.
void CPropertyPage3574Main::ShowSensorTable(std::span<const SSensorParam> table, std::array<int, kNumbers>& present) {
  for (int n = 0; n < kNumbers; ++n) m_pList->setItemText(ValueRow(n), ValueColumn(n), QString());
  for (const SSensorParam& r : table) {
    const int n = Number(r);
    // The number indexes the array and the grid, so one beyond 127 must be skipped; of duplicates,
    // the last record's temperature stays.
    if (IsEmptyNumber(n) || n >= kNumbers) continue;
    present[size_t(n)] = 1;
    m_pList->setItemText(ValueRow(n), ValueColumn(n), TemperatureText(BusTemperature(TempCode(r))));
  }
}

void CPropertyPage3574Main::ShowData(const std::array<int, kNumbers>& present,
                                     const std::array<QString, kNumbers>& texts) {
  for (int n = 0; n < kNumbers; ++n)
    m_pList->setItemText(ValueRow(n), ValueColumn(n), present[size_t(n)] ? texts[size_t(n)] : QString());
}

QString CPropertyPage3574Main::ValueText(int n) const { return m_pList->itemText(ValueRow(n), ValueColumn(n)); }
