#pragma once
// Base of the single-channel display-module pages: the timer page for one channel plus what the
// module's own display needs (LED display mode and host-controlled value) and, on the models whose
// row says so, the alarm limits, the alarm output level with its lamp, and the ambient temperature
// with the cold-junction correction.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"
#include "pages/base/PageWorker.h"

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
  int32_t LedMode() const { return m_nLedMode; }
  int32_t LowLimitCode() const { return m_nLowCode; }
  int32_t HighLimitCode() const { return m_nHighCode; }
  float LowLimitValue() const { return m_fLowLimit; }
  float HighLimitValue() const { return m_fHighLimit; }
  int32_t AlarmLevel() const { return m_nAlarmLevel; }
  bool IsLimitRereadPending() const {
    return m_bRereadAgain || (m_pLimitReader && m_pLimitReader->isRequestPending());
  }

 protected:
  void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) override;
  kiv::FirstReadsShow ReadSideBlocks(int32_t h, int address) override;
  void ShowAlarmState(bool ok, int32_t state) override;
  void AfterInputTypeChanged() override;
  void AfterRangesKnown() override { ShowLimitTexts(); }

 private:
  void BuildLedBlock(QGroupBox* outer, QVBoxLayout* column);
  void BuildAlarmBlock(QGroupBox* outer, QVBoxLayout* column);
  void BuildAmbientBlock(QGroupBox* outer, QVBoxLayout* column);
  // The LED display mode read at page start.
  void InitLedMode(int32_t mode);
  void EnableLedValue(bool enable);
  // A limit code as its value and text in the input range.
  float LimitText(int32_t code, QString& text) const;

  // The limits and output level read again after a pause, on the page's worker.
  struct SLimitJob {
    int32_t handle = -1;
    int address = 0;
    int pauseMs = 0;
  };
  struct SLimitReading {
    bool skipped = false;  // the page closed during the pause
    bool limitsOk = false;
    int32_t low = 0, high = 0;
    bool levelOk = false;
    int32_t level = 0;
  };
  static SLimitReading FetchLimits(int32_t handle, int address);
  static SLimitReading ReadLimits(const SLimitJob& job, kiv::WorkerCycle& cycle);
  void ShowAlarmSettings(const SLimitReading& r);
  // The limit codes read as texts of the input type; empty while the type is not known.
  void ShowLimitTexts();

  int32_t m_nLedMode = 0;
  int m_nLedModeIndex = -1;  // the combo row of the mode the module holds (-1: not read)
  int32_t m_nLowCode = 0, m_nHighCode = 0;
  bool m_bLimitsRead = false;
  float m_fLowLimit = 0, m_fHighLimit = 0;
  int32_t m_nAlarmLevel = 0;
  bool m_bAlarmLevelRead = false;  // the level the module gave or took
  int32_t m_nAlarmState = 0;
  float m_fAmbient = 0;
  // The limits are read again a moment after an input-type change, without holding the window.
  std::unique_ptr<kiv::PageWorker<SLimitJob, SLimitReading>> m_pLimitReader;
  bool m_bRereadAgain = false;
};
