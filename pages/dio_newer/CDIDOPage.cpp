#include "pages/dio_newer/CDIDOPage.h"

#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
namespace dido_page {

using namespace kiv::dio_newer;

}  // namespace dido_page
}  // namespace

CDIDOPage::CDIDOPage(const kiv::dio_newer::SDIDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress) : CBaseDlgClass(row, nComPort, nAddress), m_Model(model) {}

namespace {
namespace dido_page {

constexpr int kSidesWidthDlu = 540;  // dialog units the two sides take side by side: the host at 1280x800

// The lamp legend of the page: the high, low and unavailable pictures with their texts.
struct LegendLamp {
  int id;
  const char* text;
  kiv::PictureState state;
};
constexpr LegendLamp kLegend[] = {{diids::kLegendHigh, "--高", kiv::PictureState::On},
                                  {diids::kLegendLow, "--低", kiv::PictureState::Off},
                                  {diids::kLegendUnknown, "--不可用", kiv::PictureState::Unknown}};
}  // namespace dido_page
}  // namespace

void CDIDOPage::CreateControls(unsigned) {
  m_pOuter = kiv::form::outerGroup(this, QString::fromUtf8(m_Model.caption));
  new QVBoxLayout(m_pOuter);
}

bool CDIDOPage::OnInitDialog() {
  using namespace dido_page;
  // Without a port the page stays empty.
  if (!FindPort()) return false;
  auto* column = static_cast<QVBoxLayout*>(m_pOuter->layout());
  AddAboveSides(m_pOuter, column);
  AddLegend(column);
  m_pDO = new CNewerDOPage(*m_Model.doSide, *Row(), m_nComPort, m_nAddress);
  m_pDI = new CNewerDIPage(*m_Model.diSide, *Row(), m_nComPort, m_nAddress);
  connect(m_pDI, &CNewerDIPage::paramPassStarted, this, [this] { OnPassStarted(); });
  connect(m_pDO, &CNewerDOPage::paramPassStarted, this, [this] { OnPassStarted(); });
  connect(m_pDI, &CNewerDIPage::paramPassEnded, this, [this](bool cut) { OnPassEnded(cut); });
  connect(m_pDO, &CNewerDOPage::paramPassEnded, this, [this](bool cut) { OnPassEnded(cut); });
  connect(m_pDI, &CNewerDIPage::modesApplied, this, [this] { m_pDO->RereadParams(); });
  SidesMade();
  auto* sides = new QBoxLayout(QBoxLayout::LeftToRight);
  column->addLayout(sides, 1);
  // The sides are parts of this page's template: side by side, or one above the other when side
  // by side they would pass the page host's width.
  int width = 0;
  for (CBaseDlgClass* side : {static_cast<CBaseDlgClass*>(m_pDI), static_cast<CBaseDlgClass*>(m_pDO)}) {
    side->SetContext(Context(), Row());
    side->Create(GetTemplateId(), m_pOuter);
    sides->addWidget(side, 1);
    side->show();
    width += side->sizeHint().width();
  }
  if (width > kiv::dluX(font(), kSidesWidthDlu)) sides->setDirection(QBoxLayout::TopToBottom);
  // After the DO side's own handler, which restarts its poller.
  if (auto* autoRead = kiv::itemAs<QCheckBox>(m_pDO, m_Model.doSide->autoReadId))
    connect(autoRead, &QCheckBox::clicked, this, [this](bool on) { OnAutoRead(on); });
  return true;
}

void CDIDOPage::AddLegend(QVBoxLayout* column) {
  using namespace dido_page;
  kiv::StatePictures& p = Pictures();
  auto* row = new QHBoxLayout;
  for (const LegendLamp& l : kLegend) {
    auto* lamp = kiv::makeControl<kiv::StatePicture>(l.id, m_pOuter);
    lamp->setPictures(p.m_hbmDIOn, p.m_hbmDIOff, p.m_hbmDIUnknown);
    lamp->setState(l.state);
    row->addWidget(lamp);
    row->addWidget(new QLabel(QString::fromUtf8(l.text), m_pOuter));
  }
  row->addStretch(1);
  column->addLayout(row);
}

void CDIDOPage::OnAutoRead(bool on) {
  if (m_Model.autoReadFinishesReaders) {
    m_pDO->FinishParamReader();
    m_pDI->FinishParamReader();
  }
  m_pDI->SetPolling(on);
}

void CDIDOPage::OnPassStarted() {
  if (m_nPassesRunning++ == 0) Log(QStringLiteral("读取界面参数......"));
}

// The end is logged when the last pass under way has been shown; a pass cut short by closing is not.
void CDIDOPage::OnPassEnded(bool cut) {
  if (m_nPassesRunning > 0 && --m_nPassesRunning == 0 && !cut && !m_bClosing)
    Log(QStringLiteral("停止读取界面参数......"));
}

bool CDIDOPage::DestroyWindow() {
  m_bClosing = true;
  if (m_pDI) m_pDI->DestroyWindow();
  if (m_pDO) m_pDO->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
