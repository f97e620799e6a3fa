/*
 * Moves a table of channels by parameters between the rows' controls, the caller's records, the
 * device and an INI file. Start copies values and settings into a Job, the worker makes the device
 * calls on that copy, and Finish stores what succeeded on the UI thread, then has the rows redrawn
 * and the buttons enabled. The three workers share the records, so one run disables the buttons of
 * the others. An import changes rows and not records, while a row's own set button writes to the
 * device directly, without a worker. Create has to build the rows before a button handler can run.
 */
#include "dialogs/digital/CBatchList.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/CBatchRow.h"
#include "dialogs/digital/ChannelIni.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace batch_list {

using namespace kiv::batch;
// Entry i goes with text i of the next array. Create loops over both with a fixed count of 5, so a
// new button needs an id, a text and a higher count there.
constexpr int kButtonIds[] = {IDC_APPLY_ALL, IDC_GET_ALL, IDC_SET_ALL, IDC_IMPORT, IDC_EXPORT};
constexpr const char* kButtonTexts[] = {"应用0通道配置到所有通道", "获取所有参数", "设置所有参数", "导入配置",
                                        "导出配置"};
// A parameter without calls: one 16-bit holding register per channel from reg.
bool ReadRegisters(int32_t h, int a, int reg, int32_t* values, int count) {
  // Room for 32 words; count stays within it because the constructor clamps the channel number. A
  // failed read leaves values untouched.
  std::array<uint16_t, kMaxChannels> words{};
  if (!QMR8642K_ReadMultiRegsUInt16(h, a, reg, count, words.data())) return false;
  // Words widen without sign: 0xFFFF arrives as 65535, not -1.
  for (int i = 0; i < count; ++i) values[i] = words[i];
  return true;
}
bool WriteRegisters(int32_t h, int a, int reg, const int32_t* values, int count) {
  std::array<uint16_t, kMaxChannels> words{};
  // The cast keeps the low 16 bits, so 65537 would go out as 1. The callers test values with
  // Exportable before they get here.
  for (int i = 0; i < count; ++i) words[i] = uint16_t(values[i]);
  return QMR8642K_WriteMultiRegsUInt16(h, a, reg, count, words.data()) != 0;
}
bool Read(const Param& p, int32_t h, int a, int reg, int32_t* values, int count) {
  return p.read ? p.read(h, a, values, count) : ReadRegisters(h, a, reg, values, count);
}
// values[0] belongs to channel first, not to channel 0. Without a call of its own, first = last =
// 3 writes one word to register reg + 3.
bool Write(const Param& p, int32_t h, int a, int reg, const int32_t* values, int first, int last) {
  return p.write ? p.write(h, a, values, first, last) : WriteRegisters(h, a, reg + first, values, last - first + 1);
}
}  // namespace batch_list
}  // namespace

// What a worker is given: the values to write (or room for those read), taken on the UI thread.
struct CBatchList::Job {
  // The list holds the spec by reference and the job points at the same object, so the spec must
  // outlive both.
  const kiv::batch::ListSpec* spec = nullptr;
  // Taken when the run starts; a port handle that changes later does not affect a run under way.
  int32_t handle = -1;
  int address = 0;
  int channels = 0;
  Run run = Run::GetAll;
  bool read = false;
  std::array<int, kiv::batch::kMaxParams> regs{};
  std::array<kiv::batch::Values, kiv::batch::kMaxChannels> values{};  // values[ch][k]
  BlockWork blocks;  // the list's own calls instead of the parameters'
};

// ok[k] stays false for a parameter that failed or was skipped, and for each parameter when the
// job ran its own blocks. Finish relies on this to leave those records alone.
struct CBatchList::Outcome {
  Run run = Run::GetAll;
  std::array<bool, kiv::batch::kMaxParams> ok{};
  std::array<kiv::batch::Values, kiv::batch::kMaxChannels> values{};
  StoreResults store;
};

// Spec, port and records are kept by reference or pointer and not owned, so they must outlive the
// list. The clamp to 0..32 keeps channel indexes inside the fixed arrays.
CBatchList::CBatchList(const kiv::batch::ListSpec& spec, CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
                       int nChannels, void* pParams, QWidget* parent)
    : QWidget(parent),
      m_pPort(pPort),
      m_strModel(strModel),
      m_nAddress(nAddress),
      m_nChannels(std::clamp(nChannels, 0, kiv::batch::kMaxChannels)),
      m_pParams(pParams),
      m_spec(spec) {
  kiv::markDialogRoot(this);
}

CBatchList::~CBatchList() {
  // A worker already started makes its calls (a write the user asked for is not dropped) and ends
  // by itself: its failure rows are logged and its closing messages still reach the rows. Stopping
  // it instead would cut its rows.
  for (auto* slot : {&m_pApplyThread, &m_pGetThread, &m_pSetThread})
    if (*slot) (*slot)->finish();
  // Reset while the list is still whole: the workers' callbacks capture this, and QWidget deletes
  // the child rows after this body has run.
  m_pApplyThread.reset();
  m_pGetThread.reset();
  m_pSetThread.reset();
}

bool CBatchList::Create(unsigned, QWidget* parent) {
  using namespace batch_list;
  if (parent) setParent(parent);
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;  // one row: the three worker buttons, then the two file buttons
  for (int i = 0; i < 5; ++i) buttons->addWidget(kiv::form::button(kButtonIds[i], QString::fromUtf8(kButtonTexts[i]), this));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  m_Frame = kiv::makeControl<QGroupBox>(IDC_FRAME, this);
  auto* rows = new QVBoxLayout(m_Frame);
  rows->setSpacing(m_spec.rowGap);
  layout->addWidget(m_Frame);
  layout->addStretch(1);
  for (int ch = 0; ch < m_nChannels; ++ch) {
    m_pRows[ch] = MakeRow(ch);
    // The minimum is taken from the row's own size hint, so the row must be fully built by
    // MakeRow.
    m_pRows[ch]->setMinimumHeight(m_pRows[ch]->sizeHint().height() + m_spec.rowExtra);
    ShowStored(ch, true);
    rows->addWidget(m_pRows[ch]);
  }
  // Connected after the rows exist, because the handlers use m_pRows without a null check.
  kiv::onClicked(this, IDC_APPLY_ALL, [this] { OnBnClickedApplyToAll(); });
  kiv::onClicked(this, IDC_GET_ALL, [this] { OnBnClickedGetAll(); });
  kiv::onClicked(this, IDC_SET_ALL, [this] { OnBnClickedSetAll(); });
  kiv::onClicked(this, IDC_IMPORT, [this] { OnBnClickedImport(); });
  kiv::onClicked(this, IDC_EXPORT, [this] { OnBnClickedExport(); });
  adjustSize();
  return true;
}

// Finish sends both messages in turn: the first redraws the rows from the records, the second
// enables the buttons.
LRESULT CBatchList::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_VALUES_READ: return OnValuesRead(wParam, lParam);
    case WM_PAGE_REFRESH: return OnWorkerDone(wParam, lParam);
    default: return 0;
  }
}

LRESULT CBatchList::OnValuesRead(WPARAM, LPARAM) {
  for (int ch = 0; ch < m_nChannels; ++ch) ShowStored(ch, false);
  return 0;
}

void CBatchList::ShowStored(int ch, bool initial) {
  if (initial) m_pRows[ch]->ShowInitial(StoredReads(ch));
  else m_pRows[ch]->ShowReads(StoredReads(ch));
}

kiv::ReadValue<int32_t> kiv::batch::ParamRead(const Param& p, const void* records, int ch) {
  const int32_t value = p.stored(records, ch);
  // Both tests must pass: a set known flag does not make a value outside the range count as read.
  const bool read = (!p.known || p.known(records, ch)) && Exportable(value, p.range);
  return read ? kiv::ReadOf(value) : kiv::ReadValue<int32_t>();
}

kiv::batch::Reads CBatchList::StoredReads(int ch) const {
  kiv::batch::Reads reads;
  for (int k = 0; k < m_spec.params; ++k) reads[size_t(k)] = kiv::batch::ParamRead(m_spec.param[size_t(k)], m_pParams, ch);
  return reads;
}

bool CBatchList::ParamKnown(int ch, int k) const {
  const kiv::batch::Param& p = m_spec.param[k];
  return !p.known || p.known(m_pParams, ch);
}

bool CBatchList::StoredKnown(int ch, int k) const { return ParamKnown(ch, k); }

// A row's entry counts here even when it lies outside the range; Writable and SetChannel test the
// range separately.
bool CBatchList::HasValue(int ch, int k) const {
  return (m_pRows[ch] && m_pRows[ch]->Values()[k].has_value()) ||
         kiv::batch::ParamRead(m_spec.param[size_t(k)], m_pParams, ch).IsRead();
}

LRESULT CBatchList::OnWorkerDone(WPARAM, LPARAM) {
  EnableButtons(true);
  return 0;
}

void CBatchList::EnableButtons(bool enable) {
  using namespace batch_list;
  for (int id : kButtonIds) kiv::enableItem(this, id, enable);
  // The rows' set buttons go off too, so SetChannel cannot change the records or call the device
  // from the UI in the middle of a run.
  for (int ch = 0; ch < m_nChannels; ++ch) m_pRows[ch]->EnableSet(enable);
}

// There is no separate busy flag: the state of the get-all button is the flag, so disabling that
// button for another reason would make the list look busy.
bool CBatchList::IsBusy() const { return !kiv::isItemEnabled(const_cast<CBatchList*>(this), kiv::batch::IDC_GET_ALL); }

int32_t CBatchList::Stored(int ch, int k) const { return m_spec.param[k].stored(m_pParams, ch); }

kiv::StoredRange CBatchList::ParamRange(int, int k) const { return m_spec.param[k].range; }

int32_t CBatchList::Handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

void CBatchList::Log(const QString& text) const { kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text); }

kiv::batch::Values CBatchList::StoredValues(int ch) const {
  using namespace batch_list;
  Values v{};
  for (int k = 0; k < m_spec.params; ++k) v[k] = Stored(ch, k);
  return v;
}

// The result does not tell whether a value was ever read: an empty control over an unread record
// yields the raw stored number. Callers pair it with HasValue or Exportable.
kiv::batch::Values CBatchList::RowOrStored(int ch) const {
  using namespace batch_list;
  Values v{};
  const RowValues shown = m_pRows[ch]->Values();
  for (int k = 0; k < m_spec.params; ++k) v[k] = shown[k].value_or(Stored(ch, k));
  return v;
}

QString kiv::batch::NotSetText(const QStringList& names, const char* field) {
  return names.join(QStringLiteral("、")) + QString::fromUtf8(field) + QStringLiteral("未读取也未输入,未设置");
}

QString kiv::batch::NotAppliedText(const QString& name, const char* field) {
  return name + QString::fromUtf8(field) + QStringLiteral("未读取,未应用到所有通道");
}

QString CBatchList::NotSetText(const char* field, const std::vector<int>& channels) const {
  QStringList names;
  for (int ch : channels) names << RowName(ch);
  return kiv::batch::NotSetText(names, field);
}

QString CBatchList::NotAppliedText(const char* field) const { return kiv::batch::NotAppliedText(RowName(0), field); }

QString CBatchList::RowName(int ch) const {
  // The name is the title of a group box inside the row, such as "DO1"; without one it is the bare
  // channel number.
  const auto* box = m_pRows[ch] ? m_pRows[ch]->findChild<QGroupBox*>() : nullptr;
  return box && !box->title().isEmpty() ? box->title() : QString::number(ch);
}

void CBatchList::SayNotSet(const QStringList& lines) const {
  if (lines.isEmpty()) return;
  for (const QString& line : lines) Log(line);
  kiv::appMessageBox(const_cast<CBatchList*>(this), lines.join(QLatin1Char('\n')));
}

void CBatchList::OnBnClickedApplyToAll() {
  using namespace batch_list;
  // With 3 stored and 5 typed in row 0 but not set, the channels receive 3.
  const Reads first = StoredReads(0);  // record 0, not row 0
  for (int k = 0; k < m_spec.params; ++k)
    if (!first[size_t(k)]) {  // channel 0's value never read (a mode of -1 too): nothing to apply
      SayNotSet({NotAppliedText("")});
      return;
    }
  std::array<Values, kMaxChannels> values{};
  for (int ch = 0; ch < m_nChannels; ++ch)
    for (int k = 0; k < m_spec.params; ++k) values[ch][k] = first[size_t(k)].Value();
  // ParamRange can be overridden per channel, so a value good for channel 0 may not fit another.
  // One misfit stops the whole run before a device call.
  if (!Writable(values)) return;
  Start(m_pApplyThread, Run::ApplyAll, values);
}

// The zeros passed here are just room for the read; after a failed read they are not stored.
void CBatchList::OnBnClickedGetAll() { Start(m_pGetThread, Run::GetAll, {}); }

void CBatchList::OnBnClickedSetAll() {
  using namespace batch_list;
  // A typed value a row refuses (its box names the range) writes no channel; a row with nothing
  // chosen keeps its channel's stored value instead of writing code 0.
  for (int ch = 0; ch < m_nChannels; ++ch)
    if (!m_pRows[ch]->CheckTyped()) return;
  // A value neither read nor entered writes no channel.
  std::vector<int> missing;
  // The checks cover all channels before Start, so a refusal leaves the device untouched rather
  // than half written.
  for (int ch = 0; ch < m_nChannels; ++ch)
    for (int k = 0; k < m_spec.params; ++k)
      if (!HasValue(ch, k)) {
        missing.push_back(ch);
        // One missing parameter is enough: the channel is named once even if several are missing.
        break;
      }
  if (!missing.empty()) {
    SayNotSet({NotSetText("", missing)});
    return;
  }
  std::array<Values, kMaxChannels> values{};
  // Goes through the hook, so a derived list can change what is written; Writable then tests the
  // hook's result.
  for (int ch = 0; ch < m_nChannels; ++ch) values[ch] = ValuesToSet(ch);
  if (!Writable(values)) return;
  Start(m_pSetThread, Run::SetAll, values);
}

// A value never read and not chosen (a mode of -1) is no value: a block holding one is not written.
bool CBatchList::Writable(const std::array<kiv::batch::Values, kiv::batch::kMaxChannels>& values) const {
  for (int ch = 0; ch < m_nChannels; ++ch)
    for (int k = 0; k < m_spec.params; ++k)
      if (!kiv::batch::Exportable(values[ch][k], ParamRange(ch, k))) return false;
  return true;
}

void CBatchList::Start(std::unique_ptr<Worker>& slot, Run run, const std::array<kiv::batch::Values, kiv::batch::kMaxChannels>& values) {
  using namespace batch_list;
  // The worker is made at the first click and reused, so its callbacks are set once.
  if (!slot) {
    // The lambda captures nothing and works from the job alone, because the records and widgets
    // belong to the UI thread.
    slot = std::make_unique<Worker>(this, kiv::WorkerMode::Once, [](const Job& job, kiv::WorkerCycle& cycle) {
      Outcome out;
      out.run = job.run;
      out.values = job.values;
      // A list with its own blocks skips the parameter loop, and what it returns is carried back
      // for Finish to run.
      if (job.blocks) {
        out.store = job.blocks(job.handle, job.address, cycle);
        return out;
      }
      for (int k = 0; k < job.spec->params; ++k) {
        const Param& p = job.spec->param[k];
        std::array<int32_t, kMaxChannels> buffer{};
        // Values are kept by channel, but a range call wants one parameter across channels. For k
        // = 1 and three channels the buffer is values[0][1], values[1][1], values[2][1].
        for (int ch = 0; ch < job.channels; ++ch) buffer[ch] = job.values[ch][k];
        out.ok[k] = job.read ? Read(p, job.handle, job.address, job.regs[k], buffer.data(), job.channels)
                             : Write(p, job.handle, job.address, job.regs[k], buffer.data(), 0, job.channels - 1);
        // After a read this is what the module gave, after a write what was sent, so Finish can
        // store both the same way.
        for (int ch = 0; ch < job.channels; ++ch) out.values[ch][k] = buffer[ch];
        if (out.ok[k]) continue;
        cycle.fail(QString::fromUtf8(job.read ? p.readFailure : p.writeFailure));
        // Parameters done before the failure keep ok and are still stored; those after it are not
        // tried.
        if (job.spec->stopAtFailure) break;
      }
      return out;
    });
    slot->setLog([this](const QString& text) { Log(text); });
    slot->onResult([this](const Outcome& outcome) { Finish(outcome); });
  }
  // Must come before start, so that the enabling at the end of the run is the later of the two.
  EnableButtons(false);
  const bool read = run == Run::GetAll;
  // The initializers follow Job's member order, so a new member needs its place here too. Blocks
  // is called now, on the UI thread, so it can take its snapshot.
  Job job{&m_spec, Handle(), m_nAddress, m_nChannels, run, read, m_nRegister, values, Blocks(run)};
  slot->start(job);
}

void CBatchList::Finish(const Outcome& outcome) {
  using namespace batch_list;
  // Runs before the messages below, so the rows already show what the blocks stored.
  if (outcome.store) outcome.store();
  for (int k = 0; k < m_spec.params; ++k) {
    if (!outcome.ok[k]) continue;
    for (int ch = 0; ch < m_nChannels; ++ch) m_spec.param[k].store(m_pParams, ch, outcome.values[ch][k]);
    OnStored(outcome.run, k);
  }
  // Sent even when no call succeeded: the rows then go back to the records, and without the second
  // message the buttons would stay disabled.
  kiv::sendMessage(this, WM_VALUES_READ, 0, 0);
  kiv::sendMessage(this, WM_PAGE_REFRESH, 0, 0);
}

void CBatchList::SetChannel(int ch) {
  using namespace batch_list;
  CBatchRow* row = Row(ch);
  if (!row) return;
  // Row values are taken once, before the first write, so the loop works on what was entered at
  // the click.
  const Values v = RowOrStored(ch);
  const RowValues typed = row->Values();
  const int32_t handle = Handle();
  bool unset = false, refused = false;
  Reads shown;  // what the row shows afterwards: the value entered, or what the module holds
  for (int k = 0; k < m_spec.params; ++k) {
    const Param& p = m_spec.param[k];
    const kiv::ReadValue<int32_t> held = ParamRead(p, m_pParams, ch);
    shown[size_t(k)] = typed[size_t(k)] ? kiv::ReadOf(*typed[size_t(k)]) : held;
    if (!HasValue(ch, k)) {  // never read, nothing entered: not written
      unset = true;
      continue;
    }
    if (!Exportable(v[k], ParamRange(ch, k))) continue;  // a mode never read, nothing chosen
    int32_t value = v[k];
    // A range call for a single channel: &value serves as an array of one, with ch as both first
    // and last.
    if (Write(p, handle, m_nAddress, m_nRegister[k], &value, ch, ch)) {
      p.store(m_pParams, ch, value);
      continue;
    }
    Log(QString::fromUtf8(p.writeFailure));
    // The loop goes on after a refusal: stopAtFailure governs the worker, not this path.
    refused = true;
    shown[size_t(k)] = held;  // refused: what the module holds, none where it never gave it
  }
  // With 5 typed and taken for one parameter, and 9 typed but refused where the record holds 7,
  // the row shows 5 and 7. Without a refusal the row is left as it is.
  if (refused && m_spec.restoreOnRowFailure) row->ShowReads(shown);
  if (unset) SayNotSet({NotSetText("", {ch})});
}

QString CBatchList::DefaultFile() const { return m_strModel + QString::fromUtf8(m_spec.iniSuffix); }

void CBatchList::OnBnClickedImport() {
  using namespace batch_list;
  const QString path = ChooseIniToOpen(DefaultFile());
  if (path.isEmpty()) return;
  const kiv::Profile ini(path);
  // Tested before a row is touched, so a file of another kind changes nothing.
  if (!kiv::batch::HoldsAnyKey(ini, m_nChannels, FileKeys())) {
    kiv::appMessageBox(this, QString::fromUtf8(kiv::batch::kTextNotTheListsFile));
    return;
  }
  ImportRefusals refused;
  for (int ch = 0; ch < m_nChannels; ++ch) {
    Values copy = RowOrStored(ch);
    Reads reads;  // the file's value, else the row's or the module's; none where neither gave one
    for (int k = 0; k < m_spec.params; ++k) {
      const auto shown = [&](int32_t v) { return m_pRows[ch]->Shows(k, v); };
      const auto inFile = ReadChannelKey(ini, ch, m_spec.param[k].key, ParamRange(ch, k), refused, shown);
      if (inFile) copy[k] = *inFile;
      // Needs copy[k] after the file's value went in. A file value of 4 gives 4; with no key, a
      // row value of 2 gives 2; with neither, the entry stays unread though copy[k] holds the raw
      // record.
      if (inFile || HasValue(ch, k)) reads[size_t(k)] = kiv::ReadOf(copy[k]);
    }
    ImportChannel(ini, ch, copy, refused);  // the rows only: records and module stay as they are
    // Comes after ImportChannel, whose base version shows copy with its raw unread values; reads
    // marks those as not read.
    m_pRows[ch]->ShowImported(reads);
  }
  refused.Report(path, this);
  kiv::appMessageBox(this, QStringLiteral("导入配置文件完成"));
}

// Exports the records, not the rows: a value typed or imported but not yet set does not reach the
// file.
void CBatchList::OnBnClickedExport() {
  using namespace batch_list;
  const QString path = ChooseIniToSave(DefaultFile());
  if (path.isEmpty()) return;
  std::array<const char*, kMaxParams> keys{};
  for (int k = 0; k < m_spec.params; ++k) keys[k] = m_spec.param[k].key;
  // A value never read writes no file.
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // One unknown value in any channel ends the export before the file is written.
    bool known = ChannelKnown(ch);
    for (int k = 0; known && k < m_spec.params; ++k)
      known = StoredKnown(ch, k) && Exportable(Stored(ch, k), m_spec.param[k].range);
    if (!known) {
      kiv::appMessageBox(this, QStringLiteral("导出配置文件失败"));
      return;
    }
  }
  bool ok = WriteChannelSections(path, m_nChannels, std::span(keys.data(), size_t(m_spec.params)),
                                       [this](int ch, int k) { return FileValue(Stored(ch, k), m_spec.param[k].range); });
  // Opened after the parameter sections are written, so ExportChannel adds to them. The first
  // failing channel ends the loop, and what is already in the file stays.
  kiv::Profile ini(path);
  for (int ch = 0; ok && ch < m_nChannels; ++ch) ok = ExportChannel(ini, ch);
  kiv::appMessageBox(this, ok ? QStringLiteral("导出配置文件完成") : QStringLiteral("导出配置文件失败"));
}

QStringList CBatchList::FileKeys() const {
  QStringList keys;
  for (int k = 0; k < m_spec.params; ++k) keys << QString::fromUtf8(m_spec.param[k].key);
  return keys;
}

void CBatchList::ImportChannel(const kiv::Profile&, int ch, const kiv::batch::Values& values, kiv::batch::ImportRefusals&) {
  m_pRows[ch]->Show(values);
}

void CBatchList::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing and Esc hides the list (neither reaches the window behind it), unless the
  // list is the body of a window whose keys they are. A list kept in a scroll area hides with it:
  // selecting its category shows the area, and so the list, again.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (KeysGoToWindow()) {
      // Qt passes an ignored key event on to the parent widget, which is how the window gets it.
      event->ignore();
      return;
    }
    event->accept();
    if (event->key() != Qt::Key_Escape) return;
    // QScrollArea makes its widget a child of its viewport, so the area is two levels up. Hiding
    // the list alone would leave an empty area on screen.
    QWidget* viewport = parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    (area && area->widget() == this ? static_cast<QWidget*>(area) : this)->hide();
    return;
  }
  QWidget::keyPressEvent(event);
}
