#include "pages/dio_older/CQMR3958.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/base/WindowFailure.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace qmr3958 {

using namespace kiv::dio;
namespace form = kiv::form;

constexpr kiv::SafeTimeRow kSafeTime{.editId = CQMR3958::kSafeTimeId, .buttonId = CQMR3958::kSetSafeTimeId};
constexpr int kMaxFramesPerWake = 256;  // the library keeps at most this many

}  // namespace qmr3958
}  // namespace

CQMR3958::CQMR3958(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : COlderThreadDIPage(kModel, row, nComPort, nAddress),
      m_Upload(this, kiv::WorkerMode::Paced, &CQMR3958::ReadUpload),
      m_Follow(this, kiv::WorkerMode::Once, &CQMR3958::Follow) {
  m_Upload.setPacing(kiv::Pacing::AfterEnd);
  m_Upload.setInterval(1);  // 1 ms between packet calls
  m_Upload.setDisplayThrottle(kUploadRefreshMs);
  m_Upload.setFailurePause(0);
  m_Upload.onRow([this](const UploadReading& r) { OnUploadRow(r); });
  m_Upload.onResult([this](const UploadReading&) { ShowUploadedInputs(); });
  m_Follow.onRow([this](bool) { OnPageBusy(1, 0); });
}

CQMR3958::~CQMR3958() = default;

void CQMR3958::AddBelowInputs(QWidget* outer, QVBoxLayout* layout) {
  using namespace qmr3958;
  auto* extras = new QHBoxLayout;
  extras->addWidget(form::button(kFollowId, QStringLiteral("跟随0通道模式"), outer));
  extras->addWidget(kiv::makeControl<QCheckBox>(kUploadId, QStringLiteral("主动上传使能"), outer));
  extras->addSpacing(kiv::dluX(font(), 12));
  auto* safeTime = new QGridLayout;
  kiv::safeTimeRow(safeTime, 0, outer, kSafeTime);
  extras->addLayout(safeTime);
  extras->addStretch(1);
  layout->addLayout(extras);
  kiv::onClicked(this, kFollowId, [this] { OnBnClickedFollowChannel0(); });
  kiv::onClicked(this, kUploadId, [this] { OnBnClickedAutoUpload(); });
  kiv::onClicked(this, kSetSafeTimeId, [this] { OnBnClickedSetSafeTime(); });
}

// The safe time after the channels, in the first pass; not read, the edit stays empty.
COlderThreadDIPage::MoreReads CQMR3958::MoreFirstReads() {
  using namespace qmr3958;
  return [this](int32_t h, int address) -> std::function<void()> {
    int32_t value = 0;
    const kiv::ReadValue<int32_t> time = kiv::FromCall(kiv::ReadSafeTime(h, address, kSafeTime, &value), value);
    return [this, time] {
      if (!time) {
        Log(QStringLiteral("读取安全通信时间失败"));
        return;
      }
      m_SafeTime = time;
      kiv::ShowSafeTime(this, kSafeTime, time.Value());
    };
  };
}

void CQMR3958::OnBnClickedSetSafeTime() {
  using namespace qmr3958;
  // Kept once the module took it: a failed write leaves the time it holds.
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, [this](const QString& text) { Log(text); }, m_SafeTime);
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

// Every input takes channel 0's mode: one pass on the page's worker under the page's busy state,
// each channel shown as it is done; the pass ends at the first counter that cannot be cleared.
void CQMR3958::OnBnClickedFollowChannel0() {
  using namespace qmr3958;
  if (m_Follow.isRunning()) return;
  const int code = kiv::comboSelection(kiv::comboItem(this, m_DiModel.modeComboIds[0]));
  if (code < 0 || code >= kDiModeCount) return;
  OnPageBusy(0, 0);
  m_Follow.start(FollowJob{Handle(), m_nAddress, code, m_nInputs, HasInitColumn(), m_ModeCode, this,
                          m_DiModel.modeChange.modeFailureMark});
}

// Worker thread: the calls of each channel; the page is touched only by the deliveries.
bool CQMR3958::Follow(const FollowJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3958;
  const int32_t h = job.hDevice;
  const int code = job.code;
  const DiModeRow& row = DiModeTable()[code];
  CQMR3958* page = job.page;
  const QString mark = QString::fromUtf8(job.failureMark);
  auto logIf = [&](bool failed, const char* text) {
    if (failed) cycle.deliver([page, line = QString::fromUtf8(text) + mark] { page->Log(line); });
  };
  for (int ch = 0; ch < job.inputs && !cycle.stopping(); ++ch) {
    // A counter the module did not stop still reads 停止计数.
    const bool counter = ModeIs(job.oldCodes[ch], IsCounterMode);
    const bool wasCounter = counter && QMR8642K_StopDeviceDI(h, job.address, ch);
    logIf(counter && !wasCounter, "停止计数器失败");
    if (!IsLatchMode(code)) logIf(!QMR8642K_StopLatch(h, job.address, ch), "停止锁存失败");
    // A mode the module refused is not shown as taken: the channel keeps its mode, row and
    // controls (a stopped counter's button still reads 开始计数), the failure is a log row.
    if (!QMR8642K_SetModeDI(h, job.address, row.libMode, row.edge, ch)) {
      const QString failure = QString::fromUtf8(row.setFailure) + QString::fromUtf8(job.failureMark);
      cycle.deliver([page, ch, wasCounter, failure] {
        if (wasCounter) form::toggleItem(page, page->m_DiModel.startIds[ch])->setOn(false);
        page->Log(failure);
      });
      continue;
    }
    if (IsCounterMode(code)) {
      const InitValues init = job.initColumn ? ReadInitValues(h, job.address, job.inputs) : InitValues{};
      cycle.deliver([page, ch, code, wasCounter, init] {
        page->TakeFollowedMode(ch, code, wasCounter);
        page->ShowStoredCount(ch, &init);
        page->SetDescription(ch, code);
      });
      if (!QMR8642K_ClearCNTVal(h, job.address, ch)) {
        cycle.deliver([page] { page->Log(QStringLiteral("清除计数值失败")); });
        return false;  // the remaining channels keep their modes
      }
    } else {
      if (IsLatchMode(code)) {
        logIf(!QMR8642K_StartLatch(h, job.address, ch), "启动锁存失败");
        logIf(!QMR8642K_ClearLatchStatus(h, job.address, ch), "清除锁存失败");
      }
      cycle.deliver([page, ch, code, wasCounter] {
        page->TakeFollowedMode(ch, code, wasCounter);
        page->ApplyModeControls(code, ch);
        page->SetDescription(ch, code);
      });
    }
    cycle.deliver([page, ch, code] {
      page->GreyLamp(ch);
      kiv::ShowRead(page, page->m_DiModel.modeComboIds[ch], ModeRow(code));
    });
  }
  return true;
}

void CQMR3958::TakeFollowedMode(int ch, int code, bool wasCounter) {
  using namespace qmr3958;
  if (wasCounter) form::toggleItem(this, m_DiModel.startIds[ch])->setOn(false);
  m_ModeCode[ch] = kiv::ReadOf(code);
}

void CQMR3958::OnReadingSwitched(bool reading) { kiv::enableItem(this, kUploadId, !reading); }

void CQMR3958::OnBnClickedAutoUpload() {
  auto* box = kiv::itemAs<QCheckBox>(this, kUploadId);
  if (!box->isChecked()) {
    StopUpload(false, false, true);
    return;
  }
  StopReader();
  kiv::enableItem(this, kReadButtonId, false);
  if (!QMR8642K_InitAutoUpload(Handle(), m_nAddress, m_nUploadSilenceMs, &m_hUploadEvent, kUploadDataBytes,
                               kUploadControlRegister)) {
    kiv::WindowFailureBox(this, QStringLiteral("使能失败，请稍后重试"));  // a row and the box
    box->setChecked(false);
    kiv::enableItem(this, kReadButtonId, true);
    return;
  }
  kiv::appMessageBox(this, QStringLiteral("使能成功"));
  m_bUploadFresh = false;
  ResumeUpload();
}

void CQMR3958::ResumeUpload() {
  kiv::enableItem(this, kReadButtonId, false);
  kiv::itemAs<QCheckBox>(this, kUploadId)->setChecked(true);
  m_bUploading = 1;
  m_UploadWake.reset();
  m_Upload.start(UploadJob{Handle(), m_hUploadEvent, &m_UploadWake});
}

void CQMR3958::StopUpload(bool endedByItself, bool closing, bool keepIfRefused) {
  if (!m_bUploading) return;
  m_bUploading = 0;
  m_UploadWake.set();
  m_Upload.stop();  // the reader is out of the library before the release
  if (!QMR8642K_ReleaseAutoUpload(Handle())) {
    kiv::UploadEndRefused(this, closing);
    if (keepIfRefused && !closing) return ResumeUpload();  // the module still sends
  }
  kiv::enableItem(this, kReadButtonId, true);
  kiv::itemAs<QCheckBox>(this, kUploadId)->setChecked(false);
  m_hUploadEvent = -1;
  if (endedByItself) Log(QStringLiteral("主动上传已结束"));
}

// Worker thread: waits for a frame, then takes every frame waiting; the last one's input word counts.
CQMR3958::UploadReading CQMR3958::ReadUpload(const UploadJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3958;
  UploadReading r;
  if (!kiv::waitForSignalFd(job.eventFd, *job.wake, kUploadWaitMs) || cycle.stopping()) return r;
  uint8_t frame[QMR8642K_UPLOAD_FRAME_SIZE] = {};
  int32_t pending = 0, active = 1;
  for (int i = 0; i < kMaxFramesPerWake; ++i) {
    if (!QMR8642K_GetAutoUploadPacket(job.hDevice, frame, &pending, &active)) break;
    r.inputs = kiv::ReadOf(uint16_t(frame[3] + 256 * frame[4]));
    if (pending <= 0) break;
  }
  r.active = active != 0;
  return r;
}

void CQMR3958::OnUploadRow(const UploadReading& r) {
  ++m_nUploadRows;
  if (r.inputs) {
    m_Uploaded = r.inputs;
    m_bUploadFresh = true;
  }
  if (!r.active && m_bUploading)  // the module went silent: the page leaves the upload too
    QMetaObject::invokeMethod(this, [this] { StopUpload(true); }, Qt::QueuedConnection);
}

void CQMR3958::OnPageRefresh(const DiReading& reading) {
  if (m_bUploading) return;  // the upload shows the inputs
  COlderThreadDIPage::OnPageRefresh(reading);
}

// Only inputs a frame carried are shown: a wait that timed out leaves the screen as it is.
void CQMR3958::ShowUploadedInputs() {
  if (!m_bUploading || !m_bUploadFresh) return;
  m_bUploadFresh = false;
  std::array<uint8_t, kMaxInputs> states{};
  for (int ch = 0; ch < m_nInputs; ++ch) states[size_t(ch)] = (m_Uploaded.Value() >> ch) & 1;
  m_InputStates = kiv::ReadOf(states);
  for (int ch = 0; ch < m_nInputs; ++ch) {
    const kiv::ReadValue<uint8_t> state = kiv::dio::ReadEntry(m_InputStates, ch);
    kiv::ShowRead(this, m_DiModel.valueIds[ch], kiv::dio::InputText(state));
    kiv::ShowRead(this, m_DiModel.lampIds[ch], kiv::dio::LampOn(state));
  }
}

bool CQMR3958::DestroyWindow() {
  StopReader();
  kiv::itemAs<QCheckBox>(this, kUploadId)->setChecked(false);
  StopUpload(false, true);
  return COlderThreadDIPage::DestroyWindow();
}
