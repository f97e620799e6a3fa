#pragma once
// Page of the eight-channel NTC thermistor input module QMR-3457: a paced worker reads the input
// registers and status discretes; the AI channel panel owns enables, ranges and display types; the
// page sets the safe-communication time, the thermistor's B value, its nominal resistance and the
// temperature conversion mode (linear or direct in 0.01 degree).
#include "dialogs/analog/CAIPanel.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CDialogAI;
class CDialogWaveForm;
class CSaveDataDlg_csv;

namespace kiv::analog_in_1 {

constexpr int kNtcChannels = 8;

struct SNtcSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  std::function<CAIPanel::SFirstRead()> panelReads;  // the start-up pass only
};
// The start-up reads: the AI panel's, safe time, B value, nominal resistance, conversion mode.
struct SNtcParams {
  CAIPanel::SFirstRead panel;
  kiv::ReadValue<int32_t> safeTime;
  kiv::ReadValue<uint16_t> bValue;
  kiv::ReadValue<float> rntc;
  kiv::ReadValue<int> mode;
};
struct SNtcCodes {
  std::array<uint16_t, kNtcChannels> codes{};
  std::array<uint8_t, kNtcChannels> status{};  // 1: no valid reading
};
// Not read when the codes' or the status' read failed.
struct SNtcReading {
  kiv::ReadValue<SNtcCodes> channels;
};

// Module registers of the page.
namespace ntc_regs {
constexpr int kBValue = 3020;      // one register, high byte first
constexpr int kRntc = 3021;        // 3021..3022: float, bytes least significant first
constexpr int kConvertMode = 508;  // 0 linear, 1 direct
constexpr int kCodes = 0;          // input registers 0..7
constexpr int kStatus = 200;       // discrete inputs 200..207
}  // namespace ntc_regs

// The display text and value of one code (value untouched where the text is not a value).
QString NtcChannelText(int showType, int32_t range, float max, float min, bool direct, bool invalid,
                       uint16_t code, float& value);

}  // namespace kiv::analog_in_1

class CQMR3457 : public CBaseDlgClass {
 public:
  // Controls of the page (the channel panel numbers its own).
  static constexpr int IDC_GROUP = 1751, IDC_AI_FRAME = 1748, IDC_WAVE_FRAME = 1746, IDC_RECORDER_FRAME = 1749;
  static constexpr int kFirstIntervalMs = 1000;
  static constexpr kiv::SIntervalRule kIntervalRule{kiv::IntervalText::BoxKeeps, kFirstIntervalMs};
  static constexpr int IDC_INTERVAL = 1282, IDC_START = 1584, IDC_STOP = 1585, IDC_SAFE_TIME = 1283;
  static constexpr int IDC_SET_SAFE_TIME = 1351, IDC_SET_B = 2570, IDC_B = 2571, IDC_SET_RNTC = 2572;
  static constexpr int IDC_RNTC = 2573, IDC_CONVERSION = 1344;

  CQMR3457(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3457() override;

  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  void OnBnClickedSetSafeTime();
  void OnBnClickedSetBValue();
  void OnBnClickedSetRntc();
  void OnCbnSelchangeConversion();
  LRESULT OnChannelShow(WPARAM wParam, LPARAM lParam);
  // "Time", then "AI<n>(<unit>)" of every channel checked in the panel.
  QString CsvHeader() const;

  CDialogAI* AIPanel() const { return m_pDialogAI; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveDlg; }
  bool ParamsShown() const { return m_bParamsShown; }
  bool IsRunning() const { return m_bRunning; }
  int ReadingsDone() const { return m_nReadings; }
  int ReadingsShown() const { return m_nShown; }

  int m_nReadInterval = kFirstIntervalMs;
  // The module's settings, read or taken by a write: until then their fields show nothing, and no
  // reading is converted without the mode.
  kiv::ReadValue<int32_t> m_SafeTime;
  kiv::ReadValue<uint16_t> m_BValue;
  kiv::ReadValue<float> m_Rntc;
  kiv::ReadValue<int> m_ConvertMode;
  void ShowBValue();
  void ShowRntc();
  std::array<uint16_t, kiv::analog_in_1::kNtcChannels> m_wCodes{};
  std::array<uint8_t, kiv::analog_in_1::kNtcChannels> m_byStatus{};
  std::array<float, kiv::analog_in_1::kNtcChannels> m_fValues{};
  std::array<kiv::ReadText, kiv::analog_in_1::kNtcChannels> m_Texts;  // not read: no value to show or record

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  using ParamReader = kiv::PageWorker<kiv::analog_in_1::SNtcSnapshot, kiv::analog_in_1::SNtcParams>;
  using Acquirer = kiv::PageWorker<kiv::analog_in_1::SNtcSnapshot, kiv::analog_in_1::SNtcReading>;

  void TakeParams(const kiv::analog_in_1::SNtcParams& p);
  void TakeReading(const kiv::analog_in_1::SNtcReading& r);
  void FormatChannelTexts();
  void OnPageShowData();
  void OnPageSaveRow();
  // The panel's channel controls follow the conversion mode: locked in direct mode.
  void FollowConversionMode();
  // The settings of the start-up read that the module gave, each shown (the others stay as they are).
  void TakeSettings(const kiv::analog_in_1::SNtcParams& p);
  // What the first read could not get is asked again (UI thread); a failure is a row again.
  void ReadSettingsAgain();
  void PlaceInFrame(QWidget* panel, int frameId);

  CDialogAI* m_pDialogAI = nullptr;         // owned through the widget tree
  CDialogWaveForm* m_pWaveForm = nullptr;   // owned through the widget tree
  CSaveDataDlg_csv* m_pSaveDlg = nullptr;   // owned through the widget tree
  std::unique_ptr<ParamReader> m_pParamThread;
  std::unique_ptr<Acquirer> m_pAcquireThread;
  bool m_bParamsShown = false;
  bool m_bRunning = false;
  CRecordColumns m_RecordColumns;  // the channels of the Start's header
  int m_nReadings = 0;
  int m_nShown = 0;
};
