/*
 * Builds, fills, sets and reads one group of serial line boxes, found by control number in
 * whichever dialog holds them. Build makes the empty boxes, Fill gives them their entries, Show
 * selects entries and Read turns the selections back into line settings. Fill has to run before
 * Show, because it clears each box and would drop a selection made earlier. Apart from the port
 * number and the time-out, what passes in and out is the position of an entry, not its text.
 */
#include "app/LineSettingsControls.h"

#include "platform/DialogBuilder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace linebox {

// The position in this list is the baud index, so 115.2 kbps is 7. Reordering the list or
// inserting a rate would change which rate an index selects.
const QStringList& BaudNames() {
  static const QStringList names = {
      QStringLiteral("1200 bps"),   QStringLiteral("2400 bps"),   QStringLiteral("4800 bps"),
      QStringLiteral("9600 bps"),   QStringLiteral("19.2 kbps"),  QStringLiteral("38.4 kbps"),
      QStringLiteral("57.6 kbps"),  QStringLiteral("115.2 kbps"), QStringLiteral("128 kbps"),
      QStringLiteral("153.6 kbps"), QStringLiteral("230.4 kbps"), QStringLiteral("256 kbps"),
      QStringLiteral("460.8 kbps"), QStringLiteral("500 kbps"),   QStringLiteral("512 kbps"),
      QStringLiteral("600 kbps"),   QStringLiteral("750 kbps")};
  return names;
}

void Build(QGroupBox* group) {
  auto* grid = new QGridLayout(group);
  int row = 0;
  // Each call fills one grid row and moves row on, so the order of the calls is the order on
  // screen. The third column stays empty unless a unit is given.
  auto add = [&](const QString& label, QWidget* w, const QString& unit = {}) {
    grid->addWidget(new QLabel(label, group), row, 0);
    grid->addWidget(w, row, 1);
    if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, group), row, 2);
    ++row;
  };
  add(QStringLiteral("串口号"), kiv::makeControl<QComboBox>(IDC_COM, group));
  add(QStringLiteral("波特率"), kiv::makeControl<QComboBox>(IDC_BAUD, group));
  add(QStringLiteral("数据位"), kiv::makeControl<QComboBox>(IDC_DATA_BITS, group));
  add(QStringLiteral("停止位"), kiv::makeControl<QComboBox>(IDC_STOP_BITS, group));
  add(QStringLiteral("校验方式"), kiv::makeControl<QComboBox>(IDC_PARITY, group));
  add(QStringLiteral("流控制"), kiv::makeControl<QComboBox>(IDC_FLOW, group));
  auto* timeout = kiv::makeControl<QLineEdit>(IDC_TIMEOUT, group);
  // The pattern stops typing after six digits but also accepts an empty box, so Read still has to
  // check the number. The edit owns the validator.
  timeout->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), timeout));
  add(QStringLiteral("超时时间"), timeout, QStringLiteral("mS"));
}

void Fill(QWidget* dlg, int baudCount) {
  auto refill = [&](int id, const QStringList& texts) {
    QComboBox* c = kiv::comboItem(dlg, id);
    c->clear();
    for (const QString& t : texts) kiv::addComboItem(c, t);
  };
  QStringList coms;
  for (int i = 1; i <= 255; ++i) coms << QStringLiteral("COM%1").arg(i);
  refill(IDC_COM, coms);
  // Cutting the list at its end keeps the indices of the rates that stay: a baudCount of 8 ends at
  // 115.2 kbps, index 7.
  refill(IDC_BAUD, BaudNames().mid(0, baudCount));
  refill(IDC_DATA_BITS, {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
  refill(IDC_STOP_BITS, {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
  // The order sets the parity index: 0 none, 1 even, 2 odd.
  refill(IDC_PARITY, {QStringLiteral("无校验"), QStringLiteral("偶校验"), QStringLiteral("奇校验")});
  refill(IDC_FLOW, {QStringLiteral("无"), QStringLiteral("软件(XON/XOFF)"), QStringLiteral("硬件(RTS/CTS)"),
                    QStringLiteral("硬件(DSR/DTR)")});
}

void Show(QWidget* dlg, int com, int baud, int dataBits, int stopBits, int parity, int flow, int timeout) {
  kiv::setComboSelection(kiv::comboItem(dlg, IDC_COM), com > 0 ? com - 1 : 0);
  kiv::setComboSelection(kiv::comboItem(dlg, IDC_BAUD), baud);
  kiv::setComboSelection(kiv::comboItem(dlg, IDC_DATA_BITS), dataBits);
  kiv::setComboSelection(kiv::comboItem(dlg, IDC_STOP_BITS), stopBits);
  kiv::setComboSelection(kiv::comboItem(dlg, IDC_PARITY), parity);
  kiv::setComboSelection(kiv::comboItem(dlg, IDC_FLOW), flow);
  kiv::setItemText(dlg, IDC_TIMEOUT, QString::number(timeout));
}

std::optional<kiv::LineSettings> Read(QWidget* dlg) {
  // Checked before the other boxes are read, so a bad time-out gives no half-filled settings.
  const std::optional<int64_t> timeout = kiv::CheckStoredItem(dlg, IDC_TIMEOUT, kMsRange);
  if (!timeout) return std::nullopt;
  kiv::LineSettings line;
  // Undoes the shift made in Show: COM5 sits at index 4 and comes back as 5.
  line.m_nComPort = kiv::comboSelection(kiv::comboItem(dlg, IDC_COM)) + 1;
  line.m_nBaudIndex = kiv::comboSelection(kiv::comboItem(dlg, IDC_BAUD));
  line.m_nDataBitsIndex = kiv::comboSelection(kiv::comboItem(dlg, IDC_DATA_BITS));
  line.m_nStopBitsIndex = kiv::comboSelection(kiv::comboItem(dlg, IDC_STOP_BITS));
  line.m_nParityIndex = kiv::comboSelection(kiv::comboItem(dlg, IDC_PARITY));
  line.m_nFlowControlIndex = kiv::comboSelection(kiv::comboItem(dlg, IDC_FLOW));
  line.m_nTimeout = int(*timeout);
  return line;
}

}  // namespace linebox
