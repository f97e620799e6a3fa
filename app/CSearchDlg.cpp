/*
 * Scans the addresses from a start value up to 255 on one serial port and records each module that
 * answers. Opening the dialog takes or opens the port; the search button then starts a worker
 * thread that asks one address after another. The worker touches no widget itself: it posts
 * progress, sends answers to onMessage and queues the button changes, so the port's module list is
 * changed on the UI thread. m_bRunning and m_stop are the shared stop signals. However the dialog
 * ends, DestroyWindow first waits for the worker and only then gives up the port the worker was
 * using.
 */
#include "app/CSearchDlg.h"

#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CModuleView.h"
#include "app/CCOMInfoDlg.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "platform/Controls.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>


namespace {
namespace search_dlg {

constexpr int IDC_PORT = 1161;
constexpr int IDC_BAUD = 1013;
constexpr int IDC_START_ADDRESS = 1007;
// Also the WPARAM of WM_SEARCH_PROGRESS, telling onMessage which field the number belongs to.
constexpr int IDC_CUR_ADDRESS = 1012;
constexpr int IDC_PROGRESS = 1014;
constexpr int IDC_SEARCH = 1016;
constexpr int IDC_CANCEL = 2591;

// The scan's report of an answering address to its dialog (dialog-internal).
constexpr unsigned WM_SEARCH_ANSWER = WM_USER + 190;

constexpr int kPauseMs = 10;  // between two addresses

// Bits per second of the baud indexes 0..16.
constexpr int kBaudRates[] = {1200,   2400,   4800,   9600,   19200,  38400,  57600,  115200, 128000,
                              153600, 230400, 256000, 460800, 500000, 512000, 600000, 750000};

const QString kModuleTypePort = QStringLiteral("串口");

// The field is made without a parent; the layout gives it to the dialog once the grid is part of
// the dialog's layout.
QLineEdit* ReadOnlyEdit(int id) {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  kiv::setControlId(edit, id);
  return edit;
}

}  // namespace search_dlg
}  // namespace

CSearchDlg::CSearchDlg(QWidget* parent) : QDialog(parent) {
  using namespace search_dlg;
  setWindowTitle(QStringLiteral("查询模块"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* grid = new QGridLayout;
  m_editPort = ReadOnlyEdit(IDC_PORT);
  m_editBaud = ReadOnlyEdit(IDC_BAUD);
  m_editStart = new QLineEdit;
  kiv::setControlId(m_editStart, IDC_START_ADDRESS);
  // Up to five digits pass, so 300 can be typed although the scan ends at 255; OnBnClickedSearch
  // copes with such a start.
  m_editStart->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this));
  m_editCurrent = ReadOnlyEdit(IDC_CUR_ADDRESS);
  grid->addWidget(new QLabel(QStringLiteral("当前串口")), 0, 0);
  grid->addWidget(m_editPort, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("当前速率")), 0, 2);
  grid->addWidget(m_editBaud, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("开始地址")), 1, 0);
  grid->addWidget(m_editStart, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("当前地址")), 1, 2);
  grid->addWidget(m_editCurrent, 1, 3);
  m_progress = new QProgressBar;
  kiv::setControlId(m_progress, IDC_PROGRESS);
  m_progress->setTextVisible(false);
  m_btnSearch = new QPushButton(QStringLiteral("搜寻"));
  kiv::setControlId(m_btnSearch, IDC_SEARCH);
  // Both buttons stay disabled until OnInitDialog holds a port.
  m_btnSearch->setEnabled(false);
  m_btnSearch->setAutoDefault(false);
  m_btnCancel = new QPushButton(QStringLiteral("取消"));
  kiv::setControlId(m_btnCancel, IDC_CANCEL);
  m_btnCancel->setEnabled(false);
  m_btnCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_btnSearch);
  buttons->addWidget(m_btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(m_progress);
  layout->addLayout(buttons);
  // A fixed dialog: the window manager gives it no resize border.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(m_btnSearch, &QPushButton::clicked, this, [this] { OnBnClickedSearch(); });
  connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnBnClickedCancel(); });
  // Must come last: it fills the fields and enables the buttons made above. Its result is not
  // needed here, as a failure shows in the disabled buttons.
  OnInitDialog();
}

// Covers a dialog deleted without done(); after done() the call returns at once.
CSearchDlg::~CSearchDlg() { DestroyWindow(); }

// With save set, only the start address is read, as the other fields are read-only; otherwise all
// four fields are written from the members.
void CSearchDlg::UpdateData(bool save) {
  if (save) {
    m_nStartAddress = kiv::crt::atoi(m_editStart->text());
  } else {
    m_editPort->setText(m_strPort);
    m_editBaud->setText(m_strBaud);
    m_editStart->setText(QString::number(m_nStartAddress));
    m_editCurrent->setText(m_strCurAddress);
  }
}

bool CSearchDlg::OnInitDialog() {
  using namespace search_dlg;
  m_pDoc = theApp.m_pDoc;
  if (!m_pDoc) return false;
  const int baud = m_pDoc->m_nBaudIndex;
  // Index 3 shows 9600; an index outside 0..16 leaves the field empty instead of reading past the
  // table.
  m_strBaud = baud >= 0 && baud < int(std::size(kBaudRates)) ? QString::number(kBaudRates[baud]) : QString();
  m_strPort = QStringLiteral("COM%1").arg(m_pDoc->m_nCurComPort);
  const int com = m_pDoc->m_nComPort;
  m_nComPort = com;

  // An open port keeps the settings it was opened with.
  const auto opened = theApp.m_Ports.OpenOrTakeOver(m_pDoc->line(), kiv::PortRegistry::Reconfigure::Never, false);
  if (!opened.port) {
    AddOperationLog(m_pDoc, kModuleTypePort, com,
                    opened.error == kiv::PortRegistry::OpenError::CreateFailed ? QStringLiteral("打开串口失败")
                                                                               : QStringLiteral("初始化串口对象失败"));
    UpdateData(false);
    return false;
  }
  m_pPort = opened.port;
  // A port that was listed before keeps its own packet display; only a port this call has added
  // gets one set here.
  if (!opened.wasListed) {
    // Packets are shown only when the port settings page shows this port with packets on.
    int show = 0;
    if (m_pDoc->m_pGUIView) {
      if (auto* page = qobject_cast<CCOMInfoDlg*>(m_pDoc->m_pGUIView->GetPortSettingsPage());
          page && page->m_nComPort == com)
        show = page->m_bShowPackets;
    }
    m_pPort->m_PacketMonitor.m_bShowPackets = show;
    m_pPort->ArmPacketEvent(show);
  }
  m_btnSearch->setEnabled(true);
  m_btnCancel->setEnabled(true);
  UpdateData(false);
  return true;
}

void CSearchDlg::OnBnClickedSearch() {
  UpdateData(true);
  // The lower end is capped so that the range stays valid: a start of 300 gives 255..255.
  m_progress->setRange(std::min(m_nStartAddress, kLastAddress), kLastAddress);
  if (m_bRunning) {
    // The scan ends after the address in hand, by itself; the dialog waits for nothing meanwhile
    // and its button comes back when the scan has ended, so a second press starts nothing.
    m_bRunning = 0;
    m_stop.set();
    m_btnSearch->setEnabled(false);
    return;
  }
  // The flag alone is not enough: the worker clears it shortly before its thread ends, and a
  // second scan must not start beside the first.
  if (!m_pPort || (m_pThread && !m_pThread->finished())) return;
  m_pThread = kiv::WaitAndDeleteThread(m_pThread);  // a finished scan's thread object
  m_hDevice = m_pPort->m_hDevice;
  // The worker gets its own copy, because every press, also the one that stops the scan, reads the
  // box into m_nStartAddress again.
  m_nScanStart = m_nStartAddress;
  // An earlier stop may have left the event set, which would cut short the pauses of the new scan.
  m_stop.reset();
  m_bRunning = 1;
  // Created suspended so that m_bAutoDelete is off before the thread can end; this dialog waits on
  // and deletes the object itself.
  m_pThread = kiv::WorkerThread::AfxBeginThread([this] { return SearchThreadProc(this); }, true);
  m_pThread->m_bAutoDelete = false;
  m_pThread->ResumeThread();
}

unsigned CSearchDlg::SearchThreadProc(CSearchDlg* dlg) {
  using namespace search_dlg;
  // Widgets belong to the UI thread, so the change is queued there. The button is the context
  // object of the call: if it is destroyed first, Qt drops the change.
  auto setButton = [dlg](const QString& text) {
    QMetaObject::invokeMethod(
        dlg->m_btnSearch,
        [b = dlg->m_btnSearch, text] {
          b->setText(text);
          b->setEnabled(true);
        },
        Qt::QueuedConnection);
  };
  setButton(QStringLiteral("停止"));
  // Starting at 1, 255 addresses are asked, which costs about 2.5 s in pauses alone. Starting at
  // 300, the body never runs and the button goes straight back to its search text.
  for (int i = dlg->m_nScanStart; i <= kLastAddress; ++i) {
    kiv::postMessage(dlg, WM_SEARCH_PROGRESS, IDC_CUR_ADDRESS, i);
    if (!dlg->m_bRunning) break;
    _QMR8642K_DEVICE_INFO info{};
    int answered = QMR8642K_GetDeviceInfo(dlg->m_hDevice, i, &info);
    // A silent address gets one second try, unless the scan was stopped meanwhile.
    if (!answered && dlg->m_bRunning) answered = QMR8642K_GetDeviceInfo(dlg->m_hDevice, i, &info);
    // Sent, not posted: info lives in this pass of the loop, so the dialog has to finish with the
    // pointer before the worker goes on.
    if (answered && dlg->m_bRunning) kiv::sendMessage(dlg, WM_SEARCH_ANSWER, WPARAM(i), LPARAM(&info));
    dlg->m_stop.wait(kPauseMs);
  }
  setButton(QStringLiteral("搜寻"));
  dlg->m_bRunning = 0;
  return 0;
}

LRESULT CSearchDlg::OnModuleAnswered(int address, const _QMR8642K_DEVICE_INFO* info) {
  // The port may have vanished while the scan ran; then there is nothing to add to.
  CQMR8642K_RS485* port = FindPortByCom(m_nComPort);
  // Comparing the pointer as well catches a port that was closed and opened again under the same
  // COM number.
  if (!port || port != m_pPort) return 0;
  for (const auto& known : port->m_DeviceInfoList) {
    if (known.nAddress == address) return 0;  // found before: skipped silently
  }
  // Copied because info points into the worker's stack and is gone once the send returns.
  _QMR8642K_DEVICE_INFO copy = *info;
  copy.nAddress = address;
  port->m_DeviceInfoList.push_back(copy);
  if (m_pDoc && m_pDoc->m_pModuleView)
    kiv::sendMessage(m_pDoc->m_pModuleView, WM_MODULE_FOUND, WPARAM(info->nAddress), LPARAM(port->m_nComPort));
  return 0;
}

LRESULT CSearchDlg::onMessage(unsigned msg, WPARAM w, LPARAM l) {
  using namespace search_dlg;
  switch (msg) {
    case WM_SEARCH_PROGRESS:
      if (w == IDC_CUR_ADDRESS) {
        m_strCurAddress = QString::number(l);
        m_editCurrent->setText(m_strCurAddress);
        m_progress->setValue(int(l));
      }
      return 0;
    case WM_SEARCH_ANSWER:
      return OnModuleAnswered(int(w), reinterpret_cast<const _QMR8642K_DEVICE_INFO*>(l));
    default:
      return 0;
  }
}

void CSearchDlg::OnBnClickedCancel() {
  if (m_bRunning) {
    m_bRunning = 0;
    m_stop.set();
    m_btnCancel->setEnabled(false);
  }
  // reject() ends in done(), which calls DestroyWindow before the dialog closes.
  reject();  // the dialog's end waits for the scan
}

// Both tests are needed, since the flag falls a moment before the thread has finished.
bool CSearchDlg::IsIdle() const { return !m_bRunning && (!m_pThread || m_pThread->finished()); }

void CSearchDlg::done(int result) {
  DestroyWindow();
  QDialog::done(result);
}

// The order matters: stop signals, then the wait for the thread, then the port. Closing the port
// earlier would take the device handle away from a call still using it.
void CSearchDlg::DestroyWindow() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  m_bRunning = 0;
  m_stop.set();
  if (m_pThread && !m_pThread->finished()) {
    // Until the call in hand has ended (up to the line's time-out) the dialog takes no keys nor
    // clicks: nothing typed lands in a dialog that is closing.
    setEnabled(false);
    m_pThread = kiv::WaitAndDeleteThread(m_pThread);
    setEnabled(true);
  }
  m_pThread = kiv::WaitAndDeleteThread(m_pThread);
  if (!m_pPort) return;
  CQMR8642K_RS485* port = FindPortByCom(m_nComPort);
  // Only the very object this dialog worked with is offered for closing, not a later one with the
  // same number.
  if (port && port == m_pPort) theApp.m_Ports.CloseIfUnused(port);
  m_pPort = nullptr;
  if (m_pDoc && m_pDoc->m_pGUIView && m_pDoc->m_pGUIView->GetPortSettingsPage())
    m_pDoc->m_pGUIView->RefreshPortSettingsPage();
}
