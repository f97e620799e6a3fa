/*
 * Builds the controls of an AC current page, reads the module's settings into them and writes
 * changed settings back. A parameter pass ends in OnPageParamsRead, which merges what was read,
 * shows it and sets up the waveform axis; a pass that leaves settings unread can be followed by
 * another. Range, transform mode and display format meet in Conversion, which goes to the
 * acquisition worker through m_pFeed and to the waveform through ConfigureWaveform, so a handler
 * updates its member before calling that. A write is taken into the members after the module
 * accepts it; a refusal leaves the held value to be shown again. The workers are set up before the
 * port is checked and the panels after it, so a null m_pWaveForm marks a page without a port.
 */
#include "pages/energy_2/CACCurrentPage.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/DigitEdit.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

using namespace kiv::energy_2;
namespace form = kiv::form;

namespace {

constexpr int kValueW = 36, kEditW = 36, kComboW = 62, kWaveH = 150;  // dialog units
constexpr int kGridRows = 8;  // channels per column of the current grid

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// An empty item list is allowed: the display format combo starts that way and is filled by
// SetControlState(kInitial).
QComboBox* Combo(int id, QWidget* parent, std::initializer_list<const char*> items) {
  auto* combo = kiv::makeControl<QComboBox>(id, parent);
  for (const char* item : items) kiv::addComboItem(combo, Utf8(item));
  combo->setMinimumWidth(kiv::dluX(combo->font(), kComboW));
  return combo;
}

// The layout is installed on the frame by its constructor. PlacePanels later adds a panel through
// frame->layout(), which would be null without it.
QGroupBox* Frame(int id, QWidget* parent) {
  auto* frame = kiv::makeControl<QGroupBox>(id, parent);
  new QVBoxLayout(frame);
  return frame;
}

}  // namespace

// The model is held by reference and must outlive the page. The three callbacks capture this and
// read members that are declared before m_ParamPasses.
CACCurrentPage::CACCurrentPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_ParamPasses({.ask = [this] { StartParamPass(); }, .known = [this] { return ParamsKnown(); },
                     .complete = [this] { return ParamsComplete(); }}) {}

// The cap keeps channel numbers inside the per-channel id tables and reading arrays, which are
// indexed by them without further checks.
int CACCurrentPage::Channels() const { return std::min(Row()->channels.ai, kiv::energy_2::kMaxChannels); }

CACCurrentPage::~CACCurrentPage() = default;

// ---- template ----

// The channels' values beside the settings over the recorder, extra controls of a model, then the
// waveform, which takes the height left.
void CACCurrentPage::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, Utf8(m_Model.caption));
  auto* column = new QVBoxLayout(outer);
  auto* top = new QHBoxLayout;
  column->addLayout(top);
  auto* values = new QGroupBox(Utf8(m_Model.valuesTitle), outer);
  auto* channels = new QGridLayout(values);
  BuildChannels(values, channels);
  top->addWidget(values);
  auto* side = new QVBoxLayout;
  top->addLayout(side, 1);
  auto* settings = new QGridLayout;
  side->addLayout(settings);
  BuildSettings(outer, settings);
  side->addWidget(Frame(ids::kRecorderFrame, outer), 1);
  // Called before the waveform frame is added, so controls a derived page appends to the column
  // land above the waveform.
  CreateExtraControls(outer, column);
  QGroupBox* wave = Frame(ids::kWaveFrame, outer);
  wave->setMinimumHeight(kiv::dluY(wave->font(), kWaveH));
  column->addWidget(wave, 1);
  if (auto* page = qobject_cast<QVBoxLayout*>(layout())) page->setStretch(0, 1);

  kiv::onClicked(this, ids::kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, ids::kStop, [this] { OnBnClickedStop(); });
  kiv::onClicked(this, ids::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, ids::kSetRange, [this] { OnBnClickedSetRange(); });
  // QComboBox::activated fires on a user's pick and not when code changes the selection, so
  // ShowTransform and ShowOption can restore an item without causing another write to the module.
  // The null test covers the option combo, which exists on models with frequencies.
  const auto onPick = [this](int id, void (CACCurrentPage::*handler)()) {
    if (QComboBox* combo = kiv::comboItem(this, id))
      connect(combo, &QComboBox::activated, this, [this, handler] { (this->*handler)(); });
  };
  onPick(ids::kTransform, &CACCurrentPage::OnCbnSelchangeTransformMode);
  onPick(ids::kDisplayFormat, &CACCurrentPage::OnCbnSelchangeDisplayFormat);
  onPick(ids::kOption, &CACCurrentPage::OnCbnSelchangeAcquisitionOption);
}

// Columns of eight channels: "CH<n>", the current ("电流值") and its unit, the frequency and "Hz".
void CACCurrentPage::BuildChannels(QWidget* parent, QGridLayout* grid) {
  const char* unit = m_Model.unit;
  std::vector<form::Column> columns = {
      {.heading = "电流值", .kind = form::Kind::Value, .width = kValueW, .idOf = [](int ch) { return ids::kFirstCurrent + ch; }},
      {.ids = ids::kCurrentUnits, .text = unit}};
  if (m_Model.frequencies) {
    columns.push_back({.heading = "频率", .kind = form::Kind::Value, .width = kValueW, .ids = ids::kFrequencies});
    columns.push_back({.ids = ids::kFrequencyUnits, .text = "Hz"});
  }
  // With 12 channels the first pass puts CH0 to CH7 in grid column 0; the second starts at first =
  // 8, has count = min(8, 4) = 4 and goes to column 8 / 8 = 1.
  for (int first = 0; first < Channels(); first += kGridRows) {
    const int count = std::min(kGridRows, Channels() - first);
    form::Grid g = form::channelGrid(parent, columns, count, {.first = first, .rowLabel = "CH%1"});
    grid->addLayout(g.layout(), 0, first / kGridRows, Qt::AlignTop);
  }
}

void CACCurrentPage::BuildSettings(QWidget* parent, QGridLayout* grid) {
  auto label = [parent](const char* text) { return new QLabel(Utf8(text), parent); };
  QLabel* hint = label(m_Model.safeTimeHint);
  form::labelledRow(grid, 0, QStringLiteral("读数间隔"),
                    {form::edit(ids::kInterval, parent, kEditW), label("ms"),
                     form::button(ids::kStart, QStringLiteral("开始采集"), parent),
                     form::button(ids::kStop, QStringLiteral("停止采集"), parent)});
  form::labelledRow(grid, 1, QStringLiteral("安全通信时间"),
                    {form::edit(ids::kSafeTime, parent, kEditW), label("*0.1s"),
                     form::button(ids::kSetSafeTime, QStringLiteral("设置"), parent), hint});
  form::labelledRow(grid, 2, QStringLiteral("电流量程"),
                    {form::digitsOnly(form::edit(ids::kRange, parent, kEditW)), nullptr,
                     form::button(ids::kSetRange, QStringLiteral("设置"), parent)});
  form::labelledRow(grid, 3, QStringLiteral("数据显示格式"), {Combo(ids::kDisplayFormat, parent, {})});
  form::labelledRow(grid, 4, QStringLiteral("码值转换方式"), {Combo(ids::kTransform, parent, {"线性映射", "数据直传"})});
  if (m_Model.frequencies)
    form::labelledRow(grid, 5, QStringLiteral("采集功能选项"), {Combo(ids::kOption, parent, {"电流和频率", "电流"})});
  grid->setColumnStretch(5, 1);
}

// Both panels are created with the page as parent, and adding them to a frame's layout moves them
// under that frame. The widget tree therefore deletes them, and the members are plain pointers.
// From here on the m_pWaveForm tests in start, stop and reading let those methods work.
void CACCurrentPage::PlacePanels() {
  m_pWaveForm = new CDialogWaveForm(Channels(), 0, 0, 65535, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  m_pSaveData = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pSaveData->Create(IDD_SAVE_DATA_CSV, this);
  const std::pair<QWidget*, int> panels[] = {{m_pSaveData, ids::kRecorderFrame}, {m_pWaveForm, ids::kWaveFrame}};
  for (const auto& [panel, frameId] : panels) {
    QWidget* frame = kiv::item(this, frameId);
    frame->layout()->addWidget(panel);
    panel->show();
  }
  kiv::item(this, ids::kRecorderFrame)->layout()->setContentsMargins(RecorderLeftInset(), 10, 5, 5);
}

// ---- initialisation, parameters ----

kiv::SafeTimeRow CACCurrentPage::SafeTimeRowOf() const {
  return {.call = m_Model.safeTime, .reg = m_Model.safeTimeReg, .editId = ids::kSafeTime, .buttonId = ids::kSetSafeTime};
}

// The workers get their callbacks before the base opens the port, so they exist even when it
// returns false and the page stays without panels. kInitial has to come before the first pass,
// because it fills the format combo that Conversion reads when the pass is shown.
bool CACCurrentPage::OnInitDialog() {
  m_pAcquirer = std::make_unique<ReadWorker>(this, kiv::WorkerMode::Paced, ReadCurrents);
  m_pAcquirer->setDisplayThrottle(kDisplayThrottleMs);
  m_pAcquirer->onRow([this](const Reading& r) { OnReading(r); });
  // OnReading gets the rows and already shows a failed cycle itself, so the throttled result
  // redraws just for a good one.
  m_pAcquirer->onResult([this](const Reading& r) {
    if (r.currents) OnPageShowData();
  });
  m_pParamReader = std::make_unique<ParamWorker>(this, kiv::WorkerMode::Once, ReadParams);
  m_pParamReader->onRow([this](const Params& p) { OnPageParamsRead(p); });
  if (!CBaseDlgClass::OnInitDialog()) return false;  // the port, and the watchdog explanation on 1283
  SetControlState(kInitial);
  PlacePanels();
  m_ParamPasses.start();
  return true;
}

// BeginReading here is closed by EndReading in OnPageParamsRead. The worker gets its handle,
// address and model in the snapshot and so needs no access to the page.
void CACCurrentPage::StartParamPass() {
  kiv::BeginReading(this);
  m_pParamReader->start({.handle = Handle(), .address = m_nAddress, .model = &m_Model, .safeTime = SafeTimeRowOf()});
}

// While acquiring it returns false at once, so no parameter pass is started beside the running
// cycles. With thenStart, a true result tells Start to return, and the callback runs Start again
// later.
bool CACCurrentPage::AskParamsAgain(bool thenStart) {
  if (m_bRunning) return false;
  if (!thenStart) return m_ParamPasses.again();
  return m_ParamPasses.again([this] { OnBnClickedStart(); });
}

// Gathers settings over several passes: if one pass gives the range and the next the safe time,
// both count as known. Written values go to m_Range, m_TransformMode and m_SafeTime but not here,
// so a setting counts once a pass has read it.
void CACCurrentPage::MergeParams(const Params& p) {
  Params& k = m_KnownParams;
  k.option = k.option.Refreshed(p.option);
  k.safeTime = k.safeTime.Refreshed(p.safeTime);
  k.range = k.range.Refreshed(p.range);
  k.transform = k.transform.Refreshed(p.transform);
  k.out.safeMode = k.out.safeMode.Refreshed(p.out.safeMode);
  k.out.powerOn = k.out.powerOn.Refreshed(p.out.powerOn);
  k.out.safe = k.out.safe.Refreshed(p.out.safe);
  for (size_t i = 0; i < k.out.settings.size(); ++i) k.out.settings[i] = k.out.settings[i].Refreshed(p.out.settings[i]);
}

// The settings of the model that some pass read (the alarm and output states are readings).
int CACCurrentPage::ParamsKnown() const {
  const Params& k = m_KnownParams;
  int n = int(k.option && m_Model.frequencies) + int(k.safeTime.IsRead()) + int(k.range.IsRead()) + int(k.transform.IsRead());
  if (m_Model.outputs) {
    n += int(k.out.safeMode.IsRead()) + int(k.out.powerOn.IsRead()) + int(k.out.safe.IsRead());
    n += int(std::count_if(k.out.settings.begin(), k.out.settings.end(), [](const auto& v) { return v.IsRead(); }));
  }
  return n;
}

// The total must match the settings ParamsKnown counts, or the equality fails. A model with
// frequencies and no outputs needs 1 + 3 = 4, one with neither needs 3. A new setting has to be
// added in both methods and in MergeParams.
bool CACCurrentPage::ParamsComplete() const {
  const int all = int(m_Model.frequencies) + 3 + (m_Model.outputs ? 3 + kOutputSettingCount : 0);
  return ParamsKnown() == all;
}

void CACCurrentPage::OnPageParamsRead(const Params& p) {
  // Taken before the merge, which can raise the count that ParamsKnown reports.
  const int before = m_ParamPasses.Taking();
  MergeParams(p);
  // A setting the module did not give shows nothing: an empty edit, no item selected; one read
  // before keeps its value when a re-read fails.
  if (m_Model.frequencies) ShowOption();
  m_SafeTime = m_SafeTime.Refreshed(p.safeTime);
  kiv::ShowRead(this, SafeTimeRowOf().editId, m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
  m_Range = m_Range.Refreshed(p.range);
  m_TransformMode = m_TransformMode.Refreshed(p.transform);
  ShowRange();
  ShowTransform();
  OnExtraParams(p);
  // Has to follow the refresh of m_Range and m_TransformMode, since kParamsRead runs
  // ConfigureWaveform, which builds its conversion from them.
  SetControlState(kParamsRead);
  if (p.complete) Log(QStringLiteral("结束界面初始化......"));
  kiv::EndReading(this);
  // Comes last, after the reading state has ended and the controls are on, because a Start that
  // waited for this pass goes on from here.
  m_ParamPasses.Shown(before);
}

// The listed controls are on after a parameter pass and after a stop, and off initially and while
// acquiring; Stop is on after a pass and while acquiring. The range row and the option combo are
// not switched here, so their handlers must cope with a running acquisition.
void CACCurrentPage::SetControlState(int state) {
  const bool on = state == kParamsRead || state > kAcquiring;
  if (state == kInitial) {
    kiv::setItemText(this, ids::kInterval, QString::number(kDefaultReadIntervalMs));
    QComboBox* format = kiv::comboItem(this, ids::kDisplayFormat);
    // kInitial is entered again after an option change, so the old items are cleared first to
    // avoid duplicates.
    format->clear();
    kiv::addComboItem(format, QStringLiteral("工程值"));
    kiv::addComboItem(format, QStringLiteral("原码值"));
    kiv::setComboSelection(format, kEngineering);
  }
  for (int id : {ids::kInterval, ids::kStart, ids::kSetSafeTime, ids::kDisplayFormat, ids::kTransform})
    kiv::enableItem(this, id, on);
  kiv::enableItem(this, ids::kStop, state == kParamsRead || state == kAcquiring);
  if (state == kParamsRead) ConfigureWaveform();
}

// The selected index is itself the format and is compared directly with kEngineering and kRaw, so
// the order in which SetControlState adds the items must not change.
int CACCurrentPage::DisplayFormat() const {
  return kiv::comboSelection(kiv::comboItem(const_cast<CACCurrentPage*>(this), ids::kDisplayFormat));
}

// A copy of the settings as they are now. Each reading carries the conversion it was made with,
// which can differ from this one after a setting has changed.
SConversion CACCurrentPage::Conversion() const {
  return {.range = m_Range, .transform = m_TransformMode, .format = DisplayFormat()};
}

void CACCurrentPage::ShowRange() {
  kiv::ShowRead(this, ids::kRange, m_Range.Map([](int range) { return QString::number(range); }));
}

void CACCurrentPage::ShowTransform() {
  // Any nonzero mode selects the second item: a held 2 shows the same as a held 1.
  kiv::ShowRead(kiv::comboItem(this, ids::kTransform), m_TransformMode.Map([](int mode) { return mode != 0 ? 1 : 0; }));
}

// The option value serves as the item index, 0 for current with frequency and 1 for current alone,
// and is written back the same way. It comes from m_KnownParams, which a write does not touch, so
// it can restore the combo after a refusal.
void CACCurrentPage::ShowOption() {
  kiv::ShowRead(kiv::comboItem(this, ids::kOption), m_KnownParams.option.Map([](uint16_t option) { return int(option); }));
}

void CACCurrentPage::ConfigureWaveform() {
  const SConversion c = Conversion();
  // Set before the early return, so the acquisition worker gets the new conversion even when the
  // axis cannot be drawn yet.
  m_pFeed->Set(c);
  // No engineering axis from a range or transform mode never read (a raw axis takes none).
  const kiv::ReadValue<float> max = WaveMaximum(c);
  if (!m_pWaveForm || !c.Scales()) return;
  // Mode 2 is the engineering axis and 1 the raw one. A waveRecordCode of 0 means the model has
  // none of its own and the factory row's code is used. The structure is a member because the
  // message carries its address.
  m_WaveRange = {.nMode = c.format == kEngineering ? 2 : 1, .nReserved1 = 0,
                 .nReserved2 = int32_t(m_Model.waveRecordCode ? m_Model.waveRecordCode : Row()->code),
                 .fMax = max.ValueOr(0), .fMin = 0};
  kiv::sendMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// ---- settings ----

void CACCurrentPage::OnBnClickedSetSafeTime() {
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, SafeTimeRowOf(), [this](const QString& t) { Log(t); },
                                                m_SafeTime);
  // A refused entry leaves the held time alone; otherwise the page takes the value reported as
  // held, which need not be the typed one.
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
  AskParamsAgain(false);
}

void CACCurrentPage::OnBnClickedSetRange() {
  const std::optional<int64_t> value = kiv::ParseStoredValue(kiv::itemText(this, ids::kRange), {kMinRange, kMaxRange});
  if (!value) {
    kiv::messageBox(this, QStringLiteral("电流量程数值超范围[1,65535]"), QStringLiteral("Kiv"), kiv::MB_OK);
    return;
  }
  // An unchanged range is not written again, but one never read is written whatever was typed.
  // With 100 held, typing 200 writes; if that fails, m_Range is still 100 and the edit returns to
  // 100, unless the model keeps the typed text.
  if (m_Range.IsRead() && *value == m_Range.Value()) return;
  if (!WriteRange(Handle(), m_nAddress, m_Model, int(*value))) {
    Log(QStringLiteral("设置电流量程失败"));
    if (!m_Model.rangeEditKeepsTyped) ShowRange();
  } else {
    // Stored first, because ConfigureWaveform, ShowRange and the OnRangeTaken hook all work from
    // m_Range.
    m_Range = kiv::ReadOf(int(*value));
    ConfigureWaveform();
    ShowRange();
    OnRangeTaken(m_Range.Value());
  }
  AskParamsAgain(false);
}

void CACCurrentPage::OnCbnSelchangeTransformMode() {
  // The reverse of ShowTransform: the second item gives kDirectMode, while the first item or no
  // selection gives 0.
  const int v = kiv::comboSelection(kiv::comboItem(this, ids::kTransform)) > 0 ? kDirectMode : 0;
  if (!WriteTransform(Handle(), m_nAddress, m_Model, v)) {
    Log(QStringLiteral("设置数据转换方式失败"));
    ShowTransform();
  } else {
    m_TransformMode = kiv::ReadOf(v);
    ConfigureWaveform();
  }
  AskParamsAgain(false);
}

// Raw codes or the values of the last cycle, with or without the units; the texts are made again
// from the last codes, so that switching back shows values, not codes. The codes convert by the
// range and transform mode they were read under, not by the ones of now.
void CACCurrentPage::OnCbnSelchangeDisplayFormat() {
  const int format = DisplayFormat();
  if (format == kEngineering || format == kRaw) {
    ShowUnits(format == kEngineering);
    if (m_Last) {
      SCurrents last = m_Last.Value();
      // Only the format is replaced. If the last cycle was read under range 100 and the range has
      // since become 200, its codes still convert with 100.
      SConversion c = last.conversion;
      c.format = format;
      for (size_t i = 0; i < size_t(Channels()); ++i) {
        ConvertCurrent(m_Model, c, last.codes[i], last.values[i], last.texts[i]);
        if (m_Model.frequencies) ConvertFrequency(c, last.fcodes[i], last.fvalues[i], last.ftexts[i]);
      }
      // The original time is kept, since the values were converted again and not read again.
      m_Last = kiv::ReadValue<SCurrents>::Of(std::move(last), m_Last.Time());
    }
    // Before the first good cycle there is nothing to redraw. If the latest cycle failed, m_Last
    // is unread and the edits show that instead of older values.
    if (m_nReadings > 0) OnPageShowData();
  }
  ConfigureWaveform();
}

void CACCurrentPage::ShowUnits(bool engineering) {
  for (int i = 0; i < Channels(); ++i) {
    kiv::setItemText(this, ids::kCurrentUnits[i], engineering ? Utf8(m_Model.unit) : QString());
    if (m_Model.frequencies) kiv::setItemText(this, ids::kFrequencyUnits[i], engineering ? QStringLiteral("Hz") : QString());
  }
}

// The option changes what the module measures: acquisition stops, and after a good write the page
// stays locked until the modules are searched again.
void CACCurrentPage::OnCbnSelchangeAcquisitionOption() {
  // No selection is negative, and -1 cast to uint16_t would send 65535 to the module; max turns it
  // into 0.
  const uint16_t sel = uint16_t(std::max(0, kiv::comboSelection(kiv::comboItem(this, ids::kOption))));
  // Stopping waits for the cycle in progress, so the write does not fall between its reads. A
  // refused write leaves acquisition stopped, and the user has to start it again.
  OnBnClickedStop();
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, kOptionReg, 1, &sel)) {
    Log(QStringLiteral("设置采集功能选项失败"));
    ShowOption();  // refused: the option the module holds again (none when never read)
    return;
  }
  kiv::messageBox(this, QStringLiteral("修改成功,请重新搜索模块!"), QStringLiteral("Kiv"), kiv::MB_OK);
  SetControlState(kInitial);
}
