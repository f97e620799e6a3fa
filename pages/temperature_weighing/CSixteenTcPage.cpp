/*
 * Runs a sixteen-channel thermocouple page: reads the module's settings once, then samples codes
 * and burn-out flags at a set interval and turns them into texts, CSV fields and waveform samples.
 * ReadParams and ReadSample work from snapshots on workers, and TakeParams and TakeReading move
 * their results into the page's members, from which the controls are shown. The settings come
 * first, because enables, range and conversion mode decide the columns, units and values. Closing
 * first makes late readings drop, then stops the workers, then the recording.
 */
#include "pages/temperature_weighing/CSixteenTcPage.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AcquiringPageBodies.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/TcTemperature.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

using namespace kiv::temperature_weighing;

namespace {

constexpr int32_t kWaveRawMax = 0xFFFF;
constexpr int kFullScale = 65535;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

STc16Params ReadParams(const STc16ParamSnapshot& s, kiv::WorkerCycle& cycle) {
  STc16Params r;
  cycle.log(QStringLiteral("进行界面参数初始化......"));
  // Each register on its own; a refused one takes its default and the reading goes on. A page
  // that closes meanwhile ends the reading.
  const auto read = [&](int32_t reg, const char* failure, auto&& take) {
    uint16_t value = 0;
    // Checked before each register, so closing skips the registers still to come and they keep
    // their defaults.
    if (cycle.stopping()) return;
    if (QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, reg, 1, &value)) take(value);
    else cycle.log(Utf8(failure));
  };
  if (!cycle.stopping() && !kiv::ReadSafeTime(s.handle, s.address, tc16::kSafeTimeRow, &r.safeTime)) {
    r.safeTime = 0;
    cycle.log(QStringLiteral("获取安全通信时间失败！"));
  }
  // All channels count as enabled unless the mask is read; this has to precede the read, which
  // touches the array only on success.
  r.enables.fill(1);
  read(tc16::kEnableReg, "获取AI通道使能状态失败！", [&](uint16_t v) {
    // Bit n belongs to channel n: 0x0005 enables channels 0 and 2 and disables the rest.
    for (int ch = 0; ch < kTc16Channels; ++ch) r.enables[size_t(ch)] = (v >> ch) & 1;
  });
  read(tc16::kRangeReg, "获取AI通道量程失败！", [&](uint16_t v) { r.range = v; });
  read(tc16::kConvertReg, "获取数据转换方式失败！", [&](uint16_t v) { r.convertMode = v; });
  if (s.adcRate) read(tc16::kAdcRateReg, "获取ADC采样速率失败！", [&](uint16_t v) { r.adcRate = v; });
  return r;
}

STc16Reading ReadSample(const STc16ReadSnapshot& s, kiv::WorkerCycle& cycle) {
  STc16Reading r;
  r.ok = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, tc16::kCodesInput, kTc16Channels, r.codes.data()) != 0;
  if (!r.ok) {
    cycle.fail(QStringLiteral("数据读取失败!"));
    return r;
  }
  // Stamped between the two calls, so a slow burn-out read does not shift the sample's time.
  r.time = QDateTime::currentDateTime();
  // No flag pointer means the model has no option box, and the burn-out state is read each time.
  // With a pointer the flag is loaded in every cycle, so a change applies during a run.
  if ((!s.readBurnout || s.readBurnout->load()) &&
      !QMR8642K_ReadCoils(s.handle, s.address, tc16::kBurnoutCoil, kTc16Channels, r.burnout.data())) {
    // The sample stays valid: with the flags cleared, its channels are formatted from their codes
    // instead of showing the burn-out text.
    r.burnout.fill(0);
    cycle.fail(QStringLiteral("获取断偶状态失败!"));
  }
  if (s.handOver) {
    // The closure refers to the local r, so it has to run before this function returns. handedOver
    // then tells the row handler not to take the same reading twice.
    kiv::runOnUiThread([&] { s.handOver(r); });
    r.handedOver = true;
  }
  return r;
}

QString RowTime(const QDateTime& t, bool milliseconds) {
  const QDate d = t.date();
  const QTime h = t.time();
  if (milliseconds)
    return QString::asprintf(tc16::kTimeFormatMs, d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second(),
                             h.msec());
  return QString::asprintf(tc16::kTimeFormat, d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second());
}

}  // namespace

namespace kiv::temperature_weighing {

// Picks each channel's text in a fixed order: burn-out first, then raw code, then a converted
// value. The first two leave values[i] as it was and set only the text.
void FormatChannelValues(const Tc16<uint16_t>& codes, const Tc16<uint8_t>& burnout, const Tc16<int>& showType,
                         const STc16Conversion& c, Tc16<float>& values, Tc16<QString>& texts) {
  for (size_t i = 0; i < size_t(kTc16Channels); ++i) {
    if (burnout[i] == 1) {
      texts[i] = Utf8(tc16::kBurnoutText);
      continue;
    }
    if (showType[i] == tc16::kShowRaw) {
      texts[i] = QString::asprintf("%d", int(codes[i]));
      continue;
    }
    // Direct codes are signed tenths: 65436 is -100 as int16_t and gives -10.0. This test comes
    // before the custom one, so the custom conversion applies only outside direct mode.
    if (c.convertMode == tc16::kDirect)
      values[i] = float(int16_t(codes[i]) / 10.0);
    else if (showType[i] == tc16::kShowCustom)
      values[i] = RawToValue(c.deviceType, uint32_t(c.range), codes[i], kFullScale, c.max, c.min, 0);
    else
      values[i] = ConvertTcCodeToTemp(codes[i], c.range);
    texts[i] = QString::asprintf("%0.1f", double(values[i]));
  }
}

}  // namespace kiv::temperature_weighing

CSixteenTcPage::CSixteenTcPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model) {}

CSixteenTcPage::~CSixteenTcPage() = default;

// ---- start-up ----

// The plain dialog initialisation: no watchdog tooltip of the page base (1354 is the export here).
bool CSixteenTcPage::OnInitDialog() {
  if (!FindPort()) {
    kiv::messageBox(this, QStringLiteral("未找到设备信息，操作无效。"), QStringLiteral("Kiv"));
    return false;
  }
  CreatePanels();
  SetControlState(0);
  m_pInitThread = std::make_unique<ParamReader>(this, kiv::WorkerMode::Once, ReadParams);
  m_pInitThread->onRow([this](const STc16Params& r) { TakeParams(r); });
  m_pAcqThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Paced, ReadSample);
  m_pAcqThread->setDisplayThrottle(m_Model.showThrottleMs);  // shown only while the page is
  m_pAcqThread->onRow([this](const STc16Reading& r) {
    // Readings already taken through handOver are skipped, or they would be counted, recorded and
    // plotted twice.
    if (!r.handedOver) TakeReading(r);
  });
  m_pAcqThread->onResult([this](const STc16Reading&) { OnShowData(); });
  kiv::BeginReading(this);  // until the settings are shown
  m_pInitThread->start({.handle = Handle(), .address = m_nAddress, .adcRate = m_Model.adcRate});
  return true;
}

void CSixteenTcPage::CreatePanels() {
  m_pWaveForm = new CDialogWaveForm(kChannels, 0, 0, kWaveRawMax, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  PlaceInFrame(m_pWaveForm, tc16::kWaveFrame);
  m_pSaveCsv = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pSaveCsv->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pSaveCsv, tc16::kRecorderFrame);
}

void CSixteenTcPage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

// The members are set before OnParamsRead because that method takes everything from them; it can
// therefore also be run again by WM_PAGE_PARAMS_READ without a new result at hand.
void CSixteenTcPage::TakeParams(const STc16Params& r) {
  m_nSafeTime = r.safeTime;
  m_wEnable = r.enables;
  m_nRange = r.range;
  m_nConvertMode = r.convertMode;
  m_wAdcRate = r.adcRate;
  OnParamsRead();
  m_bParamsShown = true;
  kiv::EndReading(this);
  Log(QStringLiteral("结束界面初始化......"));
}

LRESULT CSixteenTcPage::OnParamsRead() {
  kiv::setItemText(this, tc16::kSafeTime, QString::asprintf("%d", int(m_nSafeTime)));
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    kiv::setCheck(this, tc16::kChecks[i], m_wEnable[i] ? kiv::BST_CHECKED : kiv::BST_UNCHECKED);
    // All channels share one range, so each call works on the same m_fRangeMin and m_fRangeMax;
    // only the unit is kept per channel. With every channel off, the limits stay as they were.
    if (m_wEnable[i]) RefreshRangeLimits(ch);
    kiv::setItemText(this, tc16::kFirstUnit + ch, m_wEnable[i] ? m_strUnit[i] : QString());
  }
  ShowRangeBox();
  kiv::setComboSelection(kiv::comboItem(this, tc16::kConvertMode), m_nConvertMode);
  // The register value is used directly as the list row, so 0 selects 500 sps and 9 selects 2 sps;
  // the order of the list in SetControlState must not change.
  if (m_Model.adcRate) kiv::setComboSelection(kiv::comboItem(this, tc16::kAdcRate), m_wAdcRate);
  SetControlState(1);
  UpdateWaveRange(true);
  return 0;
}

void CSixteenTcPage::RefreshRangeLimits(int nChannel) {
  GetRangeLimits(uint32_t(m_nRange), m_fRangeMin, m_fRangeMax, m_strUnit[size_t(nChannel)]);
}

// A code no row has leaves the selection as it was.
void CSixteenTcPage::ShowRangeBox() {
  const int row = Tc16RangeIndex(m_Model.ranges, m_nRange);
  if (row >= 0) kiv::setComboSelection(kiv::comboItem(this, tc16::kRange), row);
}

// 0 start-up, 1 parameters read, 2 acquiring, 3 stopped.
void CSixteenTcPage::SetControlState(int nState) {
  const bool idle = nState == 1 || nState == 3;
  for (int id : {tc16::kStart, tc16::kInterval, tc16::kSetSafeTime, tc16::kConvertMode, tc16::kCopyEnableAll,
                 tc16::kCopyEnableHigh, tc16::kExport, tc16::kImport, tc16::kDataFormat, tc16::kRestoreDisplay})
    kiv::enableItem(this, id, idle);
  for (int id : tc16::kChecks) kiv::enableItem(this, id, idle);
  kiv::enableItem(this, tc16::kStop, nState == 2);
  kiv::enableItem(this, tc16::kRange, idle && !m_Model.rangeLocked);
  // In states 0 and 1 this method leaves the rate combo's enabled state alone; a run turns it off
  // and the stop turns it on again.
  if (m_Model.adcRate && nState >= 2) kiv::enableItem(this, tc16::kAdcRate, nState == 3);
  if (nState != 0) return;
  kiv::setItemText(this, tc16::kInterval, QString::number(tc16::kIntervalStart));
  if (m_Model.burnoutOption) kiv::setCheck(this, tc16::kReadBurnout, kiv::BST_CHECKED);
  for (int ch = 0; ch < kChannels; ++ch) kiv::setItemText(this, tc16::kFirstUnit + ch, QString());
  QComboBox* range = kiv::comboItem(this, tc16::kRange);
  range->clear();
  for (const STc16Range& r : m_Model.ranges) kiv::addComboItem(range, Utf8(r.caption), r.code);
  kiv::setComboSelection(range, 0);
  if (m_Model.adcRate) {
    QComboBox* adc = kiv::comboItem(this, tc16::kAdcRate);
    adc->clear();
    for (const char* rate : {"500 sps", "330 sps", "250 sps", "200 sps", "160 sps", "100 sps", "50 sps", "42 sps",
                             "16 sps", "2 sps"})
      kiv::addComboItem(adc, Utf8(rate));
    kiv::setComboSelection(adc, 0);
  }
  m_ToolTip.Create(this);
  m_ToolTip.Activate(true);
  m_ToolTip.AddTool(kiv::item(this, tc16::kCopyEnableAll), QStringLiteral("通道采样使能状态向下复制(AI0~AI15)"));
  m_ToolTip.AddTool(kiv::item(this, tc16::kCopyEnableHigh), QStringLiteral("通道采样使能状态向下复制(AI8~AI15)"));
  for (int id : {tc16::kCopyEnableAll, tc16::kCopyEnableHigh})
    if (auto* b = kiv::itemAs<QPushButton>(this, id)) b->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
}

// ---- acquisition ----

QString CSixteenTcPage::CsvHeader() const {
  // Names the enabled channels only, with the same test as OnSaveTcRow, so that titles and values
  // line up. With channels 0 and 2 enabled, the fields are Time, AI0 and AI2, the channels with
  // their units.
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < kChannels; ++ch)
    if (m_wEnable[size_t(ch)]) header += PadCsvField(QStringLiteral("AI%1(%2)").arg(ch).arg(m_strUnit[size_t(ch)]));
  return header;
}

void CSixteenTcPage::OnBnClickedStart() {
  ExchangeInt(tc16::kInterval, m_nReadInterval);  // not an integer: its box, the old interval, and on
  if (m_pWaveForm) m_pWaveForm->ClearData();
  SetControlState(2);
  if (m_pSaveCsv) m_pSaveCsv->SetHeader(CsvHeader(), 1, CSaveFile::kSingle);
  // Set before the worker starts, because TakeReading drops what arrives while this is false.
  m_bAcquiring = true;
  m_pAcqThread->setInterval(m_nReadInterval);
  STc16ReadSnapshot snapshot{.handle = Handle(), .address = m_nAddress,
                             .readBurnout = m_Model.burnoutOption ? &m_bReadBurnout : nullptr, .handOver = {}};
  if (m_Model.rowsBeforeNextReading) snapshot.handOver = [this](const STc16Reading& r) { TakeReading(r); };
  m_pAcqThread->start(std::move(snapshot));
}

void CSixteenTcPage::OnBnClickedStop() {
  if (m_pSaveCsv) m_pSaveCsv->SetHeader(QString(), 1, CSaveFile::kSingle);
  // Cleared before the worker is stopped, so TakeReading drops a reading still on its way and no
  // row follows the end of the run.
  m_bAcquiring = false;
  m_pAcqThread->stop();
  SetControlState(3);
}

// Every reading: values and texts, a CSV row while recording (before the waveform gets it) and a
// waveform sample. A failed reading changes nothing and gives no row.
void CSixteenTcPage::TakeReading(const STc16Reading& r) {
  if (!m_bAcquiring || !r.ok) return;
  ++m_nReadings;
  m_wCode = r.codes;
  m_byBurnout = r.burnout;
  FormatChannelValues(m_wCode, m_byBurnout, m_nShowType,
                      {.convertMode = m_nConvertMode, .range = m_nRange, .max = m_fRangeMax, .min = m_fRangeMin,
                       .deviceType = m_Model.deviceType},
                      m_fValue, m_strValue);
  if (m_pSaveCsv && m_pSaveCsv->IsRecording()) OnSaveTcRow(r.time);
  if (!m_pWaveForm) return;
  if (m_nConvertMode == tc16::kDirect) {
    // Direct mode's codes are signed tenths of a degree.
    Tc16<int16_t> tenths;
    // The cast changes only how the bits are read: 65531 becomes -5, or -0.5 degrees.
    for (size_t i = 0; i < tenths.size(); ++i) tenths[i] = int16_t(m_wCode[i]);
    m_pWaveForm->AddSamplesI16(m_fValue.data(), tenths.data());
  } else {
    m_pWaveForm->AddSamplesU16(m_fValue.data(), m_wCode.data());
  }
}

void CSixteenTcPage::OnSaveTcRow(const QDateTime& time) {
  QString row = PadCsvField(RowTime(time, m_Model.rowsBeforeNextReading));
  for (int ch = 0; ch < kChannels; ++ch)
    if (m_wEnable[size_t(ch)]) row += PadCsvField(m_strValue[size_t(ch)]);
  m_pSaveCsv->WriteLine(row, 1, CSaveFile::kSingle);
}

LRESULT CSixteenTcPage::OnShowData() {
  ++m_nShown;
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::setItemText(this, tc16::kValues[ch], m_wEnable[size_t(ch)] ? m_strValue[size_t(ch)] : QString());
  // TakeReading has already added the samples; this only draws them, so a skipped display loses no
  // data.
  if (m_pWaveForm) m_pWaveForm->RedrawSeries();
  return 0;
}

// m_nFirstEnabled is set only on true, so it must not be relied on after a false result.
bool CSixteenTcPage::AnyChannelEnabled() {
  for (int ch = 0; ch < kChannels; ++ch)
    if (m_wEnable[size_t(ch)]) {
      m_nFirstEnabled = ch;
      return true;
    }
  return false;
}

void CSixteenTcPage::UpdateWaveRange(bool bWithEnables) {
  if (!m_pWaveForm) return;
  if (bWithEnables)
    for (int ch = 0; ch < kChannels; ++ch) m_pWaveForm->EnableChannel(ch, m_wEnable[size_t(ch)] != 0);
  const bool direct = m_nConvertMode == tc16::kDirect;
  const bool sameType = std::all_of(m_nShowType.begin(), m_nShowType.end(), [&](int t) { return t == m_nShowType[0]; });
  // One display type on all sixteen channels, disabled ones included, gives a range in that type;
  // mixed types or no enabled channel fall back to raw.
  if (sameType && AnyChannelEnabled()) {
    const int type = m_nShowType[size_t(m_nFirstEnabled)];
    m_WaveRange = {.nMode = type, .nReserved1 = m_nRange, .nReserved2 = int32_t(m_Model.deviceType),
                   .fMax = m_fRangeMax, .fMin = m_fRangeMin};
    // Raw direct codes are tenths, so the limits are scaled by ten and widened by 10 codes, one
    // degree: -100 and 400 become -1010 and 4010.
    if (direct && type == tc16::kShowRaw) {
      m_WaveRange.fMax = m_fRangeMax * 10 + 10;
      m_WaveRange.fMin = m_fRangeMin * 10 - 10;
    }
  } else {
    m_WaveRange.nMode = tc16::kShowRaw;
    if (direct)
      m_WaveRange = {.nMode = tc16::kShowRaw, .nReserved1 = 0, .nReserved2 = 0, .fMax = m_fRangeMax * 10 + 10,
                     .fMin = m_fRangeMin * 10 - 10};
  }
  // The message is posted and carries only an address, so the range lives in a member; a local
  // would be gone when it is handled. Two updates posted before either is handled both show the
  // later values.
  kiv::postMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// Shown again while acquiring: one refresh. The page base shows the worker's latest reading; a
// run without one yet is sent the show message.
void CSixteenTcPage::OnShowWindowPostRefresh(bool bShow) {
  const bool shownByWorker = m_pAcqThread && m_pAcqThread->latest().has_value();
  kiv::ShowWindowWithData(this, bShow, m_bVisible, m_bAcquiring && !shownByWorker, 0, 0);
}

void CSixteenTcPage::showEvent(QShowEvent* event) {
  CBaseDlgClass::showEvent(event);
  OnShowWindowPostRefresh(true);
}

void CSixteenTcPage::hideEvent(QHideEvent* event) {
  CBaseDlgClass::hideEvent(event);
  OnShowWindowPostRefresh(false);
}

LRESULT CSixteenTcPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_FORMAT_CHANGED:
      return OnFormatChanged(reinterpret_cast<const SChannelFormat*>(wParam), int(lParam));
    case WM_PAGE_PARAMS_READ:
      return OnParamsRead();
    case WM_PAGE_SHOW_DATA:
      return OnShowData();
    default:
      return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

// ---- closing ----

bool CSixteenTcPage::DestroyWindow() {
  m_bAcquiring = false;
  // The workers stop before the recording does, so no reading can reach a recorder that is being
  // closed; the base teardown comes last.
  StopWorkers();
  if (m_pSaveCsv && m_pSaveCsv->IsRecording()) m_pSaveCsv->StopRecording();
  return CBaseDlgClass::DestroyWindow();
}
