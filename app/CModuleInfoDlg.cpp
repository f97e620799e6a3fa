/*
 * Runs a modal dialog on one module's data and sends the user's changes to the module through the
 * device library. The constructor keeps two copies of the data: m_Info stays as it was when the
 * dialog opened and supplies the address the module is called at, while m_NewInfo collects the
 * edited values. UpdateData moves values between the widgets and the members, and OperationsOf
 * decides which extra buttons are enabled and which reboot call is used. The button handlers look
 * the port up again by COM number before they talk to the module.
 */
#include "app/CModuleInfoDlg.h"

#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "pages/base/StoredValue.h"
#include "platform/Controls.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>


namespace {
namespace module_info_dlg {

constexpr int IDC_COM = 1019;
constexpr int IDC_TYPE = 1017;
constexpr int IDC_ADDRESS = 1018;
constexpr int IDC_BAUD = 1022;
constexpr int IDC_FIRMWARE = 1020;
constexpr int IDC_FORMAT_CHECK = 1705;
constexpr int IDC_FORMAT = 1003;
constexpr int IDC_MODIFY = 1021;
constexpr int IDC_CANCEL = 2;
constexpr int IDC_REBOOT = 1351;
constexpr int IDC_RESET = 1563;

constexpr int kMinAddress = 1, kMaxAddress = 255;
constexpr int kRebootRegister = 515;
constexpr int kNoFormat = 255;           // the module has no selectable format
constexpr int kFastestBaudOf3449S2 = 7;  // 115.2 kbps
// A successful change on this type raises no message box.
constexpr uint32_t kSilentModifyType = 0x3401;

// The position in this table is the baud index held in the device info, so the order must not
// change: index 3 is 9600 bps and index 7 is 115.2 kbps.
const char* const kBaudTexts[] = {"1200 bps",   "2400 bps",   "4800 bps",   "9600 bps",  "19.2 kbps", "38.4 kbps",
                                  "57.6 kbps",  "115.2 kbps", "128 kbps",   "153.6 kbps", "230.4 kbps", "256 kbps",
                                  "460.8 kbps", "500 kbps",   "512 kbps",   "600 kbps",  "750 kbps"};

// Keeps the low byte only, so a caller shifts the wanted byte down first: suffix 0x5332 gives 'S'
// after a shift by 8 and '2' without one.
char SuffixChar(uint32_t byte) { return char(byte & 0xFF); }

// The module's node text as the tree shows it.
QString NodeTextOf(const _QMR8642K_DEVICE_INFO& info) {
  return ModuleNodeText(info.nAddress, uint32_t(info.nDeviceType), uint32_t(info.nModelSuffix),
                        uint32_t(info.nSeriesTag));
}

template <typename T>
bool OneOf(T value, std::initializer_list<T> list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A model row matches on the module's 16-bit type field or on the tree's code of the module.
bool TypeIs(const _QMR8642K_DEVICE_INFO& info, DeviceTypeCode code, std::initializer_list<uint32_t> list) {
  // One list may mix both kinds of value, as in 0x3735 next to 0x22CF4BD4; a hit on either side is
  // enough.
  return OneOf(uint32_t(info.nDeviceType), list) || OneOf(code, list);
}

QLineEdit* ReadOnlyEdit(int id) {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  kiv::setControlId(edit, id);
  return edit;
}

QPushButton* Button(const QString& text, int id) {
  auto* button = new QPushButton(text);
  kiv::setControlId(button, id);
  return button;
}

}  // namespace module_info_dlg
}  // namespace

QString CModuleInfoDlg::ModelTextOf(const _QMR8642K_DEVICE_INFO& info) {
  using namespace module_info_dlg;
  // Built from the same node text the tree uses, so the model comparisons in this dialog follow
  // the tree's naming.
  return QStringLiteral("QMR-") + ModelPart(NodeTextOf(info));
}

// Works from the device info alone, without asking the module. A model is recognised by its type
// field, by the tree's type code or by its model text, because some variants differ in only one of
// them. Reset is granted only together with reboot.
CModuleInfoDlg::Operations CModuleInfoDlg::OperationsOf(const _QMR8642K_DEVICE_INFO& info) {
  using namespace module_info_dlg;
  const DeviceTypeCode code = DeviceTypeCodeOfNode(NodeTextOf(info));
  const QString model = ModelTextOf(info);
  const uint32_t type = uint32_t(info.nDeviceType);
  const uint32_t suffix = uint32_t(info.nModelSuffix);
  auto textIs = [&model](std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&model](const char* t) { return model == QLatin1String(t); });
  };

  Operations ops;
  // For type 0x3769 the suffix decides: 0x4220 does not match here, other suffixes do. The u
  // suffixes make the list deduce as uint32_t like type; plain int literals would not compile with
  // OneOf.
  if (type == 0x3184 || (type == 0x3769 && suffix != 0x4220) || OneOf(type, {0x3575u, 0x38F5u, 0x3977u, 0x3342u, 0x3481u}) ||
      textIs({"QMR-339D-K", "QMR-339D-A", "QMR-3204S2"}) || TypeIs(info, code, {0x3735, 0x3107, 0x22CF4BD4}) ||
      textIs({"QMR-3850N"})) {
    ops.reboot = ops.reset = true;
  } else if (textIs({"QMR-3170DA", "QMR-3142"}) ||
             TypeIs(info, code, {0x3622, 0x3905, 0x3681A, 0x3681B, 0x237ED084, 0x237EBFA1, 0xC8CEE59C, 0xC8CEE5BD,
                                 0x339D})) {
    // Reached only when the first test failed, so the order matters: QMR-339D-K and QMR-339D-A
    // have already received reset as well, while a 0x339D module with another model text gets
    // reboot alone.
    ops.reboot = true;
  }
  // This selects the reboot call and does not enable the button by itself. Types 0x3622 and
  // 0x339D, for example, may reboot but are not listed here, so they take the plain call.
  ops.rebootByRegister = textIs({"QMR-3170DA", "QMR-3142"}) ||
                         TypeIs(info, code, {0x3905, 0x3681, 0x3681A, 0x3681B, 0x237EBFA1, 0x237ED084, 0xC8CEE59C,
                                             0xC8CEE5BD});
  return ops;
}

// The info arrives by value, so the dialog does not depend on the port's list entry while it is
// open. m_NewInfo starts as a full copy, which sends the fields the user cannot edit back with
// their old values.
CModuleInfoDlg::CModuleInfoDlg(int nComPort, _QMR8642K_DEVICE_INFO info, QWidget* parent)
    : QDialog(parent), m_nComPort(nComPort), m_Info(info), m_NewInfo(info) {
  using namespace module_info_dlg;
  m_strCom = QStringLiteral("COM%1").arg(nComPort);
  char type[48];
  // Type 0x3449 with suffix 0x5332 becomes "QMR-3449S2". A zero suffix byte writes a terminator,
  // and the text ends there.
  std::snprintf(type, sizeof type, "QMR-%02x%c%c", unsigned(info.nDeviceType), SuffixChar(info.nModelSuffix >> 8),
                SuffixChar(info.nModelSuffix));
  m_strType = QString::fromLatin1(type);
  m_strModel = ModelTextOf(info);
  const unsigned fw = unsigned(info.nFirmwareVersion);
  // The low three hex digits are the version, so 0x0123 shows as V1.23; higher bits are ignored.
  m_strFirmware = QString::asprintf("V%X.%X%X", (fw >> 8) & 0xF, (fw >> 4) & 0xF, fw & 0xF);
  m_nAddress = info.nAddress;
  m_nBaudIndex = info.nBaudIndex;
  m_nFormatIndex = info.nCommFormat;

  setWindowTitle(QStringLiteral("基础操作"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  m_editCom = ReadOnlyEdit(IDC_COM);
  m_editType = ReadOnlyEdit(IDC_TYPE);
  m_editAddress = new QLineEdit;
  kiv::setControlId(m_editAddress, IDC_ADDRESS);
  // Limits typing to at most five digits without a sign and lets the field be empty while it is
  // edited. The range is checked in OnEnChangeAddress and OnBnClickedModify.
  m_editAddress->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this));
  m_comboBaud = new QComboBox;
  kiv::setControlId(m_comboBaud, IDC_BAUD);
  m_editFirmware = ReadOnlyEdit(IDC_FIRMWARE);
  m_checkFormat = new QCheckBox;
  kiv::setControlId(m_checkFormat, IDC_FORMAT_CHECK);
  m_comboFormat = new QComboBox;
  kiv::setControlId(m_comboFormat, IDC_FORMAT);
  m_comboFormat->addItems({QStringLiteral("8N"), QStringLiteral("8E"), QStringLiteral("8O")});
  m_btnModify = Button(QStringLiteral("修改"), IDC_MODIFY);
  m_btnCancel = Button(QStringLiteral("取消"), IDC_CANCEL);
  m_btnReboot = Button(QStringLiteral("重启"), IDC_REBOOT);
  m_btnReset = Button(QStringLiteral("恢复出厂"), IDC_RESET);

  auto* info_box = new QGroupBox(QStringLiteral("模块信息"));
  auto* grid = new QGridLayout(info_box);
  grid->addWidget(new QLabel(QStringLiteral("串口号")), 0, 0);
  grid->addWidget(m_editCom, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("模块类型")), 0, 2);
  grid->addWidget(m_editType, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("模块地址")), 1, 0);
  auto* address = new QHBoxLayout;
  address->addWidget(m_editAddress);
  address->addWidget(new QLabel(QStringLiteral("(十进制)")));
  grid->addLayout(address, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("波特率")), 1, 2);
  grid->addWidget(m_comboBaud, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("固件版本")), 2, 0);
  grid->addWidget(m_editFirmware, 2, 1);
  auto* format = new QHBoxLayout;
  format->addWidget(m_checkFormat);
  format->addWidget(new QLabel(QStringLiteral("通讯格式")));
  grid->addLayout(format, 2, 2);
  grid->addWidget(m_comboFormat, 2, 3);
  auto* modify = new QHBoxLayout;
  modify->addStretch();
  modify->addWidget(m_btnModify);
  modify->addWidget(m_btnCancel);
  grid->addLayout(modify, 3, 0, 1, 4);

  auto* other = new QGroupBox(QStringLiteral("其它操作"));
  auto* otherLayout = new QHBoxLayout(other);
  otherLayout->addWidget(m_btnReboot);
  otherLayout->addWidget(m_btnReset);
  otherLayout->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(info_box);
  layout->addWidget(other);
  // A fixed dialog: the window manager gives it no resize border.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Runs before the connections are made, so filling the widgets calls none of the handlers below.
  OnInitDialog();
  connect(m_editAddress, &QLineEdit::textChanged, this, [this] { OnEnChangeAddress(); });
  connect(m_checkFormat, &QCheckBox::clicked, this, [this] { OnBnClickedFormat(); });
  connect(m_btnModify, &QPushButton::clicked, this, [this] { OnBnClickedModify(); });
  connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_btnReboot, &QPushButton::clicked, this, [this] { OnBnClickedReboot(); });
  connect(m_btnReset, &QPushButton::clicked, this, [this] { OnBnClickedReset(); });
}

// The baud list has to be filled and the format index settled before UpdateData(false), which
// selects rows in both combo boxes.
void CModuleInfoDlg::OnInitDialog() {
  using namespace module_info_dlg;
  for (const char* text : kBaudTexts) m_comboBaud->addItem(QString::fromLatin1(text));
  m_pDoc = theApp.m_pDoc;
  // 0 to 2 are the rows 8N, 8E and 8O. Another value, such as 255, locks both format controls and
  // parks the combo on row 0; m_bFormat stays 0, so Modify sends kNoFormat and not that row.
  if (m_nFormatIndex >= 0 && m_nFormatIndex <= 2) {
    m_comboFormat->setEnabled(true);
    m_bFormat = 1;
  } else {
    m_comboFormat->setEnabled(false);
    m_checkFormat->setEnabled(false);
    m_bFormat = 0;
    m_nFormatIndex = 0;
  }
  const Operations ops = OperationsOf(m_Info);
  m_btnReboot->setEnabled(ops.reboot);
  m_btnReset->setEnabled(ops.reset);
  m_pPort = FindPortByCom(m_nComPort);
  UpdateData(false);
}

// True reads the widgets into the members, false writes the members to the widgets.
void CModuleInfoDlg::UpdateData(bool save) {
  if (save) {
    m_nAddress = kiv::crt::atoi(m_editAddress->text());
    m_nBaudIndex = m_comboBaud->currentIndex();
    m_nFormatIndex = m_comboFormat->currentIndex();
    m_bFormat = m_checkFormat->isChecked() ? 1 : 0;
  } else {
    m_editCom->setText(m_strCom);
    m_editType->setText(m_strType);
    m_editFirmware->setText(m_strFirmware);
    // Without the blocker, setText would run OnEnChangeAddress for a value the user did not type.
    const QSignalBlocker block(m_editAddress);
    m_editAddress->setText(QString::number(m_nAddress));
    // The table has 17 rows, so 0 to 16 select one; an index outside it leaves the combo blank.
    m_comboBaud->setCurrentIndex(m_nBaudIndex >= 0 && m_nBaudIndex < m_comboBaud->count() ? m_nBaudIndex : -1);
    m_comboFormat->setCurrentIndex(m_nFormatIndex);
    m_checkFormat->setChecked(m_bFormat != 0);
  }
}

void CModuleInfoDlg::OnEnChangeAddress() {
  using namespace module_info_dlg;
  const std::optional<int32_t> typed = kiv::TypedInteger(m_editAddress->text());
  if (typed && *typed > kMaxAddress) {
    kiv::appMessageBox(QStringLiteral("模块地址最大不能超过255"));
    // setText enters this handler again with 255, which passes the test. The outer call still
    // holds the typed number, say 300, and std::min below brings that to 255 too.
    m_editAddress->setText(QString::number(kMaxAddress));
  }
  // The lower limit is left to Modify, so the user can clear the field and type a new number.
  if (typed) m_nAddress = std::min(*typed, kMaxAddress);
}

void CModuleInfoDlg::OnBnClickedFormat() {
  m_bFormat = m_checkFormat->isChecked() ? 1 : 0;
  m_comboFormat->setEnabled(m_bFormat != 0);
}

void CModuleInfoDlg::OnBnClickedModify() {
  using namespace module_info_dlg;
  // 0 is every module's (broadcast) address: a module moved there no longer answers.
  const std::optional<int64_t> address = kiv::CheckStoredValue(this, m_editAddress->text(), {kMinAddress, kMaxAddress});
  // Without an address from 1 to 255 nothing is sent and the dialog stays open.
  if (!address) return;
  UpdateData(true);
  // The checked value replaces the one UpdateData parsed from the same field.
  m_nAddress = int(*address);
  // Index 7 is still accepted; 8 (128 kbps) and above are refused before anything is sent.
  if (m_strModel == QLatin1String("QMR-3449S2") && m_nBaudIndex > kFastestBaudOf3449S2) {
    kiv::appMessageBox(QStringLiteral("本版卡不支持115200以上波特率"));
    return;
  }
  // The port may have been closed while the dialog was open, so the pointer from OnInitDialog is
  // not reused.
  m_pPort = FindPortByCom(m_nComPort);
  if (!m_pPort) {
    kiv::appMessageBox(QStringLiteral("Error：未查到此设备信息"));
    return;
  }
  m_NewInfo.nCommFormat = m_bFormat ? m_nFormatIndex : kNoFormat;
  m_NewInfo.nAddress = m_nAddress;
  m_NewInfo.nBaudIndex = m_nBaudIndex;
  m_NewInfo.nFirmwareVersion = m_Info.nFirmwareVersion;
  // The tree's delete entry reads this flag, so it is disabled until the exchange is over.
  if (m_pDoc) m_pDoc->m_bCanDeleteModule = 0;
  // Addressed to the old address, where the module still listens; the new one travels inside
  // m_NewInfo.
  if (QMR8642K_SetDeviceInfo(m_pPort->m_hDevice, m_Info.nAddress, &m_NewInfo)) {
    if (uint32_t(m_Info.nDeviceType) != kSilentModifyType)
      kiv::appMessageBox(QStringLiteral("修改成功,请重新搜索模块!"));
  } else {
    AddOperationLog(m_pDoc, m_strType, m_Info.nAddress, QStringLiteral("设置模块信息失败,请确认模块是否支持校验!!"));
  }
  if (m_pDoc) m_pDoc->m_bCanDeleteModule = 1;
  // Closes after a failure too. The tree keeps the old address and settings, hence the request for
  // a new search on success.
  accept();
}

void CModuleInfoDlg::OnBnClickedReset() {
  m_pPort = FindPortByCom(m_nComPort);
  // Without a port object the handle is -1, and the library's result alone chooses the message.
  const int32_t handle = m_pPort ? m_pPort->m_hDevice : -1;
  if (QMR8642K_ResetDevice(handle, m_Info.nAddress, 1))
    kiv::appMessageBox(QStringLiteral("设备恢复出厂设置成功，请重新搜索设备！"));
  else
    kiv::appMessageBox(QStringLiteral("设备恢复出厂设置失败，请确认问题！"));
}

void CModuleInfoDlg::OnBnClickedReboot() {
  using namespace module_info_dlg;
  m_pPort = FindPortByCom(m_nComPort);
  const int32_t handle = m_pPort ? m_pPort->m_hDevice : -1;
  // A 0x3905 module is rebooted through register 515, a 0x3622 module by the plain call.
  const int32_t done = OperationsOf(m_Info).rebootByRegister
                           ? QMR8642K_RebootDevice_Addr(handle, m_Info.nAddress, kRebootRegister, 1)
                           : QMR8642K_RebootDevice(handle, m_Info.nAddress, 1);
  if (done)
    kiv::appMessageBox(QStringLiteral("设备重启成功，请重新搜索设备！"));
  else
    kiv::appMessageBox(QStringLiteral("设备重启失败，请确认问题！"));
}
