/*
 * Lets the user choose line settings and a module address, puts a serial port into use with them,
 * and then writes a single register of the module at that address. The constructor builds the
 * controls and runs OnInitDialog, which either locks the whole form because the current port
 * already has modules, or leaves it ready for OnOpenPort. OnOpenPort fills m_pPort, m_nComPort and
 * m_nAddress, which OnSetChannelCount and OnClosePort later rely on. However the dialog ends,
 * DestroyWindow runs and gives back a port that m_bOwnPort marks as the dialog's own.
 */
#include "app/CShellFunctions.h"

#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/LineSettingsControls.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/StoredValue.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
constexpr int kAllBaudRates = 17;
// Boxes locked while a port is in use. The address box is among them, so m_nAddress, read once on
// opening, keeps matching what is shown.
constexpr int kSettingBoxes[] = {linebox::IDC_COM,       CShellFunctions::IDC_ADDRESS, linebox::IDC_BAUD,
                                 linebox::IDC_DATA_BITS, linebox::IDC_STOP_BITS,       linebox::IDC_PARITY,
                                 linebox::IDC_FLOW,      linebox::IDC_TIMEOUT,         CShellFunctions::IDC_OPEN};
}  // namespace

CShellFunctions::CShellFunctions(QWidget* parent) : QDialog(parent) {
  m_nComPort = 0;  // no port chosen yet
  setWindowTitle(QStringLiteral("内部工厂功能"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* root = new QVBoxLayout(this);
  auto* portGroup = new QGroupBox(QStringLiteral("串口设置"), this);
  linebox::Build(portGroup);
  // The cast is unchecked: linebox::Build must leave a QGridLayout on the group. rowCount() then
  // gives the first free row, so the address and the buttons land below the line settings.
  auto* grid = static_cast<QGridLayout*>(portGroup->layout());
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(QStringLiteral("设备ID号"), portGroup), row, 0);
  grid->addWidget(kiv::makeControl<QComboBox>(IDC_ADDRESS, portGroup), row, 1);
  auto* buttons = new QHBoxLayout;
  // The int casts give both pairs the same type, which the braced list needs to be iterated.
  for (auto [id, text] : {std::pair{int(IDC_OPEN), QStringLiteral("打开")}, std::pair{int(IDC_CLOSE), QStringLiteral("关闭")}}) {
    auto* b = kiv::makeControl<QPushButton>(id, text, portGroup);
    // Without this, Enter in an edit of the dialog could press the button, since push buttons in a
    // QDialog are auto-default.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  grid->addLayout(buttons, row + 1, 0, 1, 3);
  root->addWidget(portGroup);

  auto* channelGroup = new QGroupBox(QStringLiteral("3394"), this);
  auto* channelRow = new QHBoxLayout(channelGroup);
  channelRow->addWidget(new QLabel(QStringLiteral("通道数"), channelGroup));
  auto* channels = kiv::makeControl<QLineEdit>(IDC_CHANNELS, channelGroup);
  // Accepts digits only, at most ten, and also an empty edit; the value itself is checked when it
  // is written.
  channels->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), channels));
  channelRow->addWidget(channels, 1);
  auto* set = kiv::makeControl<QPushButton>(IDC_SET_CHANNELS, QStringLiteral("设置"), channelGroup);
  set->setAutoDefault(false);
  channelRow->addWidget(set);
  root->addWidget(channelGroup);

  auto onClick = [this](int id, auto fn) { kiv::onClicked(this, id, fn); };
  onClick(IDC_OPEN, [this] { OnOpenPort(); });
  onClick(IDC_CLOSE, [this] { OnClosePort(); });
  onClick(IDC_SET_CHANNELS, [this] { OnSetChannelCount(); });
  // Must come last: it finds the controls by their ids, so they have to exist by then.
  OnInitDialog();
}

CShellFunctions::~CShellFunctions() { DestroyWindow(); }

void CShellFunctions::OnInitDialog() {
  m_pDoc = theApp.m_pDoc;
  m_nComPort = m_pDoc ? m_pDoc->m_nCurComPort : 0;
  CQMR8642K_RS485* port = FindPortByCom(m_nComPort);
  // Only a port with modules counts as busy. An open port without modules leaves the form usable
  // and can be taken over by OnOpenPort.
  if (port && !port->m_DeviceInfoList.empty()) {
    m_bPortBusy = 1;
    m_pPort = port;
    kiv::appMessageBox(QStringLiteral("串口已被打开，请关闭串口再重新设置！"));
    m_nBaudIndex = port->m_nBaudIndex;
    m_nParityIndex = port->m_nParityIndex;
    m_nTimeout = port->m_nTimeout;
    FillSettings(m_nAddress, m_nComPort, m_nBaudIndex, m_nParityIndex, m_nTimeout);
    EnableSettings(false);
    // EnableSettings(false) has just enabled the close button, so it is switched off again here; a
    // busy port is for viewing only.
    for (int id : {int(IDC_CLOSE), int(IDC_CHANNELS), int(IDC_SET_CHANNELS)}) kiv::enableItem(this, id, false);
    return;
  }
  FillSettings(m_nAddress, 1, m_nBaudIndex, m_nParityIndex, m_nTimeout);
  EnableSettings(true);
  kiv::enableItem(this, IDC_CHANNELS, false);
  kiv::enableItem(this, IDC_SET_CHANNELS, false);
}

void CShellFunctions::FillSettings(int addressIndex, int comPort, int baudIndex, int parityIndex, int timeout) {
  linebox::Fill(this, kAllBaudRates);
  QComboBox* address = kiv::comboItem(this, IDC_ADDRESS);
  address->clear();
  // Item i sits at index i - 1, which is why OnOpenPort adds 1 to the selection.
  for (int i = 1; i <= 255; ++i) kiv::addComboItem(address, QString::number(i));
  kiv::setComboSelection(address, addressIndex);
  linebox::Show(this, comPort, baudIndex, m_nDataBitsIndex, m_nStopBitsIndex, parityIndex, m_nFlowControlIndex,
                timeout);
}

void CShellFunctions::EnableSettings(bool enable) {
  for (int id : kSettingBoxes) kiv::enableItem(this, id, enable);
  // The close button is the reverse of the settings: either a port can be set up or the one in use
  // can be closed.
  kiv::enableItem(this, IDC_CLOSE, !enable);
}

void CShellFunctions::OnOpenPort() {
  if (m_bPortBusy || m_pPort) return;
  const std::optional<kiv::LineSettings> typed = linebox::Read(this);
  if (!typed) return;  // a time-out that is no number: nothing opened
  kiv::LineSettings line = *typed;
  line.m_nPacketGap = 1;  // the object tells the gap in force

  // A COM number already in the port list is taken over, never opened a second time; its line
  // settings change only while no module relies on them.
  const auto opened =
      theApp.m_Ports.OpenOrTakeOver(line, kiv::PortRegistry::Reconfigure::IfNoModules, /*keepOnInitFailure=*/true);
  if (opened.error == kiv::PortRegistry::OpenError::CreateFailed) {
    AddOperationLog(m_pDoc, QStringLiteral("串口"), line.m_nComPort, QStringLiteral("打开串口失败"));
    EnableSettings(true);
    return;
  }
  // A failed initialisation is reported but does not stop the opening, because keepOnInitFailure
  // leaves the port object in place for the lines below.
  if (opened.error == kiv::PortRegistry::OpenError::InitFailed) kiv::appMessageBox(QStringLiteral("初始化串口出错"));
  CQMR8642K_RS485* port = opened.port;
  m_pPort = port;
  m_bOwnPort = opened.configured;
  EnableSettings(false);
  kiv::enableItem(this, IDC_CHANNELS, true);
  kiv::enableItem(this, IDC_SET_CHANNELS, true);
  // Read back from the port object instead of the boxes, as a port taken over with modules keeps
  // its own settings.
  m_nComPort = port->m_nComPort;
  m_nBaudIndex = port->m_nBaudIndex;
  m_nParityIndex = port->m_nParityIndex;
  m_nTimeout = port->m_nTimeout;
  // Turns the list index into the module address: picking "5" gives selection 4 and address 5.
  m_nAddress = kiv::comboSelection(kiv::comboItem(this, IDC_ADDRESS)) + 1;
}

void CShellFunctions::OnClosePort() {
  if (m_bPortBusy) return;
  CQMR8642K_RS485* port = FindPortByCom(m_nComPort);
  if (!port) return;
  // Checked at the moment of closing, since modules may have been added to the port after the
  // dialog opened it.
  if (!port->m_DeviceInfoList.empty()) {
    kiv::appMessageBox(QStringLiteral("该串口底下存在设备，此处无权关闭串口"));
    return;
  }
  ClosePortObject(port);
  // The pointer must not outlive the closed port. Clearing it also lets OnOpenPort run again, and
  // clearing m_bOwnPort leaves DestroyWindow nothing to close.
  m_pPort = nullptr;
  m_bOwnPort = false;
  EnableSettings(true);
  kiv::enableItem(this, IDC_CHANNELS, false);
  kiv::enableItem(this, IDC_SET_CHANNELS, false);
}

void CShellFunctions::OnSetChannelCount() {
  if (!m_pPort) return;
  const std::optional<int64_t> typed = kiv::CheckStoredItem(this, IDC_CHANNELS);  // one register
  if (!typed) return;
  const uint16_t value = uint16_t(*typed);
  // Sends a single register through the multi-register write, to the address fixed when the port
  // was opened.
  if (!QMR8642K_WriteMultiRegsUInt16(m_pPort->m_hDevice, m_nAddress, kChannelCountRegister, 1, &value))
    kiv::appMessageBox(QStringLiteral("设置通道失败"));
}

void CShellFunctions::OnClose() {
  OnClosePort();
  done(QDialog::Rejected);
}

void CShellFunctions::closeEvent(QCloseEvent* event) {
  event->accept();
  OnClose();
}

void CShellFunctions::done(int result) {
  // QDialog's accept() and reject() come straight here without OnClosePort, so the port is
  // released before the base class ends the dialog.
  DestroyWindow();
  QDialog::done(result);
}

void CShellFunctions::DestroyWindow() {
  // Both done() and the destructor call this; the flag makes the second call do nothing.
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  if (m_bOwnPort && !m_bPortBusy) {
    CQMR8642K_RS485* port = FindPortByCom(m_nComPort);
    // The port is looked up again and compared with m_pPort before use, so a pointer whose port
    // has meanwhile been removed from the list is never followed.
    if (port && port == m_pPort) theApp.m_Ports.CloseIfUnused(port);
  }
  m_pPort = nullptr;
}
