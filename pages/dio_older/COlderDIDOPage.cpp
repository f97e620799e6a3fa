#include "pages/dio_older/COlderDIDOPage.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace kiv::dio;
namespace form = kiv::form;

namespace {
constexpr int kNumberWidth = 40;  // dialog units of the mask and number edits
}  // namespace

COlderDIDOPage::COlderDIDOPage(const SDIDOModel& model, int nComPort, int nAddress)
    : COlderTimerDIPage(model.di, nComPort, nAddress),
      m_Model(model),
      m_Masks(*this, model.out.channels, model.out.hexDigits),
      m_Outputs(*this, model.out, m_Masks),
      m_Watchdog(*this, *this,
                 {.heartbeatTimer = kDIDOHeartbeatTimer, .statusTimer = kDIDOStatusTimer,
                  .readOutputs = [this](uint8_t* states) { return ReadOutputs(states); }}) {
  m_Watchdog.onTripOutputs = [this](const uint8_t* states) { m_Outputs.Refresh(states); };
}

COlderDIDOPage::~COlderDIDOPage() = default;

void COlderDIDOPage::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.di.caption), m_Model.di.captionId);
  auto* layout = new QVBoxLayout(outer);
  layout->addLayout(CreateInputControls(outer));

  auto* outputColumn = new QVBoxLayout;
  outputColumn->addWidget(m_Outputs.CreateGroup(outer, [this](int ch) { ToggleOutput(ch); }));
  auto* masks = new QWidget(outer);  // the mask rows' controls need their parent when they are made
  auto* masksGrid = new QGridLayout(masks);
  masksGrid->setContentsMargins(0, 0, 0, 0);
  m_Masks.CreateRows(masksGrid, 0, kNumberWidth);
  outputColumn->addWidget(masks);
  auto* lower = new QHBoxLayout;
  lower->addLayout(outputColumn);
  auto* watchdogColumn = new QVBoxLayout;
  watchdogColumn->addWidget(m_Watchdog.CreateGroup(outer, kNumberWidth));
  watchdogColumn->addStretch(1);
  lower->addLayout(watchdogColumn);
  lower->addStretch(1);
  layout->addLayout(lower);
  layout->addStretch(1);
}

bool COlderDIDOPage::OnInitDialog() {
  if (!COlderTimerDIPage::OnInitDialog()) return false;
  InitOutputs();
  return true;
}

void COlderDIDOPage::InitOutputs() {
  if (!m_Watchdog.ReadStatus()) Log(QStringLiteral("取得看门狗状态失败"));
  m_Masks.ReadModuleValues();
  m_Outputs.Init(ReadOutputs(m_Outputs.States()) != 0);
  if (m_Watchdog.Tripped()) Log(m_Watchdog.OverflowText());
  m_Watchdog.ShowDefaults();
}

// Also called by the status poll's worker.
int COlderDIDOPage::ReadOutputs(uint8_t* states) { return m_pPort->m_DO.GetDeviceDO(m_nAddress, states, m_Model.out.channels); }

void COlderDIDOPage::ToggleOutput(int ch) {
  m_Outputs.Toggle(ch, m_Watchdog.Tripped(), m_Watchdog.OverflowText(), [this](const uint8_t* states) {
    return QMR8642K_SetDeviceDO(Handle(), m_nAddress, states, 0, m_Model.out.channels - 1);
  });
}

void COlderDIDOPage::OnOtherTimer(unsigned id) { m_Watchdog.OnTimer(id); }

bool COlderDIDOPage::DestroyWindow() {
  killAllTimers();
  StopWorkers();
  m_Watchdog.SwitchOff();
  return COlderTimerDIPage::DestroyWindow();
}
