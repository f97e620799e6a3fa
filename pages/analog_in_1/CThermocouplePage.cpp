#include "pages/analog_in_1/CThermocouplePage.h"

#include "pages/base/ReadingState.h"

#include "pages/analog_in_1/CQMR3444KB.h"
#include "pages/analog_in_1/CQMR3444_TwoPoint.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/ReadForm.h"
#include "pages/base/RecordedRow.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Event.h"
#include "platform/Form.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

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

namespace {
namespace thermocouple_page {

using namespace kiv::analog_in_1;

constexpr int32_t kWaveRawMax = 65535;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The range codes of the channels in mask (shared: channel 0's read once, for all), each with
// whether it was read.
void ReadRangeCodes(int32_t handle, int32_t address, int channels, bool shared, uint32_t mask,
                    std::array<int32_t, kTcChannels>& codes, std::array<bool, kTcChannels>& read) {
  if (shared) {
    read.fill(QMR8642K_GetModeAD(handle, address, &codes[0], 0) != 0);
    codes.fill(codes[0]);
    return;
  }
  for (int c = 0; c < channels; ++c)
    if (mask >> c & 1u) read[size_t(c)] = QMR8642K_GetModeAD(handle, address, &codes[size_t(c)], c) != 0;
}

STcInitResult ReadStartUp(const STcInitSnapshot& s, kiv::WorkerCycle& cycle) {
  STcInitResult r;
  const bool waits = s.address == 2;
  if (waits && s.address2Wait == TcAddress2Wait::BeforeInfo && !cycle.pause(tc::kAddress2WaitMs)) return r;
  if (s.sharedInputType) {
    r.infoOk = true;  // not asked who it is; channel 0's input type stands for all
    ReadRangeCodes(s.handle, s.address, kTcChannels, true, ~0u, r.codes, r.codesOk);
    return r;
  }
  if (s.adChannelEnable) {
    r.infoOk = true;  // these modules are not asked who they are
    r.enablesOk = QMR8642K_GetDeviceADStatus(s.handle, s.address, s.channels, r.enables.data()) != 0;
    ReadRangeCodes(s.handle, s.address, s.channels, false, ~0u, r.codes, r.codesOk);
    int32_t time = 0;
    r.safeTime = kiv::FromCall(QMR8642K_GetDevSafeTime(s.handle, s.address, &time), time);
    return r;
  }
  _QMR8642K_DEVICE_INFO info{};
  r.infoOk = QMR8642K_GetDeviceInfo(s.handle, s.address, &info) != 0;
  if (r.infoOk) {
    r.suffix = info.nModelSuffix;
    r.firmware = info.nFirmwareVersion;
  }
  if (waits && s.address2Wait == TcAddress2Wait::AfterInfo && !cycle.pause(tc::kAddress2WaitMs)) return r;
  // A module that did not say who it is is asked all the same: one refused read stops no other.
  const bool calibrates = !r.infoOk || r.firmware >= s.calibrationFirmware;
  r.kbRead = s.kbReadAlways || calibrates;
  if (r.kbRead)
    r.kbOk = QMR8642K_ReadMultiRegsFloat32(s.handle, s.address, tc::kKBRegister, int32_t(r.kb.size()),
                                          r.kb.data()) != 0;
  r.calRead = s.readSecondaryCal && calibrates;
  if (r.calRead)
    r.calOk = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, tc::kSecondaryCalRegister, 1, &r.cal) != 0;
  ReadRangeCodes(s.handle, s.address, kTcChannels, false, ~0u, r.codes, r.codesOk);
  return r;
}

QString LocalTimeText(const char* format) {
  const QDateTime now = QDateTime::currentDateTime();
  return QString::asprintf(format, now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                           now.time().minute(), now.time().second());
}

STcTickResult ReadTick(const STcTickSnapshot& s, kiv::WorkerCycle& cycle) {
  STcTickResult r;
  r.run = s.run;
  if (const uint32_t unknown = s.unknownCodes ? s.unknownCodes->load() : 0u)
    ReadRangeCodes(s.handle, s.address, s.channels, s.sharedInputType, unknown, r.codes, r.codesOk);
  const uint32_t settings = s.unknownSettings ? s.unknownSettings->load() : 0u;
  if (settings & kTcEnablesUnknown)
    r.enablesOk = QMR8642K_GetDeviceADStatus(s.handle, s.address, s.channels, r.enables.data()) != 0;
  if (settings & kTcSafeTimeUnknown) {
    int32_t time = 0;
    r.safeTime = kiv::FromCall(QMR8642K_GetDevSafeTime(s.handle, s.address, &time), time);
  }
  if (s.stateFirst) {
    r.stateOk = QMR8642K_GetDeviceDI(s.handle, s.address, r.broken.data(), s.channels) != 0;
    if (!r.stateOk) r.broken.fill(0);
    if (!r.stateOk && s.stateFailure) cycle.fail(QString::fromUtf8(s.stateFailure));
  }
  r.ok = QMR8642K_ReadDeviceAD(s.handle, s.address, r.raw.data(), 0, s.channels - 1) != 0;
  // Timer ticks and paced readings alike: a run of failures is one row, its end another.
  if (!r.ok && s.readFailure) cycle.fail(QString::fromUtf8(s.readFailure));
  if ((!r.ok && s.readFailure) || !s.readState || s.stateFirst) return r;  // a logged failure ends the reading
  r.stateOk = QMR8642K_GetDeviceDI(s.handle, s.address, r.broken.data(), s.channels) != 0;
  if (!r.stateOk) r.broken.fill(0);
  if (!r.stateOk && s.stateFailure) cycle.fail(QString::fromUtf8(s.stateFailure));
  return r;
}

constexpr double kAdjustMax = kiv::tc::kCalibrationMax, kAdjustMin = kiv::tc::kCalibrationMin;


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
  m_pInit->start({.handle = Handle(), .address = m_nAddress, .calibrationFirmware = m_Model.firmwareCalibration,
                  .kbReadAlways = m_Model.kbReadAlways, .readSecondaryCal = m_Model.readSecondaryCal,
                  .adChannelEnable = m_Model.adChannelEnable, .sharedInputType = m_Model.sharedInputType,
                  .channels = Channels(), .address2Wait = m_Model.address2Wait});
  return true;
}

void CThermocouplePage::OnInitRead(const Init& r) {
  using namespace thermocouple_page;
  if (m_Model.adChannelEnable) TakeAdEnables(r);
  if (!r.infoOk) {
    Log(QStringLiteral("获取设备信息失败"));
    kiv::messageBox(this, QStringLiteral("获取设备信息失败，或将引起不可预计问题。"), QStringLiteral("Kiv"));
  }
  m_bW = r.suffix == kSuffixW ? 1 : 0;
  m_strModel = Utf8(Row()->model) + (m_bW ? QStringLiteral("W") : QString());
  kiv::setItemText(this, tc::kTitle, TitleText());
  MakePanels();
  if (r.kbRead && !r.kbOk) {
    Log(QStringLiteral("读取KB值失败"));
  } else if (r.kbRead) {
    for (int c = 0; c < kChannels; ++c) {
      kiv::known::Take<&SAnalogChannelParam::fK>(m_Params[size_t(c)], r.kb[size_t(2 * c)]);
      kiv::known::Take<&SAnalogChannelParam::fB>(m_Params[size_t(c)], r.kb[size_t(2 * c + 1)]);
    }
  }
  if (r.calRead && !r.calOk)
    Log(QStringLiteral("读取二次校准使能失败"));
  else if (r.calRead)
    ShowSecondaryCalibration(r.cal != 0);
  if (!m_Model.adChannelEnable && r.firmware < m_Model.firmwareCalibration)
    for (int id : {tc::kSecondaryCal, tc::kOffsetCal, tc::kTwoPointCal}) kiv::enableItem(this, id, false);
  m_nFirmware = r.firmware;
  uint32_t unknown = 0;
  for (int c = 0; c < Channels(); ++c)
    if (!r.codesOk[size_t(c)]) unknown |= 1u << c;
  m_pUnknownCodes->store(unknown);
  TakeRangeCodes(r.codes, r.codesOk);
  // Values of a channel whose range was not read show empty; each reading reads the range again.
  if (unknown)
    Log(m_Model.sharedInputType ? QStringLiteral("读取输入类型失败") : QStringLiteral("读取输入量程失败"));
  kiv::enableItem(this, tc::kStart, true);
  m_bInitialised = true;
  UpdateWaveChannels(!m_Model.waveRangeOnly);
  kiv::EndReading(this);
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

// The channel's code is the module's, listed or not; a code the list lacks selects no entry. A
// code not read selects nothing.
void CThermocouplePage::TakeRangeCodes(const std::array<int32_t, kChannels>& codes,
                                       const std::array<bool, kChannels>& read) {
  using namespace thermocouple_page;
  for (int c = 0; c < Channels(); ++c) {
    const bool shown = !m_Model.sharedInputType || c == 0;
    QComboBox* combo = kiv::comboItem(this, m_Model.sharedInputType ? tc::kInputType : tc::kRanges[c]);
    if (!read[size_t(c)]) {
      if (shown && !RangeKnown(c)) kiv::setComboSelection(combo, -1);
      continue;
    }
    const int32_t code = codes[size_t(c)];
    const int index = RangeIndex(m_Model.ranges, code);
    if (shown) kiv::setComboSelection(combo, index);
    m_nRange[size_t(c)] = code;
    MarkRangeKnown(c);
    if (index >= 0) m_Params[size_t(c)].wRange = uint16_t(code);
    RefreshLimits(c, code);
  }
}

void CThermocouplePage::RefreshLimits(int nChannel, int32_t code) {
  const size_t i = size_t(nChannel);
  GetRangeLimits(uint32_t(code), m_fMin[i], m_fMax[i], m_strUnit[i]);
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
    header += PadCsvField(m_Model.headerUnits ? QStringLiteral("AI%1(%2)").arg(c).arg(HeaderUnit(c))
                                              : QStringLiteral("AI%1").arg(c));
  m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);
}

bool CThermocouplePage::UnitsKnown() const {
  for (int c = 0; c < Channels(); ++c)
    if (m_bEnable[size_t(c)] && !RangeKnown(c)) return false;
  return true;
}

// The unit kept for the channel, or that of its code now (a code whose write failed included).
QString CThermocouplePage::HeaderUnit(int nChannel) const {
  if (!RangeKnown(nChannel)) return {};  // no unit of a range never read
  if (!m_Model.headerUnitOfCode) return m_strUnit[size_t(nChannel)];
  float mn = 0, mx = 0;
  QString unit;
  GetRangeLimits(uint32_t(m_nRange[size_t(nChannel)]), mn, mx, unit);
  return unit;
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
          .unknownCodes = m_pUnknownCodes, .sharedInputType = m_Model.sharedInputType,
          .unknownSettings = m_pUnknownSettings};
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
  if (std::find(r.codesOk.begin(), r.codesOk.end(), true) != r.codesOk.end()) {
    TakeRangeCodes(r.codes, r.codesOk);
    UpdateWaveChannels(!m_Model.waveRangeOnly);
  }
  if (r.enablesOk || r.safeTime) TakeAdSettings(r);
  const bool recording = m_pRecorder->IsRecording();
  m_byBreak = r.broken;
  // The break flags decide between a reading and the break text: without them nothing is taken.
  const bool breaksKnown = r.stateOk || (m_Model.breakRule == TcBreak::None && !m_Model.stateFirst);
  if (r.ok && breaksKnown) {
    m_nRaw = r.raw;
    const QDateTime at = QDateTime::currentDateTime();
    for (int c = 0; c < Channels(); ++c) {
      const QString text = ChannelOn(c) ? ChannelText(c, r) : QString();
      m_Text[size_t(c)] = text.isEmpty() ? kiv::ReadText() : kiv::ReadText::Of(text, at);
    }
    // The columns of the Start's header; a channel switched off since gets an empty field.
    CRecordRow row(LocalTimeText(m_Model.timeFormat));
    if (recording)
      row.Columns(m_RecordColumns, [&](int c) -> std::optional<QString> {
        if (!ChannelOn(c) || !m_Text[size_t(c)]) return std::nullopt;
        const QString& text = m_Text[size_t(c)].Value();
        return m_Model.csvWholeText ? text : text.section(QLatin1Char(' '), 0, 0);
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

QString CThermocouplePage::ChannelText(int nChannel, const Tick& r) {
  using namespace thermocouple_page;
  const size_t i = size_t(nChannel);
  const bool open = r.stateOk && r.broken[i] == 1;
  if (open && m_Model.breakRule == TcBreak::EveryChannel) return Utf8(m_Model.breakShown);
  if (m_nDisplayType != 0) return QString::number(m_nRaw[i]);
  if (!RangeKnown(nChannel)) return QString();  // no range to convert with
  const bool tc = m_nRange[i] >= kFirstTcCode && m_nRange[i] <= kLastTcCode;
  const uint32_t code = uint32_t(m_nRange[i]);
  QString text;
  switch (m_Model.valueText) {
    case TcValueText::FineWithUnit:
      m_fValue[i] = FormatRangeValueFine(code, unsigned(m_nRaw[i]), text);
      break;
    case TcValueText::RangeWithUnit:
      m_fValue[i] = FormatRangeValue(code, unsigned(m_nRaw[i]), text);
      break;
    case TcValueText::Decimals:
    case TcValueText::TwoDecimals:
      m_fValue[i] = FormatRangeValue(code, unsigned(m_nRaw[i]), text);
      text = QString::asprintf(tc || m_Model.valueText == TcValueText::TwoDecimals ? "%.2f" : "%.3f",
                               double(m_fValue[i]));
      break;
  }
  if (open && m_Model.breakRule == TcBreak::EveryChannelAtMaximum) {
    m_fValue[i] = m_fMax[i];
    return Utf8(m_Model.breakShown);
  }
  if (open && tc) text = Utf8(m_Model.breakShown);
  return text;
}

void CThermocouplePage::OnCbnSelchangeDisplayType() {
  using namespace thermocouple_page;
  m_nDisplayType = kiv::comboSelection(kiv::comboItem(this, tc::kDisplayType));
  if (!m_Model.waveRangeOnly) UpdateWaveChannels(true);
}

// ---- channels and ranges ----

void CThermocouplePage::OnBnClickedChannelEnable() {
  StoreEnables();
  UpdateWaveChannels(!m_Model.waveRangeOnly);
}

bool CThermocouplePage::IsCommonRange() {
  using namespace thermocouple_page;
  int first = -1;
  if (m_Model.adChannelEnable) {  // over the module's enables; true with code 0 when none is on
    for (int c = 0; c < Channels(); ++c) {
      if (!m_bEnable[size_t(c)]) continue;
      if (first < 0) first = c;
      else if (m_nRange[size_t(c)] != m_nRange[size_t(first)]) return false;
    }
    m_nFirstCommon = first;
    return true;
  }
  for (int c = 0; c < kChannels; ++c) {
    if (kiv::isChecked(this, tc::kChecks[c]) != kiv::BST_CHECKED) continue;
    if (first < 0)
      first = c;
    else if (m_nRange[size_t(c)] != m_nRange[size_t(first)])
      return false;
  }
  if (first < 0) return false;
  m_nFirstCommon = first;
  return true;
}

void CThermocouplePage::UpdateWaveChannels(bool bApplyShow) {
  if (!m_pWaveForm) return;
  if (m_Model.adChannelEnable) {
    UpdateAdWaveRange();
    return;
  }
  if (bApplyShow)
    for (int c = 0; c < kChannels; ++c) m_pWaveForm->EnableChannel(c, m_bEnable[size_t(c)] != 0);
  m_WaveRange = {};
  if (IsCommonRange()) {
    const int32_t code = m_nRange[size_t(m_nFirstCommon)];
    m_WaveRange = {.nMode = m_nDisplayType, .nReserved1 = code, .nReserved2 = 0, .fMax = 0, .fMin = 0};
    if (m_nDisplayType == 0) {
      float mn = 0, mx = 0;
      QString unit;
      if (GetRangeLimits(uint32_t(code), mn, mx, unit)) {
        m_WaveRange.fMax = mx;
        m_WaveRange.fMin = mn;
        RefreshLimits(m_nFirstCommon, code);
      }
    }
  } else {
    m_WaveRange = {.nMode = 1, .nReserved1 = 0, .nReserved2 = 0, .fMax = 0, .fMin = 0};
  }
  kiv::postMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

void CThermocouplePage::OnCbnSelchangeRange(int nChannel) {
  using namespace thermocouple_page;
  QComboBox* combo = kiv::comboItem(this, tc::kRanges[nChannel]);
  const int index = kiv::comboSelection(combo);
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  const size_t i = size_t(nChannel);
  if (index == 0 && m_nFirmware < m_Model.firmwareRange15mV) {
    kiv::messageBox(this, QStringLiteral("版本不支持，需V6.13版本以上固件"), QString());
    kiv::setComboSelection(combo, RangeKnown(nChannel) ? RangeIndex(m_Model.ranges, m_nRange[i]) : -1);
    return;
  }
  const int32_t code = m_Model.ranges[size_t(index)].code;
  PauseAfterRangeWrite();
  if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, nChannel)) {
    Log(QStringLiteral("修改输入量程失败"));
    // Refused: the combo goes back on the range the module holds (none when never read).
    kiv::setComboSelection(combo, RangeKnown(nChannel) ? RangeIndex(m_Model.ranges, m_nRange[i]) : -1);
  } else {
    m_nRange[i] = code;
    m_Params[i].wRange = uint16_t(code);
    MarkRangeKnown(nChannel);
    RefreshLimits(nChannel, code);
  }
  m_tLastRangeWrite = PageClock().now();
  UpdateWaveChannels(!m_Model.waveRangeOnly);
}

void CThermocouplePage::PauseAfterRangeWrite() {
  using namespace thermocouple_page;
  const auto due = m_tLastRangeWrite + std::chrono::milliseconds(tc::kRangeWritePauseMs);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - PageClock().now()).count();
  if (m_tLastRangeWrite == kiv::Clock::time_point{} || left <= 0) return;
  kiv::Event never(true, false);
  kiv::waitPumping(never, int(left));
}

// Every channel takes the type; a channel whose write is refused keeps the module's code, and the
// combo shows channel 0's code as the module holds it.
void CThermocouplePage::OnCbnSelchangeInputType() {
  using namespace thermocouple_page;
  QComboBox* combo = kiv::comboItem(this, tc::kInputType);
  const int index = kiv::comboSelection(combo);
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(index)].code;
  for (int c = 0; c < Channels(); ++c) {
    if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, c)) {
      Log(QStringLiteral("修改输入类型失败"));
      continue;
    }
    m_nRange[size_t(c)] = code;
    m_Params[size_t(c)].wRange = uint16_t(code);
    MarkRangeKnown(c);
    RefreshLimits(c, code);
  }
  kiv::setComboSelection(combo, RangeKnown(0) ? RangeIndex(m_Model.ranges, m_nRange[0]) : -1);
}

void CThermocouplePage::OnBnClickedCopyEnable() {
  using namespace thermocouple_page;
  const int state = kiv::isChecked(this, tc::kChecks[0]);
  for (int c = 0; c < kChannels; ++c) {
    kiv::setCheck(this, tc::kChecks[c], state);
    if (state != kiv::BST_CHECKED) kiv::setItemText(this, tc::kValues[c], QStringLiteral(" "));
  }
  StoreEnables();
  UpdateWaveChannels(true);
}

void CThermocouplePage::OnBnClickedCopyRange() {
  using namespace thermocouple_page;
  const int index = kiv::comboSelection(kiv::comboItem(this, tc::kRanges[0]));
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(index)].code;
  std::array<int32_t, kChannels> codes;
  codes.fill(code);
  if (!QMR8642K_SetModeAD_Multi(Handle(), m_nAddress, codes.data(), 0, kChannels - 1)) {
    Log(QStringLiteral("修改AI量程失败！"));
  } else {
    m_pUnknownCodes->store(0);
    for (int c = 0; c < kChannels; ++c) {
      m_nRange[size_t(c)] = code;
      m_Params[size_t(c)].wRange = uint16_t(code);
      kiv::setComboSelection(kiv::comboItem(this, tc::kRanges[c]), index);
      RefreshLimits(c, code);
    }
  }
  UpdateWaveChannels(false);
}

// ---- cold junction and calibration ----

void CThermocouplePage::OnBnClickedReadColdJunction() {
  using namespace thermocouple_page;
  double temp = 0;
  if (!ReadColdJunction(temp)) {
    Log(QStringLiteral("读取环境温度失败"));
    return;
  }
  if (m_bW) temp -= kWColdJunctionOffset;
  kiv::setItemText(this, m_Model.coldJunctionIds.temperature, QString::asprintf("%4.1f", temp));
}

bool CThermocouplePage::ReadColdJunction(double& temp) const {
  using namespace thermocouple_page;
  if (m_Model.coldJunction == TcColdJunction::EnvironmentTemp) {
    float value = 0;
    if (!QMR8642K_GetEnvironmentTemp(Handle(), m_nAddress, &value)) return false;
    temp = value;
    return true;
  }
  uint16_t word = 0;
  if (!QMR8642K_ReadInputRegsUInt16(Handle(), m_nAddress, tc::kColdJunctionInput, 1, &word)) return false;
  temp = int16_t(word) / 10.0;
  return true;
}

// EN_CHANGE of the cold-junction adjustment edit 1544: a value past -12.8 .. 12.7 shows the range
// box and is clamped to the nearer limit.
void CThermocouplePage::OnEnChangeCalibData() {
  using namespace thermocouple_page;
  const double value = kiv::crt::atof(kiv::itemText(this, kCalibDataEdit));
  if (value <= kAdjustMax && value >= kAdjustMin) return;
  kiv::messageBox(this, QStringLiteral("校准数据范围在-12.8~12.7"), QString());
  kiv::setItemText(this, kCalibDataEdit, value > kAdjustMax ? QStringLiteral("12.7") : QStringLiteral("-12.8"));
}

void CThermocouplePage::OnEnChangeAdjust() {
  using namespace thermocouple_page;
  if (!m_Model.adjustRangeBox) {
    OnEnChangeCalibData();
    return;
  }
  const int id = m_Model.coldJunctionIds.value;
  const double value = kiv::crt::atof(kiv::itemText(this, id));
  if (value <= kAdjustMax && value >= kAdjustMin) return;
  if (m_Model.adjustRangeLogged)
    Log(Utf8(m_Model.adjustRangeBox));
  else
    kiv::messageBox(this, Utf8(m_Model.adjustRangeBox), QString());
  kiv::setItemText(this, id, value > kAdjustMax ? QStringLiteral("12.7") : QStringLiteral("-12.8"));
}

void CThermocouplePage::OnBnClickedAdjustColdJunction() {
  const std::optional<int32_t> byte = kiv::tc::TypedCalibrationByte(this, m_Model.coldJunctionIds.value);
  if (!byte) return;
  if (!QMR8642K_SetAdjustTemp(Handle(), m_nAddress, *byte)) Log(QStringLiteral("校准温度失败"));
}

void CThermocouplePage::ShowSecondaryCalibration(bool on) {
  using namespace thermocouple_page;
  m_SecondaryCal = kiv::ReadOf(on);
  kiv::setItemText(this, tc::kSecondaryCal, Utf8(on ? tc::kSecondaryOff : tc::kSecondaryOn));
}

// The caption says what a click does; while the switch is not known a click reads it first and
// shows it, and writes nothing.
void CThermocouplePage::OnBnClickedSecondaryCalibration() {
  using namespace thermocouple_page;
  if (!m_SecondaryCal) {
    uint16_t value = 0;
    if (!QMR8642K_ReadMultiRegsUInt16(Handle(), m_nAddress, tc::kSecondaryCalRegister, 1, &value)) {
      Log(QStringLiteral("读取二次校准使能失败"));
      return;
    }
    ShowSecondaryCalibration(value != 0);
    return;
  }
  const bool off = !m_SecondaryCal.Value();
  const uint16_t word = off ? tc::kSecondaryCalOn : 0;
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, tc::kSecondaryCalRegister, 1, &word)) {
    Log(off ? QStringLiteral("二次校准使能失败") : QStringLiteral("关闭二次校准使能失败"));
    return;
  }
  ShowSecondaryCalibration(off);
}

bool CThermocouplePage::SecondaryCalibrationOff() {
  using namespace thermocouple_page;
  const uint16_t word = 0;
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, tc::kSecondaryCalRegister, 1, &word)) {
    Log(QStringLiteral("关闭二次校准使能失败"));
    return false;
  }
  ShowSecondaryCalibration(false);
  return true;
}

// The dialog names the module "QMR-3444" (log and file) whichever thermocouple page opens it.
void CThermocouplePage::OnBnClickedOffsetCalibration() {
  using namespace thermocouple_page;
  if (!SecondaryCalibrationOff()) return;
  CQMR3444KB dlg(Port(), Utf8(kCalibrationModel), m_nAddress, kChannels, m_Params.data(), m_nDisplayType, this);
  dlg.DoModal();
}

void CThermocouplePage::OnBnClickedTwoPointCalibration() {
  if (SecondaryCalibrationOff()) RunTwoPointCalibration();
}

void CThermocouplePage::RunTwoPointCalibration() {
  CQMR3444_TwoPoint dlg(Port(), m_nAddress, m_Params, m_fTwoPointTemp[0], m_fTwoPointTemp[1], PageClock(), this);
  dlg.DoModal();
}

// ---- closing ----

bool CThermocouplePage::DestroyWindow() {
  killAllTimers();
  m_bAcquiring = false;
  m_bReady = 0;
  ++m_nRun;
  return CBaseDlgClass::DestroyWindow();
}
