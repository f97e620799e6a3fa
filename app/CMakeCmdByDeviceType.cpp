/*
 * Builds the request that reads a chosen model's analog inputs, taking channel count, first
 * register and registers per channel from the model table. Choosing a model presets the other
 * boxes through OnSelchangeModel; MakeCommand looks the model up again and corrects the channel
 * count before building. The model box's positions serve as indexes into the table, so its rows
 * must stay in table order.
 */
#include "app/CMakeCmdByDeviceType.h"

#include "app/CmdBuilders.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
// Number of rows in the channel box. A model's channel count is selected as row nChannels - 1, so
// a model with more channels would have no row to select.
constexpr int kMaxChannels = 64;
constexpr int kReadInputRegisters = 4;  // the page always reads input registers
}  // namespace

CMakeCmdByDeviceType::CMakeCmdByDeviceType(QWidget* parent) : QWidget(parent) {
  kiv::markDialogRoot(this);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  auto row = [&](int r, const QString& label, QWidget* w) {
    grid->addWidget(new QLabel(label, this), r, 0);
    grid->addWidget(w, r, 1);
  };
  auto* model = kiv::makeControl<QComboBox>(IDC_MODEL, this);
  model->setMaxVisibleItems(20);
  row(0, QStringLiteral("设备型号"), model);
  row(1, QStringLiteral("设备ID号"), kiv::makeControl<QComboBox>(IDC_DEVICE_ID, this));
  row(2, QStringLiteral("功能选择"), kiv::makeControl<QComboBox>(IDC_FUNCTION, this));
  row(3, QStringLiteral("通道个数"), kiv::makeControl<QComboBox>(IDC_CHANNELS, this));
  auto* reg = kiv::makeControl<QLineEdit>(IDC_REGISTER, this);
  reg->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), reg));
  row(4, QStringLiteral("寄存器地址"), reg);
  grid->setRowStretch(5, 1);
  // activated reports choices made by the user, not selections set from code, which is why
  // OnInitDialog presets the channels and the register itself.
  connect(model, &QComboBox::activated, this, [this] { OnSelchangeModel(); });
  OnInitDialog();
}

void CMakeCmdByDeviceType::OnInitDialog() {
  QComboBox* model = kiv::comboItem(this, IDC_MODEL);
  for (int i = 0; i < kAnalogModelCount; ++i) kiv::addComboItem(model, AnalogModel(i).strName);
  QComboBox* id = kiv::comboItem(this, IDC_DEVICE_ID);
  for (int i = 1; i <= 255; ++i) kiv::addComboItem(id, QString::number(i));
  QComboBox* function = kiv::comboItem(this, IDC_FUNCTION);
  // The sole entry, for display: MakeCommand does not read this box.
  kiv::addComboItem(function, QStringLiteral("AI采集"));
  QComboBox* channels = kiv::comboItem(this, IDC_CHANNELS);
  for (int i = 1; i <= kMaxChannels; ++i) kiv::addComboItem(channels, QString::number(i));
  kiv::setComboSelection(model, 0);
  kiv::setComboSelection(id, 0);
  kiv::setComboSelection(function, 0);
  const SAnalogModel& first = AnalogModel(0);
  kiv::setComboSelection(channels, first.nChannels - 1);  // none for a model without inputs
  kiv::setItemText(this, IDC_REGISTER, QString::number(first.nFirstRegister));
}

void CMakeCmdByDeviceType::OnSelchangeModel() {
  const SAnalogModel& m = AnalogModel(kiv::comboSelection(kiv::comboItem(this, IDC_MODEL)));
  // Eight channels select row 7, which reads "8"; zero channels give -1, which leaves the box
  // without a selection.
  kiv::setComboSelection(kiv::comboItem(this, IDC_CHANNELS), m.nChannels - 1);
  kiv::setItemText(this, IDC_REGISTER, QString::number(m.nFirstRegister));
  const bool has = m.nChannels > 0;
  // Each model change puts the ID back to 1, or clears it for a model without inputs. MakeCommand
  // rejects such a model before it would turn the cleared box into ID 0.
  kiv::setComboSelection(kiv::comboItem(this, IDC_DEVICE_ID), has ? 0 : -1);
  kiv::enableItem(this, IDC_DEVICE_ID, has);
  kiv::enableItem(this, IDC_CHANNELS, has);
}

bool CMakeCmdByDeviceType::MakeCommand(uint8_t out[8], int* length) {
  const SAnalogModel& m = AnalogModel(kiv::comboSelection(kiv::comboItem(this, IDC_MODEL)));
  if (m.nChannels < 1) {
    kiv::appMessageBox(QStringLiteral("错误：此模块不支持AI采集功能！"));
    return false;
  }
  QComboBox* channels = kiv::comboItem(this, IDC_CHANNELS);
  int count = kiv::comboSelection(channels) + 1;
  // The box offers up to 64 whatever the model has. With an 8-channel model, a choice of 12
  // becomes 8 and the box moves to row 7, so the page shows what is requested; no selection (count
  // 0) is replaced likewise. This happens before the register check, so the corrected box stays
  // even when the register is refused.
  if (count < 1 || count > m.nChannels) {
    count = m.nChannels;
    kiv::setComboSelection(channels, count - 1);
  }
  const int deviceId = kiv::comboSelection(kiv::comboItem(this, IDC_DEVICE_ID)) + 1;
  const std::optional<int64_t> first = kiv::CheckStoredItem(this, IDC_REGISTER);  // refused: nothing built
  if (!first) return false;
  return BuildReadRequest(kReadInputRegisters, deviceId, int(*first), m.nRegsPerChannel, count, out, length);
}
