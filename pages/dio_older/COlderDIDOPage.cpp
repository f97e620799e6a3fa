/*
 * Stacks an output side under timer-polled inputs in one group box. The base page reads and shows
 * the inputs, and m_Side adds its controls, its share of the first reads and the watchdog
 * handling.
 */
#include "pages/dio_older/COlderDIDOPage.h"

#include "platform/Form.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace {
namespace older_dido_page {

using namespace kiv::dio;
namespace form = kiv::form;

}  // namespace older_dido_page
}  // namespace

COlderDIDOPage::COlderDIDOPage(const kiv::dio::SDIDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : COlderTimerDIPage(model.di, row, nComPort, nAddress), m_Model(model), m_Side(*this, *this, model.out) {}

COlderDIDOPage::~COlderDIDOPage() = default;

void COlderDIDOPage::CreateControls(unsigned) {
  using namespace older_dido_page;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.di.caption), m_Model.di.captionId);
  auto* layout = new QVBoxLayout(outer);
  layout->addLayout(CreateInputControls(outer));
  layout->addLayout(m_Side.CreateControls(outer));
  layout->addStretch(1);
}

COlderTimerDIPage::MoreReads COlderDIDOPage::MoreFirstReads() { return m_Side.FirstReads(); }

bool COlderDIDOPage::DestroyWindow() {
  // Timers go first, so that no tick hands out new work while the workers stop; the watchdog is
  // switched off once both are quiet.
  killAllTimers();
  StopWorkers();
  m_Side.SwitchOff();
  return COlderTimerDIPage::DestroyWindow();
}
