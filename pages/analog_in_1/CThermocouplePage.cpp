#include "pages/analog_in_1/CThermocouplePage.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/ReadForm.h"
#include "pages/base/RecordedRow.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
namespace thermocouple_page {

using namespace kiv::analog_in_1;

constexpr int32_t kWaveRawMax = 65535;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The range codes of the channels whose code is not in `held` (shared: channel 0's read once, for
// all).
TcCodes ReadRangeCodes(int32_t handle, int32_t address, int channels, bool shared, const TcCodes& held) {
  TcCodes read;
  if (shared) {
    if (held[0]) return read;
    int32_t code = 0;
    read.fill(kiv::FromCall(QMR8642K_GetModeAD(handle, address, &code, 0), code));
    return read;
  }
  for (int c = 0; c < channels; ++c) {
    if (held[size_t(c)]) continue;
    int32_t code = 0;
    read[size_t(c)] = kiv::FromCall(QMR8642K_GetModeAD(handle, address, &code, c), code);
  }
  return read;
}

kiv::ReadValue<TcFlags> ReadEnables(int32_t handle, int32_t address, int channels) {
  TcFlags enables{};
  return kiv::FromCall(QMR8642K_GetDeviceADStatus(handle, address, channels, enables.data()), enables);
}

kiv::ReadValue<int32_t> ReadSafeTime(int32_t handle, int32_t address) {
  int32_t time = 0;
  return kiv::FromCall(QMR8642K_GetDevSafeTime(handle, address, &time), time);
}

// The AD-enable and shared-type modules are not asked who they are.
bool AsksIdentity(const STcInitSnapshot& s) { return !s.adChannelEnable && !s.sharedInputType; }
// A module that did not say who it is is asked all the same: one refused read stops no other.
bool Calibrates(const STcInitSnapshot& s, const kiv::ReadValue<STcIdentity>& info) {
  return !info || info.Value().firmware >= s.calibrationFirmware;
}
bool AsksFactors(const STcInitSnapshot& s, const kiv::ReadValue<STcIdentity>& info) {
  return AsksIdentity(s) && (s.kbReadAlways || Calibrates(s, info));
}
bool AsksCalibrationSwitch(const STcInitSnapshot& s, const kiv::ReadValue<STcIdentity>& info) {
  return AsksIdentity(s) && s.readSecondaryCal && Calibrates(s, info);
}

STcInitResult ReadStartUp(const STcInitSnapshot& s, kiv::WorkerCycle& cycle) {
  STcInitResult r;
  const bool waits = s.address == 2;
  if (waits && s.address2Wait == TcAddress2Wait::BeforeInfo && !cycle.pause(tc::kAddress2WaitMs)) return r;
  if (s.sharedInputType) {  // channel 0's input type stands for all
    r.codes = ReadRangeCodes(s.handle, s.address, kTcChannels, true, {});
    return r;
  }
  if (s.adChannelEnable) {
    r.enables = ReadEnables(s.handle, s.address, s.channels);
    r.codes = ReadRangeCodes(s.handle, s.address, s.channels, false, {});
    r.safeTime = ReadSafeTime(s.handle, s.address);
    return r;
  }
  _QMR8642K_DEVICE_INFO info{};
  const int32_t infoRead = QMR8642K_GetDeviceInfo(s.handle, s.address, &info);
  r.info = kiv::FromCall(infoRead, STcIdentity{.suffix = info.nModelSuffix, .firmware = info.nFirmwareVersion});
  if (waits && s.address2Wait == TcAddress2Wait::AfterInfo && !cycle.pause(tc::kAddress2WaitMs)) return r;
  if (AsksFactors(s, r.info)) {
    std::array<float, 2 * kTcChannels> kb{};
    r.kb = kiv::FromCall(
        QMR8642K_ReadMultiRegsFloat32(s.handle, s.address, tc::kKBRegister, int32_t(kb.size()), kb.data()), kb);
  }
  if (AsksCalibrationSwitch(s, r.info)) {
    uint16_t cal = 0;
    const int32_t read = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, tc::kSecondaryCalRegister, 1, &cal);
    r.cal = kiv::FromCall(read, cal != 0);
  }
  r.codes = ReadRangeCodes(s.handle, s.address, kTcChannels, false, {});
  return r;
}

QString LocalTimeText(const char* format) {
  const QDateTime now = QDateTime::currentDateTime();
  return QString::asprintf(format, now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                           now.time().minute(), now.time().second());
}

kiv::ReadValue<TcFlags> ReadBreaks(const STcTickSnapshot& s, kiv::WorkerCycle& cycle) {
  TcFlags broken{};
  const auto read = kiv::FromCall(QMR8642K_GetDeviceDI(s.handle, s.address, broken.data(), s.channels), broken);
  if (!read && s.stateFailure) cycle.fail(QString::fromUtf8(s.stateFailure));
  return read;
}

STcTickResult ReadTick(const STcTickSnapshot& s, kiv::WorkerCycle& cycle) {
  STcTickResult r;
  r.run = s.run;
  r.codes = ReadRangeCodes(s.handle, s.address, s.channels, s.sharedInputType, s.codes);
  if (s.adChannelEnable && !s.enables) r.enables = ReadEnables(s.handle, s.address, s.channels);
  if (s.adChannelEnable && !s.safeTime) r.safeTime = ReadSafeTime(s.handle, s.address);
  if (s.stateFirst) r.broken = ReadBreaks(s, cycle);
  std::array<int32_t, kTcChannels> raw{};
  r.raw = kiv::FromCall(QMR8642K_ReadDeviceAD(s.handle, s.address, raw.data(), 0, s.channels - 1), raw);
  // Timer ticks and paced readings alike: a run of failures is one row, its end another.
  if (!r.raw && s.readFailure) cycle.fail(QString::fromUtf8(s.readFailure));
  if ((!r.raw && s.readFailure) || !s.readState || s.stateFirst) return r;  // a logged failure ends the reading
  r.broken = ReadBreaks(s, cycle);
  return r;
}

}  // namespace thermocouple_page
}  // namespace

CThermocouplePage::CThermocouplePage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model), m_nInterval(model.intervalMs) {}

// A refused text keeps the interval in force, at first the one the edit starts with.
kiv::SIntervalRule CThermocouplePage::IntervalRule() const {
  kiv::SIntervalRule rule = m_Model.interval;
  rule.firstMs = m_Model.intervalMs;
  return rule;
}

CThermocouplePage::~CThermocouplePage() = default;

int CThermocouplePage::Channels() const { return std::min(Row()->channels.ai, kiv::analog_in_1::kTcChannels); }


// ---- start-up ----

bool CThermocouplePage::OnInitDialog() {
  using namespace thermocouple_page;
  if (m_Model.adChannelEnable)
    ShowAdEnables();
  else
    for (int c = 0; c < Channels(); ++c) kiv::setCheck(this, tc::kChecks[c], kiv::BST_CHECKED);
  StoreEnables();
  m_pReader = std::make_unique<kiv::PageWorker<STcTickSnapshot, Tick>>(this, kiv::WorkerMode::Armed, ReadTick);
  m_pReader->onRow([this](const Tick& r) { TakeTick(r); });
  if (Paced()) {
    m_pReader->setDisplayThrottle(tc::kShowThrottleMs);
    m_pReader->onResult([this](const Tick& r) {
      if (r.run == m_nRun && m_bAcquiring) ShowTexts();
    });
  }
  auto* copyEnable = kiv::itemAs<QPushButton>(this, tc::kCopyEnable);
  auto* copyRange = kiv::itemAs<QPushButton>(this, tc::kCopyRange);
  if (copyEnable && m_Model.copyTips) copyEnable->setToolTip(QStringLiteral("采样使能向下复制"));
  if (copyRange && m_Model.copyTips) copyRange->setToolTip(QStringLiteral("量程向下复制"));
  kiv::setComboSelection(kiv::comboItem(this, tc::kDisplayType), 0);
  kiv::setItemText(this, tc::kInterval, QString::number(m_Model.intervalMs));
  kiv::enableItem(this, tc::kStop, false);
  // Nothing the module decides is usable until its start-up read has arrived.
  kiv::enableItem(this, tc::kStart, false);
  if (!FindPort()) return false;
  m_pInit = std::make_unique<kiv::PageWorker<STcInitSnapshot, Init>>(this, kiv::WorkerMode::Once, ReadStartUp);
  m_pInit->onRow([this](const Init& r) { OnInitRead(r); });
  kiv::BeginReading(this);  // until the module's settings are shown
  m_pInit->start(InitSnapshot());
  return true;
}

kiv::analog_in_1::STcInitSnapshot CThermocouplePage::InitSnapshot() const {
  return {.handle = Handle(), .address = m_nAddress, .calibrationFirmware = m_Model.firmwareCalibration,
          .kbReadAlways = m_Model.kbReadAlways, .readSecondaryCal = m_Model.readSecondaryCal,
          .adChannelEnable = m_Model.adChannelEnable, .sharedInputType = m_Model.sharedInputType,
          .channels = Channels(), .address2Wait = m_Model.address2Wait};
}

bool CThermocouplePage::FirmwareAtLeast(int32_t gate) const {
  return gate <= 0 || m_Firmware.Map([gate](int32_t firmware) { return firmware >= gate; }).ValueOr(false);
}

void CThermocouplePage::OnInitRead(const Init& r) {
  using namespace thermocouple_page;
  const STcInitSnapshot asked = InitSnapshot();
  if (m_Model.adChannelEnable) TakeAdEnables(r);
  if (AsksIdentity(asked) && !r.info) {
    Log(QStringLiteral("获取设备信息失败"));
    kiv::messageBox(this, QStringLiteral("获取设备信息失败，或将引起不可预计问题。"), QStringLiteral("Kiv"));
  }
  TakeIdentity(r.info);
  MakePanels();
  if (r.kb) {
    for (int c = 0; c < kChannels; ++c) {
      kiv::known::Take<&SAnalogChannelParam::fK>(m_Params[size_t(c)], r.kb.Value()[size_t(2 * c)]);
      kiv::known::Take<&SAnalogChannelParam::fB>(m_Params[size_t(c)], r.kb.Value()[size_t(2 * c + 1)]);
    }
  } else if (AsksFactors(asked, r.info)) {
    Log(QStringLiteral("读取KB值失败"));
  }
  if (r.cal)
    ShowSecondaryCalibration(r.cal.Value());
  else if (AsksCalibrationSwitch(asked, r.info))
    Log(QStringLiteral("读取二次校准使能失败"));
  TakeRangeCodes(r.codes);
  // Values of a channel whose range was not read show empty; each reading reads the range again.
  if (!std::all_of(r.codes.begin(), r.codes.begin() + Channels(), [](const auto& code) { return code.IsRead(); }))
    Log(m_Model.sharedInputType ? QStringLiteral("读取输入类型失败") : QStringLiteral("读取输入量程失败"));
  kiv::enableItem(this, tc::kStart, true);
  m_bInitialised = true;
  UpdateWaveChannels(!m_Model.waveRangeOnly);
  kiv::EndReading(this);
}

void CThermocouplePage::TakeIdentity(const kiv::ReadValue<kiv::analog_in_1::STcIdentity>& info) {
  using namespace thermocouple_page;
  m_Firmware = info.Map([](const STcIdentity& id) { return id.firmware; });
  m_W = AsksIdentity(InitSnapshot()) ? info.Map([](const STcIdentity& id) { return id.suffix == kSuffixW; })
                                     : kiv::ReadOf(false);
  // The model text names the row's model while the variant is not known.
  m_strModel = Utf8(Row()->model) + (IsW() ? QStringLiteral("W") : QString());
  kiv::setItemText(this, tc::kTitle, TitleText());
  if (!m_Model.adChannelEnable)
    for (int id : {tc::kSecondaryCal, tc::kOffsetCal, tc::kTwoPointCal})
      kiv::enableItem(this, id, FirmwareAtLeast(m_Model.firmwareCalibration));
}

void CThermocouplePage::AsksIdentityAgain() {
  using namespace thermocouple_page;
  if (!AsksIdentity(InitSnapshot()) || m_W) return;
  _QMR8642K_DEVICE_INFO info{};
  if (!QMR8642K_GetDeviceInfo(Handle(), m_nAddress, &info)) {
    Log(QStringLiteral("获取设备信息失败"));
    return;
  }
  TakeIdentity(kiv::ReadOf(STcIdentity{.suffix = info.nModelSuffix, .firmware = info.nFirmwareVersion}));
}

// Recorder and waveform take the model text of the identity read (the file name carries the variant).
void CThermocouplePage::MakePanels() {
  using namespace thermocouple_page;
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pRecorder, m_Model.recorderFrame);
  if (m_Model.waveform) {
    m_pWaveForm = new CDialogWaveForm(Channels(), 0, 0, kWaveRawMax, 1, m_strModel, 0);
    m_pWaveForm->SetContext(Context());
    m_pWaveForm->Create(CDialogWaveForm::IDD, this);
    PlaceInFrame(m_pWaveForm, m_Model.waveFrame);
  }
}

void CThermocouplePage::StoreEnables() {
  using namespace thermocouple_page;
  for (int c = 0; c < Channels(); ++c)
    m_bEnable[size_t(c)] = ChannelOn(c) ? 1 : 0;
}

bool CThermocouplePage::ChannelOn(int nChannel) {
  using namespace thermocouple_page;
  return kiv::isChecked(this, tc::kChecks[nChannel]) != kiv::BST_UNCHECKED;
}

// ---- acquisition ----

void CThermocouplePage::OnBnClickedStart() {
  using namespace thermocouple_page;
  m_nInterval = TakeInterval(tc::kInterval, IntervalRule(), m_nInterval);
  StoreEnables();
  m_RecordColumns.Fix(Channels(), [this](int c) { return m_bEnable[size_t(c)] != 0; });
  // A header naming units waits until the codes giving them are read; no row is written before it.
  m_bHeaderWaits = m_Model.headerUnits && !UnitsKnown();
  if (!m_bHeaderWaits) GiveHeader();
  if (m_pWaveForm) m_pWaveForm->ClearData();
  SetAcquiringControls(true);
  m_bAcquiring = true;
  ++m_nRun;
  m_bReady = 1;
  if (Paced()) {
    m_pReader->setInterval(m_nInterval);
    m_pReader->arm(TickSnapshot());
  } else {
    SetTimer(kAcquireTimer, unsigned(m_nInterval));
  }
}

void CThermocouplePage::GiveHeader() {
  // The channels of the Start, also for a header that waited for its units.
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int c : m_RecordColumns.Channels())
    header += PadCsvField(m_Model.headerUnits ? QStringLiteral("AI%1(%2)").arg(c).arg(HeaderUnit(c).ValueOr({}))
                                              : QStringLiteral("AI%1").arg(c));
  m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);
}

bool CThermocouplePage::UnitsKnown() const {
  for (int c = 0; c < Channels(); ++c)
    if (m_bEnable[size_t(c)] && !m_Range[size_t(c)]) return false;
  return true;
}

kiv::ReadText CThermocouplePage::HeaderUnit(int nChannel) const {
  return m_Range[size_t(nChannel)].Map([](int32_t code) {
    float mn = 0, mx = 0;
    QString unit;
    GetRangeLimits(uint32_t(code), mn, mx, unit);
    return unit;
  });
}

kiv::Acquisitions CThermocouplePage::GetAcquisitions() {
  using namespace thermocouple_page;
  return {{.edit = tc::kInterval, .start = tc::kStart, .stop = tc::kStop, .rule = IntervalRule(),
           .timer = Paced() ? std::nullopt : std::optional<unsigned>(kAcquireTimer)}};
}

kiv::analog_in_1::STcTickSnapshot CThermocouplePage::TickSnapshot() const {
  using namespace thermocouple_page;
  return {.handle = Handle(), .address = m_nAddress, .run = m_nRun, .readFailure = m_Model.readFailure,
          .stateFailure = m_Model.stateFailure, .channels = Channels(), .paced = Paced(),
          .readState = m_Model.breakRule != TcBreak::None, .stateFirst = m_Model.stateFirst,
          .codes = m_Range, .sharedInputType = m_Model.sharedInputType,
          .adChannelEnable = m_Model.adChannelEnable, .enables = m_AdEnables, .safeTime = m_SafeTime};
}

void CThermocouplePage::OnBnClickedStop() {
  using namespace thermocouple_page;
  m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
  SetAcquiringControls(false);
  m_bReady = 0;
  m_bAcquiring = false;
  ++m_nRun;
  if (Paced()) m_pReader->disarm();
  KillTimer(kAcquireTimer);
}

// The boxes of the AD-enable pages stay usable: they switch the module's channels.
void CThermocouplePage::SetAcquiringControls(bool acquiring) {
  using namespace thermocouple_page;
  for (int c = 0; c < Channels(); ++c) {
    kiv::enableItem(this, tc::kRanges[c], !acquiring);
    if (!m_Model.adChannelEnable) kiv::enableItem(this, tc::kChecks[c], !acquiring);
  }
  for (int id : {tc::kCopyEnable, tc::kCopyRange, tc::kFollowChannel0, tc::kInputType, tc::kInterval, tc::kStart})
    kiv::enableItem(this, id, !acquiring);
  kiv::enableItem(this, tc::kStop, acquiring);
}

void CThermocouplePage::OnTimer(unsigned id) {
  using namespace thermocouple_page;
  if (id != kAcquireTimer || !m_bReady || !m_pReader) return;
  m_bReady = 0;
  // A read of the previous run still on its way: this tick is skipped.
  if (!m_pReader->request(TickSnapshot())) m_bReady = 1;
}

// Every reading: texts and values kept, a waveform sample and, while recording, a CSV row. A timer
// page shows each reading; a paced page shows the texts on its throttled results.
void CThermocouplePage::TakeTick(const Tick& r) {
  using namespace thermocouple_page;
  if (r.run != m_nRun || !m_bAcquiring) return;  // read before a Stop
  ++m_nResultsShown;
  const bool codesRead = std::any_of(r.codes.begin(), r.codes.end(), [](const auto& code) { return code.IsRead(); });
  if (codesRead) {
    TakeRangeCodes(r.codes);
    UpdateWaveChannels(!m_Model.waveRangeOnly);
  }
  if (r.enables || r.safeTime) TakeAdSettings(r);
  // The paced readings go on asking only for what the page still lacks.
  if (Paced() && (codesRead || r.enables || r.safeTime)) m_pReader->arm(TickSnapshot());
  const bool recording = m_pRecorder->IsRecording();
  // The break flags decide between a reading and the break text: without them nothing is taken.
  const bool needsBreaks = m_Model.breakRule != TcBreak::None || m_Model.stateFirst;
  if (r.raw && (r.broken || !needsBreaks)) {
    m_nRaw = r.raw.Value();
    // A channel whose value this reading does not give (an open input, no range to convert with)
    // is a gap in the waveform, not its last value.
    m_fValue.fill(std::numeric_limits<float>::quiet_NaN());
    for (int c = 0; c < Channels(); ++c) m_Text[size_t(c)] = ChannelOn(c) ? ChannelText(c, r) : kiv::ReadText();
    // The columns of the Start's header; a channel switched off since gets an empty field.
    CRecordRow row(LocalTimeText(m_Model.timeFormat));
    if (recording)
      row.Columns(m_RecordColumns, [&](int c) -> std::optional<QString> {
        if (!ChannelOn(c)) return std::nullopt;
        return m_Text[size_t(c)]
            .Map([&](const QString& text) { return m_Model.csvWholeText ? text : text.section(QLatin1Char(' '), 0, 0); })
            .Optional();
      });
    if (Paced()) {
      if (m_pWaveForm) m_pWaveForm->AddSamplesI32(m_fValue.data(), m_nRaw.data());
    } else {
      ShowTexts();
      if (m_pWaveForm) m_pWaveForm->AddSamplesAndDraw(m_fValue.data(), m_nRaw.data());
    }
    if (m_bHeaderWaits && UnitsKnown()) {
      m_bHeaderWaits = false;
      GiveHeader();
    }
    if (recording && !m_bHeaderWaits) m_pRecorder->WriteLine(row.Line(), 1, CSaveFile::kSingle);
  } else {  // no reading the module gave: no value shown, drawn or recorded
    m_Text.fill(kiv::ReadText());
    if (!Paced()) ShowTexts();
  }
  m_bReady = 1;
}

void CThermocouplePage::ShowTexts() {
  using namespace thermocouple_page;
  for (int c = 0; c < Channels(); ++c) kiv::ShowRead(this, tc::kValues[c], m_Text[size_t(c)]);
  if (Paced() && m_pWaveForm) m_pWaveForm->RedrawSeries();
}

kiv::ReadText CThermocouplePage::ChannelText(int nChannel, const Tick& r) {
  using namespace thermocouple_page;
  using Raw = std::array<int32_t, kTcChannels>;
  const size_t i = size_t(nChannel);
  const bool open = r.broken.Map([i](const TcFlags& broken) { return broken[i] == 1; }).ValueOr(false);
  if (open && m_Model.breakRule == TcBreak::EveryChannel) return r.raw.Map([this](const Raw&) { return Utf8(m_Model.breakShown); });
  if (m_nDisplayType != 0) return r.raw.Map([i](const Raw& raw) { return QString::number(raw[i]); });
  // No range to convert with: no value.
  return kiv::Combine([&](const Raw& raw, int32_t code) { return EngineeringText(nChannel, raw[i], code, open); },
                      r.raw, m_Range[i]);
}

// Not read for a code the range table has no row for (it converts nothing).
kiv::ReadText CThermocouplePage::EngineeringText(int nChannel, int32_t raw, int32_t code, bool open) {
  using namespace thermocouple_page;
  const size_t i = size_t(nChannel);
  const bool tc = code >= kFirstTcCode && code <= kLastTcCode;
  QString text;
  const float value = m_Model.valueText == TcValueText::FineWithUnit
                          ? FormatRangeValueFine(uint32_t(code), unsigned(raw), text)
                          : FormatRangeValue(uint32_t(code), unsigned(raw), text);
  if (open && m_Model.breakRule == TcBreak::EveryChannelAtMaximum) {
    float mn = 0, mx = 0;
    QString unit;
    if (GetRangeLimits(uint32_t(code), mn, mx, unit)) m_fValue[i] = mx;  // the waveform draws the top
    return kiv::ReadOf(Utf8(m_Model.breakShown));
  }
  if (text.isEmpty()) return {};
  m_fValue[i] = value;
  if (m_Model.valueText == TcValueText::Decimals || m_Model.valueText == TcValueText::TwoDecimals)
    text = QString::asprintf(tc || m_Model.valueText == TcValueText::TwoDecimals ? "%.2f" : "%.3f", double(value));
  return kiv::ReadOf(open && tc ? Utf8(m_Model.breakShown) : text);
}

void CThermocouplePage::OnCbnSelchangeDisplayType() {
  using namespace thermocouple_page;
  m_nDisplayType = kiv::comboSelection(kiv::comboItem(this, tc::kDisplayType));
  if (!m_Model.waveRangeOnly) UpdateWaveChannels(true);
}

// ---- closing ----

bool CThermocouplePage::DestroyWindow() {
  killAllTimers();
  m_bAcquiring = false;
  m_bReady = 0;
  ++m_nRun;
  return CBaseDlgClass::DestroyWindow();
}
