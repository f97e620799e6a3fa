#pragma once
// Page of the sixteen-input first-series QMR-3958D module: the thread-read input page with the
// "跟随0通道模式" button, the safe-communication time, and the module's active upload, in which a
// reader shows the input word the module sends by itself. Reading and uploading exclude each other.

#include "pages/dio_older/COlderThreadDIPage.h"
#include "platform/Event.h"

class CQMR3958 : public COlderThreadDIPage {
 public:
  static constexpr const kiv::dio::SThreadDIModel& kModel = kiv::dio::kThread3958;
  static constexpr int kSafeTimeId = 1283;
  static constexpr int kSetSafeTimeId = 1362;
  static constexpr int kFollowId = 1353;
  static constexpr int kUploadId = 1398;
  // Active upload as the module takes it: silence that ends it (ms), data bytes, control register.
  static constexpr int kUploadSilenceMs = 10000;
  static constexpr int kUploadDataBytes = 2;
  static constexpr int kUploadControlRegister = 4000;
  static constexpr int kUploadWaitMs = 100;     // wait for a frame before the flag is tested again
  static constexpr int kUploadRefreshMs = 100;  // at most ten display updates a second

  struct UploadReading {
    kiv::ReadValue<uint16_t> inputs;  // the last frame's input word (not read: no frame came)
    bool active = true;
  };

  CQMR3958(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3958() override;

  void OnBnClickedSetSafeTime();
  void OnBnClickedFollowChannel0();
  void OnBnClickedAutoUpload();
  void OnPageRefresh(const DiReading& reading) override;

  bool IsUploading() const { return m_bUploading != 0; }
  bool IsFollowing() const { return m_Follow.isRunning() || IsBusy(); }
  bool UploadReaderRunning() const { return m_Upload.isRunning(); }
  uint16_t UploadedInputs() const { return m_Uploaded.ValueOr(0); }
  // Upload reader cycles so far, with or without a frame (tests wait for the next one).
  int UploadRows() const { return m_nUploadRows; }
  int32_t SafeTime() const { return m_SafeTime.ValueOr(0); }
  int m_nUploadSilenceMs = kUploadSilenceMs;  // tests shorten the silence that ends an upload

 protected:
  void AddBelowInputs(QWidget* outer, QVBoxLayout* layout) override;
  MoreReads MoreFirstReads() override;
  bool DestroyWindow() override;
  void OnReadingSwitched(bool reading) override;

 private:
  struct UploadJob {
    int32_t hDevice;
    int eventFd;           // the library's frame event
    const kiv::Event* wake;  // set by the page to end a wait at once
  };
  static UploadReading ReadUpload(const UploadJob& job, kiv::WorkerCycle& cycle);
  void OnUploadRow(const UploadReading& reading);
  void ShowUploadedInputs();
  // Upload off: reader stopped, then the library's upload released. endedByItself: the module
  // went silent (logged).
  // Ends the upload. The module not taking the end is a row (and a box unless closing); with
  // keepIfRefused (the box cleared) the upload then goes on.
  void StopUpload(bool endedByItself, bool closing = false, bool keepIfRefused = false);
  // Takes the module's frames (again) on the upload event in hand.
  void ResumeUpload();
  struct FollowJob {
    int32_t hDevice;
    int address;
    int code;  // channel 0's mode
    int inputs;
    bool initColumn;
    std::array<kiv::ReadValue<int32_t>, kMaxInputs> oldCodes;
    CQMR3958* page;  // for the deliveries (UI thread) only
    const char* failureMark;  // after the log text of a refused call
  };
  static bool Follow(const FollowJob& job, kiv::WorkerCycle& cycle);
  void TakeFollowedMode(int ch, int code, bool wasCounter);

  kiv::ReadValue<int32_t> m_SafeTime;  // read, or written and taken
  int32_t m_bUploading = 0;
  int32_t m_hUploadEvent = -1;
  kiv::ReadValue<uint16_t> m_Uploaded;  // the input word of the last frame
  bool m_bUploadFresh = false;  // a frame came since the inputs were last shown
  int m_nUploadRows = 0;
  kiv::Event m_UploadWake{false, false};
  kiv::PageWorker<UploadJob, UploadReading> m_Upload;
  kiv::PageWorker<FollowJob, bool> m_Follow;
};
