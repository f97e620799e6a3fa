/*
 * Puts the module's four tabs and its safe-time row on one page and passes on what one tab needs
 * from another. Without a port, initialisation ends early; otherwise the tabs are created first
 * and the safe time is then read on a worker, whose result comes back to ShowSafeTime. The AI
 * tab's alarm modes travel through OnDioStates to the DO tab. The start buttons of the AI, DI and
 * DO tabs also lead to ReadUnread, which asks again for values still not read.
 */
#include "pages/later_series/CQMR3142.h"

#include "pages/base/SafeTimeSetting.h"
#include "pages/later_series/CQMR3142_AI.h"
#include "pages/later_series/CQMR3142_AI_Set.h"
#include "pages/later_series/CQMR3142_AO.h"
#include "pages/later_series/CQMR3142_DI.h"
#include "pages/later_series/CQMR3142_DO.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
namespace qmr3142 {

using namespace kiv::later_series::mixed;
// One description serves the layout, the read, the display and the write, so all four keep to the
// same register and controls.
constexpr kiv::SafeTimeRow k3142SafeTime{.call = kiv::SafeTimeCall::Register, .reg = regs::kSafeTime,
                                      .editId = CQMR3142::IDC_SAFE_TIME, .buttonId = CQMR3142::IDC_SET_SAFE_TIME,
                                      .hint = "范围:5~65535\n禁用:0", .hintAt = kiv::SafeTimeHint::AfterButton};
constexpr int k3142TemplateAI = 328, k3142TemplateAO = 331, k3142TemplateDO = 330, k3142TemplateDI = 329;
}  // namespace qmr3142
}  // namespace

// The repeat reader works from the handle and address copied into its job, and its result ends in
// the same ShowSafeTime as the first read.
CQMR3142::CQMR3142(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_SafeAgain(this, kiv::WorkerMode::Once,
                  [](const SafeJob& job, kiv::WorkerCycle&) { return SafeTimeRead(job.handle, job.address); }) {
  m_SafeAgain.onRow([this](const kiv::ReadValue<int32_t>& time) { ShowSafeTime(time); });
}

CQMR3142::~CQMR3142() = default;

void CQMR3142::CreateControls(unsigned) {
  using namespace qmr3142;
  QGroupBox* outer = kiv::form::outerGroup(
      this, QStringLiteral("QMR-3142(4路模拟量输入,4路模拟量输出,4路数字量输入,4路继电器输出)"), IDC_GROUP);
  auto* column = new QVBoxLayout(outer);
  m_pTabs = kiv::makeControl<QTabWidget>(IDC_TABS, outer);
  column->addWidget(m_pTabs, 1);

  auto* safe = new QWidget(outer);
  auto* grid = new QGridLayout(safe);
  grid->setContentsMargins(0, 0, 0, 0);
  kiv::safeTimeRow(grid, 0, safe, k3142SafeTime);
  auto* mode = kiv::makeControl<QComboBox>(IDC_SAFE_MODE, safe);
  kiv::addComboItem(mode, QStringLiteral("系统复位重启(默认模式)"));
  kiv::addComboItem(mode, QStringLiteral("进入安全模式，进行安全输出"));
  kiv::setComboSelection(mode, -1);  // never read or written: no mode is shown as the module's
  mode->setEnabled(false);
  grid->addWidget(new QLabel(QStringLiteral("安全通信模式"), safe), 0, 6);
  grid->addWidget(mode, 0, 7);
  grid->setColumnStretch(8, 1);
  column->addWidget(safe);

  kiv::onClicked(this, IDC_SET_SAFE_TIME, [this] { OnBnClickedSetSafeTime(); });
}

bool CQMR3142::OnInitDialog() {
  using namespace qmr3142;
  // No port: the tab control stays without tabs and nothing is read.
  if (!FindPort()) return false;
  CreateTabs();
  // Must exist before ReadSafeTime, which uses it unchecked. ReadUnread takes a null here as a
  // page without a port.
  m_pFirstReads = std::make_unique<kiv::FirstReads>(this);
  ReadSafeTime();
  return true;
}

// Worker thread.
kiv::ReadValue<int32_t> CQMR3142::SafeTimeRead(int32_t h, int a) {
  using namespace qmr3142;
  int32_t time = 0;
  return kiv::FromCall(kiv::ReadSafeTime(h, a, k3142SafeTime, &time), time);
}

// First and repeated reads both end here. With 50 held, a failed read logs, leaves 50 in
// m_SafeTime and does not touch the edit.
void CQMR3142::ShowSafeTime(const kiv::ReadValue<int32_t>& time) {
  using namespace qmr3142;
  m_SafeTime = m_SafeTime.Refreshed(time);
  if (!time) {
    Log(QStringLiteral("获取安全通信时间失败"));
    return;
  }
  kiv::ShowSafeTime(this, k3142SafeTime, time.Value());
}

void CQMR3142::ReadSafeTime() {
  // Handle and address are copied here because the lambda runs on the worker; the closure it
  // returns is the part that touches the controls.
  const int32_t h = Handle();
  const int a = m_nAddress;
  m_pFirstReads->start([this, h, a](kiv::WorkerCycle&) -> kiv::FirstReadsShow {
    const kiv::ReadValue<int32_t> time = SafeTimeRead(h, a);
    return [this, time] { ShowSafeTime(time); };
  });
}

void CQMR3142::ReadUnread() {
  if (!m_pFirstReads) return;
  // A time already read is not asked for again, and a reader still at work is left to finish, so
  // the two readers do not overlap.
  if (!m_SafeTime && !m_pFirstReads->isRunning() && !m_SafeAgain.isRunning())
    m_SafeAgain.start({Handle(), m_nAddress});
  if (m_pAI && m_pAI->SettingsDialog()) m_pAI->SettingsDialog()->ReadUnread();
  if (m_pAO) m_pAO->ReadUnread();
}

void CQMR3142::CreateTabs() {
  using namespace qmr3142;
  m_pAI = new CQMR3142_AI(*Row(), m_nComPort, m_nAddress);
  m_pAO = new CQMR3142_AO(*Row(), m_nComPort, m_nAddress);
  m_pDO = new CQMR3142_DO(*Row(), m_nComPort, m_nAddress);
  m_pDI = new CQMR3142_DI(*Row(), m_nComPort, m_nAddress);
  const struct {
    CBaseDlgClass* tab;
    unsigned templateId;
  } made[] = {{m_pAI, k3142TemplateAI}, {m_pAO, k3142TemplateAO}, {m_pDO, k3142TemplateDO}, {m_pDI, k3142TemplateDI}};
  for (const auto& m : made) {
    // The context is set before Create, since the AI tab hands its own Context() on while it
    // initialises.
    m.tab->SetContext(Context());
    m.tab->Create(m.templateId, m_pTabs);
  }
  // This order must follow the Tab enum (AI 0, AO 1, DI 2, DO 3), not the creation order above:
  // setCurrentIndex selects by it.
  m_pTabs->addTab(m_pAI, QStringLiteral("AI"));
  m_pTabs->addTab(m_pAO, QStringLiteral("AO"));
  m_pTabs->addTab(m_pDI, QStringLiteral("DI"));
  m_pTabs->addTab(m_pDO, QStringLiteral("DO"));
  m_pTabs->setCurrentIndex(kAITab);
  // Needs the tab pointers set, because GetAcquisitions skips null tabs.
  for (const kiv::SAcquisition& a : GetAcquisitions()) kiv::onClicked(a.host, a.start, [this] { ReadUnread(); });
  connect(m_pAI, &CQMR3142_AI::alarmModesChanged, this, [this](const kiv::ReadValue<kiv::later_series::mixed::AlarmModes>& modes) { OnDioStates(modes); });
}

void CQMR3142::OnBnClickedSetSafeTime() {
  using namespace qmr3142;
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, k3142SafeTime, [this](const QString& text) { Log(text); }, m_SafeTime);
  // A refused entry leaves the held time as it was.
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

void CQMR3142::OnDioStates(const kiv::ReadValue<kiv::later_series::mixed::AlarmModes>& modes) {
  // The member keeps "not read" apart from "no alarm"; the DO tab gets zeros for both, so unread
  // modes lock no output.
  m_AlarmModes = modes;
  // The DO tab locks only the outputs whose alarm mode was read as driving them.
  if (m_pDO) m_pDO->OnDioStates(m_AlarmModes.ValueOr(kiv::later_series::mixed::AlarmModes{}));
}

kiv::Acquisitions CQMR3142::GetAcquisitions() {
  kiv::Acquisitions all;
  for (CBaseDlgClass* tab : {static_cast<CBaseDlgClass*>(m_pAI), static_cast<CBaseDlgClass*>(m_pDI),
                             static_cast<CBaseDlgClass*>(m_pDO)})
    if (tab)
      for (const kiv::SAcquisition& a : tab->GetAcquisitions()) all.push_back(a);
  return all;
}

bool CQMR3142::DestroyWindow() {
  // Tabs close before the page: the AI tab ends a running recording and closes its settings window
  // there. The pointers are null on a page without a port.
  for (CBaseDlgClass* tab : {static_cast<CBaseDlgClass*>(m_pAI), static_cast<CBaseDlgClass*>(m_pAO),
                             static_cast<CBaseDlgClass*>(m_pDI), static_cast<CBaseDlgClass*>(m_pDO)})
    if (tab) tab->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
