/*
 * Supplies the input side of the reading that CQMR3142_DIOTab runs. The base's OnInitDialog goes
 * first, since it finds the port and makes the panels; the lamps then get their pictures, and the
 * first pass starts last. Results come back through the base's OnPoll into m_States, and
 * OnStatesRefresh draws them from there.
 */
#include "pages/later_series/CQMR3142_DI.h"

#include "core/StatePictures.h"
#include "pages/base/ReadForm.h"
#include "pages/later_series/CQMR3142_DI_Set.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace qmr3142_di {

using namespace kiv::later_series::mixed;
namespace form = kiv::form;
constexpr int kDIPanelTemplate = 332;
constexpr int kDITabValueW = 60;
}  // namespace qmr3142_di
}  // namespace

CQMR3142_DI::CQMR3142_DI(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CQMR3142_DIOTab(row, nComPort, nAddress, {.di = true, .startId = IDC_START, .stopId = IDC_STOP, .tabText = "DI%1"}) {}

void CQMR3142_DI::CreateControls(unsigned) {
  using namespace qmr3142_di;
  auto* column = new QVBoxLayout(this);
  const form::Column columns[] = {
      {.heading = "模式", .kind = form::Kind::Value, .width = kDITabValueW, .ids = IDC_MODE},
      {.heading = "状态值", .kind = form::Kind::Value, .width = kDITabValueW / 2, .ids = IDC_STATE},
      {.heading = "", .kind = form::Kind::Picture, .ids = IDC_LAMP, .align = Qt::AlignCenter},
  };
  const form::Grid grid = form::channelGrid(this, columns, kChannels, {});
  auto* row = new QHBoxLayout;
  row->addLayout(grid.layout());
  row->addStretch(1);
  column->addLayout(row);
  AddCommonControls(column);
}

bool CQMR3142_DI::OnInitDialog() {
  using namespace qmr3142_di;
  // Without a port the base makes no panels, and this tab then starts no pass either.
  if (!CQMR3142_DIOTab::OnInitDialog()) return false;
  kiv::StatePictures& p = Pictures();
  for (int ch = 0; ch < kChannels; ++ch) {
    kiv::setItemText(this, IDC_MODE[size_t(ch)], QStringLiteral("数字量输入"));
    p.SetLampPictures(kiv::itemAs<kiv::StatePicture>(this, IDC_LAMP[size_t(ch)]));
  }
  StartFirstPass();  // the states once, as the tab is made
  return true;
}

// The channel number is not used: the input panels are all alike.
CBaseDlgClass* CQMR3142_DI::MakePanel(int, QWidget* parent) {
  using namespace qmr3142_di;
  auto* panel = new CQMR3142_DI_Set(*Row(), m_nComPort, m_nAddress);
  panel->SetContext(Context());
  panel->Create(kDIPanelTemplate, parent);
  return panel;
}

void CQMR3142_DI::OnStatesRefresh() {
  using namespace qmr3142_di;
  // Map carries "not read" through to both controls, so a failed read is not shown as 0. The lamp
  // takes a byte other than 0 as on: a byte of 2 shows "2" with the lamp on.
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    kiv::ShowRead(this, IDC_STATE[i], m_States.Map([i](const Bytes& b) { return QString::number(b[i]); }));
    kiv::ShowRead(this, IDC_LAMP[i], m_States.Map([i](const Bytes& b) { return b[i] != 0; }));
  }
}
