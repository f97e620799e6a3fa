#pragma once
// Base of the thermocouple pages: eight channels with a range combo each, polled on window timer 1
// (the read runs on the page's worker, the ready flag keeps ticks from overlapping) or read by a
// paced worker (every reading a CSV row, the display throttled and only while shown), the module's
// cold-junction temperature read and adjusted, the secondary calibration switched, copy buttons
// for channel 0's enable and range, and the values to the recorder and the waveform panels. The
// start-up reads (identity, K/B factors, calibration switch, ranges) run once on a worker.
#include "pages/analog_in_1/ThermocoupleModels.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class CSaveDataDlg_csv;
class QComboBox;
class QGroupBox;
class QVBoxLayout;

namespace kiv::analog_in_1 {

// Per channel: the module's enables, or its break flags (1: the input is open).
using TcFlags = std::array<uint8_t, kTcChannels>;
// Each channel's range code as read (or written).
using TcCodes = std::array<kiv::ReadValue<int32_t>, kTcChannels>;

// Who the module says it is.
struct STcIdentity {
  int32_t suffix = 0;
  int32_t firmware = 0;
};

struct STcInitSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int32_t calibrationFirmware = 0;
  bool kbReadAlways = false;
  bool readSecondaryCal = true;
  bool adChannelEnable = false;
  bool sharedInputType = false;
  int channels = kTcChannels;
  TcAddress2Wait address2Wait = TcAddress2Wait::BeforeInfo;
};
// What the start-up read; a value it did not ask for is not read.
struct STcInitResult {
  kiv::ReadValue<STcIdentity> info;
  kiv::ReadValue<std::array<float, 2 * kTcChannels>> kb;  // K and B of each channel
  kiv::ReadValue<bool> cal;                                 // the secondary calibration on
  TcCodes codes;
  kiv::ReadValue<TcFlags> enables;  // the module's AD channel enables
  kiv::ReadValue<int32_t> safeTime;
};
struct STcTickSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  unsigned run = 0;
  const char* readFailure = nullptr;
  const char* stateFailure = nullptr;
  int channels = kTcChannels;
  bool paced = false;      // a failed read is logged by the worker's rule of runs, else by the page
  bool readState = true;   // the break flags are read
  bool stateFirst = false;  // and before the AD codes
  // The page's range codes: a reading first reads those not read (shared: channel 0's for all).
  TcCodes codes{};
  bool sharedInputType = false;
  // The AD-enable pages' enables and safe time: a reading asks for them again while not read.
  bool adChannelEnable = false;
  kiv::ReadValue<TcFlags> enables;
  kiv::ReadValue<int32_t> safeTime;
};
struct STcTickResult {
  unsigned run = 0;
  kiv::ReadValue<std::array<int32_t, kTcChannels>> raw;  // the AD codes
  kiv::ReadValue<TcFlags> broken;
  TcCodes codes;                      // the range codes read again
  kiv::ReadValue<TcFlags> enables;    // read again at this reading
  kiv::ReadValue<int32_t> safeTime;   // read again at this reading
};

}  // namespace kiv::analog_in_1

class CThermocouplePage : public CBaseDlgClass, public kiv::TimerHost {
 public:
  using Model = kiv::analog_in_1::SThermocoupleModel;
  static constexpr int kChannels = kiv::analog_in_1::kTcChannels;

  CThermocouplePage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CThermocouplePage() override;

  bool DestroyWindow() override;

  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  kiv::SIntervalRule IntervalRule() const;
  void OnBnClickedStop();
  void OnCbnSelchangeDisplayType();
  void OnTimer(unsigned id) override;
  void OnBnClickedReadColdJunction();
  void OnBnClickedAdjustColdJunction();
  void OnEnChangeAdjust();
  void OnEnChangeCalibData();
  static constexpr int kCalibDataEdit = 1544;
  void OnCbnSelchangeRange(int nChannel);
  void OnBnClickedChannelEnable();
  void OnBnClickedCopyEnable();
  void OnBnClickedCopyRange();
  void OnBnClickedSecondaryCalibration();
  void OnBnClickedOffsetCalibration();
  void OnBnClickedTwoPointCalibration();
  // Pages whose boxes are the module's AD channel enables.
  void OnBnClickedAdEnable(int nChannel);
  void OnBnClickedFollowChannel0();
  void OnBnClickedSetSafeTime();
  // Pages with one input type for every channel.
  void OnCbnSelchangeInputType();

  // State, for tests.
  bool IsInitialised() const { return m_bInitialised; }
  int ResultsShown() const { return m_nResultsShown; }
  const kiv::ReadValue<int32_t>& Firmware() const { return m_Firmware; }
  bool IsW() const { return m_W.ValueOr(false); }
  // The channel's range code when the page has it (read or written).
  std::optional<int32_t> RangeCode(int nChannel) const { return m_Range[size_t(nChannel)].Optional(); }
  int32_t RawCode(int nChannel) const { return m_nRaw[size_t(nChannel)]; }
  bool RangeKnown(int nChannel) const { return m_Range[size_t(nChannel)].IsRead(); }
  const SAnalogChannelParam& ChannelRecord(int nChannel) const { return m_Params[size_t(nChannel)]; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  bool IsAcquiring() const { return m_bAcquiring; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  CDialogWaveForm* ChannelWave() const override { return m_pWaveForm; }

  // The two-point dialog, modal, on the page's records and reference temperatures.
  void RunTwoPointCalibration();

  const Model& m_Model;
  std::array<SAnalogChannelParam, kChannels> m_Params;
  std::array<std::array<float, kChannels>, 2> m_fTwoPointTemp{};  // first and second reference
  int m_nDisplayType = 0;

 private:
  using Init = kiv::analog_in_1::STcInitResult;
  using Tick = kiv::analog_in_1::STcTickResult;

  void BuildChannels(QWidget* group, QVBoxLayout* column);
  void BuildSettings(QWidget* group, QVBoxLayout* column);
  void BuildColdJunction(QGroupBox* outer, QVBoxLayout* column);
  void BuildSafeTime(QGroupBox* outer, QVBoxLayout* column);
  void ConnectAdEnableControls();
  void TakeAdEnables(const Init& r);
  // Enables and safe time a reading read again (the start-up could not).
  void TakeAdSettings(const Tick& r);
  // The safe time the module holds, by a read or a write (one not read keeps a time read before),
  // into its edit; a reading asks for it again while it is not read.
  void TakeSafeTime(const kiv::ReadValue<int32_t>& time);
  // The boxes by the module's enables, or in no state while they were not read.
  void ShowAdEnables();
  // The module's enables read on the UI thread before a box writes them all; false when unread.
  bool ReadAdEnablesBeforeWrite();
  // A ticked box; one in no state (its enable not read) counts as ticked.
  bool ChannelOn(int nChannel);
  // The AD-enable pages' waveform: the common range's limits (none enabled: code 0), else raw codes.
  void UpdateAdWaveRange();
  // Inputs of the factory row (at most the page's own columns).
  int Channels() const;
  QString TitleText() const;
  // The unit of the channel's range code (none while it is not read).
  kiv::ReadText HeaderUnit(int nChannel) const;
  void GiveHeader();
  // Every enabled channel's code is read (so its unit is).
  bool UnitsKnown() const;
  bool m_bHeaderWaits = false;  // recording started with codes not read: header and rows wait
  CRecordColumns m_RecordColumns;  // the channels of the Start's header
  bool HasCopyButton(int id) const;
  void FillRanges(QComboBox* combo) const;
  void ConnectControls();
  kiv::analog_in_1::STcInitSnapshot InitSnapshot() const;
  void OnInitRead(const Init& r);
  // Firmware, variant, model text and title from the identity read, the calibration buttons by
  // the firmware.
  void TakeIdentity(const kiv::ReadValue<kiv::analog_in_1::STcIdentity>& info);
  // A page that asks who the module is and has no answer asks again (a failure is a row).
  void AsksIdentityAgain();
  // The firmware the identity read gave is at least gate (no gate: 0); not read: false.
  bool FirmwareAtLeast(int32_t gate) const;
  void MakePanels();
  bool Paced() const { return m_Model.acquire == kiv::analog_in_1::TcAcquire::Paced; }
  kiv::analog_in_1::STcTickSnapshot TickSnapshot() const;
  void TakeTick(const Tick& r);
  void ShowTexts();
  // The module's cold-junction temperature as it reports it (the W variant's 40 ℃ high).
  kiv::ReadValue<double> ReadColdJunction() const;
  // The reading's text of a channel: the break marker, the raw code or the value in its range (not
  // read while the range is not).
  kiv::ReadText ChannelText(int nChannel, const Tick& r);
  kiv::ReadText EngineeringText(int nChannel, int32_t raw, int32_t code, bool open);
  void SetAcquiringControls(bool acquiring);
  void StoreEnables();
  // The range codes read (at start-up or again at a reading): kept (one not read keeps a code the
  // page had) and selected.
  void TakeRangeCodes(const kiv::analog_in_1::TcCodes& codes);
  // A code the module gave or took.
  void TakeRange(int nChannel, int32_t code);
  // The channel's combo on the code the page has (none while not read or not listed).
  void ShowRange(int nChannel);
  // A range write follows the previous one by at least 50 ms; the wait serves the UI's events.
  void PauseAfterRangeWrite();
  bool IsCommonRange();
  void UpdateWaveChannels(bool bApplyShow);
  // Switches the secondary calibration off before a calibration dialog; false when refused.
  bool SecondaryCalibrationOff();
  // Button 2747's caption by the switch the module holds.
  void ShowSecondaryCalibration(bool on);
  void PlaceInFrame(QWidget* panel, int frameId);

  // The W variant (its cold junction reported 40 ℃ high), by the identity read; the pages not
  // asking who the module is have no variant.
  kiv::ReadValue<bool> m_W;
  kiv::ReadValue<int32_t> m_Firmware;  // from the identity read
  int m_nInterval;
  int m_bReady = 0;
  std::array<int32_t, kChannels> m_nRaw{};
  std::array<float, kChannels> m_fValue{};
  std::array<kiv::ReadText, kChannels> m_Text;  // the last reading's value texts (not read while it failed)
  std::array<uint8_t, kChannels> m_bEnable{};
  // The AD-enable pages: the module's enables, read or taken by a write (m_bEnable follows the boxes).
  kiv::ReadValue<std::array<uint8_t, kChannels>> m_AdEnables;
  kiv::ReadValue<bool> m_SecondaryCal;  // register 5100, read or written
  kiv::ReadValue<int32_t> m_SafeTime;   // the AD-enable pages' safe time, read or written
  kiv::analog_in_1::TcCodes m_Range;  // each channel's range code, read or written
  int m_nFirstCommon = 0;
  kiv::Clock::time_point m_tLastRangeWrite{};
  SWaveRange m_WaveRange;
  CSaveDataDlg_csv* m_pRecorder = nullptr;  // owned through the widget tree
  CDialogWaveForm* m_pWaveForm = nullptr;   // owned through the widget tree

  std::unique_ptr<kiv::PageWorker<kiv::analog_in_1::STcInitSnapshot, Init>> m_pInit;
  std::unique_ptr<kiv::PageWorker<kiv::analog_in_1::STcTickSnapshot, Tick>> m_pReader;
  bool m_bInitialised = false;
  bool m_bAcquiring = false;
  unsigned m_nRun = 0;  // a new number at every Start and Stop: a late read of an old run is dropped
  int m_nResultsShown = 0;
};
