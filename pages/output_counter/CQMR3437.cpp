/*
 * Hosts two tab pages of one device and reads both for the first time in a single worker pass.
 * CreateControls must run before OnInitDialog, which fills the tab control made there; without a
 * port no tab exists and the tab pointers stay null, which AskAgain, GetAcquisitions and
 * DestroyWindow check for. Each tab supplies a read step, StartFirstReads chains the two, and the
 * closures they return show the results afterwards. The DIO tab calls back into AskAgain, which
 * runs the same pass for whatever is still unread.
 */
#include "pages/output_counter/CQMR3437.h"

#include "core/StatePictures.h"
#include "dialogs/analog/CAIPanel.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/output_counter/CQMR3437AI.h"
#include "pages/output_counter/CQMR3437DIO.h"
#include "pages/output_counter/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace {
namespace qmr3437 {

namespace io = kiv::output_counter::ids3437;
using kiv::output_counter::k3437AITemplate;
using kiv::output_counter::k3437DIOTemplate;

}  // namespace qmr3437
}  // namespace

CQMR3437::CQMR3437(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_FirstReads(this) {}

CQMR3437::~CQMR3437() = default;

// The frame with its caption; the tab control takes all of it.
void CQMR3437::CreateControls(unsigned) {
  using namespace qmr3437;
  QGroupBox* frame = kiv::form::outerGroup(this, QStringLiteral("QMR3437(4路模拟量输入,1路数字量输入,1路数字量输出)"),
                                           io::kFrame);
  auto* column = new QVBoxLayout(frame);
  m_pTabs = kiv::makeControl<CEnTabCtrl>(io::kTabs, frame);
  m_pTabs->setUsesScrollButtons(false);
  column->addWidget(m_pTabs, 1);
  if (auto* page = qobject_cast<QVBoxLayout*>(layout())) page->setStretch(0, 1);
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnTcnSelchangeTab(index); });
}

bool CQMR3437::OnInitDialog() {
  using namespace qmr3437;
  // The page base's tooltip set-up is not used on this page.
  if (!FindPort()) {
    kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"), kiv::MB_OK);
    return false;  // no tabs: the page stays an empty frame
  }
  m_pTabs->SetBkgndColor(Pictures().m_crButtonFace);
  m_pTabs->SetDrawMode(1);
  g_TabLookFlags = ETC_ALL;

  m_pAI = new CQMR3437AI(*Row(), m_nComPort, m_nAddress);
  m_pAI->SetContext(Context(), Row());
  m_pAI->Create(k3437AITemplate, m_pTabs);
  m_pDIO = new CQMR3437DIO(*Row(), m_nComPort, m_nAddress);
  m_pDIO->SetContext(Context(), Row());
  m_pDIO->Create(k3437DIOTemplate, m_pTabs);
  {
    const QSignalBlocker quiet(m_pTabs);  // the tabs are being made, not chosen
    m_pTabs->InsertItem(0, QStringLiteral("AI"), -1, m_pAI);
    m_pTabs->InsertItem(1, QStringLiteral("DIO"), -1, m_pDIO);
    m_pTabs->SetCurSel(0);
  }
  // Set by hand, because the blocked signal did not reach OnTcnSelchangeTab.
  m_nCurrentTab = 0;

  // Both tabs' first reads in one pass; the DIO tab starts its output poller when they are shown.
  m_pDIO->OnModuleBack([this] { AskAgain(); });
  StartFirstReads(true, true);
  return true;
}

void CQMR3437::StartFirstReads(bool ai, bool dio) {
  kiv::FirstReadsStep readAI = ai ? m_pAI->PanelFirstReads() : kiv::FirstReadsStep();
  kiv::FirstReadsStep readDIO = dio ? m_pDIO->FirstReadsStep() : kiv::FirstReadsStep();
  // The lambda holds copies of both steps and runs on the worker; what it returns touches widgets
  // and so belongs to the UI thread. A side not asked for is an empty step and gives an empty
  // show.
  m_FirstReads.start([readAI, readDIO](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    kiv::FirstReadsShow showAI = readAI ? readAI(cycle) : kiv::FirstReadsShow();
    kiv::FirstReadsShow showDIO = readDIO && !cycle.stopping() ? readDIO(cycle) : kiv::FirstReadsShow();
    return [showAI, showDIO] {
      if (showAI) showAI();
      if (showDIO) showDIO();
    };
  });
}

void CQMR3437::AskAgain() {
  if (!m_pAI || !m_pDIO || m_FirstReads.isRunning()) return;
  // One unknown range is enough: with channels 0, 1 and 3 known and 2 not, ai becomes true and the
  // AI step runs again.
  bool ai = false;
  if (const CAIPanel* panel = m_pAI->AIPanel(); panel && !m_pAI->IsRunning())
    for (int n = 0; n < panel->ChannelCount(); ++n) ai = ai || !panel->IsRangeKnown(n);
  const bool dio = !m_pDIO->ModesRead();
  if (ai || dio) StartFirstReads(ai, dio);
}

void CQMR3437::OnTcnSelchangeTab(int index) {
  // Qt reports -1 when no tab is current; such an index keeps the last choice.
  if (index != 0 && index != 1) return;
  m_nCurrentTab = index;
}

kiv::Acquisitions CQMR3437::GetAcquisitions() {
  if (!m_pAI) return {};
  return m_pAI->GetAcquisitions();
}

// The pass is stopped before the tabs go, because the DIO step it runs holds that tab's pointer.
bool CQMR3437::DestroyWindow() {
  StopWorkers();  // a first-reads pass cut short shows nothing and starts no poller
  if (m_pAI) m_pAI->DestroyWindow();
  if (m_pDIO) m_pDIO->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
