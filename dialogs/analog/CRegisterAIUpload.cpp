// The register-level pages' active upload: the module sends its readings unasked at the 750K
// setting; a reader takes the library's frames, the page applies them as polled readings would,
// and writes no CSV rows.
#include "dialogs/analog/CRegisterAIPage.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIList.h"
#include "pages/base/WindowFailure.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Event.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>

namespace {
namespace register_ai_upload {

using namespace kiv::register_ai;
namespace ids = kiv::register_ai::regids;

constexpr int kBaud750K = 16;            // the port's baud setting the upload needs
constexpr int kUploadControlRegister = 4000;
constexpr int kDataBytes16 = 20;         // four bytes, then eight 16-bit values
constexpr int kDataBytes32 = 36;         // four bytes, then eight 32-bit values
constexpr int kFirstValueByte = 7;       // after address, function, byte count and the four bytes
constexpr int kFrameWaitMs = 10;
constexpr int kRefreshMs = 100;          // at most ten list redraws a second
constexpr int kMaxFramesPerWake = 256;   // the library keeps at most this many

}  // namespace register_ai_upload
}  // namespace

namespace kiv::register_ai {

std::optional<SDataReading> DecodeUploadFrame(const uint8_t* frame, const SUploadJob& job) {
  using namespace register_ai_upload;
  const bool wide = job.converting && reg::Is32Bit(job.dataType);
  const int need = kFirstValueByte - 3 + job.channels * (wide ? 4 : 2);
  if (frame[2] < need) return std::nullopt;
  const uint8_t* values = frame + kFirstValueByte;
  SDataReading r;
  r.converting = job.converting;
  r.dataType = job.dataType;
  if (!job.converting) {
    std::vector<uint16_t> codes;
    for (int k = 0; k < job.channels; ++k) codes.push_back(uint16_t(values[2 * k] << 8 | values[2 * k + 1]));
    r.codes[kCurrent] = codes;
  } else if (job.dataType <= reg::kFloat) {
    r.converted[kCurrent] = reg::DecodeConvertedData(values, job.channels, job.dataType, job.byteOrder);
  }
  return r;
}

}  // namespace kiv::register_ai

namespace {
namespace register_ai_upload {

// Worker thread: waits for a frame, then takes every frame waiting.
SUploadReading ReadUpload(const SUploadJob& job, kiv::WorkerCycle& cycle) {
  SUploadReading r;
  kiv::waitForSignalFd(job.eventFd, *job.wake, kFrameWaitMs);
  if (cycle.stopping()) return r;
  uint8_t frame[QMR8642K_UPLOAD_FRAME_SIZE] = {};
  int32_t pending = 0, active = 1;
  for (int i = 0; i < kMaxFramesPerWake; ++i) {
    if (!QMR8642K_GetAutoUploadPacket(job.handle, frame, &pending, &active)) break;
    if (auto reading = DecodeUploadFrame(frame, job)) r.frames.push_back(std::move(*reading));
    if (pending <= 0) break;
  }
  r.active = active != 0;
  return r;
}

}  // namespace register_ai_upload
}  // namespace

void CRegisterAIPage::MakeUploadWorker() {
  using namespace register_ai_upload;
  m_pUploadWake = std::make_unique<kiv::Event>(false, false);
  m_pUploadThread = std::make_unique<UploadReader>(this, kiv::WorkerMode::Paced, ReadUpload);
  m_pUploadThread->setPacing(kiv::Pacing::AfterEnd);
  m_pUploadThread->setInterval(0);  // the frame wait paces the reader
  m_pUploadThread->setDisplayThrottle(kRefreshMs);
  m_pUploadThread->setFailurePause(0);
  m_pUploadThread->onRow([this](const SUploadReading& r) { TakeUpload(r); });
  m_pUploadThread->onResult([this](const SUploadReading&) {
    if (m_bUploading) kiv::sendMessage(m_pAIList, WM_VALUES_READ, 0, 0);
  });
}

bool CRegisterAIPage::UploadReaderRunning() const { return m_pUploadThread && m_pUploadThread->isRunning(); }

void CRegisterAIPage::OnBnClickedAutoUpload() {
  using namespace register_ai_upload;
  auto* box = kiv::itemAs<QCheckBox>(this, ids::kUpload);
  if (!box->isChecked() || m_bUploading) return;
  if (!m_pPort) {
    box->setChecked(false);
    return;
  }
  if (m_pPort->m_nBaudIndex != kBaud750K) {
    kiv::appMessageBox(this, QStringLiteral("需要设置750K波特率才能开启主动上传"), kiv::MB_OK);
    box->setChecked(false);
    return;
  }
  const SAnalogChannelParam& first = m_ChannelParam[0];
  m_nUploadLength = Converting() && first.wDataType > reg::kInt16 ? kDataBytes32 : kDataBytes16;
  if (!QMR8642K_InitAutoUpload(Handle(), m_nAddress, m_nUploadSilenceMs, &m_hUploadEvent, m_nUploadLength,
                               kUploadControlRegister)) {
    kiv::appMessageBox(this, QStringLiteral("使能失败，请稍后重试"), kiv::MB_OK);
    box->setChecked(false);
    return;
  }
  m_bUploading = 1;
  UpdateControls();
  m_pUploadWake->reset();
  m_pUploadThread->start({.handle = Handle(),
                          .eventFd = m_hUploadEvent,
                          .wake = m_pUploadWake.get(),
                          .channels = m_nChannels,
                          .converting = Converting(),
                          .dataType = first.wDataType,
                          .byteOrder = ByteOrder()});
}

void CRegisterAIPage::TakeUpload(const kiv::register_ai::SUploadReading& r) {
  using namespace register_ai_upload;
  if (!m_bUploading) return;
  for (const SDataReading& frame : r.frames) ApplyReading(frame);
  // The library says the upload is over; the reader is stopped from outside its own delivery.
  if (!r.active) QMetaObject::invokeMethod(this, [this] { EndUpload(false); }, Qt::QueuedConnection);
}

void CRegisterAIPage::EndUpload(bool closing) {
  using namespace register_ai_upload;
  if (!m_bUploading) return;
  m_bUploading = 0;
  m_pUploadWake->set();
  m_pUploadThread->stop();  // the reader is out of the library before the release
  if (!QMR8642K_ReleaseAutoUpload(Handle())) kiv::UploadEndRefused(this, closing);
  m_hUploadEvent = -1;
  if (closing) return;
  kiv::itemAs<QCheckBox>(this, ids::kUpload)->setChecked(false);
  UpdateControls();
  kiv::sendMessage(m_pAIList, WM_VALUES_READ, 0, 0);
}
