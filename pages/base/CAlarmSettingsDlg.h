#pragma once
// The modeless "报警设置" dialog of the alarm input pages: per channel the range and the
// user-defined scale, the upper and lower alarm modes (no alarm, latched, real-time) and the
// upper and lower alarm values in engineering units, written straight to the module through the
// page's access; the modes it reads or writes go back to the page. The page makes it hidden once
// and shows it from its "报警设置" button; closing only hides it. Each dialog is an
// SAlarmDialogModel row.
#include "pages/base/CAlarmAIPage.h"
#include "pages/base/PageWorker.h"

#include <QDialog>

#include <optional>

namespace kiv::history_ai {

// Control ids of one dialog template; entry ch belongs to channel ch.
struct SAlarmDialogIds {
  std::span<const int> range, custom, hiMode, loMode, hiValue, loValue, set;
  int applyAll;
};
extern const SAlarmDialogIds kEightChannelAlarmDialogIds;

struct SAlarmDialogModel {
  const SAlarmDialogIds* ids;
  const char* note;  // under the rows
};
extern const SAlarmDialogModel kEightChannelAlarmDialog;

// The reader's pass: the modes and values of every channel, each part with its own outcome.
struct SAlarmDialogSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 8;
  const SAIModuleAccess* access = nullptr;
};
struct SAlarmDialogReading {
  bool hiModesOk = false, loModesOk = false, hiValuesOk = false, loValuesOk = false;
  std::vector<int32_t> hiModes, loModes, hiValues, loValues;
};

// Alarm modes in list order.
enum AlarmMode { kNoAlarm = 0, kLatched = 1, kRealTime = 2 };

}  // namespace kiv::history_ai

class CAlarmSettingsDlg : public QDialog, public kiv::history_ai::IAlarmSettingsDialog {
  Q_OBJECT

 public:
  using Model = kiv::history_ai::SAlarmDialogModel;

  CAlarmSettingsDlg(const Model& model, const kiv::history_ai::SHistoryAIModel& pageModel, CAlarmAIPage* page);
  ~CAlarmSettingsDlg() override;

  // The page's scales, then the module's modes and values read again (the page shows it next).
  void InitFromPage(const kiv::history_ai::SAlarmDialogInit& init) override;
  void ShowDialog() override;

  // Value and text of a raw alarm code over the channel's scale (no scale: 0 and no text).
  float RawToText(int nChannel, int32_t raw, QString& text) const;
  // The code of an entry over the channel's scale; an entry outside it, or any entry on an empty
  // scale, is refused with a box naming the scale.
  std::optional<int32_t> TextToRaw(int nChannel, const QString& text);

  void OnCbnSelchangeHiMode(int nChannel);
  void OnCbnSelchangeLoMode(int nChannel);
  void OnBnClickedSet(int nChannel);
  void OnBnClickedApplyToAll();
  LRESULT OnParamsRead(const kiv::history_ai::SAlarmDialogReading& reading);

  // Passes of the reader shown so far (tests wait for the next one).
  int ReadsShown() const { return m_nReadsShown; }

  std::vector<int32_t> m_nRanges, m_nShowTypes;
  std::vector<float> m_fMax, m_fMin;
  std::vector<int32_t> m_nHiAlarmMode, m_nLoAlarmMode, m_nHiAlarmValue, m_nLoAlarmValue;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  using Reader = kiv::PageWorker<kiv::history_ai::SAlarmDialogSnapshot, kiv::history_ai::SAlarmDialogReading>;

  int Channels() const { return m_PageModel.channels; }
  const kiv::history_ai::SAlarmDialogIds& Ids() const { return *m_Model.ids; }
  const kiv::history_ai::SAIModuleAccess& Access() const;
  void Build();
  void Box(const char* text);
  // Scale and decimals of a channel's alarm values; false without a scale.
  bool Scale(int nChannel, double& min, double& max, int& decimals) const;
  // Writes channel's mode (hi or lo) and tells the page.
  void WriteMode(bool bHi, int nChannel);
  void TellPage(bool bHi);
  // Writes the codes of channels first..last of one side; false (and a box) when refused.
  bool WriteValues(bool bHi, const std::vector<int32_t>& codes, int first, int last);

  const Model& m_Model;
  const kiv::history_ai::SHistoryAIModel& m_PageModel;
  CAlarmAIPage* m_pPage;
  std::unique_ptr<Reader> m_pReader;
  int m_nReadsShown = 0;
};
