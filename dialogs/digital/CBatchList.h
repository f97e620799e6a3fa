#pragma once
// The batch list of the parameter window: one row per channel and five buttons that act on all
// channels at once (apply channel 0 to all, get all, set all, INI import, INI export). A list is
// one table of its parameters (record fields, device calls, failure texts, INI keys) and a row
// class; everything else is here. Workers run on PageWorker: a snapshot of the values to write
// is taken on the UI thread, the result comes back by value and is stored into the records there;
// then the rows show the records (WM_VALUES_READ) and the buttons come back (WM_PAGE_REFRESH).
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/StoredValue.h"
#include "platform/Messages.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CQMR8642K_RS485;
class QGroupBox;
namespace kiv {
class Profile;
class ImportRefusals;
}
class QPushButton;
class CBatchRow;

namespace kiv::batch {

using kiv::ImportRefusals;
constexpr int kMaxChannels = 32;  // rows of a list and entries of the workers' buffers
constexpr int kMaxParams = 5;     // parameters one row edits (the alarm linkage: five)

// Control numbers every list and row shares.
enum : int {
  IDC_APPLY_ALL = 1757,    // "应用0通道配置到所有通道"
  IDC_GET_ALL = 1758,      // "获取所有参数"
  IDC_SET_ALL = 1761,      // "设置所有参数"
  IDC_IMPORT = 1356,       // "导入配置"
  IDC_EXPORT = 1354,       // "导出配置"
  IDC_FRAME = 2595,        // the list's group box, and each row's
  IDC_SET_CHANNEL = 2392,  // a row's own set button
};

using Values = std::array<int32_t, kMaxParams>;
// What a row shows of each parameter: the value read (or entered, or imported), or not read.
using Reads = std::array<kiv::ReadValue<int32_t>, kMaxParams>;
// What a row's controls hold; empty: nothing chosen (the stored value is kept).
using RowValues = std::array<std::optional<int32_t>, kMaxParams>;

// Device calls of one parameter (range calls: channels first..last, values[0] = channel first).
using ReadCall = bool (*)(int32_t handle, int address, int32_t* values, int count);
using WriteCall = bool (*)(int32_t handle, int address, const int32_t* values, int first, int last);

// A parameter without calls of its own is one 16-bit holding register per channel, from the
// register the list gives it (CBatchList::SetRegister).
struct Param {
  const char* key = nullptr;  // INI key of each channel section
  int32_t (*stored)(const void* records, int ch) = nullptr;
  void (*store)(void* records, int ch, int32_t value) = nullptr;
  ReadCall read = nullptr;
  WriteCall write = nullptr;
  const char* readFailure = nullptr;
  const char* writeFailure = nullptr;
  kiv::StoredRange range = kiv::kOneRegister;  // what the module holds (an import is checked against it)
  // Whether the module gave channel ch's value; null: a value out of `range` tells it was never read.
  bool (*known)(const void* records, int ch) = nullptr;
};

struct ListSpec {
  const char* iniSuffix;  // default file name: model text + suffix
  int params = 1;
  std::array<Param, kMaxParams> param{};
  int rowGap = 5;    // pixels between rows
  int rowExtra = 5;  // pixels a row is taller than its template
  bool restoreOnRowFailure = true;   // a row's refused write shows what the module holds again
  bool stopAtFailure = false;        // a worker's failed call skips the parameters after it
};

// Channel ch's value of the parameter as a read: read when the module gave it (its known flag)
// and the value lies within its range (a mode of -1 was never read).
kiv::ReadValue<int32_t> ParamRead(const Param& p, const void* records, int ch);

// The line of channels (names "DO1") whose `field` (may be empty) is neither read nor entered, so
// not written; and of channel 0's field not read, so applied to no channel.
QString NotSetText(const QStringList& names, const char* field);
QString NotAppliedText(const QString& name, const char* field);

}  // namespace kiv::batch

class CBatchList : public QWidget, public kiv::MessageTarget {
  Q_OBJECT

 public:
  // The records are the parameter window's (not owned); the list reads and updates them in place.
  CBatchList(const kiv::batch::ListSpec& spec, CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
             int nChannels, void* pParams, QWidget* parent = nullptr);
  // Ends the workers first (waiting for a running one), then the rows.
  ~CBatchList() override;

  // Builds the buttons and the frame, then the rows (OnInitDialog). Hidden until shown.
  bool Create(unsigned nIDTemplate, QWidget* parent);
  // The list is the whole body of a dialog: Enter and Esc go on to that dialog.
  virtual bool KeysGoToWindow() const { return false; }

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnValuesRead(WPARAM, LPARAM);
  LRESULT OnWorkerDone(WPARAM, LPARAM);

  void OnBnClickedApplyToAll();
  void OnBnClickedGetAll();
  void OnBnClickedSetAll();
  void OnBnClickedImport();
  void OnBnClickedExport();
  // A row's own set button (UI thread): each parameter written for that channel alone.
  void SetChannel(int ch);

  int RowCount() const { return m_nChannels; }
  CBatchRow* Row(int ch) const { return ch >= 0 && ch < m_nChannels ? m_pRows[ch] : nullptr; }
  bool IsBusy() const;
  const kiv::batch::ListSpec& Spec() const { return m_spec; }
  int32_t Stored(int ch, int k) const;
  // Whether the module gave channel ch's stored value k (by the parameter's known flag).
  bool ParamKnown(int ch, int k) const;
  // Channel ch's record as the row shows it: each value read, or not read (ParamRead).
  kiv::batch::Reads StoredReads(int ch) const;
  // What channel ch's parameter k may hold (an import is checked against it); base: the parameter's range.
  virtual kiv::StoredRange ParamRange(int ch, int k) const;
  // The port's device handle now (-1: no port) and one row to the operation log; rows use them too.
  int32_t Handle() const;
  void Log(const QString& text) const;
  int Register(int k) const { return m_nRegister[k]; }
  // The rows' names ("DO1、DO3") and `field` (may be empty) neither read nor entered, so not
  // written; channel 0's field not read, so applied to none; each line logged, all in one box.
  QString NotSetText(const char* field, const std::vector<int>& channels) const;
  QString NotAppliedText(const char* field) const;
  void SayNotSet(const QStringList& lines) const;

  // Which button's worker ran (for the hooks below).
  enum class Run { ApplyAll, GetAll, SetAll };
  // A list whose parameters are not one 16-bit register per channel makes its own calls: the work
  // runs on the worker with the snapshot it captured on the UI thread; what it returns runs on the
  // UI thread and stores what went through, before the rows show the records.
  using StoreResults = std::function<void()>;
  using BlockWork = std::function<StoreResults(int32_t handle, int address, kiv::WorkerCycle& cycle)>;

  CQMR8642K_RS485* m_pPort;
  QString m_strModel;
  int m_nAddress;
  int m_nChannels;
  void* m_pParams;

 protected:
  virtual CBatchRow* MakeRow(int ch) = 0;
  void keyPressEvent(QKeyEvent* event) override;

  // First register of parameter k when it has no calls of its own (channel ch: reg + ch).
  void SetRegister(int k, int reg) { m_nRegister[k] = reg; }
  // Hooks, all on the UI thread. What set-all writes for channel ch (taken when it starts);
  // base: the row's values, the stored ones where the row has none.
  virtual kiv::batch::Values ValuesToSet(int ch) { return RowOrStored(ch); }
  // Block k of a worker went through and its values are in the records.
  virtual void OnStored(Run, int) {}
  // Empty: the parameters' blocks. Else the whole run of this button (taken when it starts).
  virtual BlockWork Blocks(Run) { return {}; }
  // An import shows what the file holds for ch (base: the parameters' keys in the row; a key the
  // file lacks or the check refused keeps the row's value; the row then shows none where neither
  // the file, the row nor the module gave one: CBatchRow::ShowImported) and names in `refused`
  // what it refuses of its own keys; an export writes what the list keeps besides its parameters' keys.
  virtual void ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values& values,
                             kiv::batch::ImportRefusals& refused);
  virtual bool ExportChannel(kiv::Profile&, int) { return true; }
  // The keys of a channel's section the list imports (base: its parameters').
  virtual QStringList FileKeys() const;
  // Whether the module gave every value of channel ch the list keeps besides its parameters'.
  virtual bool ChannelKnown(int) const { return true; }
  // Whether the record's value k of channel ch is the module's (a list whose records keep no
  // such flag tells it by the value's range alone).
  virtual bool StoredKnown(int ch, int k) const;
  kiv::batch::Values StoredValues(int ch) const;
  kiv::batch::Values RowOrStored(int ch) const;

 private:
  struct Job;
  struct Outcome;
  using Worker = kiv::PageWorker<Job, Outcome>;
  void Start(std::unique_ptr<Worker>& slot, Run run, const std::array<kiv::batch::Values, kiv::batch::kMaxChannels>& values);
  void Finish(const Outcome& outcome);
  void EnableButtons(bool enable);
  // The row shows channel ch's record: a value the module never gave shows nothing.
  void ShowStored(int ch, bool initial);
  // Whether the row holds a value for k, or the stored one is read (ParamRead: a mode of -1 is not).
  bool HasValue(int ch, int k) const;
  QString RowName(int ch) const;
  bool Writable(const std::array<kiv::batch::Values, kiv::batch::kMaxChannels>& values) const;
  QString DefaultFile() const;

  const kiv::batch::ListSpec& m_spec;
  std::array<CBatchRow*, kiv::batch::kMaxChannels> m_pRows{};
  std::unique_ptr<Worker> m_pApplyThread, m_pGetThread, m_pSetThread;
  QGroupBox* m_Frame = nullptr;
  std::array<int, kiv::batch::kMaxParams> m_nRegister{};
};
