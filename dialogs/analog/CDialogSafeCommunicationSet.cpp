#include "dialogs/analog/CDialogSafeCommunicationSet.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/CBatchList.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
namespace dialog_safe_communication_set {

// The time edit in its row; the dialog's own buttons sit below.
kiv::SafeTimeRow SafeTimeRowOf(int timeRegister) {
  return {.call = kiv::SafeTimeCall::Register, .reg = timeRegister, .editId = CDialogSafeCommunicationSet::IDC_TIME,
          .buttonId = 0, .editWidth = 60, .success = "设置安全通信时间成功"};
}

}  // namespace dialog_safe_communication_set
}  // namespace

CDialogSafeCommunicationSet::Registers CDialogSafeCommunicationSet::RegistersOf(uint32_t deviceType) {
  switch (deviceType) {
    case 0x3201: return {576, 0};
    case 0x3905: case 0x3981: case 0x3672A: return {514, 513};
    default: return {514, 0};
  }
}

CDialogSafeCommunicationSet::CDialogSafeCommunicationSet(int nAddress, uint32_t nDeviceType, CQMR8642K_RS485* pPort,
                                                         const QString& strModel, QWidget* parent)
    : QDialog(parent), m_nAddress(nAddress), m_nDeviceType(nDeviceType), m_pPort(pPort), m_strModel(strModel),
      m_Regs(RegistersOf(nDeviceType)),
      m_Get(this, {IDC_GET, IDC_SET}, &ReadSettings, [this](const QString& text) { Log(text); },
            [this](const Got& got) { ShowSettings(got); }) {
  using namespace dialog_safe_communication_set;
  setWindowTitle(QStringLiteral("设备安全通信参数设置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  QLineEdit* time = kiv::safeTimeRow(grid, 0, this, SafeTimeRowOf(m_Regs.time)).edit;
  time->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), time));
  auto* mode = kiv::makeControl<QComboBox>(IDC_MODE, this);
  kiv::addComboItem(mode, QStringLiteral("超时后复位"), 0);
  kiv::addComboItem(mode, QStringLiteral("超时后输出安全状态"), 1);
  auto* modeLabel = kiv::makeControl<QLabel>(IDC_MODE_LABEL, QStringLiteral("安全通信模式"), this);
  grid->addWidget(modeLabel, 1, 0);
  grid->addWidget(mode, 1, 1, 1, 2);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(kiv::form::button(IDC_GET, QStringLiteral("获取"), this));
  buttons->addWidget(kiv::form::button(IDC_SET, QStringLiteral("设置"), this));
  layout->addLayout(buttons);
  layout->addWidget(new QLabel(QStringLiteral("*1. 模块超过此时间没有跟主机通信成功，默认为复位模块."), this));
  layout->addWidget(new QLabel(QStringLiteral("*2. 取值：禁用=0 使能范围=5~65535."), this));
  kiv::onClicked(this, IDC_GET, [this] { OnBnClickedGet(); });
  kiv::onClicked(this, IDC_SET, [this] { OnBnClickedSet(); });
}

void CDialogSafeCommunicationSet::Log(const QString& text) const {
  kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text);
}

int32_t CDialogSafeCommunicationSet::Handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

bool CDialogSafeCommunicationSet::OnInitDialog() {
  kiv::setComboSelection(kiv::comboItem(this, IDC_MODE), -1);  // until the module gives it
  if (!m_Regs.mode) {
    kiv::enableItem(this, IDC_MODE_LABEL, false);
    kiv::enableItem(this, IDC_MODE, false);
  }
  OnBnClickedGet();
  return true;
}

void CDialogSafeCommunicationSet::OnOK() { accept(); }

int CDialogSafeCommunicationSet::DoModal() {
  OnInitDialog();
  return exec();
}

// The reads run on a worker, so the window opens and stays usable with a silent module; 获取 and
// 设置 wait for them.
void CDialogSafeCommunicationSet::OnBnClickedGet() {
  m_Get.start({Handle(), m_nAddress, m_Regs, kiv::isItemEnabled(this, IDC_MODE)});
}

// The mode is asked only after the time came; each press logs what it got, in the reads' order
// (also when the window has closed meanwhile).
CDialogSafeCommunicationSet::Got CDialogSafeCommunicationSet::ReadSettings(const GetJob& job, kiv::WorkerCycle& cycle) {
  using namespace dialog_safe_communication_set;
  Got got;
  int32_t time = 0;
  if (!kiv::ReadSafeTime(job.handle, job.address, SafeTimeRowOf(job.regs.time), &time)) {
    cycle.log(QStringLiteral("获取安全通信时间失败"));
    return got;
  }
  got.time = time;
  cycle.log(QStringLiteral("获取安全通信时间成功"));
  if (!job.mode) return got;
  int32_t mode = 0;
  if (!QMR8642K_GetDevSafeTime_Addr(job.handle, job.address, job.regs.mode, &mode)) {
    cycle.log(QStringLiteral("获取安全通信模式失败"));
    return got;
  }
  got.mode = mode;
  cycle.log(QStringLiteral("获取安全通信模式成功"));
  return got;
}

void CDialogSafeCommunicationSet::ShowSettings(const Got& got) {
  if (!got.time) return;
  m_nTime = *got.time;
  kiv::setItemInt(this, IDC_TIME, m_nTime);
  if (got.mode) kiv::setComboSelection(kiv::comboItem(this, IDC_MODE), *got.mode);
}

// The time is written as typed (0 disables it) when the register holds it; a refused text (empty,
// past 65535) writes neither the time nor the mode, and the edit shows the last time again.
void CDialogSafeCommunicationSet::OnBnClickedSet() {
  using namespace dialog_safe_communication_set;
  if (IsReading()) return;
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, SafeTimeRowOf(m_Regs.time), [this](const QString& t) { Log(t); },
                       m_nTime < 0 ? kiv::ReadValue<int32_t>() : kiv::ReadOf(m_nTime));
  if (w.outcome == kiv::SafeTimeWrite::Refused) {
    kiv::setItemText(this, IDC_TIME, m_nTime < 0 ? QString() : QString::number(m_nTime));
    return;
  }
  if (w.held) m_nTime = w.held.Value();  // written, or what the module holds after a refusal
  if (!m_Regs.mode) return;
  const int mode = kiv::comboSelection(kiv::comboItem(this, IDC_MODE));
  if (mode < 0) {  // neither read nor chosen: not written
    Log(kiv::batch::NotSetText({}, "安全通信模式"));
    return;
  }
  Log(QMR8642K_SetDevSafeTime_Addr(Handle(), m_nAddress, m_Regs.mode, mode) ? QStringLiteral("设置安全通信模式成功")
                                                                           : QStringLiteral("设置安全通信模式失败"));
}
