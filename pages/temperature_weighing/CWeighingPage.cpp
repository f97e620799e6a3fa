/*
 * Builds a weighing page from its model row, reads the module's settings once, then polls the
 * bridges and turns codes into weights. Two workers do the device reads and hand results to
 * callbacks: TakeParams for the start-up settings, TakeReading for a bridge reading, OnShowData
 * for the display. The members they fill (codes, upper values, weights, texts) are the shared
 * state, and the drawing methods work from those rather than from the worker's result.
 * OnInitDialog must have created the recorder, the popup and both workers before a reading can
 * start. Settings that could not be read travel again with the bridge readings until the page
 * holds them.
 */
#include "pages/temperature_weighing/CWeighingPage.h"

#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CEditTrans.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/CWaveFormPopupDlg.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/RecordedRow.h"
#include "pages/family_bases/IntervalInForce.h"
#include "platform/CrtNumbers.h"
#include "platform/Fonts.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace kiv::temperature_weighing;
namespace form = kiv::form;

namespace {

constexpr int kUpperEditWidth = 36;  // dialog units
constexpr int kIntervalWidth = 36;
constexpr int kGainWidth = 36;
constexpr int kChannelComboWidth = 30;
// The first entry is also the unit that OnInitDialog gives to each channel.
constexpr const char* kUnits[] = {"g", "Kg", "t"};
constexpr const char* kWidestWeight = "-65535.00Kg";  // what a value display shows whole
constexpr int kChannelsPerRow = 2;  // the large digits of three channels would not fit the host's width

// Runs on a worker, so it touches only the snapshot and its own result. A failed read is reported
// and the next setting is still tried, so one refusal does not cost the others. The stop checks
// between the calls let a closing page avoid waiting for the remaining reads.
SWeighParams ReadWeighParams(const SWeighParamSnapshot& s, kiv::WorkerCycle& cycle) {
  SWeighParams r;
  if (s.safeTime) {
    uint16_t safeTime = 0;
    r.safeTime = kiv::FromCall(QMR8642K_ReadInputRegsUInt16(s.handle, s.address, weigh::kSafeTimeReg, 1, &safeTime),
                               safeTime);
    if (!r.safeTime) cycle.fail(QStringLiteral("获取安全通信时间失败!"));
  }
  if (cycle.stopping()) return r;
  if (s.upper) {
    Bridges<uint16_t> upper{};
    r.upper = kiv::FromCall(
        QMR8642K_ReadInputRegsUInt16(s.handle, s.address, weigh::kUpperReg, s.channels, upper.data()), upper);
    if (!r.upper) cycle.fail(QStringLiteral("获取量程失败!"));
  }
  if (cycle.stopping()) return r;
  if (s.filter) {
    uint16_t filter = 0;
    r.filter = kiv::FromCall(QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, weigh::kFilterReg, 1, &filter), filter);
    if (!r.filter) cycle.fail(QStringLiteral("获取滤波次数失败!"));
  }
  // A relay count of 0 means either that the model has none or that their states are already held,
  // and both skip the read.
  if (s.relays == 0 || cycle.stopping()) return r;
  std::array<uint8_t, kRelays> states{};
  r.relays = kiv::FromCall(QMR8642K_ReadDiscretes(s.handle, s.address, weigh::kRelayBit, kRelays, states.data()), states);
  if (!r.relays) cycle.fail(QStringLiteral("获取DO输出状态失败!"));
  return r;
}

// One worker cycle: the settings still lacking, if asked for, then the codes. The missing settings
// are a copy made at Start, so the same set is read again until the page clears the flag;
// TakeSettings ignores what it already holds.
SWeighReading ReadBridges(const SWeighSnapshot& s, kiv::WorkerCycle& cycle) {
  SWeighReading r;
  if (s.asking && s.asking->load()) r.params = ReadWeighParams(s.missing, cycle);
  if (s.read == BridgeRead::InputRegisters) {
    Bridges<uint16_t> words{};
    r.ok = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, weigh::kCodesInput, s.channels, words.data()) != 0;
    // Widens the 16-bit codes without sign, so 65535 stays 65535. The copy also runs after a
    // failed read, which does no harm because TakeReading looks at the codes only when ok is set.
    std::copy(words.begin(), words.end(), r.codes.begin());
  } else {
    Bridges<int32_t> words{};
    // This call takes a first and a last channel where the register read takes a count: four
    // channels give 0 and 3.
    r.ok = QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, words.data(), 0, s.channels - 1) != 0;
    // The cast keeps the bit pattern of a negative code: -5 is stored as 4294967291, and
    // ShowReadings casts it back to print -5.
    for (size_t i = 0; i < words.size(); ++i) r.codes[i] = uint32_t(words[i]);
  }
  if (!r.ok) cycle.fail(QStringLiteral("读取数据失败！"));
  return r;
}

QLabel* WeighLabel(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

}  // namespace

namespace kiv::temperature_weighing {

// The layout takes its safe-time row from here, with the button id coming from the model and the
// register and edit the same for all models.
SafeTimeRow WeighSafeTimeRow(const SWeighingModel& model) {
  return {.call = SafeTimeCall::Holding, .reg = weigh::kSafeTimeReg, .editId = weigh::kSafeTime,
          .buttonId = model.setSafeTimeId, .editWidth = kUpperEditWidth, .hint = "范围:5~65535\n不使能:0"};
}

}  // namespace kiv::temperature_weighing

CWeighingPage::CWeighingPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model) {}

// Limited to kMaxBridges because the per-channel arrays and control id tables are indexed up to
// this count. Loops over channels must use it and not the row's own number.
int CWeighingPage::Channels() const { return std::min(Row()->channels.ai, kMaxBridges); }
int CWeighingPage::Relays() const { return std::min(Row()->channels.do_, kRelays); }

// Defined here, where CWaveFormPopupDlg is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it. Members go in reverse order of declaration, so both
// workers are destroyed before the popup that their callbacks draw on.
CWeighingPage::~CWeighingPage() = default;

// ---- layout ----

void CWeighingPage::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption));
  auto* rows = new QVBoxLayout(outer);
  const QFont digits = kiv::SongTiPointFont(m_Model.valuePoints);
  auto* channels = new QGridLayout;
  // Fills the grid row by row: with two per row, channel 3 lands in row 1, column 1.
  for (int ch = 0; ch < Channels(); ++ch)
    channels->addWidget(BuildChannel(outer, ch, digits), ch / kChannelsPerRow, ch % kChannelsPerRow);
  // Column 2 holds no channel, so the stretch sends spare width there and the channel boxes stay
  // together on the left.
  channels->setColumnStretch(kChannelsPerRow, 1);
  rows->addLayout(channels);
  rows->addWidget(BuildSettings(outer));
  auto* frame = kiv::makeControl<QGroupBox>(m_Model.recorderFrameId, outer);
  // The empty layout is needed later: OnInitDialog adds the recorder through frame->layout(),
  // which would be null without it.
  new QVBoxLayout(frame);
  rows->addWidget(frame);
  // Comes last because the controls are looked up by id and have to exist by then.
  ConnectControls();
}

QGroupBox* CWeighingPage::BuildChannel(QWidget* parent, int ch, const QFont& digits) {
  const size_t i = size_t(ch);
  auto* box = new QGroupBox(QStringLiteral("AI%1").arg(ch), parent);
  auto* grid = new QGridLayout(box);
  auto* value = kiv::makeControl<CEditTrans>(weigh::kValue[i], box);
  value->m_TextColor = RGB(255, 0, 0);
  value->m_BackColor = RGB(0, 0, 0);
  value->setReadOnly(true);
  value->setFocusPolicy(Qt::NoFocus);
  value->setFont(digits);
  // Its own width, not an edit's usual seventeen characters of this font.
  value->setFixedWidth(QFontMetrics(digits).horizontalAdvance(QString::fromUtf8(kWidestWeight)) + 12);
  m_editValue[i] = value;
  grid->addWidget(value, 0, 0, 1, 4);
  grid->addWidget(WeighLabel("源码值:", box), 1, 0);
  grid->addWidget(kiv::makeControl<QLabel>(weigh::kRaw[i], QStringLiteral("0"), box), 1, 1, 1, 3);
  grid->addWidget(WeighLabel("上限值", box), 2, 0);
  grid->addWidget(form::edit(weigh::kUpper[i], box, kUpperEditWidth), 2, 1);
  grid->addWidget(WeighLabel("(1~65535)", box), 2, 2);
  grid->addWidget(form::button(weigh::kSetUpper[i], QStringLiteral("设置"), box), 2, 3);
  grid->addWidget(WeighLabel("单位", box), 3, 0);
  auto* unit = kiv::makeControl<QComboBox>(weigh::kUnit[i], box);
  unit->setEditable(true);
  // A unit of the user's own may be typed, but it is not added to the list.
  unit->setInsertPolicy(QComboBox::NoInsert);
  for (const char* u : kUnits) kiv::addComboItem(unit, QString::fromUtf8(u));
  grid->addWidget(unit, 3, 1);
  grid->addWidget(form::button(weigh::kTare[i], QStringLiteral("去皮"), box), 3, 3);
  grid->setColumnStretch(2, 1);
  return box;
}

QWidget* CWeighingPage::BuildSettings(QWidget* parent) {
  auto* strip = new QWidget(parent);
  auto* line = new QHBoxLayout(strip);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(BuildAcquisition(strip), 0, Qt::AlignTop);
  line->addWidget(BuildCalibration(strip), 0, Qt::AlignTop);

  auto* custom = new QGroupBox(QStringLiteral("自定义设置"), strip);
  auto* column = new QVBoxLayout(custom);
  column->addWidget(form::button(weigh::kFollow0, QStringLiteral("上限值跟随0通道设置"), custom));
  auto* files = new QHBoxLayout;
  files->addWidget(form::button(m_Model.exportId, QStringLiteral("导出配置"), custom));
  files->addWidget(form::button(m_Model.importId, QStringLiteral("导入配置"), custom));
  column->addLayout(files);
  auto* wave = new QHBoxLayout;
  wave->addWidget(form::button(m_Model.showWaveId, QStringLiteral("波形显示"), custom));
  wave->addWidget(kiv::makeControl<QCheckBox>(weigh::kOverlay, QStringLiteral("波形叠加"), custom));
  column->addLayout(wave);
  line->addWidget(custom, 0, Qt::AlignTop);
  // A model without relays gets no DO box; the relay loops elsewhere then run zero times.
  if (Relays() > 0) line->addWidget(BuildRelays(strip), 0, Qt::AlignTop);
  line->addStretch(1);
  return strip;
}

// The interval, start, stop and safe-time controls sit on the page itself, in no group.
QWidget* CWeighingPage::BuildAcquisition(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  form::labelledRow(grid, 0, QStringLiteral("读数间隔"),
                    {form::edit(weigh::kInterval, box, kIntervalWidth), WeighLabel("mS", box)});
  grid->addWidget(WeighLabel("读数间隔需大于理论值", box), 1, 1, 1, 3);
  grid->addWidget(form::button(m_Model.startId, QStringLiteral("开始采集"), box), 2, 1);
  grid->addWidget(form::button(m_Model.stopId, QStringLiteral("停止采集"), box), 2, 2, 1, 2);
  kiv::safeTimeRow(grid, 3, box, WeighSafeTimeRow(m_Model));
  return box;
}

QGroupBox* CWeighingPage::BuildCalibration(QWidget* parent) {
  auto* box = new QGroupBox(QStringLiteral("标定"), parent);
  auto* grid = new QGridLayout(box);
  auto* channel = kiv::makeControl<QComboBox>(weigh::kChannel, box);
  channel->setFixedWidth(kiv::dluX(font(), kChannelComboWidth) + 20);
  for (int ch = 0; ch < Channels(); ++ch) kiv::addComboItem(channel, QString::number(ch));
  form::labelledRow(grid, 0, QStringLiteral("通道"), {channel});
  form::labelledRow(grid, 1, QStringLiteral("增益"),
                    {form::edit(weigh::kGain, box, kGainWidth), WeighLabel("1~65535", box),
                     form::button(weigh::kSetGain, QStringLiteral("设置"), box)});
  grid->addWidget(form::button(weigh::kZero, QStringLiteral("零点标定"), box), 2, 1, 1, 2);
  auto* filter = kiv::makeControl<QComboBox>(weigh::kFilter, box);
  // Rows are added from 0 upwards, so a row's index equals its filter count. TakeSettings relies
  // on this when it shows the count as the selection.
  for (int n = 0; n < weigh::kFilterCounts; ++n) kiv::addComboItem(filter, QString::number(n));
  // No row is selected until a count has been read, so the combo does not suggest a 0 that the
  // module never reported.
  kiv::setComboSelection(filter, -1);
  form::labelledRow(grid, 3, QStringLiteral("滤波次数"), {filter});
  return box;
}

QGroupBox* CWeighingPage::BuildRelays(QWidget* parent) {
  auto* box = new QGroupBox(QStringLiteral("DO"), parent);
  auto* grid = new QGridLayout(box);
  const kiv::StatePictures& pictures = Pictures();
  for (int n = 0; n < Relays(); ++n) {
    auto* relay = kiv::makeControl<kiv::StatePicture>(weigh::kRelay[size_t(n)], box);
    relay->setPictures(pictures.m_hbmSwitchOn, pictures.m_hbmSwitchOff, nullptr);  // no picture until read
    grid->addWidget(new QLabel(QStringLiteral("[%1]").arg(n), box), n, 0);
    grid->addWidget(relay, n, 1);
  }
  return box;
}

// Start, stop, waveform, safe-time and file buttons have ids that differ by model and come from
// the row; the others use the ids shared by the weighing pages.
void CWeighingPage::ConnectControls() {
  kiv::onClicked(this, m_Model.startId, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, m_Model.stopId, [this] { OnBnClickedStop(); });
  kiv::onClicked(this, m_Model.showWaveId, [this] { OnBnClickedShowWave(); });
  kiv::onClicked(this, weigh::kOverlay, [this] { OnBnClickedOverlayWave(); });
  kiv::onClicked(this, weigh::kFollow0, [this] { OnBnClickedFollowChannel0(); });
  kiv::onClicked(this, weigh::kZero, [this] { OnBnClickedZeroCalibrate(); });
  kiv::onClicked(this, weigh::kSetGain, [this] { OnBnClickedSetGain(); });
  kiv::onClicked(this, m_Model.setSafeTimeId, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, m_Model.exportId, [this] { OnBnClickedExportConfig(); });
  kiv::onClicked(this, m_Model.importId, [this] { OnBnClickedImportConfig(); });
  // The activated signal comes from a user's choice and not from a selection set in code, so
  // showing a count that was read does not run the handler.
  connect(kiv::comboItem(this, weigh::kFilter), &QComboBox::activated, this, [this] { OnCbnSelchangeFilterCount(); });
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    // The channel is captured by value, since the loop variable is gone when the button is
    // clicked.
    kiv::onClicked(this, weigh::kSetUpper[i], [this, ch] { OnBnClickedSetUpperValue(ch); });
    kiv::onClicked(this, weigh::kTare[i], [this, ch] { OnBnClickedTare(ch); });
    connect(kiv::comboItem(this, weigh::kUnit[i]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeUnit(ch); });
  }
  for (int n = 0; n < Relays(); ++n) kiv::onClicked(this, weigh::kRelay[size_t(n)], [this, n] { OnBnClickedRelay(n); });
}

// ---- start-up ----

// The plain dialog initialisation: the weighing pages put no tooltips on their controls.
bool CWeighingPage::OnInitDialog() {
  // Without a port the page stops here, before the recorder, popup and workers exist. That is why
  // DestroyWindow and the stop handler test those pointers.
  if (!FindPort()) return false;
  kiv::setComboSelection(kiv::comboItem(this, weigh::kChannel), 0);
  for (int ch = 0; ch < Channels(); ++ch) {
    // Set before ShowReadings below, which appends the unit to the weight text.
    m_strUnit[size_t(ch)] = QString::fromUtf8(kUnits[0]);
    kiv::setComboSelection(kiv::comboItem(this, weigh::kUnit[size_t(ch)]), 0);
  }
  ShowReadings();  // nothing read yet
  kiv::setItemText(this, weigh::kInterval, QString::number(weigh::kIntervalStart));

  m_pSaveCsv = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  auto* frame = kiv::itemAs<QGroupBox>(this, m_Model.recorderFrameId);
  m_pSaveCsv->Create(IDD_SAVE_DATA_CSV, frame);
  frame->layout()->addWidget(m_pSaveCsv);
  m_pSaveCsv->show();
  // The popup has to exist before StartParamRead, because TakeSettings passes it the channel
  // extents. At this point the extents are still zero.
  m_pWavePopup = std::make_unique<CWaveFormPopupDlg>(Channels(), m_strModel, this);
  m_pWavePopup->setWindowTitle(m_strModel);
  m_pWavePopup->OnInitDialog();
  m_pWavePopup->SetChannelExtents(m_nExtent.data());

  m_pParamThread = std::make_unique<ParamReader>(this, kiv::WorkerMode::Once, ReadWeighParams);
  m_pParamThread->onRow([this](const SWeighParams& r) { TakeParams(r); });
  m_pAcqThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Paced, ReadBridges);
  m_pAcqThread->setDisplayThrottle(weigh::kShowThrottleMs);
  m_pAcqThread->setFollowsVisibility(true);  // shown only while the page is
  // Rows and display take separate paths: onRow converts and records each reading, while onResult
  // is limited by the throttle and by the page's visibility. Work that must not miss a reading
  // belongs in TakeReading.
  m_pAcqThread->onRow([this](const SWeighReading& r) { TakeReading(r); });
  m_pAcqThread->onResult([this](const SWeighReading&) { OnShowData(); });  // a failed one: not read
  StartParamRead();
  return true;
}

// The page in its reading state until the settings are shown.
void CWeighingPage::StartParamRead() {
  kiv::BeginReading(this);
  // The safeTime, upper and filter flags are left at their default of true, so this pass asks for
  // everything.
  m_pParamThread->start({.handle = Handle(), .address = m_nAddress, .channels = Channels(), .relays = Relays()});
}

// What the start-up could not read: asked again by the acquisition while the page lacks it.
SWeighParamSnapshot CWeighingPage::MissingParams() const {
  // One channel without its upper value is enough to ask for the whole block again, as the
  // registers are read in one call. With three of four held, all four are read and TakeSettings
  // takes just the missing one.
  const bool upper = !std::all_of(m_UpperValue.begin(), m_UpperValue.begin() + Channels(),
                                  [](const kiv::ReadValue<uint16_t>& u) { return u.IsRead(); });
  return {.handle = Handle(), .address = m_nAddress, .channels = Channels(), .relays = m_RelayState ? 0 : Relays(),
          .safeTime = !m_SafeTime, .upper = upper, .filter = !m_FilterCount};
}

// Derived from MissingParams so that the test for completeness and the list of what to ask again
// cannot disagree.
bool CWeighingPage::ParamsComplete() const {
  const SWeighParamSnapshot missing = MissingParams();
  return !missing.safeTime && !missing.upper && !missing.filter && missing.relays == 0;
}

void CWeighingPage::TakeParams(const SWeighParams& r) {
  // Must run before the flag is set: while m_bParamsShown is false, TakeSettings draws the safe
  // time and the upper values even if they were not read.
  TakeSettings(r);
  m_bParamsShown = true;
  kiv::EndReading(this);
}

// A setting the module did not give leaves its control in its not-read state; one held before
// (read, or set since) keeps its value. Only the controls of what this pass brought are drawn
// again after the first pass (a text typed meanwhile stays).
void CWeighingPage::TakeSettings(const SWeighParams& r) {
  // True when the page holds nothing and this pass brought a value. A held value therefore wins
  // over a later read, which may have been made before the user changed the setting.
  const auto fresh = [](const auto& held, const auto& read) { return !held && read; };
  if (fresh(m_SafeTime, r.safeTime) || !m_bParamsShown) {
    m_SafeTime = m_SafeTime ? m_SafeTime : r.safeTime;
    kiv::ShowRead(this, weigh::kSafeTime, m_SafeTime.Map([](uint16_t t) { return QString::asprintf("%d", int(t)); }));
  }
  for (int ch = 0; ch < Channels(); ++ch) {
    // Picks one channel out of the block; a block that was not read gives a channel that is not
    // read.
    const kiv::ReadValue<uint16_t> read = r.upper.Map([ch](const Bridges<uint16_t>& u) { return u[size_t(ch)]; });
    if (fresh(m_UpperValue[size_t(ch)], read) || !m_bParamsShown)
      TakeUpperValue(ch, m_UpperValue[size_t(ch)] ? m_UpperValue[size_t(ch)] : read);
  }
  // A count the combo has no row for is not taken (asked again).
  const kiv::ReadValue<int> filter = r.filter.Map([](uint16_t f) {
    // A count equal to kFilterCounts is already one past the last row. It becomes not read, so
    // ParamsComplete stays false and the acquisition keeps asking.
    return f < weigh::kFilterCounts ? kiv::ReadOf(int(f)) : kiv::ReadValue<int>();
  });
  // Nothing is drawn for a missing count, even on the first pass; the combo keeps the empty
  // selection from BuildCalibration.
  if (fresh(m_FilterCount, filter)) {
    m_FilterCount = filter;
    kiv::ShowRead(this, weigh::kFilter, m_FilterCount);
  }
  if (fresh(m_RelayState, r.relays)) {
    m_RelayState = r.relays;
    for (int n = 0; n < Relays(); ++n) ShowRelay(n);
  }
  // TakeUpperValue changes m_nExtent but does not tell the popup, so the new scales are passed on
  // here once for all channels.
  m_pWavePopup->SetChannelExtents(m_nExtent.data());
}

// The upper value held (read or written) and what is drawn from it: the edit and the popup's scale.
void CWeighingPage::TakeUpperValue(int nChannel, kiv::ReadValue<uint16_t> value) {
  m_UpperValue[size_t(nChannel)] = std::move(value);
  // Taken from the member, because the parameter has just been moved from. A value not held gives
  // the extent 0.
  m_nExtent[size_t(nChannel)] = m_UpperValue[size_t(nChannel)].ValueOr(0);
  ShowUpperValue(nChannel);
}

void CWeighingPage::ShowUpperValues() {
  for (int ch = 0; ch < Channels(); ++ch) ShowUpperValue(ch);
}

// Map leaves a value that is not held as not read, so ShowRead receives that state rather than a
// made-up 0.
void CWeighingPage::ShowUpperValue(int nChannel) {
  kiv::ShowRead(this, weigh::kUpper[size_t(nChannel)],
                m_UpperValue[size_t(nChannel)].Map([](uint16_t u) { return QString::asprintf("%d", int(u)); }));
}

// Any nonzero state byte counts as on. All states are held as one block, so they are either all
// read or all not read.
void CWeighingPage::ShowRelay(int nRelay) {
  kiv::ShowRead(this, weigh::kRelay[size_t(nRelay)],
                m_RelayState.Map([nRelay](const auto& states) { return states[size_t(nRelay)] != 0; }));
}

// ---- acquisition ----

kiv::Acquisitions CWeighingPage::GetAcquisitions() {
  using namespace kiv::temperature_weighing;
  return {{.edit = weigh::kInterval, .start = m_Model.startId, .stop = m_Model.stopId,
           .rule = IntervalRule()}};
}

kiv::SIntervalRule CWeighingPage::IntervalRule() {
  return kiv::IntervalInForce({kiv::IntervalText::BoxKeeps}, kiv::temperature_weighing::weigh::kIntervalStart);
}

// Each reading first asks again for what the start-up could not read, until the page holds it.
void CWeighingPage::OnBnClickedStart() {
  // A second start while running would wipe the curves and set the CSV header again.
  if (m_bRunning) return;
  kiv::enableItem(this, weigh::kInterval, false);
  m_bRunning = 1;
  kiv::enableItem(this, m_Model.startId, false);
  kiv::enableItem(this, m_Model.stopId, true);
  m_pSaveCsv->SetHeader(CsvHeader(), 1, CSaveFile::kSingle);
  // Either panel lookup can give null, so each result is tested before its curve is cleared.
  if (CDialogWaveForm* combined = m_pWavePopup->CombinedPanel()) combined->ClearData();
  for (int ch = 0; ch < Channels(); ++ch)
    if (CDialogWaveForm* panel = m_pWavePopup->SeparatePanel(ch)) panel->ClearData();
  // The interval in force is passed in as the fallback and the result is stored, so a refused text
  // leaves the last good interval for this run and the next.
  m_nReadInterval = TakeInterval(weigh::kInterval, IntervalRule(), m_nReadInterval);
  m_pAcqThread->setInterval(m_nReadInterval);
  // Set before the worker starts, since its first cycle already reads the flag through the
  // pointer. MissingParams is evaluated now and stays fixed for the whole run.
  m_bAsking = !ParamsComplete();
  m_pAcqThread->start({.handle = Handle(), .address = m_nAddress, .channels = Channels(), .read = m_Model.read,
                       .missing = MissingParams(), .asking = &m_bAsking});
}

// Does not depend on a run being active. The last codes and weights stay in the members and on the
// display; settings already held are kept too.
void CWeighingPage::OnBnClickedStop() {
  m_pSaveCsv->SetHeader(QString(), 1, CSaveFile::kSingle);
  kiv::enableItem(this, weigh::kInterval, true);
  kiv::enableItem(this, m_Model.startId, true);
  kiv::enableItem(this, m_Model.stopId, false);
  m_bRunning = 0;
  if (m_pAcqThread) m_pAcqThread->stop();
}

// The column order, time and then AI0 upwards, must match the order in which OnSaveRow adds its
// fields.
QString CWeighingPage::CsvHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < Channels(); ++ch) header += PadCsvField(QStringLiteral("AI%1").arg(ch));
  return header;
}

// Every reading becomes weights, converted as the display does (a failed one, or a channel whose
// upper value the page does not hold: not read); the rows take them whether or not the page is
// shown, a reading that failed gives none.
void CWeighingPage::TakeReading(const SWeighReading& r) {
  // Counts failed readings as well.
  ++m_nReadings;
  // Settings are taken before the conversion below, so an upper value that arrives with this
  // reading already gives its weight in the same reading.
  if (r.params) {
    TakeSettings(*r.params);
    // The worker sees the cleared flag at its next cycle. If it has already begun another pass,
    // the extra settings are ignored as held.
    m_bAsking = !ParamsComplete();
  }
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    // A failed reading replaces the earlier code with not read, so an old weight cannot pass for a
    // current one.
    m_RawCode[i] = r.ok ? kiv::ReadOf(r.codes[i]) : kiv::ReadValue<uint32_t>();
    m_dValue[i] = kiv::Combine(BridgeWeight, m_RawCode[i], m_UpperValue[i]);
    // The text carries two decimals and no unit, for example 12.50. ShowReadings adds the unit for
    // the display, so the CSV fields stay plain numbers.
    m_strValueText[i] = m_dValue[i].Map([](double v) { return QString::asprintf("%0.2f", v); });
  }
  if (r.ok && m_pSaveCsv->IsRecording()) OnSaveRow();
}

void CWeighingPage::ShowReadings() {
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    const QString unit = m_strUnit[i];
    // The unit is a suffix to the text: 12.50 with Kg shows 12.50Kg. Choosing another unit here
    // does not convert the number.
    kiv::ShowRead(this, weigh::kValue[i], m_strValueText[i].Map([&unit](const QString& t) { return t + unit; }));
    kiv::ShowRead(this, weigh::kRaw[i], m_RawCode[i].Map([](uint32_t raw) { return QString::asprintf("%d", int(raw)); }));
  }
}

void CWeighingPage::OnShowData() {
  ++m_nShown;
  ShowReadings();
  Bridges<double> samples{};
  bool any = false;
  for (int ch = 0; ch < Channels(); ++ch) {
    // The popup takes a number per channel, so one without a weight is sent as 0 when at least one
    // other has a weight: 1.5 and not read become 1.5 and 0.
    samples[size_t(ch)] = m_dValue[size_t(ch)].ValueOr(0);
    any = any || m_dValue[size_t(ch)].IsRead();
  }
  if (!any) return;  // the curves take no sample that was not read
  m_pWavePopup->PushSamples(samples.data());
  m_pWavePopup->RedrawSeries();
}

void CWeighingPage::OnSaveRow() {
  // The row is stamped when the UI thread handles the reading, not when the worker took it.
  CRecordRow row(QDateTime::currentDateTime());
  for (int ch = 0; ch < Channels(); ++ch) row.Field(m_strValueText[size_t(ch)]);
  const QString line = row.Line();
  // An empty line is not written, so it leaves no blank row in the file.
  if (!line.isEmpty()) m_pSaveCsv->WriteLine(line, 1, CSaveFile::kSingle);
}

void CWeighingPage::OnBnClickedShowWave() {
  m_pWavePopup->show();
  m_pWavePopup->raise();
}

// The rebuilt panels start empty, drawn over the channels' extents.
void CWeighingPage::OnBnClickedOverlayWave() {
  // Any state other than fully checked counts as separate curves.
  m_bOverlay = kiv::isChecked(this, weigh::kOverlay) == kiv::BST_CHECKED ? 1 : 0;
  // The old panels go before the new ones are built, and the extents follow last because the new
  // panels have not received them. Samples drawn so far are lost.
  m_pWavePopup->DestroyWaveForms();
  m_pWavePopup->CreateWaveForms(m_bOverlay);
  m_pWavePopup->SetChannelExtents(m_nExtent.data());
}

bool CWeighingPage::DestroyWindow() {
  // Recording is ended while the recorder still exists, before the base class closes the page.
  if (m_pSaveCsv && m_pSaveCsv->IsRecording()) m_pSaveCsv->StopRecording();
  m_bRunning = 0;
  // The popup is a window of its own and would otherwise stay on screen after the page closes.
  if (m_pWavePopup) m_pWavePopup->hide();
  return CBaseDlgClass::DestroyWindow();
}
