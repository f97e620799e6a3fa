/*
 * Polls a twelve-channel module through two workers and turns its raw codes into texts, waveform
 * samples and CSV rows. The one-shot worker fetches the input type and identity at start-up, and
 * the paced one reads codes between Start and Stop. Both get a snapshot of handle and address, and
 * their results come back through the handlers set in OnInitDialog. TakeReading stores each
 * reading and OnPageShowData paints the stored texts at a slower pace. The input type held by the
 * page decides the conversion, and an atomic flag shared with the paced worker tells it when that
 * type is still missing.
 */
#include "pages/analog_in_1/CQMR3333.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace qmr3333 {

using namespace kiv::analog_in_1::qmr3333;
namespace form = kiv::form;

// Last index for the device read, which starts at 0: 12 - 1 = 11, matching the twelve-element
// buffer in ReadCodes.
constexpr int kLastChannel = kChannels - 1;
constexpr int kShowThrottleMs = 200;
constexpr int kDefaultIntervalMs = 500;
constexpr uint16_t kSuffixR = 0x5220;

// Sizes in dialog units.
constexpr int kEnableW = 32;
constexpr int kValueW = 60;
constexpr int kComboW = 70;
constexpr int kEditW = 40;
constexpr QSize kWaveFrameDlu(520, 170);
constexpr QSize kRecorderFrameDlu(300, 40);

// Pairs a combo text with the code the module uses for that type; the codes are not consecutive,
// so row and code must be translated both ways.
struct SInputType {
  const char* text;
  int32_t code;
};
// The position here is also the combo row: BuildSettings adds the entries in this order and
// OnCbnSelchangeInputType indexes the table by the selected row.
constexpr SInputType kInputTypes[] = {{"-5 ～ +5V", 8}, {"-10 ～ +10V", 9}, {"0 ～ 5V", 13}, {"0 ～ 10V", 14}};

// Translates a module code back to its combo row: 13 gives 2, while a code outside the table, such
// as 10, gives -1.
int InputTypeRow(int32_t code) {
  for (int i = 0; i < int(std::size(kInputTypes)); ++i)
    if (kInputTypes[i].code == code) return i;
  return -1;
}

// Works from the snapshot alone and touches no widget. The two reads are independent: if the type
// fails, the identity is still asked for, and the result carries whatever was obtained.
SParamResult ReadParams(const SParamSnapshot& s, kiv::WorkerCycle& cycle) {
  SParamResult r;
  cycle.log(QStringLiteral("进行界面参数初始化......"));
  int32_t type = 0;
  r.inputType = kiv::FromCall(QMR8642K_GetModeAD(s.handle, s.address, &type, 0), type);
  if (!r.inputType) cycle.log(QStringLiteral("获取DA量程失败"));
  // The identity only names the caption; a module that does not answer keeps the default.
  _QMR8642K_DEVICE_INFO info{};
  if (QMR8642K_GetDeviceInfo(s.handle, s.address, &info)) r.suffix = uint16_t(info.nModelSuffix);
  else cycle.log(QStringLiteral("获取设备信息失败"));
  return r;
}

// One cycle of the paced worker. A failed type read does not end the cycle, because the codes can
// still be shown as raw values without it.
SAcquireResult ReadCodes(const SAcquireSnapshot& s, kiv::WorkerCycle& cycle) {
  SAcquireResult r;
  // The page clears this flag once it knows the type, so the extra device call stops without
  // restarting the worker. A snapshot without a flag skips the question.
  if (s.inputTypeUnknown && s.inputTypeUnknown->load()) {
    int32_t type = 0;
    r.inputType = kiv::FromCall(QMR8642K_GetModeAD(s.handle, s.address, &type, 0), type);
    if (!r.inputType) cycle.fail(QStringLiteral("获取DA量程失败"));
  }
  Channels<int32_t> codes{};
  r.codes = kiv::FromCall(QMR8642K_ReadDeviceAD(s.handle, s.address, codes.data(), 0, kLastChannel), codes);
  if (!r.codes) cycle.fail(QStringLiteral("数据读取失败"));
  return r;
}

}  // namespace qmr3333
}  // namespace

CQMR3333::CQMR3333(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CBaseDlgClass(row, nComPort, nAddress) {}

CQMR3333::~CQMR3333() = default;

// ---- template ----

void CQMR3333::CreateControls(unsigned) {
  using namespace qmr3333;
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3333(12路模拟量输入)"), ids::kCaption);
  auto* column = new QVBoxLayout(outer);
  auto* top = new QHBoxLayout;
  column->addLayout(top);
  // Control ids run upwards with the channel, so channel 11 has its box at 1262 + 11 = 1273 and
  // its value at 1133 + 11 = 1144; other code finds them by the same sum.
  const form::Column columns[] = {
      {.heading = "使能", .kind = form::Kind::Check, .width = kEnableW, .idOf = [](int ch) { return ids::kFirstEnable + ch; },
       .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); }},
      {.heading = "", .kind = form::Kind::Value, .width = kValueW, .idOf = [](int ch) { return ids::kFirstValue + ch; }},
  };
  form::Grid grid = form::channelGrid(outer, columns, kChannels);
  auto* channels = new QVBoxLayout;
  channels->addLayout(grid.layout());
  channels->addStretch(1);
  top->addLayout(channels);
  auto* settings = new QGridLayout;
  BuildSettings(outer, settings);
  auto* right = new QVBoxLayout;
  right->addLayout(settings);
  // Frames the panels are placed in.
  auto frame = [outer](int id, QSize dlu) {
    auto* box = kiv::makeControl<QGroupBox>(id, outer);
    box->setMinimumSize(kiv::dluToPixels(box->font(), dlu));
    // The layout installs itself on the box and stays empty until CreatePanels fetches it to
    // insert a panel, so a frame without it would break that step.
    new QVBoxLayout(box);
    return box;
  };
  right->addWidget(frame(ids::kRecorderFrame, kRecorderFrameDlu));
  right->addStretch(1);
  top->addLayout(right);
  top->addStretch(1);
  column->addWidget(frame(ids::kWaveFrame, kWaveFrameDlu), 1);
  // Comes last because the connections look the controls up by id, so they must exist already.
  ConnectControls();
}

void CQMR3333::BuildSettings(QWidget* group, QGridLayout* grid) {
  using namespace qmr3333;
  auto* inputType = kiv::makeControl<QComboBox>(ids::kInputType, group);
  inputType->setFixedWidth(kiv::dluX(inputType->font(), kComboW));
  for (const SInputType& t : kInputTypes) kiv::addComboItem(inputType, QString::fromUtf8(t.text), t.code);
  auto* displayType = kiv::makeControl<QComboBox>(ids::kDisplayType, group);
  displayType->setFixedWidth(kiv::dluX(displayType->font(), kComboW));
  // The row number is stored directly as m_nDisplayType: row 0 is engineering units, row 1 the raw
  // code. Reordering the texts would swap the modes.
  for (const char* text : {"工程单位", "原码值"}) kiv::addComboItem(displayType, QString::fromUtf8(text));
  form::labelledRow(grid, 0, QStringLiteral("输入类型"), {inputType});
  form::labelledRow(grid, 1, QStringLiteral("显示类型"), {displayType});
  form::labelledRow(grid, 2, QStringLiteral("读数间隔"),
                    {form::edit(ids::kInterval, group, kEditW), new QLabel(QStringLiteral("ms"), group)});
  grid->addWidget(form::button(ids::kStart, QStringLiteral("开始采集"), group), 3, 0);
  grid->addWidget(form::button(ids::kStop, QStringLiteral("停止采集"), group), 3, 1, 1, 2);
  grid->addWidget(kiv::makeControl<QCheckBox>(ids::kWaveShow, QStringLiteral("波形显示"), group), 4, 0, 1, 3);
}

void CQMR3333::ConnectControls() {
  using namespace qmr3333;
  // The activated signal fires on a user's choice, not on a selection set by code, so
  // ShowInputType can move the combo without causing a write to the module.
  connect(kiv::comboItem(this, ids::kInputType), &QComboBox::activated, this, [this] { OnCbnSelchangeInputType(); });
  connect(kiv::comboItem(this, ids::kDisplayType), &QComboBox::activated, this, [this] { OnCbnSelchangeDisplayType(); });
  kiv::onClicked(this, ids::kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, ids::kStop, [this] { OnBnClickedStop(); });
}

// ---- start-up ----

bool CQMR3333::OnInitDialog() {
  using namespace qmr3333;
  for (int ch = 0; ch < kChannels; ++ch) kiv::setCheck(this, ids::kFirstEnable + ch, kiv::BST_CHECKED);
  // Without a port the page stops here, before workers and panels exist; that is why later methods
  // test those pointers for null.
  if (!FindPort()) return false;
  m_pInitThread = std::make_unique<ParamReader>(this, kiv::WorkerMode::Once, ReadParams);
  m_pInitThread->onRow([this](const SParamResult& r) { TakeParams(r); });
  m_pAcquireThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Paced, ReadCodes);
  m_pAcquireThread->setDisplayThrottle(kShowThrottleMs);
  // Storing and recording hang on onRow, which takes every reading, while onResult drives the
  // throttled display. Moving TakeReading to the latter would lose samples and rows.
  m_pAcquireThread->onRow([this](const SAcquireResult& r) { TakeReading(r); });
  m_pAcquireThread->onResult([this](const SAcquireResult&) { OnPageShowData(); });
  CreatePanels();
  kiv::setComboSelection(kiv::comboItem(this, ids::kDisplayType), 0);
  kiv::setItemText(this, ids::kInterval, QString::number(kDefaultIntervalMs));
  m_nInterval = kDefaultIntervalMs;
  SetAcquiring(false);
  kiv::setCheck(this, ids::kWaveShow, kiv::BST_CHECKED);
  // Started after the panels are created, since TakeParams passes the range on to the waveform
  // panel.
  m_pInitThread->start({.handle = Handle(), .address = m_nAddress});
  return true;
}

void CQMR3333::CreatePanels() {
  using namespace qmr3333;
  m_pWaveForm = new CDialogWaveForm(kChannels, 0, 0, 65535, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  m_pSaveDlg = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pSaveDlg->Create(IDD_SAVE_DATA_CSV, this);
  // Each panel is created with the page as parent, then moves into its frame when added to the
  // frame's layout.
  for (auto [panel, frameId] : {std::pair<QWidget*, int>{m_pWaveForm, ids::kWaveFrame}, {m_pSaveDlg, ids::kRecorderFrame}}) {
    kiv::itemAs<QGroupBox>(this, frameId)->layout()->addWidget(panel);
    panel->show();
  }
}

void CQMR3333::TakeParams(const qmr3333::SParamResult& r) {
  using namespace qmr3333;
  // A failed read is skipped, so a type the user has written in the meantime stays, and the flag
  // stays set if there is still none.
  if (r.inputType) TakeInputType(r.inputType);
  if (r.suffix == kSuffixR) kiv::setItemText(this, ids::kCaption, QStringLiteral("QMR-3333R (8路电压模拟量输入)"));
  OnPageParamsRead();
  Log(QStringLiteral("结束界面初始化......"));
}

// Runs after a failed start-up read too, so m_bParamsRead means that the pass has ended, not that
// the input type is known.
LRESULT CQMR3333::OnPageParamsRead() {
  ShowInputType();
  UpdateWaveRange();
  m_bParamsRead = true;
  return 0;
}

void CQMR3333::TakeInputType(const kiv::ReadValue<int32_t>& type) {
  m_InputType = m_InputType.Refreshed(type);
  // Derived from the merged value rather than from the argument, so the flag agrees with what the
  // page holds. It is atomic because the worker loads it while the page stores it.
  m_pInputTypeUnknown->store(!m_InputType);
}

void CQMR3333::ShowInputType() {
  using namespace qmr3333;
  kiv::ShowRead(this, ids::kInputType, m_InputType.Map(InputTypeRow));
}

// Rebuilds the range from the display type and input type, so it must be called after either one
// changes. The limits are looked up just for engineering units with a known type; otherwise they
// keep their defaults.
void CQMR3333::UpdateWaveRange() {
  m_WaveRange = {};
  m_WaveRange.nMode = m_nDisplayType;
  m_WaveRange.nReserved1 = m_InputType.ValueOr(0);
  QString unit;
  if (m_nDisplayType == 0 && InputTypeKnown())
    GetRangeLimits(uint32_t(m_InputType.Value()), m_WaveRange.fMin, m_WaveRange.fMax, unit);
  // The message carries the address of a member, not of a local, so the pointer stays valid as
  // long as the page does.
  if (m_pWaveForm) kiv::sendMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// ---- settings ----

void CQMR3333::OnCbnSelchangeInputType() {
  using namespace qmr3333;
  const int row = kiv::comboSelection(kiv::comboItem(this, ids::kInputType));
  if (row < 0 || row >= int(std::size(kInputTypes))) return;
  const int32_t code = kInputTypes[row].code;
  // The module is written before the page changes anything, so a refusal leaves m_InputType and
  // the waveform range as they were.
  if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, 0)) {
    Log(QStringLiteral("修改输入类型失败"));
    // The module keeps its type: so do the conversion and the combo.
    ShowInputType();
    return;
  }
  // An accepted write counts as knowing the type, which also clears the flag and stops the worker
  // from asking. The combo already stands on the chosen row.
  TakeInputType(kiv::ReadOf(code));
  UpdateWaveRange();
}

void CQMR3333::OnCbnSelchangeDisplayType() {
  using namespace qmr3333;
  const int row = kiv::comboSelection(kiv::comboItem(this, ids::kDisplayType));
  if (row < 0) return;
  // Affects the page alone and nothing is sent to the module. The combo stays enabled during
  // acquisition, and the texts follow with the next reading.
  m_nDisplayType = row;
  UpdateWaveRange();
}

// ---- acquisition ----

void CQMR3333::SetAcquiring(bool bAcquiring) {
  using namespace qmr3333;
  kiv::enableItem(this, ids::kStop, bAcquiring);
  // The input type is locked along with the interval, so the user cannot change the conversion in
  // the middle of a run.
  for (int id : {ids::kStart, ids::kInputType, ids::kInterval}) kiv::enableItem(this, id, !bAcquiring);
  for (int ch = 0; ch < kChannels; ++ch) kiv::enableItem(this, ids::kFirstEnable + ch, !bAcquiring);
}

kiv::Acquisitions CQMR3333::GetAcquisitions() {
  using namespace qmr3333;
  return {{.edit = ids::kInterval, .start = ids::kStart, .stop = ids::kStop, .rule = {kiv::IntervalText::BoxKeeps, kDefaultIntervalMs}}};
}

void CQMR3333::OnBnClickedStart() {
  using namespace qmr3333;
  m_nInterval = TakeInterval(ids::kInterval, {kiv::IntervalText::BoxKeeps}, m_nInterval);
  // Must be set before the worker starts, because TakeReading drops readings while it is 0.
  m_bRunning = 1;
  SetAcquiring(true);
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < kChannels; ++ch) {
    m_bTicked[size_t(ch)] = kiv::isChecked(this, ids::kFirstEnable + ch) == kiv::BST_CHECKED;
    if (m_bTicked[size_t(ch)]) header += PadCsvField(QStringLiteral("AI%1").arg(ch));
  }
  // Header and record columns are built from the same copied ticks, so they agree: with channels 0
  // and 5 ticked, both hold the time followed by AI0 and AI5.
  m_RecordColumns.Fix(kChannels, [this](int ch) { return m_bTicked[size_t(ch)]; });
  if (m_pSaveDlg) m_pSaveDlg->SetHeader(header, 1, CSaveFile::kSingle);
  m_pAcquireThread->setInterval(m_nInterval);
  m_pAcquireThread->start({.handle = Handle(), .address = m_nAddress, .inputTypeUnknown = m_pInputTypeUnknown});
}

void CQMR3333::OnBnClickedStop() {
  // Cleared before the worker is stopped, so a reading delivered late is dropped by TakeReading.
  m_bRunning = 0;
  if (m_pAcquireThread) m_pAcquireThread->stop();
  if (m_pSaveDlg) m_pSaveDlg->SetHeader(QString(), 1, CSaveFile::kSingle);
  SetAcquiring(false);
}

// Every reading: texts by the display type of the moment, a waveform sample, a row.
void CQMR3333::TakeReading(const qmr3333::SAcquireResult& r) {
  using namespace qmr3333;
  if (!m_bRunning) return;
  // Several readings may have asked before the flag was cleared; the first answer is taken and the
  // later ones are ignored. Taking it before the loop lets this same reading be converted.
  if (r.inputType && !InputTypeKnown()) {  // the type a silent start-up lacked
    TakeInputType(r.inputType);
    ShowInputType();
    UpdateWaveRange();
  }
  if (!r.codes) {  // no value while the module gives none: nothing shown, drawn or recorded
    m_Values.fill(kiv::ReadText());
    return;
  }
  // Counted after the failure exit, so ReadingsTaken covers successful readings only.
  ++m_nReadings;
  m_nCodes = r.codes.Value();
  const QDateTime at = r.codes.Time();
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    // Cleared first, so an unticked channel, or one whose value cannot be converted, does not keep
    // the text of an earlier reading.
    m_Values[i] = kiv::ReadText();
    if (!m_bTicked[i]) continue;
    QString text;
    if (m_nDisplayType != 0)
      text = QString::number(m_nCodes[i]);
    else if (InputTypeKnown())  // nothing converts with a type never read
      m_fValues[i] = FormatRangeValue(uint32_t(m_InputType.Value()), unsigned(m_nCodes[i]), text);
    // The text stays empty in engineering units while the type is unknown, and the channel then
    // remains not read. A raw code of 1200 gives "1200" with no type needed.
    if (!text.isEmpty()) m_Values[i] = kiv::ReadText::Of(text, at);
  }
  // No engineering sample of a type never read.
  if (m_pWaveForm && (m_nDisplayType != 0 || InputTypeKnown())) m_pWaveForm->AddSamplesI32(m_fValues.data(), m_nCodes.data());
  // Called straight from the reading, so the display throttle does not thin out the recorded rows.
  if (m_pSaveDlg && m_pSaveDlg->IsRecording()) OnPageSaveRow();
}

LRESULT CQMR3333::OnPageShowData() {
  using namespace qmr3333;
  // Counts refreshes rather than readings, so with an interval shorter than the throttle it falls
  // behind m_nReadings.
  ++m_nShown;
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::ShowRead(this, ids::kFirstValue + ch, m_bTicked[size_t(ch)] ? m_Values[size_t(ch)] : kiv::ReadText());
  // Off, the panel keeps its samples and is not redrawn.
  if (m_pWaveForm && kiv::isChecked(this, ids::kWaveShow) == kiv::BST_CHECKED) m_pWaveForm->RedrawSeries();
  return 0;
}

LRESULT CQMR3333::OnPageSaveRow() {
  using namespace qmr3333;
  CRecordRow row(QDateTime::currentDateTime());
  // Uses the columns fixed at Start and takes the texts as displayed, so rows follow the current
  // display type. A channel without a value passes an empty optional.
  row.Columns(m_RecordColumns, [this](int ch) { return m_Values[size_t(ch)].Optional(); });
  if (m_pSaveDlg) m_pSaveDlg->WriteLine(row.Line(), 1, CSaveFile::kSingle);
  return 0;
}

// ---- show, hide, messages, closing ----

LRESULT CQMR3333::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAGE_SHOW_DATA: return OnPageShowData();
    case WM_PAGE_SAVE_ROW: return OnPageSaveRow();
    case WM_PAGE_PARAMS_READ: return OnPageParamsRead();
    default: return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

bool CQMR3333::DestroyWindow() {
  // Both workers are ended before the base class closes the window, because their handlers use
  // this page and its panels.
  if (m_pInitThread) m_pInitThread->finish();
  m_bRunning = 0;
  if (m_pAcquireThread) m_pAcquireThread->stop();
  return CBaseDlgClass::DestroyWindow();
}
