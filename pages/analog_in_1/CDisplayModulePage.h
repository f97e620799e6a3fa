#pragma once
// Base of the single-channel display-module pages: the timer page for one channel plus what the
// module's own display needs (LED display mode and host-controlled value) and, on the models whose
// row says so, the alarm limits, the alarm output level with its lamp, and the ambient temperature
// with the cold-junction correction.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"

#include <memory>
#include <optional>

class CDisplayModulePage : public CTimerAIPage {
 public:
  CDisplayModulePage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);

  bool DestroyWindow() override;

  void OnCbnSelchangeLedMode();
  void OnBnClickedSetLedValue();
  void OnBnClickedSetLimits();
  void OnBnClickedSetOutputLevel();
  void OnBnClickedReadAmbientTemp();
  void OnBnClickedCalibrateTemp();
  void OnEnChangeCalibrationOffset();

  // The LED text of exactly five characters: blanks in front of a shorter one, the last five of a
  // longer one.
  static QString LedText5(const QString& text);
  // The correction byte: the low 8 bits of the value in tenths, truncated toward zero.

  const kiv::analog_in_1::SDisplayBlock& Display() const { return *m_Model.display; }
  // What the module holds (read, or taken by a write).
  const kiv::ReadValue<int32_t>& LedMode() const { return m_LedMode; }
  const kiv::ReadText& LedText() const { return m_LedText; }
  const kiv::ReadValue<int32_t>& LowLimitCode() const { return m_LowCode; }
  const kiv::ReadValue<int32_t>& HighLimitCode() const { return m_HighCode; }
  const kiv::ReadValue<int32_t>& AlarmLevel() const { return m_AlarmLevel; }
  bool IsLimitRereadPending() const {
    return m_bRereadAgain || (m_pLimitReader && m_pLimitReader->isRequestPending());
  }

 protected:
  void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) override;
  kiv::FirstReadsShow ReadSideBlocks(int32_t h, int address) override;
  void ShowAlarmState(const kiv::ReadValue<int32_t>& state) override;
  void AfterInputTypeChanged() override;
  void AfterRangesKnown() override { ShowLimitTexts(); }
  SideReread SideBlocksReread() override;

 private:
  void BuildLedBlock(QGroupBox* outer, QVBoxLayout* column);
  void BuildAlarmBlock(QGroupBox* outer, QVBoxLayout* column);
  void BuildAmbientBlock(QGroupBox* outer, QVBoxLayout* column);
  // The LED display mode read at page start (pages that never read it: none shown).
  void InitLedMode(const kiv::ReadValue<int32_t>& mode);
  void EnableLedValue(bool enable);
  // A limit code as its text in the input type's range.
  QString LimitText(int32_t type, int32_t code) const;

  // The limits and output level read again after a pause, on the page's worker.
  struct SLimitJob {
    int32_t handle = -1;
    int address = 0;
    int pauseMs = 0;
  };
  // Which of the three are read: each on its own, one refused never keeps the others from going out.
  struct SLimitAsk {
    bool low = true, high = true, level = true;
  };
  struct SLimitReading {
    bool skipped = false;  // the page closed during the pause
    SLimitAsk asked;
    kiv::ReadValue<int32_t> low, high, level;  // not read: not asked or failed
  };
  static SLimitReading FetchLimits(int32_t handle, int address, SLimitAsk ask);
  static SLimitReading FetchLimits(int32_t handle, int address) { return FetchLimits(handle, address, SLimitAsk{}); }
  static SLimitReading ReadLimits(const SLimitJob& job, kiv::WorkerCycle& cycle);
  // Shows what was read; the failures go to failures, or to the log when none is given.
  void ShowAlarmSettings(const SLimitReading& r, QStringList* failures = nullptr);
  // The limit codes read as texts of the input type; empty while the type is not known.
  void ShowLimitTexts();

  // What the module holds, read or taken by a write: until then its field shows nothing.
  kiv::ReadValue<int32_t> m_LedMode;
  kiv::ReadValue<int> m_LedModeRow;  // the combo row of that mode
  kiv::ReadText m_LedText;           // the display's text, as taken by the last accepted write
  kiv::ReadValue<int32_t> m_LowCode, m_HighCode;
  kiv::ReadValue<int32_t> m_AlarmLevel;
  // A limit code as its text in the input type (not read while either is not).
  kiv::ReadText LimitShown(const kiv::ReadValue<int32_t>& code) const;
  void ShowOutputLevel();
  kiv::ReadValue<int32_t> m_AlarmState;  // a live reading: not read while its read fails
  // The limits are read again a moment after an input-type change, without holding the window.
  std::unique_ptr<kiv::PageWorker<SLimitJob, SLimitReading>> m_pLimitReader;
  bool m_bRereadAgain = false;
};
