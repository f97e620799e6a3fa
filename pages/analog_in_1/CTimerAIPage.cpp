/*
 * Polls an analog input module on a window timer and shows the readings as engineering values or
 * raw codes, with a CSV row for each good read. A model row decides which controls exist, how
 * ranges are organised and which texts appear, so an id of 0 or an empty id list means the page
 * lacks that control. Start raises the run number and arms the timer; a tick copies what the read
 * needs into a snapshot, the worker reads the module, and the result returns to the page to be
 * stored, shown and recorded. The ready flag is lowered by a tick and raised again by its result,
 * while the run number separates results of the current run from those of an earlier one. The port
 * must be found before ranges are read, because the page keeps the range codes and uses them to
 * convert later readings.
 */
#include "pages/analog_in_1/CTimerAIPage.h"

#include "core/PageContext.h"
#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

using namespace kiv::analog_in_1;

namespace {

// Sizes in dialog units.
constexpr int kCheckW = 40;
constexpr int kRangeW = 70;
constexpr int kValueW = 64;
constexpr int kComboW = 96;
constexpr int kIntervalW = 40;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Items are added in the order given, so the selected index can serve as the setting itself: on
// the display type combo, index 0 is engineering text and index 1 the raw code.
QComboBox* Combo(int id, QWidget* parent, std::initializer_list<const char*> items = {}) {
  auto* combo = kiv::makeControl<QComboBox>(id, parent);
  combo->setFixedWidth(kiv::dluX(combo->font(), kComboW));
  for (const char* text : items) kiv::addComboItem(combo, Utf8(text));
  return combo;
}

// Combo order must stay the table's order, because the selection handlers use the selected index
// to look up the code in the same table.
void FillRanges(QComboBox* combo, std::span<const SInputRangeItem> table) {
  for (const SInputRangeItem& item : table) kiv::addComboItem(combo, Utf8(item.text), item.code);
}

// Works from the snapshot alone and touches no page member, since it runs on the worker. The run
// number is copied into the result so that ShowResult can recognise a late one. A failed alarm
// read does not prevent the value read; the two outcomes are reported separately. The last channel
// index is inclusive, so 8 channels are read as 0 to 7.
STickResult ReadChannels(const STickSnapshot& s, kiv::WorkerCycle&) {
  STickResult r;
  r.run = s.run;
  if (s.readAlarm) r.alarmOk = QMR8642K_GetAlarmPulse(s.handle, s.address, &r.alarmState, 0) != 0;
  r.ok = QMR8642K_ReadDeviceAD(s.handle, s.address, r.raw.data(), 0, s.channels - 1) != 0;
  return r;
}

// Date and time are joined by a colon and the time parts by dashes: 5 March 2024, 09:07:02 becomes
// 2024-03-05:09-07-02.
QString TimeField(const QDateTime& t) {
  const QDate d = t.date();
  const QTime h = t.time();
  return QString::asprintf("%d-%02d-%02d:%02d-%02d-%02d", d.year(), d.month(), d.day(), h.hour(), h.minute(),
                           h.second());
}

}  // namespace

// The model row is held by reference and must outlive the page. When no page row matches its code,
// m_strModel is left as the base class set it.
CTimerAIPage::CTimerAIPage(const Model& model, int nComPort, int nAddress) : m_Model(model) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  if (const kiv::pages::PageRow* row = kiv::pages::FindPageRow(model.code)) m_strModel = Utf8(row->model);
}

CTimerAIPage::~CTimerAIPage() = default;

// On common-range pages one code serves all channels and m_nRange is not filled, so conversions
// should ask here instead of reading the array.
int32_t CTimerAIPage::RangeCode(int nChannel) const {
  return m_Model.rangeKind == RangeKind::Common ? m_nInputType : m_nRange[size_t(nChannel)];
}

// The odd table applies just to even/odd pages: channel 3 gets oddTable there, but the ordinary
// table on a page of another kind.
std::span<const SInputRangeItem> CTimerAIPage::RangeTable(int nChannel) const {
  return m_Model.rangeKind == RangeKind::EvenOdd && nChannel % 2 ? m_Model.oddTable : m_Model.table;
}

// A page without check boxes treats all its channels as checked. Otherwise the box is read at the
// moment of the call, which stays consistent within a run because the boxes are disabled while
// acquiring.
bool CTimerAIPage::ChannelChecked(int nChannel) const {
  if (m_Model.checkIds.empty()) return true;
  return kiv::isChecked(const_cast<CTimerAIPage*>(this), m_Model.checkIds[size_t(nChannel)]) == kiv::BST_CHECKED;
}

// ---- template ----

void CTimerAIPage::CreateControls(unsigned) {
  QGroupBox* outer = kiv::form::outerGroup(this, Utf8(m_Model.caption), m_Model.captionId);
  auto* columns = new QHBoxLayout(outer);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  columns->addStretch(1);
  BuildInputGroup(outer, left);
  // The frame gets its layout here because PlaceInFrame later adds the recorder to that layout
  // without testing that it exists.
  auto* recorderFrame = kiv::makeControl<QGroupBox>(ids::kRecorderFrame, outer);
  new QVBoxLayout(recorderFrame);
  left->addWidget(recorderFrame);
  left->addStretch(1);
  BuildSideBlocks(outer, right);
  right->addStretch(1);

  // The activated signal comes from a user's choice and not from a selection made in code, so
  // selecting the codes read at start-up does not write them back to the module.
  const STimerIds& id = m_Model.ids;
  if (id.inputType)
    connect(kiv::comboItem(this, id.inputType), &QComboBox::activated, this, [this] { OnCbnSelchangeInputType(); });
  connect(kiv::comboItem(this, id.displayType), &QComboBox::activated, this, [this] { OnCbnSelchangeDisplayType(); });
  for (size_t c = 0; c < m_Model.rangeIds.size(); ++c)
    connect(kiv::comboItem(this, m_Model.rangeIds[c]), &QComboBox::activated, this,
            [this, c] { OnCbnSelchangeRange(int(c)); });
  kiv::onClicked(this, id.start, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, id.stop, [this] { OnBnClickedStop(); });
}

void CTimerAIPage::BuildInputGroup(QGroupBox* outer, QVBoxLayout* column) {
  auto* group = new QGroupBox(Utf8(m_Model.inputGroup), outer);
  auto* layout = new QVBoxLayout(group);
  if (!m_Model.valueIds.empty()) BuildChannelGrid(group, layout);
  auto* settings = new QGridLayout;
  layout->addLayout(settings);
  BuildSettings(group, settings);
  column->addWidget(group);
}

// One grid of channels; even and odd channels in two grids side by side when their kinds differ.
void CTimerAIPage::BuildChannelGrid(QWidget* group, QVBoxLayout* layout) {
  const bool evenOdd = m_Model.rangeKind == RangeKind::EvenOdd;
  const int grids = evenOdd ? 2 : 1;
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  for (int p = 0; p < grids; ++p) {
    // Maps a grid row to its channel. With two grids, row 3 is channel 6 in the first (p = 0) and
    // channel 7 in the second (p = 1); with one grid, row and channel are equal.
    auto channel = [grids, p](int r) { return r * grids + p; };
    std::vector<kiv::form::Column> columns;
    columns.push_back({.heading = evenOdd ? (p ? "电压通道" : "电流通道") : "通道", .kind = kiv::form::Kind::Check,
                       .width = kCheckW, .idOf = [this, channel](int r) { return m_Model.checkIds[size_t(channel(r))]; },
                       .textOf = [this, channel](int r) { return Utf8(m_Model.checkText).arg(channel(r)); }});
    if (!m_Model.rangeIds.empty())
      columns.push_back({.heading = "量程", .kind = kiv::form::Kind::Combo, .width = kRangeW,
                         .idOf = [this, channel](int r) { return m_Model.rangeIds[size_t(channel(r))]; },
                         .init = [this, channel](QWidget* w, int r) {
                           FillRanges(static_cast<QComboBox*>(w), RangeTable(channel(r)));
                         }});
    columns.push_back({.heading = "数值", .kind = kiv::form::Kind::Value, .width = kValueW,
                       .idOf = [this, channel](int r) { return m_Model.valueIds[size_t(channel(r))]; }});
    if (evenOdd) columns.push_back({.heading = "单位", .kind = kiv::form::Kind::Label, .text = p ? "V" : "A"});
    // Rounds up so that an odd channel count gives the extra row to the even grid: 7 channels in
    // two grids make (7 - 0 + 1) / 2 = 4 rows and (7 - 1 + 1) / 2 = 3 rows.
    const int count = (m_Model.channels - p + grids - 1) / grids;
    kiv::form::Grid grid = kiv::form::channelGrid(group, columns, count);
    row->addLayout(grid.layout());
  }
  row->addStretch(1);
}

// r advances only for rows the model has, so optional controls leave no gap and the buttons land
// below the last row used.
void CTimerAIPage::BuildSettings(QWidget* group, QGridLayout* grid) {
  const STimerIds& id = m_Model.ids;
  int r = 0;
  if (id.inputType) {
    QComboBox* input = Combo(id.inputType, group);
    FillRanges(input, m_Model.table);
    kiv::form::labelledRow(grid, r++, Utf8(m_Model.inputTypeLabel), {input});
  }
  kiv::form::labelledRow(grid, r++, Utf8(m_Model.displayTypeLabel),
                         {Combo(id.displayType, group, {"工程单位", "原码值"})});
  if (id.grounding)
    kiv::form::labelledRow(grid, r++, QStringLiteral("接地方式"), {Combo(id.grounding, group, {"双端", "单端"})});
  auto* interval = new QWidget(group);
  auto* intervalRow = new QHBoxLayout(interval);
  intervalRow->setContentsMargins(0, 0, 0, 0);
  intervalRow->addWidget(kiv::form::edit(id.interval, interval, kIntervalW));
  intervalRow->addWidget(new QLabel(QStringLiteral("mS"), interval));
  intervalRow->addStretch(1);
  kiv::form::labelledRow(grid, r++, Utf8(m_Model.intervalLabel), {interval});
  if (id.value) kiv::form::labelledRow(grid, r++, QStringLiteral("数值"), {kiv::form::valueEdit(id.value, group, kValueW)});
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(kiv::form::button(id.start, QStringLiteral("开始采集"), group));
  buttons->addWidget(kiv::form::button(id.stop, QStringLiteral("停止采集"), group));
  if (id.follow) buttons->addWidget(kiv::form::button(id.follow, QStringLiteral("跟随通道0量程"), group));
  buttons->addStretch(1);
  grid->addLayout(buttons, r, 0, 1, 4);
  grid->setColumnStretch(3, 1);
}

// Does nothing when the frame or the panel is missing. Adding the panel to the frame's layout also
// makes the frame its Qt parent, which then owns it.
void CTimerAIPage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

// ---- initialisation ----

bool CTimerAIPage::OnInitDialog() {
  // The page base's tooltip set-up is not used on these pages.
  m_pReader = std::make_unique<Reader>(this, kiv::WorkerMode::Armed, ReadChannels,
                                       Context().clock ? *Context().clock : kiv::SteadyClock::instance());
  m_pReader->onRow([this](const Result& r) { ShowResult(r); });
  for (int checkId : m_Model.checkIds) kiv::setCheck(this, checkId, kiv::BST_CHECKED);
  // Without a port, initialisation ends before any module call. m_pRecorder then remains null, a
  // state that Start, Stop and ShowResult test for.
  if (!FindPort()) return false;
  InitRanges();
  kiv::setComboSelection(kiv::comboItem(this, m_Model.ids.displayType), 0);
  m_nDisplayType = 0;
  kiv::setItemText(this, m_Model.ids.interval, QString::number(kDefaultIntervalMs));
  kiv::enableItem(this, m_Model.ids.start, true);
  kiv::enableItem(this, m_Model.ids.stop, false);
  if (m_Model.readIdentity) {
    _QMR8642K_DEVICE_INFO info{};
    QMR8642K_GetDeviceInfo(Handle(), m_nAddress, &info);  // the record is not used
  }
  if (m_Model.shownCaption) kiv::setItemText(this, m_Model.captionId, Utf8(m_Model.shownCaption));
  InitSideBlocks();
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pRecorder, ids::kRecorderFrame);
  return true;
}

// The module's range codes; a code not in the table selects nothing and is still used.
void CTimerAIPage::InitRanges() {
  // The code of channel 0 stands for all channels here, matching OnCbnSelchangeInputType, which
  // writes one code to each of them.
  if (m_Model.rangeKind == RangeKind::Common) {
    int32_t code = 0;
    QMR8642K_GetModeAD(Handle(), m_nAddress, &code, 0);  // not tested: what it leaves is used
    m_nInputType = code;
    kiv::setComboSelection(kiv::comboItem(this, m_Model.ids.inputType), RangeIndex(m_Model.table, code));
    return;
  }
  for (int c = 0; c < m_Model.channels; ++c) {
    // Starts from 0 for each channel, so a call that leaves it untouched cannot carry over the
    // previous channel's code.
    int32_t code = 0;
    QMR8642K_GetModeAD(Handle(), m_nAddress, &code, c);
    m_nRange[size_t(c)] = code;
    kiv::setComboSelection(kiv::comboItem(this, m_Model.rangeIds[size_t(c)]), RangeIndex(RangeTable(c), code));
  }
}

// ---- ranges and display type ----

void CTimerAIPage::OnCbnSelchangeInputType() {
  // No selection gives a negative index and ends the handler before anything is written. A valid
  // choice is written channel by channel; a refused write adds its own log entry and the loop goes
  // on to the next channel.
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.ids.inputType));
  if (sel < 0 || size_t(sel) >= m_Model.table.size()) return;
  const int32_t code = m_Model.table[size_t(sel)].code;
  for (int c = 0; c < m_Model.channels; ++c)
    if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, c)) Log(Utf8(m_Model.setRangeFailure));
  m_nInputType = code;  // kept whether or not the module took it
  AfterInputTypeChanged();
}

void CTimerAIPage::OnCbnSelchangeRange(int nChannel) {
  const auto table = RangeTable(nChannel);
  const int sel = kiv::comboSelection(kiv::comboItem(this, m_Model.rangeIds[size_t(nChannel)]));
  if (sel < 0 || size_t(sel) >= table.size()) return;
  const int32_t code = table[size_t(sel)].code;
  if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, nChannel)) Log(Utf8(m_Model.setRangeFailure));
  m_nRange[size_t(nChannel)] = code;
}

// This combo stays enabled during acquisition, so a change takes effect at the next result and
// alters the CSV fields from that row on.
void CTimerAIPage::OnCbnSelchangeDisplayType() {
  m_nDisplayType = kiv::comboSelection(kiv::comboItem(this, m_Model.ids.displayType));
}

// ---- acquisition ----

void CTimerAIPage::TakeInterval() {
  const QString text = kiv::itemText(this, m_Model.ids.interval);
  // Under this rule trailing text is ignored: 250ms gives 250, and text without leading digits
  // gives 0.
  if (m_Model.intervalRule == IntervalRule::LeadingDigits) {
    m_nInterval = kiv::crt::atoi(text);
    return;
  }
  bool ok = false;
  // Parsed wider than int so the range can be tested before narrowing: 3000000000 parses but does
  // not fit, so the message appears and m_nInterval keeps its earlier value.
  const long long value = kiv::itemInt(this, m_Model.ids.interval, &ok);
  if (ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
    m_nInterval = int(value);
  else
    kiv::messageBox(this, QStringLiteral("请输入一个整数。"), QStringLiteral("Kiv"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
}

// Boxes and ranges are locked during a run because the CSV header is written once at Start: the
// columns must keep matching the rows, and the codes must stay those used for conversion.
void CTimerAIPage::SetAcquiringControls(bool acquiring) {
  const STimerIds& id = m_Model.ids;
  kiv::enableItem(this, id.start, !acquiring);
  kiv::enableItem(this, id.stop, acquiring);
  for (int other : {id.inputType, id.follow, id.grounding})
    if (other) kiv::enableItem(this, other, !acquiring);
  if (m_Model.intervalLockedWhileAcquiring) kiv::enableItem(this, id.interval, !acquiring);
  for (int checkId : m_Model.checkIds) kiv::enableItem(this, checkId, !acquiring);
  for (int rangeId : m_Model.rangeIds) kiv::enableItem(this, rangeId, !acquiring);
}

// A pattern such as CH%1 gives CH3 for channel 3. Text without the placeholder is returned as it
// is, since QString::arg would warn about a missing one.
QString CTimerAIPage::ChannelHeaderField(int nChannel) const {
  const QString field = Utf8(m_Model.headerField);
  return field.contains(QLatin1String("%1")) ? field.arg(nChannel) : field;
}

// The flags and the new run number are set before the timer starts, so the first tick already
// carries the run that ShowResult will accept. The header takes its columns from the boxes in
// channel order, as ShowChannels does for each row.
void CTimerAIPage::OnBnClickedStart() {
  TakeInterval();
  m_bReady = 1;
  m_bAcquiring = true;
  ++m_nRun;
  SetAcquiringControls(true);
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int c = 0; c < m_Model.channels; ++c)
    if (ChannelChecked(c)) header += PadCsvField(ChannelHeaderField(c));
  if (m_pRecorder) m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);
  SetTimer(kAcquireTimer, unsigned(m_nInterval));
}

void CTimerAIPage::OnBnClickedStop() {
  m_bReady = 0;
  m_bAcquiring = false;
  ++m_nRun;
  KillTimer(kAcquireTimer);
  SetAcquiringControls(false);
  if (m_pRecorder) m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
}

// A tick that finds the flag lowered is dropped, not queued, so a read slower than the interval
// lowers the sampling rate instead of building a backlog.
void CTimerAIPage::OnTimer(unsigned) {
  if (!m_bReady || !m_pReader) return;
  m_bReady = 0;
  STickSnapshot snapshot{.handle = Handle(), .address = m_nAddress, .channels = m_Model.channels,
                         .readAlarm = m_Model.display && m_Model.display->alarms, .run = m_nRun};
  // A read of the previous run still on its way: this tick is skipped.
  if (!m_pReader->request(snapshot)) m_bReady = 1;
}

// A dropped result leaves m_bReady alone, because it belongs to the run that is current. For
// example, a read asked for in run 1 that arrives after a Stop (run 2) and a new Start (run 3)
// fails the comparison 1 against 3. A failed read writes no CSV row and leaves the previous values
// on screen.
void CTimerAIPage::ShowResult(const Result& result) {
  if (result.run != m_nRun || !m_bAcquiring) return;  // read before a Stop
  ++m_nResultsShown;
  if (m_Model.display && m_Model.display->alarms) ShowAlarmState(result.alarmOk, result.alarmState);
  if (result.ok) {
    QString row = PadCsvField(TimeField(QDateTime::currentDateTime()));
    ShowChannels(result, row);
    AfterValuesShown();
    if (m_pRecorder) m_pRecorder->WriteLine(row, 1, CSaveFile::kSingle);
  } else if (m_Model.logReadFailure) {
    SendOperationLog(QStringLiteral("读取AD模拟量输入值失败！"));
  }
  // Raised after a failed read as well; otherwise a single failure would end the polling until the
  // next Start.
  m_bReady = 1;
}

// Raw codes are stored for unchecked channels too, but their value control is blanked and they add
// no CSV field, so the row keeps the header's columns. m_fValue changes only while engineering
// values are shown and otherwise keeps its last value.
void CTimerAIPage::ShowChannels(const Result& result, QString& row) {
  for (int c = 0; c < m_Model.channels; ++c) {
    const size_t i = size_t(c);
    m_nRaw[i] = result.raw[i];
    const int valueId = m_Model.valueIds.empty() ? m_Model.ids.value : m_Model.valueIds[i];
    if (!ChannelChecked(c)) {
      kiv::setItemText(this, valueId, QString());
      continue;
    }
    QString text;
    if (m_nDisplayType == 0)
      m_fValue[i] = FormatChannelValue(c, m_nRaw[i], text);
    else
      text = QString::number(m_nRaw[i]);
    kiv::setItemText(this, valueId, text);
    row += PadCsvField(text);
  }
}

float CTimerAIPage::FormatChannelValue(int nChannel, int32_t nRaw, QString& text) {
  return FormatRangeValue(uint32_t(RangeCode(nChannel)), unsigned(nRaw), text);
}

// ---- closing ----

bool CTimerAIPage::DestroyWindow() {
  // Timers, flags and run number are dealt with before the base class closes the page, so no new
  // tick asks for a read and a result arriving during the shutdown is refused by ShowResult.
  killAllTimers();
  m_bAcquiring = false;
  m_bReady = 0;
  ++m_nRun;
  return CBaseDlgClass::DestroyWindow();
}
