#include "pages/later_series/CAnalogSwitchPage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/CDlgParam.h"
#include "pages/later_series/CSwitchTabDlg.h"
#include "pages/later_series/RelayRecordReads.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QHBoxLayout>
#include <QTabWidget>

#include <algorithm>

namespace {
namespace analog_switch_page {

using kiv::later_series::SSwitchStart;
using kiv::later_series::SSwitchStartPlan;

// The module type of every row and file name: the K page's, on both pages.
const char* const kSwitchPageModel = "QMR-339D-K";
constexpr int kRelayRegister = 16;

template <class Call>
kiv::ReadValue<std::vector<uint8_t>> ReadStates(int count, const char* failure, kiv::WorkerCycle& cycle, Call call) {
  std::vector<uint8_t> states(static_cast<size_t>(count));
  if (call(states.data())) return kiv::ReadOf(std::move(states));
  cycle.fail(QString::fromUtf8(failure));
  return {};
}

// The relays, the inputs, their power-on and safe values, each failure logged and the pass going on.
SSwitchStart ReadStart(const SSwitchStartPlan& p, kiv::WorkerCycle& cycle) {
  SSwitchStart s;
  const int n = p.relays;
  s.outputs = ReadStates(n, "获取DO当前输出失败", cycle, [&](uint8_t* v) {
    return QMR8642K_DO_GetValue_Addr(p.handle, p.address, kRelayRegister, v, 0, n - 1) != 0;
  });
  if (p.inputs > 0)
    s.inputs = ReadStates(p.inputs, "获取DI输入失败", cycle, [&](uint8_t* v) {
      return QMR8642K_GetDeviceDI_Addr(p.handle, p.address, 0, v, 0, p.inputs - 1) != 0;
    });
  if (cycle.stopping()) return s;
  s.powerOn = ReadStates(n, "获取DO上电值失败", cycle,
                         [&](uint8_t* v) { return QMR8642K_GetDOPowerOnValue(p.handle, p.address, v, n) != 0; });
  s.safe = ReadStates(n, "获取DO安全值失败", cycle,
                      [&](uint8_t* v) { return QMR8642K_GetDOSafeValue(p.handle, p.address, v, n) != 0; });
  return s;
}

}  // namespace analog_switch_page
}  // namespace

CAnalogSwitchPage::CAnalogSwitchPage(const SwitchModel& model, const kiv::pages::PageRow& row, int nComPort,
                                     int nAddress)
    : CRegisterAIPage(model.inputs, row, nComPort, nAddress), m_Switch(model) {
  using namespace analog_switch_page;
  m_strModel = QString::fromUtf8(kSwitchPageModel);
  for (int k = 0; k < Channels(); ++k) m_ChannelParam[size_t(k)].bAlarm = 1;
  // Every relay has its power-on and safe values, also while their start-up read failed: the
  // parameter window lists them and reads them again.
  for (SDigitalChannelParam& d : m_DOChannel) d.bHasSafePowerOn = 1;
}

CAnalogSwitchPage::~CAnalogSwitchPage() { m_pStartThread.reset(); }

int CAnalogSwitchPage::Relays() const { return kiv::later_series::SwitchOutputs(*Row()); }
int CAnalogSwitchPage::Inputs() const { return kiv::later_series::SwitchInputs(*Row()); }

void CAnalogSwitchPage::AddReadControls(QHBoxLayout* buttons, QWidget* parent) {
  buttons->addWidget(kiv::form::button(kiv::later_series::switchpageids::kClearAlarms,
                                       QStringLiteral("清除所有报警状态"), parent));
}

void CAnalogSwitchPage::AddTabs(QTabWidget* tab) {
  m_pSwitchTab = new CSwitchTabDlg(m_Switch.tab, *this,
                                   {.diAutoRead = Inputs() > 0 ? &m_bDIAutoRead : nullptr,
                                    .doAutoRead = &m_bDOAutoRead,
                                    .doStates = &m_DOStates,
                                    .diStates = &m_DIStates});
  m_pSwitchTab->Create(m_Switch.tab.templateId, tab);
  m_pSwitchTab->onFlagsChanged = [this] {
    if (m_bDIAutoRead || m_bDOAutoRead) AskAgain();
    Rearm();
  };
  tab->addTab(m_pSwitchTab, QString::fromUtf8(m_Switch.tabLabel));
}

bool CAnalogSwitchPage::OnInitDialog() {
  using namespace analog_switch_page;
  const bool ok = CRegisterAIPage::OnInitDialog();
  kiv::onClicked(this, kiv::later_series::switchpageids::kClearAlarms, [this] { OnBnClickedClearAlarms(); });
  if (!ok) return ok;
  m_pStartThread = std::make_unique<StartReader>(this, kiv::WorkerMode::Once, ReadStart);
  m_pStartThread->onRow([this](const SSwitchStart& s) { TakeStart(s); });
  m_pStartThread->start(StartPlan());
  return ok;
}

kiv::later_series::SSwitchStartPlan CAnalogSwitchPage::StartPlan() const {
  return {.handle = Handle(), .address = m_nAddress, .relays = Relays(), .inputs = Inputs()};
}

bool CAnalogSwitchPage::StartComplete() const {
  using D = SDigitalChannelParam;
  using kiv::later_series::RecordRead;
  const auto relays = m_DOChannel.begin() + Relays();
  return m_DOStates && (Inputs() == 0 || m_DIStates) && std::all_of(m_DOChannel.begin(), relays, [](const D& d) {
           return RecordRead<&D::nPowerOnValue>(d) && RecordRead<&D::nSafeValue>(d);
         });
}

// A Start or a switch-tab reading switched on, after a start-up pass that could not read
// everything, asks it again.
void CAnalogSwitchPage::AskAgain() { m_StartAgain.Ask(m_pStartThread.get(), StartPlan(), StartComplete()); }

// The states as this pass read them (not read where it could not); a failed re-read of a value
// keeps what was read before.
void CAnalogSwitchPage::TakeStart(const analog_switch_page::SSwitchStart& s) {
  m_DOStates = s.outputs;
  m_DIStates = s.inputs;
  using D = SDigitalChannelParam;
  for (size_t ch = 0; ch < size_t(Relays()); ++ch) {
    kiv::later_series::Refresh<&D::nPowerOnValue>(m_DOChannel[ch], kiv::later_series::ChannelRead(s.powerOn, ch));
    kiv::later_series::Refresh<&D::nSafeValue>(m_DOChannel[ch], kiv::later_series::ChannelRead(s.safe, ch));
  }
  m_pSwitchTab->OnInitDialog();  // the rows show what was read
  m_bStartRead = true;
  m_StartAgain.Ended(this, m_pStartThread.get(), [this] { return StartPlan(); }, StartComplete());
}

// From the gate on the channels offer conversion with limits and custom units; with the firmware
// never read too, by what the module gave for them. A firmware before the gate has no conversion.
void CAnalogSwitchPage::TakeMoreParams(const kiv::register_ai::reg::SParamBlock& block) {
  m_nFirmware = m_nFirmware.Refreshed(kiv::ReadValue<uint16_t>::FromOptional(block.firmware));
  if (!block.gated) {
    for (SAnalogChannelParam& r : m_ChannelParam) r.bConvert = 0;
    return;
  }
  for (int k = 0; k < Channels(); ++k) {
    SAnalogChannelParam& r = m_ChannelParam[size_t(k)];
    r.bConvert = r.bUpDownLimit = r.bUnit = 1;
    r.bKB = 0;
    r.nUnitBytes = 8;
  }
}

void CAnalogSwitchPage::FillSnapshot(kiv::register_ai::SDataSnapshot& s) const {
  s.diChannels = m_bDIAutoRead ? Inputs() : 0;
  s.doChannels = m_bDOAutoRead ? Relays() : 0;
}

// A side the reading asked for and did not get is not read again (not its last states).
void CAnalogSwitchPage::TakeOutputs(const kiv::register_ai::SDataReading& r) {
  if (m_bDIAutoRead) m_DIStates = kiv::ReadValue<std::vector<uint8_t>>::FromOptional(r.diStates);
  if (m_bDOAutoRead) m_DOStates = kiv::ReadValue<std::vector<uint8_t>>::FromOptional(r.doStates);
  if (m_bDIAutoRead || m_bDOAutoRead) kiv::sendMessage(m_pSwitchTab, WM_PAGE_SHOW_DATA, 0, 0);
}

void CAnalogSwitchPage::AddMoreCategories(CDlgParam& window) {
  window.AddDOCategories(m_DOChannel.data(), Relays(), m_strModel);
}

// The relays' categories need the digital lists beside the analog ones.
void CAnalogSwitchPage::CompleteParamRequest(kiv::param::OpenRequest& request) {
  request.lists.push_back(kiv::dialogs_digital::ParamListMakers());
}

void CAnalogSwitchPage::OnBnClickedClearAlarms() {
  const std::vector<int32_t> zeros(static_cast<size_t>(Channels()), 0);
  if (QMR8642K_SetADAlarmSts(Handle(), m_nAddress, zeros.data(), 0, Channels() - 1))
    Log(QStringLiteral("清AI报警状态成功"));
  else
    Log(QStringLiteral("清AI报警状态失败"));
}
