/*
 * Reads a thermocouple module on worker threads and shows its channels as texts, CSV rows and
 * waveform samples. A one-shot worker fetches the settings at start-up, and its result enables
 * Start. Start then runs a paced worker whose readings go to TakeReading on the page, while a
 * separate throttled callback redraws from the state stored there. A setting that could not be
 * read stays marked as unread, and the running worker asks for it again until the page holds it.
 * Stop and closing clear m_bAcquiring before the workers end, so a late reading is dropped.
 */
#include "dialogs/analog/CTcInputPage.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AcquiringPageBodies.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/RecordedRow.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {
namespace tc_input_page {

using namespace kiv::tc_input;

constexpr int32_t kWaveRawMax = 0xFFFF;
constexpr int kFullScale = 65535;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Runs on a worker, from the start-up reader and again from ReadSample with the settings still
// missing. Flags in the snapshot choose what is asked, and a field of the result is filled only
// when its read succeeded, so the page can tell a refused setting from a zero.
STcParams ReadParams(const STcParamSnapshot& s, kiv::WorkerCycle& cycle) {
  STcParams r;
  if (!s.again) cycle.log(QStringLiteral("进行界面参数初始化......"));
  // Asked again while acquiring: its failures go by the rule of runs.
  const auto failed = [&](const QString& text) { s.again ? cycle.fail(text) : cycle.log(text); };
  // Each register on its own; a refused one has no value and the reading goes on. A page that
  // closes meanwhile ends the reading.
  const auto read = [&](int32_t reg, const char* failure, auto&& take) {
    uint16_t value = 0;
    if (cycle.stopping()) return;
    if (QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, reg, 1, &value)) take(value);
    else failed(Utf8(failure));
  };
  int32_t time = 0;
  if (!cycle.stopping() && s.safeTime) {
    if (kiv::ReadSafeTime(s.handle, s.address, kSafeTimeRow, &time)) r.safeTime = time;
    else failed(QStringLiteral("获取安全通信时间失败！"));
  }
  if (s.enables) read(kEnableReg, "获取AI通道使能状态失败！", [&](uint16_t v) {
    TcArray<uint16_t> enables{};
    // Bit ch of the register belongs to channel ch: 0x0005 switches on channels 0 and 2. Entries
    // past the channel count stay 0.
    for (int ch = 0; ch < s.channels; ++ch) enables[size_t(ch)] = (v >> ch) & 1;
    r.enables = enables;
  });
  if (s.range) read(kRangeReg, "获取AI通道量程失败！", [&](uint16_t v) { r.range = v; });
  if (s.convertMode) read(kConvertReg, "获取数据转换方式失败！", [&](uint16_t v) { r.convertMode = v; });
  if (s.adcRate) read(kAdcRateReg, "获取ADC采样速率失败！", [&](uint16_t v) { r.adcRate = v; });
  return r;
}

// One cycle of the acquisition worker. The result is good only if the codes and, where wanted, the
// burnout flags both arrived. Settings read on the way travel in r.params even when the reading
// itself fails.
STcReading ReadSample(const STcReadSnapshot& s, kiv::WorkerCycle& cycle) {
  STcReading r;
  // The page clears this flag from its own thread once it holds every setting. The list in
  // s.missing was fixed at Start, so a setting obtained meanwhile may be asked for again;
  // TakeParams ignores such repeats.
  if (s.asking && s.asking->load()) r.params = ReadParams(s.missing, cycle);
  r.ok = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, kCodesInput, s.channels, r.codes.data()) != 0;
  if (!r.ok) {
    cycle.fail(QStringLiteral("数据读取失败!"));
    return r;
  }
  // Stamped right after the codes arrive, so the time of a slow burnout read is not added to it.
  r.time = QDateTime::currentDateTime();
  // The flags decide between a temperature and the open mark: a reading without them is none.
  if ((!s.readBurnout || s.readBurnout->load()) &&
      !QMR8642K_ReadCoils(s.handle, s.address, kBurnoutCoil, s.channels, r.burnout.data())) {
    // The codes did arrive, but ok is withdrawn so that TakeReading makes no value from them.
    r.ok = false;
    cycle.fail(QStringLiteral("获取断偶状态失败!"));
    return r;
  }
  // The lambda refers to the local r, so the call has to finish before this function returns.
  // Setting handedOver afterwards makes the row callback skip this reading, which would otherwise
  // be recorded and plotted twice. Failed readings return earlier and reach the page through that
  // callback.
  if (s.handOver) {
    kiv::runOnUiThread([&] { s.handOver(r); });
    r.handedOver = true;
  }
  return r;
}

// Each format must match its argument list, seven integers with milliseconds and six without,
// because asprintf reads them by the format alone.
QString RowTime(const QDateTime& t, bool milliseconds) {
  const QDate d = t.date();
  const QTime h = t.time();
  if (milliseconds)
    return QString::asprintf(kTimeFormatMs, d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second(),
                             h.msec());
  return QString::asprintf(kTimeFormat, d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second());
}

}  // namespace tc_input_page
}  // namespace

namespace kiv::tc_input {

void FormatChannelValues(const TcArray<uint16_t>& codes, const TcArray<uint8_t>& burnout, const TcArray<int>& showType,
                         const STcConversion& c, TcArray<float>& values, TcArray<QString>& texts) {
  using namespace tc_input_page;
  for (size_t i = 0; i < size_t(c.channels); ++i) {
    if (burnout[i] == 1) {  // the curve shows the mark the box shows, not a temperature
      texts[i] = Utf8(kBurnoutText);
      values[i] = kBurnoutValue;
      continue;
    }
    // The code is shown unsigned, so 0xFFFF reads 65535, and values[i] is not written.
    if (showType[i] == kShowRaw) {
      texts[i] = QString::asprintf("%d", int(codes[i]));
      continue;
    }
    // Direct mode sends signed tenths: code 253 gives 25.3, and 0xFF9C is -100 as a signed value
    // and gives -10.0. In the other modes the code is an unsigned position on the 0 to 65535
    // scale, turned into a value by the custom limits or by the range code.
    if (c.convertMode == kDirect)
      values[i] = float(int16_t(codes[i]) / 10.0);
    else if (showType[i] == kShowCustom)
      values[i] = RawToValue(c.deviceType, uint32_t(c.range), codes[i], kFullScale, c.max, c.min, 0);
    else
      values[i] = ConvertTcCodeToTemp(codes[i], c.range);
    texts[i] = QString::asprintf("%0.1f", double(values[i]));
  }
}

}  // namespace kiv::tc_input

// The row's channel count is clamped because it bounds the loops over the fixed-size channel
// arrays.
CTcInputPage::CTcInputPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_nChannels(std::clamp(row.channels.ai, 0, kiv::tc_input::kMaxTcChannels)) {}

CTcInputPage::~CTcInputPage() = default;

// A model without a device type of its own, marked by 0, uses the code of its page row.
uint32_t CTcInputPage::DeviceType() const { return m_Model.deviceType ? m_Model.deviceType : Row()->code; }

// ---- start-up ----

// The plain dialog initialisation: no watchdog tooltip of the page base (1354 is the export here).
bool CTcInputPage::OnInitDialog() {
  using namespace tc_input_page;
  // Without a port neither panels nor workers are made, so m_pAcqThread stays null and code that
  // can run later has to test it.
  if (!FindPort()) {
    kiv::messageBox(this, QStringLiteral("未找到设备信息，操作无效。"), QStringLiteral("Kiv"));
    return false;
  }
  CreatePanels();
  // State 0 fills the range and rate boxes, so it must come before the settings arrive and are
  // selected in them.
  SetControlState(0);
  m_pInitThread = std::make_unique<ParamReader>(this, kiv::WorkerMode::Once, ReadParams);
  m_pInitThread->onRow([this](const STcParams& r) { TakeParams(r); });
  m_pAcqThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Paced, ReadSample);
  m_pAcqThread->setDisplayThrottle(m_Model.showThrottleMs);  // shown only while the page is
  m_pAcqThread->onRow([this](const STcReading& r) {
    if (!r.handedOver) TakeReading(r);
  });
  // Ignores its argument: the row callback or the hand-over has already stored the reading in the
  // page, and this draws what is stored.
  m_pAcqThread->onResult([this](const STcReading&) { OnShowData(); });
  kiv::BeginReading(this);  // until the settings are shown
  m_pInitThread->start({.handle = Handle(), .address = m_nAddress, .channels = Channels(), .adcRate = m_Model.adcRate});
  return true;
}

void CTcInputPage::CreatePanels() {
  using namespace tc_input_page;
  m_pWaveForm = new CDialogWaveForm(Channels(), 0, 0, kWaveRawMax, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  PlaceInFrame(m_pWaveForm, kWaveFrame);
  m_pSaveCsv = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pSaveCsv->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pSaveCsv, kRecorderFrame);
}

// Adding the panel to the layout makes the frame its Qt parent, which then destroys it. The frame
// must already have a layout.
void CTcInputPage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

// A setting held before (read, or accepted by the module) keeps its value; a pass asked again
// that brings nothing new draws nothing.
void CTcInputPage::TakeParams(const kiv::tc_input::STcParams& r) {
  const bool again = m_bParamsShown;
  const auto fills = [](const auto& held, const auto& got) { return !held && got.has_value(); };
  // Worked out before anything is taken, because taking fills the held values and would make every
  // setting look old.
  const bool fresh = fills(m_SafeTime, r.safeTime) || fills(m_Enables, r.enables) || fills(m_Range, r.range) ||
                     fills(m_ConvertMode, r.convertMode) || fills(m_AdcRate, r.adcRate);
  // The first pass goes on even when every read failed, so the page still leaves its start-up
  // state and EndReading is reached.
  if (again && !fresh) return;
  // Channels whose enables are not known are all shown and recorded: the reading has them all.
  const auto take = [](auto& held, const auto& got) {
    if (!held) held = std::decay_t<decltype(held)>::FromOptional(got);
  };
  take(m_SafeTime, r.safeTime);
  take(m_Enables, r.enables);
  take(m_Range, r.range);
  take(m_ConvertMode, r.convertMode);
  take(m_AdcRate, r.adcRate);
  OnParamsRead();
  m_bParamsShown = true;
  kiv::EndReading(this);
  if (!again) Log(QStringLiteral("结束界面初始化......"));
}

// The ADC rate counts only for models that have one; otherwise the worker would ask for ever for a
// setting that never comes.
bool CTcInputPage::ParamsComplete() const {
  return m_SafeTime && m_Enables && m_Range && m_ConvertMode && (!m_Model.adcRate || m_AdcRate);
}

// Also reached by WM_PAGE_PARAMS_READ. The range limits are refreshed first because the wave range
// at the end is built from them.
LRESULT CTcInputPage::OnParamsRead() {
  using namespace tc_input_page;
  ShowSafeTimeRead();
  ShowEnables();
  for (int ch = 0; ch < Channels(); ++ch) {
    if (Enabled(ch)) RefreshRangeLimits(ch);
    ShowUnit(ch);
  }
  ShowRangeBox();
  ShowSetting(kConvertMode, m_ConvertMode);
  if (m_Model.adcRate) ShowSetting(kAdcRate, m_AdcRate);
  // Settings can arrive during a run; state 2 then keeps Start locked and Stop available.
  SetControlState(m_bAcquiring ? 2 : 1);
  UpdateWaveRange(true);
  return 0;
}

// A range not read has no unit.
void CTcInputPage::RefreshRangeLimits(int nChannel) {
  if (!m_Range) {
    m_strUnit[size_t(nChannel)].clear();
    return;
  }
  // The limits are one pair for the whole page, while the unit is kept per channel.
  GetRangeLimits(uint32_t(m_Range.Value()), m_fRangeMin, m_fRangeMax, m_strUnit[size_t(nChannel)]);
}

void CTcInputPage::ShowSafeTimeRead() {
  using namespace tc_input_page;
  kiv::ShowRead(this, kSafeTime, m_SafeTime.Map([](int32_t t) { return QString::asprintf("%d", int(t)); }));
}

// A code no row has, or a range not read, selects nothing.
void CTcInputPage::ShowRangeBox() {
  using namespace tc_input_page;
  kiv::ShowRead(this, kRange, m_Range.Map([this](int32_t code) { return TcRangeIndex(m_Model.ranges, code); }));
}

// 0 start-up, 1 parameters read, 2 acquiring, 3 stopped.
void CTcInputPage::SetControlState(int nState) {
  using namespace tc_input_page;
  // Settings can be edited in states 1 and 3; start-up and a running acquisition lock them.
  const bool idle = nState == 1 || nState == 3;
  for (int id : {kStart, kInterval, kSetSafeTime, kConvertMode, kCopyEnableAll, kExport, kImport, kDataFormat,
                 kRestoreDisplay})
    kiv::enableItem(this, id, idle);
  // Enables the page has not read are not changed (a box or copy would write the unread ones).
  kiv::enableItem(this, kCopyEnableAll, idle && m_Enables);
  if (CopiesHighHalf()) kiv::enableItem(this, kCopyEnableHigh, idle && m_Enables);
  for (int id : kChecks) kiv::enableItem(this, id, idle && m_Enables);
  kiv::enableItem(this, kStop, nState == 2);
  kiv::enableItem(this, kRange, idle && !m_Model.rangeLocked);
  // States 0 and 1 leave the rate box as it is; 2 locks it and 3 frees it.
  if (m_Model.adcRate && nState >= 2) kiv::enableItem(this, kAdcRate, nState == 3);
  // What follows is one-time filling of boxes and tooltips, done at start-up.
  if (nState != 0) return;
  kiv::setItemText(this, kInterval, QString::number(kIntervalStart));
  if (m_Model.burnoutOption) kiv::setCheck(this, kReadBurnout, kiv::BST_CHECKED);
  for (int ch = 0; ch < Channels(); ++ch) kiv::setItemText(this, kFirstUnit + ch, QString());
  QComboBox* range = kiv::comboItem(this, kRange);
  range->clear();
  // Each row carries its range code, so the module's code need not equal the row's position.
  for (const STcRange& r : m_Model.ranges) kiv::addComboItem(range, Utf8(r.caption), r.code);
  kiv::setComboSelection(range, -1);
  if (m_Model.adcRate) {
    QComboBox* adc = kiv::comboItem(this, kAdcRate);
    adc->clear();
    // These rows are added without a code, so a rate is known by its place in the list and the
    // order matters.
    for (const char* rate : {"500 sps", "330 sps", "250 sps", "200 sps", "160 sps", "100 sps", "50 sps", "42 sps",
                             "16 sps", "2 sps"})
      kiv::addComboItem(adc, Utf8(rate));
    kiv::setComboSelection(adc, -1);
  }
  m_ToolTip.Create(this);
  m_ToolTip.Activate(true);
  m_ToolTip.AddTool(kiv::item(this, kCopyEnableAll), QStringLiteral("通道采样使能状态向下复制(AI0~AI15)"));
  if (CopiesHighHalf())
    m_ToolTip.AddTool(kiv::item(this, kCopyEnableHigh), QStringLiteral("通道采样使能状态向下复制(AI8~AI15)"));
  for (int id : {kCopyEnableAll, kCopyEnableHigh})
    if (auto* b = kiv::itemAs<QPushButton>(this, id)) b->setIcon(kiv::standardIcon(QStyle::SP_ArrowDown));
}

// ---- acquisition ----

QString CTcInputPage::CsvHeader() const {
  // Needs m_Columns fixed beforehand. Channel 3 with the unit °C gives "AI3(°C)"; with the range
  // unread the brackets stay empty.
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch : m_Columns.Channels())
    header += PadCsvField(QStringLiteral("AI%1(%2)").arg(ch).arg(m_strUnit[size_t(ch)]));
  return header;
}

kiv::Acquisitions CTcInputPage::GetAcquisitions() {
  using namespace tc_input_page;
  return {{.edit = kInterval, .start = kStart, .stop = kStop, .rule = kIntervalRule}};
}

// Each reading first asks again for what the start-up could not read, until the page holds it. The
// recorded columns are the channels on (all, while the enables are not known) at Start.
void CTcInputPage::OnBnClickedStart() {
  using namespace tc_input_page;
  m_nReadInterval = TakeInterval(kInterval, kIntervalRule, m_nReadInterval);
  if (m_pWaveForm) m_pWaveForm->ClearData();
  m_Value.fill(kiv::ReadText());  // nothing of an earlier run
  ShowValues();
  SetControlState(2);
  // Fixed before the header is built from it, and kept for the whole run so that each row matches
  // that header.
  m_Columns.Fix(Channels(), [this](int ch) { return Enabled(ch) != 0; });
  if (m_pSaveCsv) m_pSaveCsv->SetHeader(CsvHeader(), 1, CSaveFile::kSingle);
  // Both flags are set before the worker starts: TakeReading drops readings while m_bAcquiring is
  // false, and the worker reads m_bAsking in its first cycle.
  m_bAcquiring = true;
  m_bAsking = !ParamsComplete();
  m_pAcqThread->setInterval(m_nReadInterval);
  // Most fields are copies taken now, but readBurnout and asking point at page members, so changes
  // reach the running worker. The worker must therefore be stopped before the page is destroyed.
  STcReadSnapshot snapshot{.handle = Handle(), .address = m_nAddress, .channels = Channels(),
                           .readBurnout = m_Model.burnoutOption ? &m_bReadBurnout : nullptr, .handOver = {},
                           .missing = {.handle = Handle(), .address = m_nAddress, .channels = Channels(),
                                       .adcRate = m_Model.adcRate && !m_AdcRate, .again = true,
                                       .safeTime = !m_SafeTime, .enables = !m_Enables,
                                       .range = !m_Range, .convertMode = !m_ConvertMode},
                           .asking = &m_bAsking};
  // For these models the worker passes each good reading to the page itself, before its cycle
  // ends.
  if (m_Model.rowsBeforeNextReading) snapshot.handOver = [this](const STcReading& r) { TakeReading(r); };
  m_pAcqThread->start(std::move(snapshot));
}

void CTcInputPage::OnBnClickedStop() {
  if (m_pSaveCsv) m_pSaveCsv->SetHeader(QString(), 1, CSaveFile::kSingle);
  // Cleared before the worker is stopped, so a reading delivered during the stop is ignored. The
  // last values stay on the page until the next Start.
  m_bAcquiring = false;
  m_pAcqThread->stop();
  SetControlState(3);
}

// Every reading: values and texts, a CSV row while recording (before the waveform gets it) and a
// waveform sample. A failed reading gives no row and no sample, and the values are not read again.
void CTcInputPage::TakeReading(const kiv::tc_input::STcReading& r) {
  using namespace tc_input_page;
  if (!m_bAcquiring) return;
  // Settings are taken first, and even from a failed reading, so a range that arrives with this
  // reading already serves to convert it.
  if (r.params) {
    TakeParams(*r.params);
    m_bAsking = !ParamsComplete();
  }
  m_Value.fill(kiv::ReadText());  // a failed reading, or one the page cannot convert: not read
  if (!r.ok) return;
  ++m_nReadings;
  if (!m_Range || !m_ConvertMode) return;  // no value without the range and the mode
  m_wCode = r.codes;
  m_byBurnout = r.burnout;
  FormatChannelValues(m_wCode, m_byBurnout, m_nShowType,
                      {.channels = Channels(), .convertMode = m_ConvertMode.Value(), .range = m_Range.Value(),
                       .max = m_fRangeMax, .min = m_fRangeMin, .deviceType = DeviceType()},
                      m_fValue, m_strValue);
  for (size_t i = 0; i < size_t(Channels()); ++i) m_Value[i] = kiv::ReadText::Of(m_strValue[i], r.time);
  if (m_pSaveCsv && m_pSaveCsv->IsRecording()) OnSaveTcRow(r.time);
  if (!m_pWaveForm) return;
  if (m_ConvertMode.Value() == kDirect) {
    // Direct mode's codes are signed tenths of a degree.
    TcArray<int16_t> tenths;
    // 0xFF9C becomes -100, that is -10.0 degrees, where an unsigned sample would be 65436. The
    // whole array is filled, since it starts uninitialised and is passed on as a bare pointer.
    for (size_t i = 0; i < tenths.size(); ++i) tenths[i] = int16_t(m_wCode[i]);
    m_pWaveForm->AddSamplesI16(m_fValue.data(), tenths.data());
  } else {
    m_pWaveForm->AddSamplesU16(m_fValue.data(), m_wCode.data());
  }
}

void CTcInputPage::OnSaveTcRow(const QDateTime& time) {
  using namespace tc_input_page;
  CRecordRow row(RowTime(time, m_Model.rowsBeforeNextReading));
  // A channel switched off during the run still gets its field, as an unread one, so later columns
  // do not shift.
  for (int ch : m_Columns.Channels()) row.Field(Enabled(ch) ? m_Value[size_t(ch)] : kiv::ReadText());
  if (const QString line = row.Line(); !line.isEmpty()) m_pSaveCsv->WriteLine(line, 1, CSaveFile::kSingle);
}

LRESULT CTcInputPage::OnShowData() {
  using namespace tc_input_page;
  ++m_nShown;
  ShowValues();
  if (m_pWaveForm) m_pWaveForm->RedrawSeries();
  return 0;
}

// A channel off shows nothing.
void CTcInputPage::ShowValues() {
  using namespace tc_input_page;
  for (int ch = 0; ch < Channels(); ++ch)
    kiv::ShowRead(this, kValues[ch], Enabled(ch) ? m_Value[size_t(ch)] : kiv::ReadText());
}

// Also stores the first enabled channel in m_nFirstEnabled, which is left unchanged when the
// result is false.
bool CTcInputPage::AnyChannelEnabled() {
  for (int ch = 0; ch < Channels(); ++ch)
    if (Enabled(ch)) {
      m_nFirstEnabled = ch;
      return true;
    }
  return false;
}

void CTcInputPage::UpdateWaveRange(bool bWithEnables) {
  using namespace tc_input_page;
  if (!m_pWaveForm) return;
  if (bWithEnables)
    for (int ch = 0; ch < Channels(); ++ch) {
      if (m_Enables) m_pWaveForm->EnableChannel(ch, Enabled(ch) != 0);
      else m_pWaveForm->ShowChannelUnread(ch, true);
    }
  // A conversion mode not yet read is treated as linear.
  const bool direct = m_ConvertMode.ValueOr(kLinear) == kDirect;
  const bool sameType = std::all_of(m_nShowType.begin(), m_nShowType.begin() + Channels(),
                                    [&](int t) { return t == m_nShowType[0]; });
  // With zero channels the comparison is true, but AnyChannelEnabled is false, so the raw branch
  // is taken.
  if (sameType && AnyChannelEnabled()) {
    const int type = m_nShowType[size_t(m_nFirstEnabled)];
    m_WaveRange = {.nMode = type, .nReserved1 = m_Range.ValueOr(0), .nReserved2 = int32_t(DeviceType()),
                   .fMax = m_fRangeMax, .fMin = m_fRangeMin};
    // Raw direct codes are tenths, so the limits are scaled by ten and widened by 10 codes, one
    // degree: 0 to 1000 becomes -10 to 10010.
    if (direct && type == kShowRaw) {
      m_WaveRange.fMax = m_fRangeMax * 10 + 10;
      m_WaveRange.fMin = m_fRangeMin * 10 - 10;
    }
  } else {
    // With mixed display types, or no channel on, the axis falls back to raw codes. Outside direct
    // mode just the mode changes and the other fields keep their earlier contents.
    m_WaveRange.nMode = kShowRaw;
    if (direct)
      m_WaveRange = {.nMode = kShowRaw, .nReserved1 = 0, .nReserved2 = 0, .fMax = m_fRangeMax * 10 + 10,
                     .fMin = m_fRangeMin * 10 - 10};
  }
  // The message is posted with an address, so the range has to be a member that outlives this
  // call.
  kiv::postMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// Shown again while acquiring: one refresh. The page base shows the worker's latest reading; a
// run without one yet is sent the show message.
void CTcInputPage::OnShowWindowPostRefresh(bool bShow) {
  const bool shownByWorker = m_pAcqThread && m_pAcqThread->latest().has_value();
  kiv::ShowWindowWithData(this, bShow, m_bVisible, m_bAcquiring && !shownByWorker, 0, 0);
}

void CTcInputPage::showEvent(QShowEvent* event) {
  CBaseDlgClass::showEvent(event);
  OnShowWindowPostRefresh(true);
}

void CTcInputPage::hideEvent(QHideEvent* event) {
  CBaseDlgClass::hideEvent(event);
  OnShowWindowPostRefresh(false);
}

LRESULT CTcInputPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // wParam carries a pointer, so the sender must keep the formats alive until the handler
    // returns.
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

bool CTcInputPage::DestroyWindow() {
  // The order matters: late readings are refused first, then the workers end, then the recording
  // is closed with no writer left, and the base destroys the window last.
  m_bAcquiring = false;
  StopWorkers();
  if (m_pSaveCsv && m_pSaveCsv->IsRecording()) m_pSaveCsv->StopRecording();
  return CBaseDlgClass::DestroyWindow();
}
