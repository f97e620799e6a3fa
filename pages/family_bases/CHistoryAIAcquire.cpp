// Acquisition, history display and resets, CSV rows, snapshot, calibration and closing of the
// history pages.
#include "pages/family_bases/CHistoryAIPage.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/AIModuleAccess.h"
#include "pages/base/AcquiringPageBodies.h"
#include "pages/family_bases/CCalibratel_AI.h"
#include "pages/family_bases/IntervalInForce.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/RecordedRow.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QDateTime>
#include <QHideEvent>
#include <QShowEvent>

#include <algorithm>
#include <functional>
#include <utility>

namespace {
namespace history_ai_acquire {
using namespace kiv::history_ai;

using Read = SAIModuleAccess::Read;

// Cycle starts are at least this far apart: an interval of 0 (or no number) reads back to back,
// and a cycle with nothing to read does not spin a core.
constexpr int kMinCycleMs = 1;

void ReadAvg(const SAcquireSnapshot& s, kiv::WorkerCycle& cycle, SAvgAccess::Get call, kiv::ReadValue<int32_t>& into,
             const char* failure) {
  int32_t code = 0;
  into = kiv::FromCall(call(s.handle, s.address, &code), code);
  if (!into) cycle.fail(QString::fromUtf8(failure));
}

void ReadHistory(const SAcquireSnapshot& s, kiv::WorkerCycle& cycle, Read call, SAcquireResult::Codes& into,
                 const char* failure) {
  std::vector<int32_t> codes(size_t(s.channels), 0);
  into = kiv::FromCall(call(s.handle, s.address, codes.data(), 0, s.channels - 1), std::move(codes));
  if (!*into) cycle.fail(QString::fromUtf8(failure));
}

// The alarm states of the channels, then of the average.
void ReadAlarmStates(const SAcquireSnapshot& s, kiv::WorkerCycle& cycle, bool bHi, SAvgAlarmReadings& a) {
  std::vector<int32_t> states(size_t(s.channels), 0);
  const SAIModuleAccess& access = AccessOf(*s.model);
  const Read channels = bHi ? access.hiStates : access.loStates;
  const SAvgAccess::Get average = bHi ? access.average.hiState : access.average.loState;
  auto& read = bHi ? a.hiStates : a.loStates;
  read = kiv::FromCall(channels(s.handle, s.address, states.data(), 0, s.channels - 1), std::move(states));
  if (!read) cycle.fail(bHi ? QStringLiteral("获取AI上限报警状态失败") : QStringLiteral("获取AI下限报警状态失败"));
  if (!s.average) return;
  auto& avgRead = bHi ? a.avgHiState : a.avgLoState;
  int32_t state = 0;
  avgRead = kiv::FromCall(average(s.handle, s.address, &state), state);
  if (!avgRead)
    cycle.fail(bHi ? QStringLiteral("获取AI平均值上限报警状态失败") : QStringLiteral("获取AI平均值下限报警状态失败"));
}

// One cycle in the module's order: average, histories (each with the average's), alarm states,
// values. A stop ends the cycle after the group in progress.
SAcquireResult AcquireCycle(const SAcquireSnapshot& s, kiv::WorkerCycle& cycle) {
  SAcquireResult r;
  const SAIModuleAccess& access = AccessOf(*s.model);
  SAvgAlarmReadings& a = r.avg;
  const size_t n = size_t(s.channels);
  const int last = s.channels - 1;
  const SAvgAccess& avg = access.average;
  auto values = [&] {
    std::vector<int32_t> codes(n, 0);
    r.readings.assign(n, kiv::ReadText());
    r.codes = kiv::FromCall(access.values(s.handle, s.address, codes.data(), 0, last), std::move(codes));
    if (!r.ValuesRead()) {
      cycle.fail(QStringLiteral("获取AI采集值失败"));
      return;
    }
    r.values.assign(n, 0.0f);
    const QDateTime at = QDateTime::currentDateTime();
    for (size_t ch = 0; ch < n; ++ch) {
      QString text;
      r.values[ch] = ConvertCode(*s.model, s.deviceType, s.scales[ch], r.codes->Value()[ch], text);
      // A code no range converts gives no reading.
      if (!text.isEmpty()) r.readings[ch] = kiv::ReadText::Of(std::move(text), at);
    }
  };
  const std::pair<bool, std::function<void()>> groups[] = {
      {s.readAvg, [&] { ReadAvg(s, cycle, avg.value, a.avgCode, "获取AI平均采集值失败"); }},
      {s.readHistMax,
       [&] {
         ReadHistory(s, cycle, access.histMax, r.histMaxCodes, "获取AI历史最大值失败");
         if (s.average)  // the average's history comes with the channels' histories
           ReadAvg(s, cycle, avg.histMax, a.avgHistMaxCode, "获取AI平均值历史最大值失败");
       }},
      {s.readHistMin,
       [&] {
         ReadHistory(s, cycle, access.histMin, r.histMinCodes, "获取AI历史最小值失败");
         if (s.average)  // the average's history comes with the channels' histories
           ReadAvg(s, cycle, avg.histMin, a.avgHistMinCode, "获取AI平均值历史最小值失败");
       }},
      {s.readHiAlarm, [&] { ReadAlarmStates(s, cycle, true, a); }},
      {s.readLoAlarm, [&] { ReadAlarmStates(s, cycle, false, a); }},
      {s.readValues, values},
  };
  for (const auto& [on, group] : groups) {
    if (!on) continue;
    group();
    if (cycle.stopping()) break;
  }
  return r;
}

}  // namespace history_ai_acquire
}  // namespace

// What differs between the maximum and the minimum history.
struct CHistoryAIPage::HistorySide {
  std::vector<int32_t> CHistoryAIPage::*codes;
  std::vector<float> CHistoryAIPage::*values;
  std::vector<kiv::ReadText> CHistoryAIPage::*texts;
  std::span<const int> kiv::history_ai::SHistoryIds::*edits;
  int CHistoryAIPage::*readFlag;
  kiv::history_ai::SAIModuleAccess::Read kiv::history_ai::SAIModuleAccess::*read;
  kiv::history_ai::SAIModuleAccess::Write kiv::history_ai::SAIModuleAccess::*reset;
  const char* kiv::history_ai::SHistoryTexts::*resetOneFailure;
  const char* resetAllFailure;
};

const CHistoryAIPage::HistorySide& CHistoryAIPage::Side(bool bMax) const {
  using namespace history_ai_acquire;
  static const HistorySide kMax = {&CHistoryAIPage::m_nHistMaxCodes, &CHistoryAIPage::m_fHistMax,
                                   &CHistoryAIPage::m_HistMax,    &SHistoryIds::histMax,
                                   &CHistoryAIPage::m_bReadHistMax,  &SAIModuleAccess::histMax,
                                   &SAIModuleAccess::resetHistMax,   &SHistoryTexts::resetMaxFailure,
                                   "复位历史最大值失败"};
  static const HistorySide kMin = {&CHistoryAIPage::m_nHistMinCodes, &CHistoryAIPage::m_fHistMin,
                                   &CHistoryAIPage::m_HistMin,    &SHistoryIds::histMin,
                                   &CHistoryAIPage::m_bReadHistMin,  &SAIModuleAccess::histMin,
                                   &SAIModuleAccess::resetHistMin,   &SHistoryTexts::resetMinFailure,
                                   "复位历史最小值失败"};
  return bMax ? kMax : kMin;
}

CHistoryAIPage::~CHistoryAIPage() {
  if (m_pCalibrate) {
    m_pCalibrate->DestroyWindow();
    delete m_pCalibrate;
  }
}

LRESULT CHistoryAIPage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAGE_SHOW_DATA: return OnPageShowData();
    case WM_PAGE_SAVE_ROW: return OnPageSaveRow();
    case WM_FORMAT_CHANGED: return OnFormatChanged(reinterpret_cast<const SChannelFormat*>(wParam), int(lParam));
    default: return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

// ---- show and hide ----

void CHistoryAIPage::showEvent(QShowEvent* event) {
  CBaseDlgClass::showEvent(event);
  OnShowWindow(true);
}

void CHistoryAIPage::hideEvent(QHideEvent* event) {
  CBaseDlgClass::hideEvent(event);
  OnShowWindow(false);
}

void CHistoryAIPage::OnShowWindow(bool bShow) {
  kiv::ShowWindowWithData(this, bShow, m_bVisible, m_bRunning != 0, reinterpret_cast<WPARAM>(m_nCodes.data()),
                          reinterpret_cast<LPARAM>(m_fValues.data()));
}

// ---- start and stop ----

QString CHistoryAIPage::BuildCsvHeader() {
  using namespace history_ai_acquire;
  const SHistoryIds& id = *m_Model.ids;
  QString header = PadCsvField(QStringLiteral("Time"));
  m_RecordColumns.Fix(Channels(), [this](int ch) { return Enabled(ch) != 0; });
  m_RowResult = {};
  struct Column {
    int box;
    int* flag;
    std::vector<kiv::ReadText>* readings;
    std::span<const int> edits;
    std::function<QString(int)> field;
  };
  const Column columns[] = {
      {ids::kReadValues, &m_bReadValues, &m_Values, id.value, [this](int ch) { return ValueColumn(ch); }},
      {ids::kReadHistMax, &m_bReadHistMax, &m_HistMax, id.histMax, [](int ch) { return QStringLiteral("HisMax%1").arg(ch); }},
      {ids::kReadHistMin, &m_bReadHistMin, &m_HistMin, id.histMin, [](int ch) { return QStringLiteral("HisMin%1").arg(ch); }},
  };
  for (const Column& c : columns) {
    *c.flag = kiv::isChecked(this, c.box) == kiv::BST_CHECKED ? 1 : 0;
    if (!*c.flag) {  // not read this run
      c.readings->assign(c.readings->size(), kiv::ReadText());
      ShowReadings(c.edits, *c.readings);
      continue;
    }
    for (int ch = 0; ch < Channels(); ++ch)
      if (Enabled(ch)) header += PadCsvField(c.field(ch));
  }
  return header;
}

QString CHistoryAIPage::ValueColumn(int nChannel) const {
  const size_t i = size_t(nChannel);
  QString title = QStringLiteral("AI%1(%2)").arg(nChannel).arg(m_strUnits[i]);
  if (m_Model.headerWithRange) {
    const int row = RangeRow(m_Model.ranges, m_Ranges[i].ValueOr(kNoRangeCode));
    title += QStringLiteral("(%1)").arg(row < 0 ? QString() : QString::fromUtf8(m_Model.ranges[size_t(row)].caption));
  }
  return title;
}

kiv::Acquisitions CHistoryAIPage::GetAcquisitions() {
  using namespace history_ai_acquire;
  return {{.edit = ids::kInterval, .start = ids::kStart, .stop = ids::kStop,
           .rule = kiv::IntervalInForce(m_Model.interval, kDefaultIntervalMs), .floorMs = kMinCycleMs}};
}

void CHistoryAIPage::OnBnClickedStart() {
  using namespace history_ai_acquire;
  // One thread slot: the parameter pass ends before acquisition takes the slot.
  if (m_Model.startWaitsForParams && m_pParamThread) m_pParamThread->finish();
  m_nReadInterval = TakeInterval(ids::kInterval, kiv::IntervalInForce(m_Model.interval, kDefaultIntervalMs), m_nReadInterval);
  // What the parameter pass could not read is read again first: nothing converts or records with
  // a range, or by enables, the module did not give.
  if (!m_SafeTime || !m_Enables || !RangesRead()) {
    m_bStartAfterParams = true;
    kiv::enableItem(this, ids::kStart, false);
    StartParamRead(true);
    return;
  }
  StartAcquisition();
}

void CHistoryAIPage::StartAcquisition() {
  using namespace history_ai_acquire;
  if (m_pWaveForm) m_pWaveForm->ClearData();
  SetControlState(2);
  EnableResetButtons(true);
  m_bRunning = 1;
  const QString header = BuildCsvHeader();
  if (m_pSaveData) m_pSaveData->SetHeader(header, 1, CSaveFile::kSingle);
  if (!m_pAcquireThread) {
    m_pAcquireThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Paced, AcquireCycle);
    m_pAcquireThread->setDisplayThrottle(m_Model.displayThrottleMs);
    m_pAcquireThread->onRow([this](const SAcquireResult& r) { TakeResult(r); });
    m_pAcquireThread->onResult([this](const SAcquireResult& r) { ShowResult(r); });
  }
  SAcquireSnapshot s{.handle = Handle(), .address = m_nAddress, .channels = Channels(), .deviceType = m_nDeviceType,
                     .model = &m_Model, .readValues = m_bReadValues != 0, .readHistMax = m_bReadHistMax != 0,
                     .readHistMin = m_bReadHistMin != 0};
  for (int ch = 0; ch < Channels(); ++ch) s.scales.push_back(Scale(ch));
  AddToSnapshot(s);
  m_pAcquireThread->setInterval(std::max(m_nReadInterval, kMinCycleMs));
  m_pAcquireThread->start(std::move(s));
}

void CHistoryAIPage::StopAcquisition() {
  m_bRunning = 0;
  if (m_pAcquireThread) m_pAcquireThread->stop();
}

void CHistoryAIPage::OnBnClickedStop() {
  if (m_pSaveData) m_pSaveData->SetHeader(QString(), 1, CSaveFile::kSingle);
  StopAcquisition();
  SetControlState(3);
  // Pages with alarms keep their resets usable after Stop.
  if (!m_Model.alarms) EnableResetButtons(false);
}

// ---- results ----

// Every result: the page's copy of the reading, the waveform's sample, the CSV row.
void CHistoryAIPage::TakeResult(const kiv::history_ai::SAcquireResult& result) {
  ++m_nRowsTaken;
  m_RowResult = result;
  // A read that ran gives the readings, read or not (a redraw shows them not read); one a Stop cut
  // off before it ran keeps the last.
  if (result.codes) m_Values = result.readings;
  if (result.ValuesRead()) {
    m_nCodes = result.codes->Value();
    m_fValues = result.values;
    if (m_pWaveForm) m_pWaveForm->AddSamplesI32(m_fValues.data(), m_nCodes.data());
  }
  if (m_pSaveData && m_pSaveData->IsRecording()) OnPageSaveRow();
}

// Results the display throttle lets through: shown while the page is visible.
// A read that ran and failed leaves its column not read (not the last reading's texts); one a Stop
// cut off before it ran keeps its texts.
void CHistoryAIPage::ShowResult(const kiv::history_ai::SAcquireResult& result) {
  if (!m_bVisible) return;
  if (result.ValuesRead()) OnPageShowData();
  else if (result.codes) ShowReadings(m_Model.ids->value, m_Values);
  ShowHistoryResult(true, result);
  ShowHistoryResult(false, result);
}

void CHistoryAIPage::ShowHistoryResult(bool bMax, const kiv::history_ai::SAcquireResult& result) {
  const kiv::history_ai::SAcquireResult::Codes& codes = bMax ? result.histMaxCodes : result.histMinCodes;
  if (codes) ShowHistory(bMax, *codes);  // else not asked, or a Stop came first
}

LRESULT CHistoryAIPage::OnPageShowData() {
  m_bValuesShown = 1;
  ShowReadings(m_Model.ids->value, m_Values);
  if (m_pWaveForm) m_pWaveForm->RedrawSeries();
  return 0;
}

LRESULT CHistoryAIPage::OnShowHistMax(const std::vector<int32_t>& codes) { return ShowHistory(true, kiv::ReadOf(codes)); }
LRESULT CHistoryAIPage::OnShowHistMin(const std::vector<int32_t>& codes) { return ShowHistory(false, kiv::ReadOf(codes)); }

LRESULT CHistoryAIPage::ShowHistory(bool bMax, const kiv::ReadValue<std::vector<int32_t>>& codes) {
  using namespace history_ai_acquire;
  const HistorySide& side = Side(bMax);
  // The first history update after a reset may still hold the values from before it.
  if (codes && m_bSkipHistShow) {
    m_bSkipHistShow = 0;
    return 0;
  }
  if (codes) this->*side.codes = codes.Value();
  std::vector<kiv::ReadText>& texts = this->*side.texts;
  texts = ConvertCodes(codes, (this->*side.values).data());
  ShowReadings((*m_Model.ids).*side.edits, texts);
  return 0;
}

// The row of the last result in the columns of the Start's header (an enable copy-down while
// acquiring takes effect at the next Start): a row stands for a value reading, so a result without
// one (values not read, their read failed, or a Stop ended the cycle before it) gives none; a
// history whose read failed, or a channel switched off since, gets empty fields.
LRESULT CHistoryAIPage::OnPageSaveRow() {
  const kiv::history_ai::SAcquireResult& r = m_RowResult;
  if (!m_RecordColumns.IsFixed() || !m_bReadValues || !r.ValuesRead()) return 0;
  const std::vector<kiv::ReadText> histMax = ConvertCodes(r.histMaxCodes.value_or(kiv::ReadValue<std::vector<int32_t>>()));
  const std::vector<kiv::ReadText> histMin = ConvertCodes(r.histMinCodes.value_or(kiv::ReadValue<std::vector<int32_t>>()));
  const std::pair<int, const std::vector<kiv::ReadText>*> parts[] = {
      {m_bReadValues, &r.readings}, {m_bReadHistMax, &histMax}, {m_bReadHistMin, &histMin}};
  CRecordRow row(QDateTime::currentDateTime());
  for (const auto& [flag, readings] : parts) {
    if (!flag) continue;
    for (int ch : m_RecordColumns.Channels())
      row.Field(Enabled(ch) && size_t(ch) < readings->size() ? (*readings)[size_t(ch)] : kiv::ReadText());
  }
  if (m_pSaveData) m_pSaveData->WriteLine(row.Line(), 1, CSaveFile::kSingle);
  return 0;
}

// ---- history resets ----

std::vector<kiv::ReadText> CHistoryAIPage::RereadHistories(bool bMax) {
  using namespace history_ai_acquire;
  std::vector<int32_t> codes(size_t(Channels()), 0);
  // After the reset the edits' values are gone from the module: a failed read leaves them not read.
  const int32_t ok = (Access().*Side(bMax).read)(Handle(), m_nAddress, codes.data(), 0, Channels() - 1);
  if (!ok) Log(bMax ? QStringLiteral("获取AI历史最大值失败") : QStringLiteral("获取AI历史最小值失败"));
  return ConvertCodes(kiv::FromCall(ok, std::move(codes)));
}

void CHistoryAIPage::OnBnClickedResetHistMax(int nChannel) { ResetHistory(true, nChannel); }
void CHistoryAIPage::OnBnClickedResetHistMin(int nChannel) { ResetHistory(false, nChannel); }
void CHistoryAIPage::OnBnClickedResetAllHistMax() { ResetAllHistory(true); }
void CHistoryAIPage::OnBnClickedResetAllHistMin() { ResetAllHistory(false); }

void CHistoryAIPage::ResetHistory(bool bMax, int nChannel) {
  using namespace history_ai_acquire;
  const HistorySide& side = Side(bMax);
  const int32_t one = 1;
  if (!(Access().*side.reset)(Handle(), m_nAddress, &one, nChannel, nChannel)) {
    Log(QString::asprintf(m_Model.texts.*side.resetOneFailure, nChannel));
    return;
  }
  m_bSkipHistShow = 1;
  std::vector<kiv::ReadText>& texts = this->*side.texts;
  const size_t i = size_t(nChannel);
  texts[i] = m_bValuesShown ? RereadHistories(bMax)[i] : kiv::ReadText();
  kiv::ShowRead(this, ((*m_Model.ids).*side.edits)[i], Enabled(nChannel) ? texts[i] : kiv::ReadText());
}

void CHistoryAIPage::ResetAllHistory(bool bMax) {
  using namespace history_ai_acquire;
  const HistorySide& side = Side(bMax);
  const std::vector<int32_t> ones(size_t(Channels()), 1);
  if (!(Access().*side.reset)(Handle(), m_nAddress, ones.data(), 0, Channels() - 1)) {
    Log(QString::fromUtf8(side.resetAllFailure));
    return;
  }
  m_bSkipHistShow = 1;
  std::vector<kiv::ReadText>& texts = this->*side.texts;
  if (!m_bValuesShown) {
    texts.assign(texts.size(), kiv::ReadText());
  } else {
    if (!(this->*side.readFlag)) return;
    texts = RereadHistories(bMax);  // one read of every channel serves all the edits
  }
  ShowReadings((*m_Model.ids).*side.edits, texts);
}

// ---- snapshot, calibration ----

void CHistoryAIPage::OnBnClickedWaveSnapshot() {
  if (m_Model.snapshot) kiv::SaveWaveSnapshot(m_pWaveForm, m_nComPort, m_nAddress, m_strModel);
}

void CHistoryAIPage::OnBnClickedCalibrate() {
  using namespace history_ai_acquire;
  if (!m_Model.calibration) return;
  OnBnClickedStop();
  if (m_pCalibrate) {
    m_pCalibrate->DestroyWindow();
    delete m_pCalibrate;
    m_pCalibrate = nullptr;
  }
  std::vector<SCalibrationRange> ranges;
  for (const SHistoryRange& r : m_Model.ranges)
    ranges.push_back({QString::fromUtf8(r.caption), uint32_t(r.code), r.max});
  m_pCalibrate = new CCalibratel_AI(m_pPort, m_nAddress, ranges.data(), int(ranges.size()), QString(), this);
  m_pCalibrate->setWindowFlag(Qt::Window);
  m_pCalibrate->show();
}

// ---- closing ----

bool CHistoryAIPage::DestroyWindow() {
  m_bRunning = 0;
  m_bStartAfterParams = false;
  const auto recordingOff = [this] {
    if (m_pSaveData && m_pSaveData->IsRecording()) m_pSaveData->StopRecording();
  };
  if (m_Model.recordingOffFirst) recordingOff();
  if (m_pParamThread) m_pParamThread->finish();
  if (!m_Model.recordingOffFirst) recordingOff();
  if (m_pAcquireThread) m_pAcquireThread->stop();
  if (m_pCalibrate) m_pCalibrate->DestroyWindow();  // a calibration step under way ends its channels
  return CBaseDlgClass::DestroyWindow();
}
