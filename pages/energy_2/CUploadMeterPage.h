#pragma once
// Base of the three-phase meter pages with active upload (QMR-3210H, HR, HT): manual acquisition
// reads the long block on a paced reader (three CSV rows per reading, the display at most every
// 100 ms and only while the page is visible); active upload lets the module send its total active
// power, taken frame by frame by an upload reader, and a release pass ends it. Ranges, ratios,
// precision and the sample period are read in one pass at page start, asked again by Start and
// the settings while any was not read.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"
#include "pages/energy_2/Models.h"
#include "platform/Event.h"

#include <memory>

namespace kiv::energy_2 {

struct SUploadJob {
  int32_t handle = -1;
  int eventFd = -1;
  kiv::Event* wake = nullptr;  // set by the page to end the wait at once
};
// The frames of one wake: their total active power codes, and whether reception goes on.
struct SUploadFrames {
  std::vector<uint16_t> codes;
  bool active = true;
};

// The sample period item of a register value (index + 4), or -1 outside the list.
int SamplePeriodItem(int value);
// Manual acquisition's CSV header (plain titles, not widened) and the upload's (padded).
QString BuildManualCsvHeader(const SUploadMeterModel& m, bool environment);
QString BuildUploadCsvHeader();

}  // namespace kiv::energy_2

class CUploadMeterPage : public CEnergyMeterPage {
 public:
  ~CUploadMeterPage() override;

  const kiv::energy_2::SUploadMeterModel& Model() const { return m_Model; }
  QString BuildCsvHeader() const override;
  void OnBnClickedSetRange() override;
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedActiveUpload();
  void OnCbnSelchangeSamplePeriod();
  void ShowSamplePeriod();

  bool IsUploading() const { return m_bUploading; }
  // A switch-off waits for the module's answer (the box is locked meanwhile).
  bool IsReleasing() const { return m_bReleasing; }
  kiv::ReadValue<int> m_SamplePeriod;  // item of the list as the module gave it; the module holds item + 4
  int m_nReadInterval = kiv::energy_2::upload::kDefaultIntervalMs;
  // Readings delivered by manual acquisition and frames taken by the upload reader (tests).
  int Readings() const { return m_nReadings; }
  int Frames() const { return m_nFrames; }
  bool PollRunning() const { return m_Poll.isRunning(); }
  bool UploadRunning() const { return m_Upload.isRunning(); }

 protected:
  CUploadMeterPage(const kiv::energy_2::SUploadMeterModel& model, const kiv::pages::PageRow& row, int nComPort,
                   int nAddress);

  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;
  int RecorderFrameId() const override { return kiv::energy_2::uploadids::kRecorderFrame; }
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading&, kiv::energy::CsvRow&) override { return false; }
  kiv::energy::EnergyForm Form() const override { return kiv::energy::EnergyForm::FullScale; }
  void TakePeriod() override;
  void StartReading() override;
  void StopReading() override;

 private:
  QWidget* MakeAcquisitionLine(QWidget* parent);
  void TakeStart(const kiv::energy::SStartRead& pass);
  void ApplyVariant(const kiv::energy::SStartRead& pass);
  bool Environment() const { return m_Model.environmentAlways || m_bEnvironment != 0; }
  // Manual readings: every one recorded, the throttled ones shown.
  void RecordReading(const Reading& r);
  void ShowManual(const Reading& r);
  int EditOf(const kiv::energy::BlockItem& item, int phase) const;
  void TakeFrames(const kiv::energy_2::SUploadFrames& f);
  // Why an upload ends: the box cleared, the library ended reception, the page closes.
  enum class UploadEnd { SwitchedOff, Ended, Closing };
  void EndUpload(UploadEnd why);
  // The release's outcome: taken, the controls come back; refused while the module still sends
  // (a switch-off), the upload goes on.
  void TakeRelease(int released);
  void SetUploadControls(bool uploading);
  void ClearValueFields();

  const kiv::energy_2::SUploadMeterModel& m_Model;
  kiv::energy::RepeatedStart m_StartPass;  // the start reads and the sample period, asked again while not all read
  kiv::PageWorker<Snapshot, Reading> m_Poll;
  kiv::PageWorker<kiv::energy_2::SUploadJob, kiv::energy_2::SUploadFrames> m_Upload;
  kiv::PageWorker<int32_t, int> m_Release;
  kiv::Event m_UploadWake{false, false};
  bool m_bUploading = false;
  bool m_bReleasing = false;
  UploadEnd m_ReleaseFor = UploadEnd::Ended;
  int m_hUploadEvent = -1;
  qint64 m_nLastFrameShown = 0;
  int m_nReadings = 0;
  int m_nFrames = 0;
};
