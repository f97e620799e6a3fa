#include "pages/dio_newer/CQMR3647N.h"

#include "pages/dio_newer/CNewerDIPage.h"
#include "pages/dio_newer/CNewerDOPage.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

using namespace kiv::dio_newer;

namespace {
constexpr unsigned kDOSideTemplate = 111, kDISideTemplate = 147;
}

CQMR3647N::CQMR3647N(int nComPort, int nAddress) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  m_strModel = QStringLiteral("QMR-3647N");
}

void CQMR3647N::CreateControls(unsigned) {
  QGroupBox* outer = kiv::form::outerGroup(this, QStringLiteral("QMR-3647N(8路数字量输入,8路数字量输出)"));
  m_pSides = outer;
  new QHBoxLayout(outer);
}

bool CQMR3647N::OnInitDialog() {
  // Without a port the page stays empty.
  if (!FindPort()) return false;
  m_pDO = new CNewerDOPage(kDOSide3647N, m_nComPort, m_nAddress);
  m_pDI = new CNewerDIPage(kDISide3647N, m_nComPort, m_nAddress);
  auto* row = static_cast<QHBoxLayout*>(m_pSides->layout());
  for (auto [side, id] : {std::pair<CBaseDlgClass*, unsigned>{m_pDI, kDISideTemplate}, {m_pDO, kDOSideTemplate}}) {
    side->SetContext(Context(), Row());
    side->Create(id, m_pSides);
    row->addWidget(side, 1);
    side->show();
  }
  if (auto* autoRead = kiv::itemAs<QCheckBox>(m_pDO, ids::kAutoRead))
    connect(autoRead, &QCheckBox::clicked, this, [this](bool on) { m_pDI->SetPolling(on); });
  return true;
}

bool CQMR3647N::DestroyWindow() {
  if (m_pDI) m_pDI->DestroyWindow();
  if (m_pDO) m_pDO->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
