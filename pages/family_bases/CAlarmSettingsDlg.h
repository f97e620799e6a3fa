#pragma once
// The modeless "报警设置" dialog of the alarm input pages: per channel the range and the
// user-defined scale, the upper and lower alarm modes (no alarm, latched, real-time) and the
// upper and lower alarm values in engineering units, written straight to the module through the
// page's access; the modes it reads or writes go back to the page. The page makes it hidden once
// and shows it from its "报警设置" button; closing only hides it. Each dialog is an
// SAlarmDialogModel row.
#include "pages/family_bases/CAlarmAIPage.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"

#include <QDialog>

#include <optional>

namespace kiv::history_ai {

constexpr int kAlarmModeCount = 3;  // 不报警, 锁存报警, 实时报警: the modes a module takes

// Control ids of one dialog template; entry ch belongs to channel ch.
struct SAlarmDialogIds {
  std::span<const int> range, custom, hiMode, loMode, hiValue, loValue, set;
  int applyAll;
};
extern const SAlarmDialogIds kEightChannelAlarmDialogIds;

// Control ids of the average's row.
struct SAlarmAvgDialogIds {
  int range, hiMode, loMode, hiValue, loValue, set;
};
extern const SAlarmAvgDialogIds kAlarmDialogAvgIds;

struct SAlarmDialogModel {
  const SAlarmDialogIds* ids;
  const char* note;  // under the rows
  int valueDecimals = -1;        // values over a range of the page's table (-1: the range row's own)
  int customDecimals = 2;        // values over a channel's custom scale
  int customRangeDecimals = 2;   // the custom scale's box ("min ~ max")
  const SAlarmAvgDialogIds* average = nullptr;  // the average's row, on the page's access (null: none)
  int avgDecimals = 2;           // the average's values
  const char* caption = "报警设置";
};
extern const SAlarmDialogModel kEightChannelAlarmDialog;

// The reader's pass: the modes and values of every channel, each part with its own outcome.
struct SAlarmDialogSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 8;
  const SAIModuleAccess* access = nullptr;
  bool average = false;  // also the average's modes and values
};
struct SAlarmDialogReading {
  kiv::ReadValue<std::vector<int32_t>> hiModes, loModes, hiValues, loValues;
  kiv::ReadValue<int32_t> avgHiMode, avgLoMode, avgHiValue, avgLoValue;  // not read without the average
};

// Alarm modes in list order.
enum AlarmMode { kNoAlarm = 0, kLatched = 1, kRealTime = 2 };

}  // namespace kiv::history_ai

class CAlarmSettingsDlg : public QDialog, public kiv::history_ai::IAlarmSettingsDialog {
 public:
  using Model = kiv::history_ai::SAlarmDialogModel;

  CAlarmSettingsDlg(const Model& model, const kiv::history_ai::SHistoryAIModel& pageModel, CAlarmAIPage* page);
  ~CAlarmSettingsDlg() override;

  // The page's scales, then the module's modes and values read again (the page shows it next).
  void InitFromPage(const kiv::history_ai::SAlarmDialogInit& init) override;
  void ShowDialog() override;

  // Value and text of a raw alarm code over the channel's scale (no scale: 0 and no text).
  float RawToText(int nChannel, int32_t raw, QString& text) const;
  // A channel's combo row of modes read (none of modes never read).
  static kiv::ReadValue<int> ModeOf(const kiv::ReadValue<std::vector<int32_t>>& modes, int nChannel);
  // The code of an entry over the channel's scale; an entry outside it, or any entry on an empty
  // scale, is refused with a box naming the scale; without a scale, with the box that says the
  // range is unknown.
  std::optional<int32_t> TextToRaw(int nChannel, const QString& text);

  // The same over the average's range (the table's limits of the page's average range).
  float AvgRawToText(int32_t raw, QString& text) const;
  std::optional<int32_t> AvgTextToRaw(const QString& text);

  void OnCbnSelchangeHiMode(int nChannel);
  void OnCbnSelchangeLoMode(int nChannel);
  void OnCbnSelchangeAvgHiMode();
  void OnCbnSelchangeAvgLoMode();
  void OnBnClickedSet(int nChannel);
  void OnBnClickedSetAverage();
  void OnBnClickedApplyToAll();
  LRESULT OnParamsRead(const kiv::history_ai::SAlarmDialogReading& reading);

  // Passes of the reader shown so far (tests wait for the next one).
  int ReadsShown() const { return m_nReadsShown; }

  // The page's ranges: not read where the page did not read one.
  std::vector<kiv::ReadValue<int32_t>> m_Ranges;
  std::vector<int32_t> m_nShowTypes;
  std::vector<float> m_fMax, m_fMin;
  // What a read gave (or a write of every channel the module took): until then a field shows nothing.
  kiv::ReadValue<std::vector<int32_t>> m_HiAlarmMode, m_LoAlarmMode, m_HiAlarmValue, m_LoAlarmValue;
  kiv::ReadValue<int32_t> m_AvgRange;  // the page's average range (not read: it has none)
  kiv::ReadValue<int32_t> m_AvgHiAlarmMode, m_AvgLoAlarmMode, m_AvgHiAlarmValue, m_AvgLoAlarmValue;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  using Reader = kiv::PageWorker<kiv::history_ai::SAlarmDialogSnapshot, kiv::history_ai::SAlarmDialogReading>;

  // The scale alarm values are shown and typed over.
  struct SScale {
    double min = 0, max = 0;
    int decimals = 2;
  };
  // Not read without one (a range never read or without a row).
  using SValueScale = kiv::ReadValue<SScale>;

  int Channels() const;  // the page's
  const kiv::history_ai::SAlarmDialogIds& Ids() const { return *m_Model.ids; }
  const kiv::history_ai::SAlarmAvgDialogIds* AvgIds() const { return m_Model.average; }
  const kiv::history_ai::SAIModuleAccess& Access() const;
  void Build();
  void BuildAverageRow(QGridLayout* grid, int row, std::span<const kiv::form::Column> columns);
  void Box(const char* text);
  // A failed module call: a row of the page's log and the box.
  void Failed(const char* text);
  // True with a scale; without one (a range never read) false after the box that says so.
  bool ScaleKnown(const SValueScale& scale);
  SValueScale TableScale(const kiv::ReadValue<int32_t>& range, int decimals) const;
  // The caption of a range of the page's table; not read for a code without a row.
  kiv::ReadText RangeCaption(const kiv::ReadValue<int32_t>& code) const;
  SValueScale ChannelScale(int nChannel) const;
  SValueScale AvgScale() const;
  static float CodeToText(const SValueScale& scale, int32_t raw, QString& text);
  // The code of an entry over the scale; an entry outside it, or any entry on an empty scale, is
  // refused with a box naming the scale (none: see ScaleKnown).
  std::optional<int32_t> EntryToCode(const SValueScale& scale, const QString& text);
  void ShowAverage();
  // A channel's modes and values as read (nothing where they were not).
  void ShowChannel(int nChannel);
  // One limit's edit as the module keeps it (a refused write puts it back).
  void ShowValue(bool bHi, int nChannel);
  void ShowAvgValue(bool bHi);
  // Writes channel's mode (hi or lo) and tells the page.
  void WriteMode(bool bHi, int nChannel);
  void WriteAvgMode(bool bHi);
  void TellPage(bool bHi);
  void TellPageAvg(bool bHi);
  // Writes the codes of channels first..last of one side; false (and a box) when refused.
  bool WriteValues(bool bHi, const std::vector<int32_t>& codes, int first, int last);
  bool WriteAvgValue(bool bHi, int32_t code);
  void ApplyToAverage(int32_t hiMode, int32_t loMode, const std::optional<int32_t>& hiCode,
                      const std::optional<int32_t>& loCode, const QString& hiText, const QString& loText);

  const Model& m_Model;
  const kiv::history_ai::SHistoryAIModel& m_PageModel;
  CAlarmAIPage* m_pPage;
  std::unique_ptr<Reader> m_pReader;
  int m_nReadsShown = 0;
  QStringList* m_pFailures = nullptr;  // a command's failures gathered for one box
};
