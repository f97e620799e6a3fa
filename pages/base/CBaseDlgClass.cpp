#include "pages/base/CBaseDlgClass.h"

#include "core/CQMR8642K_RS485.h"
#include "core/OperationLog.h"
#include "core/PageRows.h"
#include "core/PortRegistry.h"
#include "core/StatePictures.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadingState.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
namespace base_dlg_class {

// The application's style with another wait before a tooltip shows (asked of the widget's style).
class TipDelayStyle : public QProxyStyle {
 public:
  explicit TipDelayStyle(int ms) : m_ms(ms) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    return hint == SH_ToolTip_WakeUpDelay ? m_ms : QProxyStyle::styleHint(hint, option, widget, data);
  }

 private:
  int m_ms;
};

}  // namespace base_dlg_class
}  // namespace

bool CToolTipCtrl::Create(QWidget* parent) {
  m_pParent = parent;
  m_Tools.clear();
  m_bActive = false;
  return parent != nullptr;
}

void CToolTipCtrl::SetDelayTime(int ms) {
  m_nDelayMs = ms;
  for (const QPointer<QWidget>& tool : m_Tools)
    if (tool) ApplyDelay(tool);
}

void CToolTipCtrl::ApplyDelay(QWidget* tool) const {
  if (m_nDelayMs <= 0 || tool->property("kivTipDelay").toInt() == m_nDelayMs) return;
  auto* style = new base_dlg_class::TipDelayStyle(m_nDelayMs);
  style->setParent(tool);  // the widget does not own its style
  tool->setStyle(style);
  tool->setProperty("kivTipDelay", m_nDelayMs);
}

void CToolTipCtrl::Activate(bool active) {
  m_bActive = active;
  // Inactive tips keep their tools but show nothing.
  for (const QPointer<QWidget>& tool : m_Tools)
    if (tool) tool->setToolTip(active ? tool->property("kivToolText").toString() : QString());
}

void CToolTipCtrl::AddTool(QWidget* control, const QString& text) {
  if (!control || !m_pParent) return;
  control->setProperty("kivToolText", text);
  if (m_bActive) control->setToolTip(text);
  if (!m_Tools.contains(control)) m_Tools.append(control);
  ApplyDelay(control);
}

int CToolTipCtrl::GetToolCount() const {
  int n = 0;
  for (const QPointer<QWidget>& tool : m_Tools) n += tool ? 1 : 0;
  return n;
}

QString CToolTipCtrl::GetToolText(QWidget* control) const {
  return control && m_Tools.contains(control) ? control->property("kivToolText").toString() : QString();
}

void CToolTipCtrl::DestroyWindow() {
  for (const QPointer<QWidget>& tool : m_Tools)
    if (tool) tool->setToolTip(QString());
  m_Tools.clear();
  m_pParent = nullptr;
  m_bActive = false;
}

const QString& CBaseDlgClass::WatchdogToolText() {
  static const QString text = QStringLiteral(
      "使能通信看门狗功能后，模块在设置的看门狗超时时间内，如果没有收到正确的数据，将认定为通信异常，DO会按照设定的"
      "安全值输出，以确保设备掉线后不会失控。");
  return text;
}

CBaseDlgClass::CBaseDlgClass() : QWidget(nullptr) {
  kiv::markDialogRoot(this);
}

CBaseDlgClass::CBaseDlgClass(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CBaseDlgClass() {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  m_strModel = QString::fromUtf8(row.model);
  m_pRow = &row;
}

CBaseDlgClass::~CBaseDlgClass() {
  // A page deleted while busy must not leave the cursor or the mouse held.
  if (m_bBusy) OnPageBusy(1, 0);
  m_ToolTip.DestroyWindow();
}

bool CBaseDlgClass::event(QEvent* event) {
  if (event->type() == QEvent::DynamicPropertyChange && m_bCreated &&
      static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kiv::kReadingProperty &&
      !kiv::IsReading(this))
    NoteFirstIntervals();
  return QWidget::event(event);
}

bool CBaseDlgClass::Create(unsigned nIDTemplate, QWidget* parent) {
  m_nIDTemplate = nIDTemplate;
  if (parent) setParent(parent);
  CreateControls(nIDTemplate);
  kiv::useTemplateInsets(this);
  m_bCreated = true;
  OnInitDialog();
  // A module's page without its port: no control of it reaches a handler, so none calls the module.
  if (m_pRow && !m_pPort && !FindPort()) setEnabled(false);
  NoteFirstIntervals();
  return true;
}

void CBaseDlgClass::RegisterWorker(kiv::PageWorkerBase* worker) {
  if (worker && !m_Workers.contains(worker)) m_Workers.append(worker);
}

void CBaseDlgClass::UnregisterWorker(kiv::PageWorkerBase* worker) { m_Workers.removeAll(worker); }

void CBaseDlgClass::OnTimerStopped(const kiv::TimerHost& host, unsigned id) {
  for (kiv::PageWorkerBase* worker : QList<kiv::PageWorkerBase*>(m_Workers)) worker->timerStopped(host, id);
}

void CBaseDlgClass::RequestStopWorkers() {
  for (kiv::PageWorkerBase* worker : m_Workers) worker->requestStop();
}

void CBaseDlgClass::StopWorkers() {
  for (kiv::PageWorkerBase* worker : QList<kiv::PageWorkerBase*>(m_Workers)) worker->stop();
}

bool CBaseDlgClass::DestroyWindow() {
  StopWorkers();
  if (m_bBusy) OnPageBusy(1, 0);
  hide();
  m_ToolTip.DestroyWindow();
  m_bCreated = false;
  return true;
}

void CBaseDlgClass::CreateControls(unsigned) {}

kiv::Clock& CBaseDlgClass::PageClock() const {
  return m_Context.clock ? *m_Context.clock : kiv::SteadyClock::instance();
}

void CBaseDlgClass::SetContext(const kiv::PageContext& context, const kiv::pages::PageRow* row) {
  m_Context = context;
  if (!row) return;
  m_pRow = row;
  if (m_strModel.isEmpty()) m_strModel = QString::fromUtf8(row->model);
}

bool CBaseDlgClass::OnInitDialog() {
  FindPort();
  m_ToolTip.Create(this);
  m_ToolTip.Activate(true);
  for (int id : kWatchdogControlIds)
    if (QWidget* control = kiv::item(this, id)) m_ToolTip.AddTool(control, WatchdogToolText());
  return m_pPort != nullptr;
}

CQMR8642K_RS485* CBaseDlgClass::FindPort() {
  m_pPort = m_Context.ports ? m_Context.ports->Find(m_nComPort) : nullptr;
  return m_pPort;
}

int32_t CBaseDlgClass::Handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

namespace {
constexpr int32_t kNoDevice = -1;
CDIFunctions g_NoPortDI{&kNoDevice};
CDOFunctions g_NoPortDO{&kNoDevice};
}  // namespace

CDIFunctions& CBaseDlgClass::DI() const { return m_pPort ? m_pPort->m_DI : g_NoPortDI; }
CDOFunctions& CBaseDlgClass::DO() const { return m_pPort ? m_pPort->m_DO : g_NoPortDO; }

void CBaseDlgClass::Log(const QString& text) const {
  if (m_Context.log) m_Context.log->Add(m_strModel, m_nAddress, text);
}

kiv::StatePictures& CBaseDlgClass::Pictures() const {
  // Pages made without a context share one set, kept to the end of the program.
  static kiv::StatePictures* const fallback = new kiv::StatePictures;
  kiv::StatePictures& pictures = m_Context.pictures ? *m_Context.pictures : *fallback;
  pictures.LoadStateBitmaps();
  return pictures;
}

LRESULT CBaseDlgClass::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAGE_BUSY:
      return OnPageBusy(wParam, lParam);
    default:
      return 0;
  }
}

LRESULT CBaseDlgClass::OnChannelShow(WPARAM wParam, LPARAM lParam) {
  if (lParam < 0 || lParam >= kShownChannels) return 1;
  const int channel = int(lParam);
  if (wParam == kChannelShowNotRead) {  // neither shown nor hidden by the module's enable
    m_bChannelShown[size_t(channel)] = 0;
    if (CDialogWaveForm* wave = ChannelWave()) wave->ShowChannelUnread(channel, false);
    return 1;
  }
  m_bChannelShown[size_t(channel)] = wParam ? 1 : 0;
  if (CDialogWaveForm* wave = ChannelWave()) wave->EnableChannel(channel, wParam != 0);
  return 1;
}

LRESULT CBaseDlgClass::OnPageBusy(WPARAM wParam, LPARAM) {
  if (wParam == 0) {
    if (m_pPort) m_pPort->m_bBusy = 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bBusy = true;
    grabMouse();
  } else {
    if (m_pPort) m_pPort->m_bBusy = 0;
    // Ends the wait cursor and the capture also when the page was not busy.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    m_bBusy = false;
    releaseMouse();
  }
  return 0;
}

void CBaseDlgClass::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowWorkers(true);
  // After the show: a box must not open inside it.
  if (!m_KeptBoxes.isEmpty()) QTimer::singleShot(0, this, [this] { ShowKeptBoxes(); });
}

void CBaseDlgClass::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ShowWorkers(false);
}

QString CBaseDlgClass::ModuleTitle(const QString& model, int nComPort, int nAddress) {
  return QStringLiteral("%1 地址%2 (COM%3)").arg(model).arg(nAddress).arg(nComPort);
}

CBaseDlgClass* CBaseDlgClass::ModulePage() {
  return const_cast<CBaseDlgClass*>(std::as_const(*this).ModulePage());
}

const CBaseDlgClass* CBaseDlgClass::ModulePage() const {
  const CBaseDlgClass* page = this;
  for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (const auto* outer = qobject_cast<const CBaseDlgClass*>(w)) page = outer;
  return page;
}

QString CBaseDlgClass::boxTitle() const {
  const CBaseDlgClass* page = ModulePage();
  return page->m_strModel.isEmpty() ? QString() : ModuleTitle(page->m_strModel, page->m_nComPort, page->m_nAddress);
}

// Hidden by the host (or anyone), not merely never shown yet.
bool CBaseDlgClass::IsLeft() const { return isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide); }

bool CBaseDlgClass::keepBox(const kiv::DialogRequest& request, const QWidget* over) {
  CBaseDlgClass* page = ModulePage();
  // A window of the page that the user has open (a dialog of the module) shows its boxes: the one
  // the box is over, or this page if that lies elsewhere.
  const QWidget* from = this;
  for (const QWidget* w = over; w; w = w->parentWidget())
    if (w == this) from = over;
  for (const QWidget* w = from; w && w != page; w = w->parentWidget())
    if (w->isWindow() && w->isVisible()) return false;
  return page->KeepForLater(request);
}

bool CBaseDlgClass::KeepForLater(const kiv::DialogRequest& request) {
  // Shown with nothing kept: at once. Otherwise after those kept before it.
  if (!IsLeft() && !m_bShowingKept && m_KeptBoxes.isEmpty()) return false;
  // Each box once: a module gone silent would otherwise add one every pass.
  const auto same = [&](const kiv::DialogRequest& kept) {
    return kept.text == request.text && kept.caption == request.caption && kept.flags == request.flags;
  };
  if (std::none_of(m_KeptBoxes.begin(), m_KeptBoxes.end(), same)) m_KeptBoxes.append(request);
  if (!IsLeft() && !m_bShowingKept) QTimer::singleShot(0, this, [this] { ShowKeptBoxes(); });
  return true;
}

void CBaseDlgClass::ShowKeptBoxes() {
  if (m_bShowingKept) return;
  const QPointer<CBaseDlgClass> self(this);
  m_bShowingKept = true;
  // One at a time, each after the one before has been answered; the page may go meanwhile.
  while (self && !IsLeft() && !m_KeptBoxes.isEmpty()) {
    const kiv::DialogRequest box = m_KeptBoxes.takeFirst();
    const kiv::BoxScope titled(nullptr);  // titled when it was kept
    kiv::messageBox(nullptr, box.text, box.caption, box.flags);
  }
  if (self) m_bShowingKept = false;
}

void CBaseDlgClass::ShowWorkers(bool shown) {
  for (kiv::PageWorkerBase* worker : QList<kiv::PageWorkerBase*>(m_Workers))
    if (worker->followsVisibility()) worker->setVisible(shown);
}

void CBaseDlgClass::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // In a window of its own (not the main window's page host) the keys are the window's.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && window() != this &&
      kiv::inWindowWithKeys(this)) {
    event->ignore();
    return;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnOK();
      event->accept();
      return;
    case Qt::Key_Escape:
      OnCancel();
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}
