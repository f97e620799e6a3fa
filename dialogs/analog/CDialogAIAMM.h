#pragma once
// The averaging-meter variant of the AI channel panel (template 246): eight channels in two
// columns; with the history option also each channel's history maximum and minimum with reset
// buttons and one average field. Ranges, enables, formats, the settings file and the failure
// texts are those of the channel panel (CAIPanel); the calls follow the averaging-meter table.
//
// Use from a page: as CDialogAI; a worker formats with kiv::analog::FormatMeterCodes on
// Feed()->Current() (history option, device type), the page shows the texts with
// ShowValueTexts / ShowHistoryMaxTexts / ShowHistoryMinTexts / ShowSingleValueText.
#include "dialogs/analog/CAIPanel.h"

class CDialogAIAMM : public CAIPanel {
 public:
  enum { IDD = 246 };
  static constexpr int kChannels = 8;
  static constexpr int IDC_AVERAGE = 1349, IDC_AVERAGE_LABEL = 1755;
  static constexpr int IDC_FIRST_HIS_MAX = 1816, IDC_FIRST_RESET_MAX = 1856, IDC_FIRST_HIS_MIN = 1836,
                       IDC_FIRST_RESET_MIN = 1876;
  static constexpr int IDC_HEAD_HIS_MAX = 1814, IDC_HEAD_HIS_MIN = 1815;

  CDialogAIAMM(std::span<const SRangeEntry> ranges, bool bHistory, int nAddress, uint32_t nDeviceType,
               CQMR8642K_RS485* pPort, const QString& strModel, CDialogWaveForm* pWave, CBaseDlgClass* pParent);

  void EnableRangeControls(bool enable);
  void EnableChannelChecks(bool enable);
  // On the current settings (UI thread); see kiv::analog::FormatMeterCodes.
  bool FormatCodes(uint32_t code, int count, bool single, const int32_t* codes, float* values, QString* texts) const;
  void ShowHistoryMaxTexts(std::span<const QString> texts);
  void ShowHistoryMinTexts(std::span<const QString> texts);
  // The average edit shows the text while every channel has the same range and display type.
  void ShowSingleValueText(const QString& text);

  void OnResetHistoryMax(int n);
  void OnResetHistoryMin(int n);

  bool HasHistory() const { return m_bHistory; }
  // Written by restore default display; nothing reads it back.
  const QString& DefaultSettingsPath() const { return m_strDefaultIni; }

 protected:
  void BuildChannelControls() override;
  bool UnitSetsLimits() const override { return false; }
  void OnRestoredDefault() override;

 private:
  void ShowTexts(const std::array<QLineEdit*, kSlots>& edits, std::span<const QString> texts);
  void ResetHistory(int kind, int n, const char* failure);

  const bool m_bHistory;
  QString m_strDefaultIni;
  std::array<QLineEdit*, kSlots> m_pHisMax{}, m_pHisMin{};
};
