/*
 * Lets the user compose a read request by hand from device ID, function code, first register and
 * count. OnInitDialog fills the boxes in a fixed order, and MakeCommand turns the selected
 * positions back into numbers, so the two must change together.
 */
#include "app/CMakeCmdByAddr.h"

#include "app/CmdBuilders.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

CMakeCmdByAddr::CMakeCmdByAddr(QWidget* parent) : QWidget(parent) {
  kiv::markDialogRoot(this);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  auto row = [&](int r, const QString& label, QWidget* w) {
    grid->addWidget(new QLabel(label, this), r, 0);
    grid->addWidget(w, r, 1);
  };
  row(0, QStringLiteral("设备ID号"), kiv::makeControl<QComboBox>(IDC_DEVICE_ID, this));
  row(1, QStringLiteral("功能码"), kiv::makeControl<QComboBox>(IDC_FUNCTION, this));
  auto* reg = kiv::makeControl<QLineEdit>(IDC_REGISTER, this);
  // Limits the number of digits, not the value: an empty field and 99999 both pass, so MakeCommand
  // still checks the entry.
  reg->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), reg));
  row(2, QStringLiteral("寄存器地址"), reg);
  row(3, QStringLiteral("寄存器个数"), kiv::makeControl<QComboBox>(IDC_COUNT, this));
  grid->setRowStretch(4, 1);
  OnInitDialog();
}

void CMakeCmdByAddr::OnInitDialog() {
  QComboBox* id = kiv::comboItem(this, IDC_DEVICE_ID);
  for (int i = 1; i <= 255; ++i) kiv::addComboItem(id, QString::number(i));
  QComboBox* fc = kiv::comboItem(this, IDC_FUNCTION);
  // The code travels as item data because the list is filtered, so a row's position need not
  // follow from its code.
  for (const SModbusFunction& f : g_ModbusFunctions)
    if (f.nCode <= 4) kiv::addComboItem(fc, QString::number(f.nCode), f.nCode);
  QComboBox* count = kiv::comboItem(this, IDC_COUNT);
  for (int i = 1; i <= 128; ++i) kiv::addComboItem(count, QString::number(i));
  kiv::setItemText(this, IDC_REGISTER, QStringLiteral("0"));
  for (QComboBox* c : {id, fc, count}) kiv::setComboSelection(c, 0);
}

bool CMakeCmdByAddr::MakeCommand(uint8_t out[8], int* length) {
  QComboBox* fc = kiv::comboItem(this, IDC_FUNCTION);
  const int function = int(kiv::comboItemData(fc, kiv::comboSelection(fc)));
  // Rows start at ID 1, so position 0 means device 1 and position 254 means device 255. The count
  // box below works the same way.
  const int deviceId = kiv::comboSelection(kiv::comboItem(this, IDC_DEVICE_ID)) + 1;
  const std::optional<int64_t> first = kiv::CheckStoredItem(this, IDC_REGISTER);  // refused: nothing built
  if (!first) return false;
  const int count = kiv::comboSelection(kiv::comboItem(this, IDC_COUNT)) + 1;
  // The 1 is the number of registers per item, so count is taken as plain registers here.
  return BuildReadRequest(function, deviceId, int(*first), 1, count, out, length);
}
