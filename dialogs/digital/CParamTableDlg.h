#pragma once
// What the DO and DI parameter tables share: a modal table of one row per channel over the page's
// records, three all-channel workers (apply channel 0 to all, get all, set all; one library call
// per setting for the whole range), a row's own write, INI import and export, the CSV header of
// the records' modes and a scrolling frame. A table gives its settings (record fields, calls,
// failure texts, INI keys) and the rule of which settings an operation makes for a mode.
//
// Workers run on PageWorker: the values to write are taken on the UI thread, the result comes
// back by value and is stored into the records there. A device-wide button stays disabled from
// its press until its worker is done; a new press first waits for every worker of the table, and
// closing the table waits for them too.
#include "core/PageContext.h"
#include "dialogs/digital/CBatchList.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "platform/Messages.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class CQMR8642K_RS485;
class CSaveDataDlg_csv;
class CParamTableRow;
class QComboBox;
class QScrollArea;
class QGroupBox;
namespace kiv::digital {
class CLiveRowList;
class CLiveRow;
}  // namespace kiv::digital

namespace kiv::table {

constexpr int kMaxChannels = 32;
constexpr int kMaxSettings = 6;
constexpr int kScrollStep = 10;    // pixels of one scroll position
constexpr int kScrollChannels = 14;  // from this many channels the table keeps its height and scrolls

// A row's or a record's settings, in the table's call order; [0] is the working mode.
using Values = std::array<int32_t, kMaxSettings>;
// What a row shows of each setting: the value read (or entered, or imported), or not read.
using Reads = std::array<kiv::ReadValue<int32_t>, kMaxSettings>;
enum class Op { Single, Apply, Get, Set };

struct TableSpec {
  const char* caption;
  int widthDlu, heightDlu;  // template size
  const char* iniSuffix;    // proposed file: model text + suffix
  std::span<const kiv::batch::Param> settings;  // call order; [0] the mode
  std::array<int, kMaxSettings> iniOrder;       // settings in the order of a section's keys
  // Whether `op` makes setting s when the deciding mode is `mode` (record 0's for apply, the mode
  // just read for get, the row's choice for a row's write).
  bool (*includes)(Op op, int s, int32_t mode);
  int headerKind;                            // the recorder's data kind of the header
  const char* headerPrefix;                  // "DO", "DI"
  std::span<const char* const> headerModes;  // bracket text by mode
  bool headerAfterAll;  // apply-to-all and set-all rebuild the header too
  bool importBox;       // import ends with "导入配置文件完成"
};

// Buttons of a table.
enum : int {
  IDC_APPLY_ALL = 1757,
  IDC_GET_ALL = 1758,
  IDC_SET_ALL = 1761,
  IDC_IMPORT = 1356,
  IDC_EXPORT = 1354,
  IDC_FRAME = 2595,
  IDC_SET_CHANNEL = 2196,
};

}  // namespace kiv::table

class CParamTableDlg : public QDialog, public kiv::MessageTarget {
 public:
  ~CParamTableDlg() override;

  int DoModal();
  // Buttons, frame and rows; the size follows the channel count.
  bool OnInitDialog();

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  // WM_PAGE_REFRESH from a worker's end: wParam 0 get all, 1 apply to all, 2 set all.
  LRESULT OnWorkerDone(WPARAM wParam, LPARAM);
  LRESULT OnRebuildCsvHeader(WPARAM, LPARAM);

  void OnBnClickedApplyToAll();
  void OnBnClickedGetAll();
  void OnBnClickedSetAll();
  void OnBnClickedImport();
  void OnBnClickedExport();

  // A row's write on the UI thread: the settings its mode (typed[0]) makes, each stored on success
  // and logged on failure; a stored mode asks for a new CSV header.
  void WriteChannel(int ch, const kiv::table::Values& typed);

  int RowCount() const { return m_nChannels; }
  CParamTableRow* Row(int ch) const { return ch >= 0 && ch < m_nChannels ? m_pRows[ch] : nullptr; }
  kiv::digital::CLiveRow* LiveRow(int ch) const;
  // A worker of the table has not ended.
  bool IsBusy() const;
  // The header line the records' modes give.
  QString Header() const;
  // The header line of a table's kind for these modes ("Time", then prefix, channel and the mode's
  // text in brackets; a mode without a text adds none).
  static QString HeaderOf(const kiv::table::TableSpec& spec, std::span<const int32_t> modes);
  kiv::table::Values Stored(int ch) const;
  // Whether the module gave channel ch's setting s.
  bool Known(int ch, size_t s) const;
  // Channel ch's settings as reads (kiv::batch::ParamRead: a mode of -1 was never read).
  kiv::table::Reads StoredReads(int ch) const;
  // One record's settings, and the settings stored into one record.
  kiv::table::Values ValuesOf(const void* record) const;
  kiv::table::Reads ReadsOf(const void* record) const;
  void StoreInto(void* record, const kiv::table::Values& values) const;
  void Log(const QString& text) const;
  const kiv::table::TableSpec& Spec() const { return m_spec; }
  QScrollArea* ScrollArea() const { return m_pScroll; }

  CQMR8642K_RS485* m_pPort;
  kiv::PageContext m_Doc;
  QString m_strModel;
  int m_nAddress;
  int m_nChannels;
  void* m_pParams;

 protected:
  CParamTableDlg(const kiv::table::TableSpec& spec, CQMR8642K_RS485* pPort, const kiv::PageContext& doc,
                 const QString& strModel, int nAddress, int nChannels, void* pParams,
                 kiv::digital::CLiveRowList* pLiveList, CSaveDataDlg_csv* pRecorder, QWidget* parent);
  virtual CParamTableRow* MakeRow(int ch, QWidget* parent) = 0;
  void done(int result) override;

 private:
  struct Job;
  struct Outcome;
  using Worker = kiv::PageWorker<Job, Outcome>;
  void Start(kiv::table::Op op, int button, std::unique_ptr<Worker>& slot);
  void Finish(const Outcome& outcome);
  void WaitForWorkers();
  void RefillRows();
  // The row shows channel ch's record; a setting the module never gave shows none.
  void ShowStored(int ch);
  // Channel 0's mode, or the channel's mode in the row, was never read nor chosen: refused with a row.
  void SayNoMode(bool apply, int ch);
  QString DefaultFile() const;
  void FitHeight();
  QString RowName(int ch) const;
  void SayNotSet(const QString& line);

  const kiv::table::TableSpec& m_spec;
  kiv::digital::CLiveRowList* m_pLiveList;
  CSaveDataDlg_csv* m_pRecorder;
  std::array<CParamTableRow*, kiv::table::kMaxChannels> m_pRows{};
  std::unique_ptr<Worker> m_pApplyThread, m_pGetThread, m_pSetThread;
  QScrollArea* m_pScroll = nullptr;
  QGroupBox* m_Frame = nullptr;
  bool m_bInitialized = false;
};

// One channel's row of a table: shows a record's settings (or an imported copy), gives what is
// typed, applies the enabling rule of a mode, and writes its channel with "设置本通道". Enter
// and Esc do nothing in a row.
class CParamTableRow : public QWidget {
 public:
  CParamTableRow(CParamTableDlg& table, int nChannel, QWidget* parent);

  // Shows these reads (a record's, an imported copy, what a refused write puts back): each
  // control the value, or its not-read state (ReadForm.h), and the mode's enabling rule.
  virtual void ShowReads(const kiv::table::Reads& reads) = 0;
  // Values entered (every one held).
  void Show(const kiv::table::Values& values);
  virtual kiv::table::Values Typed() const = 0;
  // The controls a mode uses enabled, the others disabled; other values change nothing.
  virtual void ApplyModeRule(int32_t mode) = 0;
  // Whether the row holds a value of setting s (a selection, a check, a text).
  virtual bool Entered(size_t /*s*/) const { return true; }
  // What the row holds: the typed value of each setting entered, else not read.
  kiv::table::Reads Held() const;
  // False when the row has no entry for `value` of setting s (a mode its combo lacks): an import
  // refuses it.
  bool Shows(size_t s, int32_t value) const;

  // "设置本通道": the table writes the channel, the row shows what it needs to, then the live row
  // of the channel redraws. A typed value the write would take that the module cannot hold is
  // refused first (CheckTyped): nothing is written.
  void OnBnClickedSetChannel();
  // Whether every edit whose setting `op` makes under `mode` holds a value within the setting's
  // range; false after the box that names the range of the first one that does not (and the
  // row, "DO3：", when nameRow).
  bool CheckTyped(kiv::table::Op op, int32_t mode, bool nameRow = false);
  // The settings whose write was refused show the channel's record again (none where the module
  // never gave it); the others keep what the row holds (an edit its text as typed).
  void PutBack(const std::array<bool, kiv::table::kMaxSettings>& refused);

  int m_nChannel;

 protected:
  // The edit that holds each setting (0: a combo, a check box or none).
  std::array<int, kiv::table::kMaxSettings> m_EditOf{};
  // After the row's write (the records hold what the module took).
  virtual void AfterWrite() {}
  // Connects "设置本通道" and the mode combo once the row's controls exist.
  void Connect(int modeComboId);
  void keyPressEvent(QKeyEvent* event) override;

  CParamTableDlg& m_table;

 private:
  QComboBox* m_pModeCombo = nullptr;
};
