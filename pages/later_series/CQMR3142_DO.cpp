/*
 * Adds switching to the reading that the base tab runs. A click writes the inverse of the last
 * known state and, once accepted, puts it into m_States without waiting for a read. Power-on and
 * safe states go from a pass through OnSettingsRead to the panels, whose answer decides whether
 * later polls still read them. MakePanel fills m_pPanels during the base's OnInitDialog, so the
 * panels exist before the first pass can report.
 */
#include "pages/later_series/CQMR3142_DO.h"

#include "core/StatePictures.h"
#include "pages/base/ReadForm.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/later_series/CQMR3142_DO_Set.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace qmr3142_do {

using namespace kiv::later_series::mixed;
namespace form = kiv::form;
constexpr int kDOPanelTemplate = 333;
constexpr int kDOTabValueW = 60;
}  // namespace qmr3142_do
}  // namespace

CQMR3142_DO::CQMR3142_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CQMR3142_DIOTab(row, nComPort, nAddress, {.di = false, .startId = IDC_START, .stopId = IDC_STOP, .tabText = "DO%1"}) {}

void CQMR3142_DO::CreateControls(unsigned) {
  using namespace qmr3142_do;
  auto* column = new QVBoxLayout(this);
  const form::Column columns[] = {
      {.heading = "描述", .kind = form::Kind::Value, .width = kDOTabValueW, .ids = IDC_DESCRIPTION},
      {.heading = "状态值", .kind = form::Kind::Value, .width = kDOTabValueW / 2, .ids = IDC_STATE},
      {.heading = "", .kind = form::Kind::Picture, .ids = IDC_OUTPUT, .align = Qt::AlignCenter},
  };
  const form::Grid grid = form::channelGrid(this, columns, kChannels, {});
  auto* row = new QHBoxLayout;
  row->addLayout(grid.layout());
  row->addStretch(1);
  column->addLayout(row);
  AddCommonControls(column);
  // The buttons are connected after the grid has made them; ch is captured by value, so each
  // handler keeps its own channel.
  for (int ch = 0; ch < kChannels; ++ch) kiv::onClicked(this, IDC_OUTPUT[size_t(ch)], [this, ch] { OnBnClickedOutput(ch); });
}

bool CQMR3142_DO::OnInitDialog() {
  using namespace qmr3142_do;
  if (!CQMR3142_DIOTab::OnInitDialog()) return false;
  kiv::StatePictures& p = Pictures();
  for (int ch = 0; ch < kChannels; ++ch) {
    kiv::setItemText(this, IDC_DESCRIPTION[size_t(ch)], QStringLiteral("数字量输出"));
    kiv::itemAs<kiv::StatePicture>(this, IDC_OUTPUT[size_t(ch)])->setPictures(p.m_hbmDOOn, p.m_hbmDOOff, p.m_hbmDOUnknown);
  }
  return true;  // nothing is read before the tab is first shown
}

CBaseDlgClass* CQMR3142_DO::MakePanel(int ch, QWidget* parent) {
  using namespace qmr3142_do;
  auto* panel = new CQMR3142_DO_Set(*Row(), m_nComPort, m_nAddress, ch);
  panel->SetContext(Context());
  panel->Create(kDOPanelTemplate, parent);
  // Kept for OnSettingsRead, which has to reach the panel by its channel.
  m_pPanels[size_t(ch)] = panel;
  return panel;
}

void CQMR3142_DO::showEvent(QShowEvent* event) {
  CQMR3142_DIOTab::showEvent(event);
  // Show events come again whenever the tab is reselected, so the flag limits the first pass to
  // one. The port is tested before the flag is set: a showing without a port does not use up the
  // pass.
  if (m_bShownOnce || !Port()) return;
  m_bShownOnce = true;
  StartFirstPass();
}

void CQMR3142_DO::OnStatesRefresh() {
  using namespace qmr3142_do;
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    kiv::ShowRead(this, IDC_STATE[i], m_States.Map([i](const Bytes& b) { return QString::number(b[i]); }));
    // Only a byte of 1 counts as on for the picture, while the number shows the byte as it is.
    kiv::ShowRead(this, IDC_OUTPUT[i], m_States.Map([i](const Bytes& b) { return b[i] == 1; }));
  }
}

// A state not read leaves the panels' field of it as it is; the polls read it until it is read.
void CQMR3142_DO::OnSettingsRead(const Poll& p) {
  using namespace qmr3142_do;
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    const auto channel = [i](const Bytes& b) { return b[i]; };
    m_pPanels[i]->SetStates(p.powerOn.Map(channel), p.safe.Map(channel));
  }
  // Panel 0 can answer for all four, because each read covers all the channels and the panels
  // learn a state together.
  SetSettingsWanted(!m_pPanels[0]->StatesKnown());
}

// An output whose state was never read is not switched: its inverse is not known.
void CQMR3142_DO::OnBnClickedOutput(int ch) {
  using namespace qmr3142_do;
  const size_t i = size_t(ch);
  if (!m_States) return;
  // The byte stands at its channel's own index, and ch is passed as both first and last channel,
  // so the zeros beside it are not written. With states {1, 0, 1, 0} and ch 2, b[2] becomes 0 and
  // m_States ends as {1, 0, 0, 0}.
  Bytes b{};
  b[i] = m_States.Value()[i] ? 0 : 1;
  if (!QMR8642K_DO_SetValue_Addr(Handle(), m_nAddress, regs::kDOStates, b.data(), ch, ch)) {
    Log(QStringLiteral("DO%1写失败").arg(ch));
    // m_States is left alone after a refused write, so the picture keeps the last known state.
    return;
  }
  Bytes taken = m_States.Value();
  taken[i] = b[i];
  m_States = kiv::ReadOf(taken);
  OnStatesRefresh();
}

void CQMR3142_DO::OnDioStates(const kiv::later_series::mixed::AlarmModes& modes) {
  using namespace qmr3142_do;
  // With modes {0, 2, 0, 0} only output 1 is disabled; going back to 0 enables it again. The lock
  // is the disabled button alone: OnBnClickedOutput does not look at the modes.
  for (int ch = 0; ch < kChannels; ++ch) kiv::enableItem(this, IDC_OUTPUT[size_t(ch)], modes[size_t(ch)] == 0);
}
