/*
 * Shows a module's outputs with their mask values and its software watchdog, and lets the user
 * switch channels. Opening the page starts one worker job that reads the identity where needed,
 * then the outputs and the safe time, and returns a closure that fills the controls. Later clicks
 * go through the outputs and watchdog members, which call back into ReadOutputs and WriteOutputs,
 * so a model page can override how its module is read and written. Closing stops timers and
 * workers before the watchdog is switched off.
 */
#include "pages/dio_older/COlderDOPage.h"

#include "core/OperationLog.h"
#include "core/PageRows.h"
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
namespace older_do_page {

using namespace kiv::dio;
namespace form = kiv::form;

constexpr int kNumberWidth = 32;  // dialog units of the mask and number edits (four hex digits)
constexpr kiv::SafeTimeRow kSafeTime{.buttonId = ids::kSetSafeTime, .editWidth = kNumberWidth};

// Cuts the model's id arrays to the channels this page has. The spans point into the model, which
// must therefore outlive the page. Descriptions narrow on larger pages: 16 channels get 56 units,
// 8 channels get 80.
OutputRows RowsOf(const SOlderDOModel& m, int channels) {
  const auto n = size_t(channels);
  return {.hexDigits = m.hexDigits, .labelIds = std::span(m.labelIds).first(n),
          .descriptionIds = std::span(m.descriptionIds).first(n), .stateIds = std::span(m.stateIds).first(n),
          .switchIds = std::span(m.switchIds).first(n), .labelFormat = m.labelFormat, .description = m.description,
          .blockRows = 8, .descriptionWidth = channels > 8 ? 56 : 80, .note = m.note};
}

}  // namespace older_do_page
}  // namespace

// Members are built in the order the class declares them, and several depend on earlier ones:
// m_Rows needs m_nChannels, and m_Outputs needs both m_Rows and m_Masks. Reordering the
// declarations would hand over members not yet built.
COlderDOPage::COlderDOPage(const older_do_page::SOlderDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_nChannels(row.channels.do_),
      m_Rows(older_do_page::RowsOf(model, m_nChannels)),
      m_Masks(*this, m_nChannels, model.hexDigits),
      m_Outputs(*this, m_Rows, m_Masks),
      m_Watchdog(*this, *this,
                 {.heartbeatTimer = kiv::dio::kHeartbeatTimer, .statusTimer = kiv::dio::kStatusTimer,
                  .readOutputs = [this](uint8_t* states) { return ReadOutputs(states); },
                  .controls = kiv::dio::kWatchdogControls}),
      m_FirstReads(this) {
  m_Watchdog.onTripOutputs = [this](const uint8_t* states) { RefreshDOStates(states); };
  m_Watchdog.afterStopped = [this] { AfterWatchdogStopped(); };
}

COlderDOPage::~COlderDOPage() = default;

void COlderDOPage::Log(const QString& moduleType, const QString& text) const {
  if (Context().log) Context().log->Add(moduleType, m_nAddress, text);
}

// ---- template ----

void COlderDOPage::CreateControls(unsigned) {
  using namespace older_do_page;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), m_Model.captionId);
  QGroupBox* outputs = m_Outputs.CreateGroup(outer, [this](int ch) { ToggleChannel(ch); });

  auto* values = new QGroupBox(outer);  // safe and power-on values
  auto* valuesGrid = new QGridLayout(values);
  m_Masks.CreateRows(valuesGrid, 0, kNumberWidth);

  QGroupBox* watchdog = m_Watchdog.CreateGroup(outer, kNumberWidth);
  // The safe time row shares the watchdog's grid, at row 4, so that grid has to exist first; hence
  // the call after CreateGroup.
  if (m_Model.hasSafeTime) {
    kiv::safeTimeRow(m_Watchdog.Grid(), 4, watchdog, kSafeTime);
    kiv::onClicked(this, ids::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  }

  auto* right = new QVBoxLayout;
  right->addWidget(values);
  right->addWidget(watchdog);
  right->addStretch(1);
  auto* columnsLayout = new QHBoxLayout(outer);
  columnsLayout->addWidget(outputs);
  columnsLayout->addLayout(right);
  columnsLayout->addStretch(1);
}

// ---- initialisation ----

bool COlderDOPage::OnInitDialog() {
  using namespace older_do_page;
  // The page base's tooltip set-up is not used on these pages.
  if (!FindPort()) return false;
  // Copied into locals so the worker lambda captures plain values instead of reading these members
  // from another thread.
  const int32_t h = Handle();
  const int address = m_nAddress;
  const int channels = m_nChannels;
  CDOFunctions* dio = &m_pPort->m_DO;
  const bool identity = ReadsIdentity();
  const bool safeTime = m_Model.hasSafeTime;
  m_FirstReads.start([=, this](kiv::WorkerCycle&) -> kiv::FirstReadsShow {
    kiv::ReadValue<int32_t> suffix = kiv::ReadOf(int32_t(0));  // no identity to read: none to choose by
    if (identity) {
      _QMR8642K_DEVICE_INFO info{};
      suffix = kiv::FromCall(QMR8642K_GetDeviceInfo(h, address, &info), info.nModelSuffix);
      // Must come before the outputs are read, because an overridden ReadOutputs may depend on the
      // variant. With a failed read the suffix passed is 0, and the first argument tells that
      // apart from a real 0.
      ChooseVariant(suffix.IsRead(), suffix.ValueOr(0));
    }
    const kiv::dio::OutputStart start =
        kiv::dio::ReadOutputStart(h, *dio, address, channels, [this](uint8_t* states) { return ReadOutputs(states); });
    int32_t value = 0;
    const kiv::ReadValue<int32_t> time =
        safeTime ? kiv::FromCall(kiv::ReadSafeTime(h, address, kSafeTime, &value), value) : kiv::ReadValue<int32_t>();
    // The worker only collects values; this closure does the logging and display afterwards, which
    // is why the results are captured by copy.
    return [=, this] {
      if (!suffix) Log(QStringLiteral("获取设备信息失败"));
      m_Suffix = suffix;
      ShowVariant();
      ShowStart(start);
      if (!safeTime) return;
      if (!time) {  // the edit stays empty: no time 0 ("禁用") that was not read
        Log(QStringLiteral("读取安全通信时间失败"));
        return;
      }
      m_SafeTime = time;
      kiv::ShowSafeTime(this, kSafeTime, time.Value());
    };
  });
  return true;
}

void COlderDOPage::ShowStart(const kiv::dio::OutputStart& start) {
  // A model may name another module for the trip message logged at start; a null name falls back
  // to the page's own.
  const QString tripModel = m_Model.startupTripModel ? QString::fromUtf8(m_Model.startupTripModel) : m_strModel;
  kiv::dio::ShowOutputStart(start, m_Watchdog, m_Masks, m_Outputs, QString::fromUtf8(m_Model.statusReadFailure),
                            [this](const QString& text) { Log(text); },
                            [this, tripModel](const QString& text) { Log(tripModel, text); });
}

// ---- outputs ----

int COlderDOPage::ReadOutputs(uint8_t* states) { return m_pPort->m_DO.GetDeviceDO(m_nAddress, states, m_nChannels); }

// The channel range is inclusive, so the last index is one less than the count: 8 outputs are
// written as 0 to 7.
int COlderDOPage::WriteOutputs(const uint8_t* states) {
  return QMR8642K_SetDeviceDO(Handle(), m_nAddress, states, 0, m_nChannels - 1);
}

// A variant the first reads could not tell is asked again first: nothing is switched in a variant's
// way that the module may not be.
bool COlderDOPage::IdentityKnown() {
  // Nothing to ask when the model has no variants, the suffix is already held, or there is no
  // port. After a failed call m_Suffix stays unread, so the next click asks again and the current
  // toggle is dropped.
  if (!ReadsIdentity() || m_Suffix || !m_pPort) return true;
  _QMR8642K_DEVICE_INFO info{};
  m_Suffix = kiv::FromCall(QMR8642K_GetDeviceInfo(Handle(), m_nAddress, &info), info.nModelSuffix);
  if (!m_Suffix) {
    Log(QStringLiteral("获取设备信息失败"));
    return false;
  }
  ChooseVariant(true, m_Suffix.Value());
  ShowVariant();
  return true;
}

void COlderDOPage::ToggleChannel(int ch) {
  if (!IdentityKnown()) return;
  // Tripped and OverflowText are taken at the moment of the click, and both callbacks go through
  // the virtual methods, so a model's own way of reading and writing is used here too.
  m_Outputs.Toggle(ch, m_Watchdog.Tripped(), m_Watchdog.OverflowText(),
                   [this](const uint8_t* states) { return WriteOutputs(states); },
                   [this](uint8_t* states) { return ReadOutputs(states); });
}

void COlderDOPage::RefreshDOStates(const uint8_t* states) { m_Outputs.Refresh(states); }

void COlderDOPage::OnBnClickedSetSafeTime() {
  using namespace older_do_page;
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, [this](const QString& text) { Log(text); }, m_SafeTime);
  // A refused write leaves the earlier safe time in place; with the other outcomes the value
  // reported as held replaces it, and the next write starts from that.
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

// ---- software watchdog ----

void COlderDOPage::OnTimer(unsigned id) { m_Watchdog.OnTimer(id); }

// ---- closing ----

void COlderDOPage::OnClose() {
  // The device call needs the port's handle, so a page that found no port sends nothing.
  if (m_pPort) QMR8642K_CloseWatchdog(Handle(), m_nAddress);
}

void COlderDOPage::closeEvent(QCloseEvent* event) {
  OnClose();
  CBaseDlgClass::closeEvent(event);
}

bool COlderDOPage::DestroyWindow() {
  // The heartbeat stops with the page, so a watchdog left on would trip the module.
  killAllTimers();
  // Stopped after the timers, so no tick can start new work behind it, and before SwitchOff, so no
  // heartbeat or status poll of this page overlaps that command.
  StopWorkers();
  m_Watchdog.SwitchOff();
  return CBaseDlgClass::DestroyWindow();
}
