/*
 * Shows a modal table with one row of settings per channel, and reads or writes those settings for
 * all channels at once or for a single row. Setting 0 is the mode, and its value decides through
 * the spec which other settings an operation covers. The get, apply and set buttons check their
 * input where needed, then Start copies it into a Job for a worker; Finish stores what succeeded
 * in the records behind m_pParams and sends the table messages that refresh rows, button and
 * header. A row's own button goes through WriteChannel instead, with no worker. Import changes
 * only the rows, and export writes only the stored records.
 */
#include "dialogs/digital/CParamTableDlg.h"

#include "core/CQMR8642K_RS485.h"
#include "core/OperationLog.h"
#include "core/PortRegistry.h"
#include "dialogs/digital/CBatchRow.h"
#include "dialogs/digital/ChannelIni.h"
#include "dialogs/digital/LiveRows.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/StoredValue.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
namespace param_table_dlg {

using namespace kiv::table;

struct Button {
  int id;
  const char* text;
};
// OnInitDialog adds the buttons in this order, so it is also their order from left to right.
constexpr Button kButtons[] = {{IDC_APPLY_ALL, "应用0通道配置到所有通道"},
                               {IDC_GET_ALL, "获取所有参数"},
                               {IDC_SET_ALL, "设置所有参数"},
                               {IDC_IMPORT, "导入配置"},
                               {IDC_EXPORT, "导出配置"}};

// WM_PAGE_REFRESH's wParam of each worker.
WPARAM DoneCode(Op op) { return op == Op::Get ? 0 : op == Op::Apply ? 1 : 2; }

}  // namespace param_table_dlg
}  // namespace

// What a worker is given, taken on the UI thread.
struct CParamTableDlg::Job {
  const kiv::table::TableSpec* spec = nullptr;
  kiv::table::Op op = kiv::table::Op::Get;
  // Stays -1 when the table has no port.
  int32_t handle = -1;
  int address = 0;
  int channels = 0;
  int32_t mode = 0;  // apply: record 0's mode; get: channel 0's stored mode, used when the mode read fails
  // Indexed by channel, then by setting. Apply puts record 0 in each used channel, set puts what
  // each row holds, and get leaves zeros.
  std::array<kiv::table::Values, kiv::table::kMaxChannels> values{};
};

// What a worker hands back to Finish. A setting with tried but not ok was refused; one with
// neither was left out by the mode and must not be counted as a failure.
struct CParamTableDlg::Outcome {
  kiv::table::Op op = kiv::table::Op::Get;
  std::array<bool, kiv::table::kMaxSettings> tried{}, ok{};
  std::array<kiv::table::Values, kiv::table::kMaxChannels> values{};
};

// The channel count is clamped because the row, job and outcome arrays are indexed by channel up
// to kMaxChannels. Port, live list and recorder may each be null, and their uses below test for
// that.
CParamTableDlg::CParamTableDlg(const kiv::table::TableSpec& spec, CQMR8642K_RS485* pPort, const kiv::PageContext& doc,
                               const QString& strModel, int nAddress, int nChannels, void* pParams,
                               kiv::digital::CLiveRowList* pLiveList, CSaveDataDlg_csv* pRecorder, QWidget* parent)
    : QDialog(parent ? parent : pLiveList ? pLiveList->window() : nullptr),  // over the page's window
      m_pPort(pPort),
      m_Doc(doc),
      m_strModel(strModel),
      m_nAddress(nAddress),
      m_nChannels(std::clamp(nChannels, 0, kiv::table::kMaxChannels)),
      m_pParams(pParams),
      m_spec(spec),
      m_pLiveList(pLiveList),
      m_pRecorder(pRecorder) {
  kiv::markDialogRoot(this);
  setWindowTitle(QString::fromUtf8(spec.caption));
  // Enter and Esc end the table; in a row they do nothing.
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
}

// Covers a table destroyed without passing through done(): the workers' callbacks hold this
// pointer.
CParamTableDlg::~CParamTableDlg() { WaitForWorkers(); }

// The controls are built on the first run only; a second run reuses them, since building again
// would add a second set of rows and buttons.
int CParamTableDlg::DoModal() {
  if (!m_bInitialized) OnInitDialog();
  return exec();
}

// Builds the buttons and rows and fills each row from the records. The rows must exist and sit in
// the scroll area before FitHeight, which measures them.
bool CParamTableDlg::OnInitDialog() {
  using namespace param_table_dlg;
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  for (const Button& b : kButtons) buttons->addWidget(kiv::form::button(b.id, QString::fromUtf8(b.text), this));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  m_pScroll = new QScrollArea(this);
  m_pScroll->setWidgetResizable(true);
  m_pScroll->setFrameShape(QFrame::NoFrame);
  m_pScroll->verticalScrollBar()->setSingleStep(kScrollStep);
  m_pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_Frame = kiv::makeControl<QGroupBox>(IDC_FRAME);
  auto* rows = new QVBoxLayout(m_Frame);
  rows->setSpacing(1);
  for (int ch = 0; ch < m_nChannels; ++ch) {
    m_pRows[ch] = MakeRow(ch, m_Frame);
    ShowStored(ch);
    rows->addWidget(m_pRows[ch]);
  }
  rows->addStretch(1);
  m_pScroll->setWidget(m_Frame);
  layout->addWidget(m_pScroll, 1);
  kiv::onClicked(this, IDC_APPLY_ALL, [this] { OnBnClickedApplyToAll(); });
  kiv::onClicked(this, IDC_GET_ALL, [this] { OnBnClickedGetAll(); });
  kiv::onClicked(this, IDC_SET_ALL, [this] { OnBnClickedSetAll(); });
  kiv::onClicked(this, IDC_IMPORT, [this] { OnBnClickedImport(); });
  kiv::onClicked(this, IDC_EXPORT, [this] { OnBnClickedExport(); });
  FitHeight();
  m_bInitialized = true;
  return true;
}

void CParamTableDlg::FitHeight() {
  using namespace param_table_dlg;
  // Few channels: the table fits its rows; many: the template's height, and the rows scroll.
  const QSize templ = kiv::dluToPixels(font(), {m_spec.widthDlu, m_spec.heightDlu});
  // The wider of the template and the rows with their scroll bar and a 24 pixel margin. With a
  // template 600 wide, rows 650 and a bar of 17, the sum is 691 and the table gets 691.
  const int width = std::max(templ.width(), m_Frame->sizeHint().width() + m_pScroll->verticalScrollBar()->sizeHint().width() + 24);
  const int rowsHeight = m_Frame->sizeHint().height();
  // The minimum height makes the dialog's size hint take in every row, so the resize below leaves
  // nothing to scroll.
  if (m_nChannels < kScrollChannels) {
    m_pScroll->setMinimumHeight(rowsHeight);
    resize(width, sizeHint().height());
  } else {
    resize(width, templ.height());
  }
  // Rows higher than the usable screen scroll there too.
  const int wanted = height();
  // The minimum would keep the table from shrinking to the screen, so it is lifted before the fit
  // and set again only if the height came through unchanged.
  m_pScroll->setMinimumHeight(0);
  kiv::fitToUsableArea(this);
  if (height() == wanted && m_nChannels < kScrollChannels) m_pScroll->setMinimumHeight(rowsHeight);
}

LRESULT CParamTableDlg::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAGE_REFRESH: return OnWorkerDone(wParam, lParam);
    case WM_REBUILD_CSV_HEADER: return OnRebuildCsvHeader(wParam, lParam);
    default: return 0;
  }
}

// Takes the codes of DoneCode: 0 is get, 1 is apply, anything else is set. Gives back the button
// that Start disabled, so it has to run after failed operations too.
LRESULT CParamTableDlg::OnWorkerDone(WPARAM wParam, LPARAM) {
  using namespace param_table_dlg;
  const int button = wParam == 0 ? IDC_GET_ALL : wParam == 1 ? IDC_APPLY_ALL : IDC_SET_ALL;
  kiv::enableItem(this, button, true);
  if (wParam == 2) return 0;  // set all: the rows keep what was typed but what was refused
  // After get or apply the records are the truth, so text typed in the rows but not written is
  // replaced by the stored values.
  RefillRows();
  if (m_pLiveList) kiv::sendMessage(m_pLiveList, WM_PARAM_REFRESH);
  return 0;
}

void CParamTableDlg::RefillRows() {
  for (int ch = 0; ch < m_nChannels; ++ch) ShowStored(ch);
}

void CParamTableDlg::ShowStored(int ch) { m_pRows[ch]->ShowReads(StoredReads(ch)); }

// Unlike Stored, this keeps the difference between a value that was read and one that was not;
// checks for missing values must use it.
kiv::table::Reads CParamTableDlg::StoredReads(int ch) const {
  kiv::table::Reads reads;
  for (size_t s = 0; s < m_spec.settings.size(); ++s) reads[s] = kiv::batch::ParamRead(m_spec.settings[s], m_pParams, ch);
  return reads;
}

// Reads a separate record rather than the table's own, so the channel index is 0.
kiv::table::Reads CParamTableDlg::ReadsOf(const void* record) const {
  kiv::table::Reads reads;
  for (size_t s = 0; s < m_spec.settings.size(); ++s) reads[s] = kiv::batch::ParamRead(m_spec.settings[s], record, 0);
  return reads;
}

// A setting whose spec gives no known function counts as known.
bool CParamTableDlg::Known(int ch, size_t s) const {
  const kiv::batch::Param& p = m_spec.settings[s];
  return !p.known || p.known(m_pParams, ch);
}

QString CParamTableDlg::Header() const {
  std::vector<int32_t> modes;
  for (int ch = 0; ch < m_nChannels; ++ch) modes.push_back(Stored(ch)[0]);
  return HeaderOf(m_spec, modes);
}

// Builds one padded column per mode after the time column. With prefix "X" and mode names "A" and
// "B", modes 1 and -1 give "X0(B)" and "X1": a mode outside the names adds no brackets.
QString CParamTableDlg::HeaderOf(const kiv::table::TableSpec& spec, std::span<const int32_t> modes) {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (size_t ch = 0; ch < modes.size(); ++ch) {
    QString column = QStringLiteral("%1%2").arg(QLatin1String(spec.headerPrefix)).arg(ch);
    const int32_t mode = modes[ch];
    if (mode >= 0 && mode < int(spec.headerModes.size()))
      column += QStringLiteral("(%1)").arg(QString::fromUtf8(spec.headerModes[size_t(mode)]));
    header += PadCsvField(column);
  }
  return header;
}

LRESULT CParamTableDlg::OnRebuildCsvHeader(WPARAM, LPARAM) {
  if (m_pRecorder) m_pRecorder->SetHeader(Header(), 0, m_spec.headerKind);
  return 0;
}

// Raw stored numbers, with no sign of whether they were ever read. Code that acts on them checks
// StoredReads first where that matters.
kiv::table::Values CParamTableDlg::Stored(int ch) const {
  using namespace param_table_dlg;
  Values v{};
  for (size_t s = 0; s < m_spec.settings.size(); ++s) v[s] = m_spec.settings[s].stored(m_pParams, ch);
  return v;
}

kiv::table::Values CParamTableDlg::ValuesOf(const void* record) const {
  using namespace param_table_dlg;
  Values v{};
  for (size_t s = 0; s < m_spec.settings.size(); ++s) v[s] = m_spec.settings[s].stored(record, 0);
  return v;
}

// Counterpart of ValuesOf: writes every setting into channel 0 of the given record, not into the
// table's records.
void CParamTableDlg::StoreInto(void* record, const kiv::table::Values& values) const {
  for (size_t s = 0; s < m_spec.settings.size(); ++s) m_spec.settings[s].store(record, 0, values[s]);
}

kiv::digital::CLiveRow* CParamTableDlg::LiveRow(int ch) const { return m_pLiveList ? m_pLiveList->Row(ch) : nullptr; }

// The page's log is preferred; without one the line goes through the port.
void CParamTableDlg::Log(const QString& text) const {
  if (m_Doc.log) m_Doc.log->Add(m_strModel, m_nAddress, text);
  else kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text);
}

// A slot is null until its operation is first started, hence the test before isRunning.
bool CParamTableDlg::IsBusy() const {
  for (const auto* slot : {&m_pApplyThread, &m_pGetThread, &m_pSetThread})
    if (*slot && (*slot)->isRunning()) return true;
  return false;
}

void CParamTableDlg::WaitForWorkers() {
  for (auto* slot : {&m_pApplyThread, &m_pGetThread, &m_pSetThread})
    if (*slot) (*slot)->finish();
}

// QDialog's accept and reject both end here, so closing by key or by code waits for the workers as
// well.
void CParamTableDlg::done(int result) {
  WaitForWorkers();  // no worker outlives the table's run
  QDialog::done(result);
}

// A mode never read (-1) and not chosen, or a setting the operation makes that was neither read
// nor entered, is applied or set nowhere.
void CParamTableDlg::OnBnClickedApplyToAll() {
  // Works on record 0 as stored, so an edit in row 0 that has not been written is neither checked
  // nor applied.
  const kiv::table::Reads first = StoredReads(0);
  if (!first[0]) {
    SayNoMode(true, 0);
    return;
  }
  const int32_t mode = first[0].Value();
  for (size_t s = 0; s < m_spec.settings.size(); ++s)
    if (m_spec.includes(kiv::table::Op::Apply, int(s), mode) && !first[s]) {
      SayNotSet(kiv::batch::NotAppliedText(RowName(0), ""));
      return;
    }
  Start(kiv::table::Op::Apply, kiv::table::IDC_APPLY_ALL, m_pApplyThread);
}
void CParamTableDlg::OnBnClickedGetAll() { Start(kiv::table::Op::Get, kiv::table::IDC_GET_ALL, m_pGetThread); }
// Checks in two passes before anything starts. CheckTyped stops at the first value out of range
// but lets an empty edit of an unread setting pass; the second pass collects the rows with such
// gaps and names them in one message.
void CParamTableDlg::OnBnClickedSetAll() {
  // One refused row writes no channel; its box names the row.
  for (int ch = 0; ch < m_nChannels; ++ch)
    if (!m_pRows[ch]->CheckTyped(kiv::table::Op::Set, m_pRows[ch]->Typed()[0], true)) return;
  QStringList missing;
  for (int ch = 0; ch < m_nChannels; ++ch) {
    const int32_t mode = m_pRows[ch]->Typed()[0];
    if (mode < 0) {  // never read, nothing chosen
      missing << RowName(ch);
      continue;
    }
    // One gap is enough to list the row, and the break keeps its name from appearing twice.
    for (size_t s = 0; s < m_spec.settings.size(); ++s)
      if (m_spec.includes(kiv::table::Op::Set, int(s), mode) && !m_pRows[ch]->Entered(s)) {
        missing << RowName(ch);
        break;
      }
  }
  if (!missing.isEmpty()) {
    SayNotSet(kiv::batch::NotSetText(missing, ""));
    return;
  }
  Start(kiv::table::Op::Set, kiv::table::IDC_SET_ALL, m_pSetThread);
}

// Packs the job and starts the slot's worker. Waiting for all three slots first keeps two
// operations from overlapping on the port and the records.
void CParamTableDlg::Start(kiv::table::Op op, int button, std::unique_ptr<Worker>& slot) {
  using namespace param_table_dlg;
  WaitForWorkers();
  // The job holds a pointer to the spec, so the spec must outlive the run; the values are copies,
  // and later typing does not reach the worker.
  Job job{&m_spec, op, m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, m_nChannels, Stored(0)[0], {}};
  for (int ch = 0; ch < m_nChannels; ++ch)  // apply: record 0 as stored, not row 0; set: what the rows hold
    job.values[ch] = op == Op::Apply ? Stored(0) : op == Op::Set ? m_pRows[ch]->Typed() : Values{};
  if (!slot) {
    // Made once per slot and reused, so the function captures nothing and takes everything from
    // the job, including which operation to run.
    slot = std::make_unique<Worker>(this, kiv::WorkerMode::Once, [](const Job& job, kiv::WorkerCycle& cycle) {
      // Starts with the job's values, so settings that are skipped carry them unchanged; their ok
      // flag stays false and Finish does not store them.
      Outcome out{job.op, {}, {}, job.values};
      int32_t mode = job.mode;
      const bool read = job.op == Op::Get;
      // Setting 0 has to come first: a get replaces the mode with channel 0's fresh value before
      // the later settings are tested against it.
      for (size_t s = 0; s < job.spec->settings.size(); ++s) {
        if (!job.spec->includes(job.op, int(s), mode)) continue;
        const kiv::batch::Param& p = job.spec->settings[s];
        out.tried[s] = true;
        std::array<int32_t, kMaxChannels> buffer{};
        // Turns the table on its side, since the module calls take one setting for a run of
        // channels. With values[0][2] = 5 and values[1][2] = 7, setting 2 gets the buffer 5, 7 for
        // channels 0 to 1.
        for (int ch = 0; ch < job.channels; ++ch) buffer[ch] = job.values[ch][s];
        out.ok[s] = read ? p.read(job.handle, job.address, buffer.data(), job.channels)
                         : p.write(job.handle, job.address, buffer.data(), 0, job.channels - 1);
        // A failure is reported and the loop goes on, so one refused setting does not hold back
        // the others.
        if (!out.ok[s]) cycle.fail(QString::fromUtf8(read ? p.readFailure : p.writeFailure));
        for (int ch = 0; ch < job.channels; ++ch) out.values[ch][s] = buffer[ch];
        if (s == 0 && read && out.ok[0]) mode = buffer[0];  // the mode just read decides the rest
      }
      return out;
    });
    slot->setLog([this](const QString& text) { Log(text); });
    slot->onResult([this](const Outcome& outcome) { Finish(outcome); });
  }
  // Disabled until OnWorkerDone enables it again.
  kiv::enableItem(this, button, false);
  slot->start(job);
}

// Stores first, because the messages sent further down refill the rows, refresh the live list and
// rebuild the header from the records.
void CParamTableDlg::Finish(const Outcome& outcome) {
  using namespace param_table_dlg;
  for (size_t s = 0; s < m_spec.settings.size(); ++s)
    if (outcome.ok[s])
      for (int ch = 0; ch < m_nChannels; ++ch) m_spec.settings[s].store(m_pParams, ch, outcome.values[ch][s]);
  if (outcome.op == Op::Set) {
    std::array<bool, kMaxSettings> refused{};
    // Settings the mode left out are not refused, so their edits stay as typed.
    for (size_t s = 0; s < refused.size(); ++s) refused[s] = outcome.tried[s] && !outcome.ok[s];
    for (int ch = 0; ch < m_nChannels; ++ch) m_pRows[ch]->PutBack(refused);
    if (m_pLiveList) kiv::postMessage(m_pLiveList, WM_PARAM_REFRESH);
  }
  kiv::sendMessage(this, WM_PAGE_REFRESH, DoneCode(outcome.op));
  // Only apply and set rebuild the header here, and only for specs that ask for it.
  if (outcome.op != Op::Get && m_spec.headerAfterAll) kiv::sendMessage(this, WM_REBUILD_CSV_HEADER);
}

// Writes one row's settings at once, without a worker, each on its own: a refused one is logged
// and the rest still go out. Only successful writes reach the record, so PutBack can show the old
// value for those refused.
void CParamTableDlg::WriteChannel(int ch, const kiv::table::Values& typed) {
  using namespace param_table_dlg;
  const int32_t handle = m_pPort ? m_pPort->m_hDevice : -1;
  const int32_t mode = typed[0];  // the choice decides, not the mode write's result
  if (mode < 0) {                    // never read, nothing chosen
    SayNoMode(false, ch);
    return;
  }
  bool unset = false;
  std::array<bool, kMaxSettings> refused{};
  for (size_t s = 0; s < m_spec.settings.size(); ++s) {
    if (!m_spec.includes(Op::Single, int(s), mode)) continue;
    if (!m_pRows[ch]->Entered(s)) {  // neither read nor entered: not written
      unset = true;
      continue;
    }
    const kiv::batch::Param& p = m_spec.settings[s];
    int32_t value = typed[s];
    // The buffer's first entry belongs to the first channel of the range, so one value with the
    // range ch to ch reaches just that channel.
    if (!p.write(handle, m_nAddress, &value, ch, ch)) {
      Log(QString::fromUtf8(p.writeFailure));
      refused[s] = true;
      continue;
    }
    p.store(m_pParams, ch, value);
    // The mode is the only setting that appears in the header.
    if (s == 0) kiv::postMessage(this, WM_REBUILD_CSV_HEADER);
  }
  m_pRows[ch]->PutBack(refused);
  // Said last, after the settings that could be written have been.
  if (unset) SayNotSet(kiv::batch::NotSetText({RowName(ch)}, ""));
}

void CParamTableDlg::SayNoMode(bool apply, int ch) {
  SayNotSet(apply ? kiv::batch::NotAppliedText(RowName(ch), "") : kiv::batch::NotSetText({RowName(ch)}, ""));
}

// The same prefix and number as in the CSV header, without the mode: prefix "X" and channel 3 give
// "X3".
QString CParamTableDlg::RowName(int ch) const {
  return QStringLiteral("%1%2").arg(QLatin1String(m_spec.headerPrefix)).arg(ch);
}

void CParamTableDlg::SayNotSet(const QString& line) {
  Log(line);
  kiv::appMessageBox(this, line);
}

QString CParamTableDlg::DefaultFile() const { return m_strModel + QString::fromUtf8(m_spec.iniSuffix); }

// Loads a file into the rows for the user to look over; nothing reaches the module until a set
// button is pressed. A file with none of the spec's keys is turned away before any row changes.
void CParamTableDlg::OnBnClickedImport() {
  using namespace param_table_dlg;
  const QString path = kiv::batch::ChooseIniToOpen(DefaultFile());
  if (path.isEmpty()) return;
  const kiv::Profile ini(path);
  QStringList keys;
  for (const kiv::batch::Param& p : m_spec.settings) keys << QString::fromUtf8(p.key);
  if (!kiv::batch::HoldsAnyKey(ini, m_nChannels, keys)) {
    kiv::appMessageBox(this, QString::fromUtf8(kiv::batch::kTextNotTheListsFile));
    return;
  }
  // Collects the refused keys of all rows, so they are reported once after the loop rather than
  // row by row.
  kiv::batch::ImportRefusals refused;
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // A key missing or refused keeps what the row holds (none where it holds none).
    kiv::table::Reads copy = m_pRows[ch]->Held();
    for (size_t s = 0; s < m_spec.settings.size(); ++s) {
      const kiv::batch::Param& p = m_spec.settings[s];
      // Lets the key reader ask whether the row can show a value: a mode code with no entry in the
      // mode combo has no place in the row.
      const auto shown = [&](int32_t v) { return m_pRows[ch]->Shows(s, v); };
      if (const auto v = kiv::batch::ReadChannelKey(ini, ch, p.key, p.range, refused, shown)) copy[s] = kiv::ReadOf(*v);
    }
    m_pRows[ch]->ShowReads(copy);  // the rows only: records and module stay as they are
  }
  refused.Report(path, this);
  if (m_spec.importBox) kiv::appMessageBox(this, QStringLiteral("导入配置文件完成"));
}

// Writes the stored records, so edits not yet set are left out of the file. Every setting of every
// channel must have been read, even those the channel's mode does not use.
void CParamTableDlg::OnBnClickedExport() {
  using namespace param_table_dlg;
  const QString path = kiv::batch::ChooseIniToSave(DefaultFile());
  if (path.isEmpty()) return;
  const size_t count = m_spec.settings.size();
  std::array<const char*, kMaxSettings> keys{};
  // The file's key order comes from iniOrder. With an order of 0, 2, 1, position 1 takes setting
  // 2's key, and the value function below must use the same mapping or values would land under the
  // wrong keys.
  for (size_t k = 0; k < count; ++k) keys[k] = m_spec.settings[size_t(m_spec.iniOrder[k])].key;
  // A value never read writes no file.
  for (int ch = 0; ch < m_nChannels; ++ch)
    for (size_t s = 0; s < count; ++s)
      if (!StoredReads(ch)[s]) {
        kiv::appMessageBox(this, QStringLiteral("导出配置文件失败"));
        return;
      }
  const bool ok = kiv::batch::WriteChannelSections(path, m_nChannels, std::span(keys.data(), count),
                                                   [this](int ch, int k) {
                                                     const size_t s = size_t(m_spec.iniOrder[size_t(k)]);
                                                     return kiv::batch::FileValue(Stored(ch)[s], m_spec.settings[s].range);
                                                   });
  kiv::appMessageBox(this, ok ? QStringLiteral("导出配置文件完成") : QStringLiteral("导出配置文件失败"));
}

CParamTableRow::CParamTableRow(CParamTableDlg& table, int nChannel, QWidget* parent)
    : QWidget(parent), m_nChannel(nChannel), m_table(table) {
  kiv::markDialogRoot(this);
}

// Call it once the row's controls exist, since it looks them up by id. The activated signal comes
// from the user's choice only, so filling the combo from code does not run the mode rule through
// it.
void CParamTableRow::Connect(int modeComboId) {
  using namespace param_table_dlg;
  kiv::onClicked(this, IDC_SET_CHANNEL, [this] { OnBnClickedSetChannel(); });
  QComboBox* combo = kiv::comboItem(this, modeComboId);
  connect(combo, qOverload<int>(&QComboBox::activated), this, [this](int index) { ApplyModeRule(index); });
  m_pModeCombo = combo;
}

// Setting 0 is the mode, its code the index of the mode combo's entry.
bool CParamTableRow::Shows(size_t s, int32_t value) const { return s != 0 || CBatchRow::HasEntry(m_pModeCombo, value); }

// Checks the edits that the operation covers under the given mode; settings with no edit (id 0)
// are skipped. Stops at the first bad value and returns false. With nameRow the message starts
// with the row's name, needed when many rows are checked at once.
bool CParamTableRow::CheckTyped(kiv::table::Op op, int32_t mode, bool nameRow) {
  const kiv::table::TableSpec& spec = m_table.Spec();
  for (size_t s = 0; s < spec.settings.size(); ++s) {
    if (!m_EditOf[s] || !spec.includes(op, int(s), mode)) continue;
    // An empty edit of a setting never read is no entry: it is named as not set, not refused.
    if (kiv::itemText(this, m_EditOf[s]).isEmpty() && !m_table.Known(m_nChannel, s)) continue;
    const kiv::StoredRange range = spec.settings[s].range;
    if (!nameRow) {
      if (!kiv::CheckStoredItem(this, m_EditOf[s], range)) return false;
      continue;
    }
    if (kiv::ParseStoredValue(kiv::itemText(this, m_EditOf[s]), range)) continue;
    const QString row = QStringLiteral("%1%2：").arg(QLatin1String(spec.headerPrefix)).arg(m_nChannel);
    kiv::messageBox(this, row + kiv::StoredRangeText(range), QString(), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// Shows the stored value for each refused setting and leaves the rest as typed. If setting 1 was
// refused with 500 typed over a stored 200, and setting 2 holds 30, the row ends with 200 and 30.
// With nothing refused the row is not touched.
void CParamTableRow::PutBack(const std::array<bool, kiv::table::kMaxSettings>& refused) {
  const size_t count = m_table.Spec().settings.size();
  if (std::none_of(refused.begin(), refused.begin() + std::ptrdiff_t(count), [](bool r) { return r; })) return;
  const kiv::table::Reads stored = m_table.StoredReads(m_nChannel);
  // Taken before ShowReads, which overwrites the controls these values come from.
  kiv::table::Reads shown = Held();
  std::array<QString, kiv::table::kMaxSettings> texts;  // an edit kept shows its text as typed
  for (size_t s = 0; s < count; ++s) {
    if (refused[s]) shown[s] = stored[s];
    else if (m_EditOf[s]) texts[s] = kiv::itemText(this, m_EditOf[s]);
  }
  // Refills the whole row, so the texts saved above are put back afterwards.
  ShowReads(shown);
  for (size_t s = 0; s < count; ++s)
    if (!refused[s] && m_EditOf[s]) kiv::setItemText(this, m_EditOf[s], texts[s]);
}

// Marks every value as read, so it suits only values known to be real; otherwise use ShowReads.
void CParamTableRow::Show(const kiv::table::Values& values) {
  kiv::table::Reads reads;
  for (size_t s = 0; s < values.size(); ++s) reads[s] = kiv::ReadOf(values[s]);
  ShowReads(reads);
}

// What the row holds now; a setting without an entry stays unread instead of turning into a
// number.
kiv::table::Reads CParamTableRow::Held() const {
  const kiv::table::Values typed = Typed();
  kiv::table::Reads reads;
  for (size_t s = 0; s < m_table.Spec().settings.size(); ++s)
    if (Entered(s)) reads[s] = kiv::ReadOf(typed[s]);
  return reads;
}

// Takes the row's values once, so what is checked is also what is written. The live row is told
// last, when the record already has the new values.
void CParamTableRow::OnBnClickedSetChannel() {
  const kiv::table::Values typed = Typed();
  if (!CheckTyped(kiv::table::Op::Single, typed[0])) return;
  m_table.WriteChannel(m_nChannel, typed);
  AfterWrite();
  if (kiv::digital::CLiveRow* live = m_table.LiveRow(m_nChannel)) kiv::sendMessage(live, WM_PARAM_REFRESH);
}

void CParamTableRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // An ignored key event goes on to the parent widget and would reach the dialog, closing the
    // table in the middle of an edit; accepting it ends it here.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
