#pragma once
// What the AI channel panels (CDialogAI, CDialogAIAMM) share: per-channel settings (enable, range,
// display type, custom scale and unit), the range and enable writes by the module's family, the
// display formats, the wave range record, restore default and the settings file. Each panel lays
// out its own controls and adds what only it has.
//
// Notifications:
//  - WM_CHANNEL_SHOW (sent to the parent page): wParam = the channel's enable flag, lParam = channel,
//    after a successful enable change, for every channel after "enable all" and after the initial
//    enable read; wParam = kChannelShowNotRead for a channel whose enable the first read did not get.
//  - WM_WAVE_SET_RANGE (posted to the waveform, when given): lParam = address of a copy of the wave
//    range record (SWaveRange: display type, range code, device type, maximum, minimum), valid
//    during the call; after the initial range read and every range or display change.
//  - WM_FORMAT_CHANGED (received from CDialogSelfUnit): wParam = address of an SChannelFormat.
#include "dialogs/analog/AIFamily.h"
#include "dialogs/analog/AIFormat.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/ReadValue.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct SChannelFormat;

// One selectable range of a page: display name and range code.
struct SRangeEntry {
  QString strName;
  int32_t nCode = 0;
};

class CAIPanel : public CBaseDlgClass {
 public:
  static constexpr int kMaxChannels = 20;  // the numbered controls leave room for 20 channels
  static constexpr int kSlots = 60;
  // Numbered controls.
  static constexpr int IDC_DATA_FORMAT = 2196, IDC_EXPORT = 1354, IDC_IMPORT = 1356, IDC_RESTORE = 1357;
  static constexpr int IDC_ENABLE_ALL = 1398, IDC_RANGE_LIKE_AI0 = 1353;
  static constexpr int IDC_FIRST_CHECK = 1770, IDC_FIRST_RANGE = 1750, IDC_FIRST_VALUE = 1210, IDC_FIRST_UNIT = 1728;
  static constexpr int IDC_HEAD_ENABLE = 1810, IDC_HEAD_RANGE = 1811, IDC_HEAD_DATA = 1812, IDC_HEAD_UNIT = 1813;

  ~CAIPanel() override;


  // The settings the formatters read; the page's worker takes Feed()->Current() each cycle.
  std::shared_ptr<kiv::analog::AISettingsFeed> Feed() const { return m_pFeed; }
  kiv::analog::SAIFormatSettings Settings() const;

  // Check boxes and range combos of channels 0..count-1 and button 1353 (off while acquiring).
  void EnableChannelControls(int count, bool enable);
  // Value edit n shows texts[n] (empty while not read) while channel n is on, else nothing.
  void ShowValueTexts(std::span<const kiv::ReadText> texts);
  bool IsChannelChecked(int n) const;
  // Channel n's range as read from the module or written to it; its readings convert only then
  // (raw codes need none).
  kiv::ReadValue<int32_t> RangeCode(int n) const { return InPanel(n) ? m_Range[size_t(n)] : kiv::ReadValue<int32_t>(); }
  bool IsRangeKnown(int n) const { return RangeCode(n).IsRead(); }
  // Channel n's enable as read or written (the panel's own where the module keeps none).
  kiv::ReadValue<uint8_t> Enable(int n) const { return InPanel(n) ? m_Enable[size_t(n)] : kiv::ReadValue<uint8_t>(); }
  // Channel n's readings show and record: its enable is on, or not read (the reading itself was).
  bool ShowsChannel(int n) const { return Enable(n).ValueOr(1) != 0; }
  bool ConvertsChannel(int n) const;
  // Reads again the enables and ranges the module has not given yet (false: one still unread).
  bool ReadUnread();

  // The handlers, by control (public so that pages and tests can drive them as the user does).
  void OnRangeSelChange(int n);
  void OnChannelCheck(int n);
  void OnBnClickedRangeLikeAI0();
  // "Range like AI0" is still writing (it pauses between channels on some modules).
  bool IsCopyingRange() const { return m_bCopyingRange; }
  void OnBnClickedEnableAll();
  void OnBnClickedRestoreDefault();
  void OnBnClickedDataFormat();
  void OnBnClickedExport();
  void OnBnClickedImport();
  // Writes the file (deleted first) / reads it and writes ranges and enables to the module.
  bool SaveChannelIni(const QString& path);
  bool LoadChannelIni(const QString& path);

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnFormatChanged(const SChannelFormat& format);

  // Settings, channel-indexed (UI thread; the ranges and enables through RangeCode and Enable).
  std::array<QString, kSlots> m_strUnit;
  std::array<int, kSlots> m_nShowType{};
  std::array<int, kSlots> m_bCustom{};
  std::array<float, kSlots> m_fMax{}, m_fMin{};

  const kiv::analog::AIFamily& Family() const { return m_Family; }
  int ChannelCount() const { return m_nChannelCount; }
  uint32_t DeviceType() const { return m_nDeviceType; }
  const SWaveRange& WaveRangeRecord() const { return m_WaveRange; }

  // The panel's first reads: the channel enables, then each channel's range. A panel told
  // ReadsLater() before Create leaves them to its page's first pass: the page runs
  // FirstReadStep() on its worker and hands the result to ShowFirstRead on the UI thread.
  struct SFirstRead {
    kiv::ReadValue<std::array<uint8_t, kMaxChannels>> enables;  // not asked where the module keeps none
    std::array<kiv::ReadValue<int32_t>, kMaxChannels> ranges;
  };
  void ReadsLater() { m_bReadsLater = true; }
  std::function<SFirstRead()> FirstReadStep() const;
  void ShowFirstRead(const SFirstRead& read);

 protected:
  CAIPanel(std::span<const SRangeEntry> ranges, int nAddress, uint32_t nDeviceType, CQMR8642K_RS485* pPort,
           int nChannelCount, const QString& strModel, CDialogWaveForm* pWave, CBaseDlgClass* pParent,
           const kiv::analog::AIFamily& family);

  bool OnInitDialog() override;
  // The panel's layout: fills the channel control arrays and the buttons.
  virtual void BuildChannelControls() = 0;
  // Whether the unit lookup also sets the channel's limits.
  virtual bool UnitSetsLimits() const { return true; }
  // Restore default display, after the channels are reset.
  virtual void OnRestoredDefault() {}
  // Rows of each channel grid, the grids side by side within kGridsWidthDlu dialog units (the page
  // host's width at 1280x800 less the page's frames): never fewer than fewestRows, more when the
  // grids of gridWidthDlu each would not fit side by side.
  static constexpr int kGridsWidthDlu = 500;
  static int GridRows(int gridWidthDlu, int count, int fewestRows);
  static void FitComboToItems(QComboBox* combo);
  // Columns of the channel grid share these.
  void ConnectChannel(int n);
  void PlaceButtons(class QBoxLayout* row);

  static SFirstRead ReadFirst(const kiv::analog::AIFamily& family, int32_t h, int address, int count);
  void ShowChannelEnables(const SFirstRead& read);
  void ShowChannelRanges(const SFirstRead& read);
  void ShowRangeUnit(int n);
  // The range combo on the module's range (no selection while not read).
  void ShowRange(int n);
  bool SetChannelRange(int n, int32_t code);
  void CopyRangeFrom(int n, int j);
  bool SetChannelEnable(const uint8_t* states, int n);
  // The enables a write of every channel carries are the module's: read first when one is not.
  bool EnsureEnablesRead();
  bool EnableKnown(int n) const { return Enable(n).IsRead(); }
  void ShowEnableBox(int n);
  // The enables a write of channel n carries: the module's, with n's set to `state`.
  std::array<uint8_t, kMaxChannels> EnableStates(int n, uint8_t state) const;
  void ApplyChannelFormat(int n, int nShowType, const QString& unit, float fMax, float fMin);
  // Publishes the settings for the formatters, then posts the wave range record (storedLimits:
  // maximum[0] and minimum[0] whatever the type, as after an import or a restore).
  void SettingsChanged(bool postWave, bool storedLimits = false);
  int RangeRow(int32_t code) const;
  bool InPanel(int n) const { return n >= 0 && n < m_nChannelCount; }
  void LogFailure(const QString& text) const;
  void SyncEnableAll();

  CBaseDlgClass* m_pParentPage;
  QPointer<CDialogWaveForm> m_pWave;
  std::vector<SRangeEntry> m_RangeTable;
  int m_nChannelCount;
  uint32_t m_nDeviceType;
  kiv::analog::AIFamily m_Family;
  SWaveRange m_WaveRange;
  std::shared_ptr<kiv::analog::AISettingsFeed> m_pFeed = std::make_shared<kiv::analog::AISettingsFeed>();

  std::array<QCheckBox*, kSlots> m_pCheck{};
  std::array<QComboBox*, kSlots> m_pRange{};
  std::array<QLineEdit*, kSlots> m_pValue{};
  std::array<QLabel*, kSlots> m_pUnit{};
  CToolTipCtrl m_PanelTips;
  bool m_bCopyingRange = false;
  bool m_bReadsLater = false;
  std::array<kiv::ReadValue<int32_t>, kSlots> m_Range;
  std::array<kiv::ReadValue<uint8_t>, kSlots> m_Enable;
};
