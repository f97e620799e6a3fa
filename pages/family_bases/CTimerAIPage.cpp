#include "pages/family_bases/CTimerAIPage.h"

#include "core/PageContext.h"
#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {
namespace timer_ai_page {
using namespace kiv::timer_ai;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// year, month, day, hour, minute, second in the model's form.
QString RowTime(const char* format, const QDateTime& t) {
  if (!format) return CsvRowTime(t);
  const QDate d = t.date();
  const QTime h = t.time();
  return QString::asprintf(format, d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second());
}

STickResult ReadChannels(const STickSnapshot& s, kiv::WorkerCycle& cycle) {
  STickResult r;
  r.run = s.run;
  if (s.settleMs > 0 && !cycle.pause(s.settleMs)) return r;  // stopped meanwhile
  if (s.rereadRanges) r.ranges = s.rereadRanges(cycle);
  if (s.readAlarm) {
    int32_t state = 0;
    r.alarm = kiv::FromCall(QMR8642K_GetAlarmPulse(s.handle, s.address, &state, 0), state);
  }
  const int last = s.channels - 1;
  Codes raw{};
  if (s.read == TickRead::ValuesBurnouts) {
    r.raw = kiv::FromCall(QMR8642K_AIGetVal(s.handle, s.address, raw.data(), 0, last, 2), raw);
    std::array<int32_t, kMaxChannels> flags{};
    r.breaksAsked = true;
    const int32_t read = QMR8642K_DIGetBurnoutStat(s.handle, s.address, flags.data(), 0, last);
    Breaks breaks{};
    for (size_t i = 0; i < breaks.size(); ++i) breaks[i] = flags[i] ? 1 : 0;
    r.breaks = kiv::FromCall(read, breaks);
  } else if (s.read == TickRead::WordsBreaks) {
    r.raw = kiv::FromCall(QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, raw.data(), 0, last), raw);
    if (r.raw && s.breaks) {
      Breaks breaks{};
      r.breaksAsked = true;
      r.breaks = kiv::FromCall(QMR8642K_GetDeviceDI(s.handle, s.address, breaks.data(), s.channels), breaks);
    }
  } else {
    r.raw = kiv::FromCall(QMR8642K_ReadDeviceAD(s.handle, s.address, raw.data(), 0, last), raw);
  }
  if (s.readDI) {
    std::array<uint8_t, 32> di{};
    r.di = kiv::FromCall(QMR8642K_GetDeviceDI(s.handle, s.address, di.data(), int(di.size())), di);
  }
  if (r.raw && s.rereadSides) r.sides = s.rereadSides();
  return r;
}

// The grid holds the row's inputs or the widest variant's, at most the page's value controls.
int GridChannelsOf(const STimerAIModel& model, const kiv::pages::PageRow& row) {
  int widest = row.channels.ai;
  for (const STimerVariant& v : model.variants) widest = std::max(widest, v.channels);
  const int controls = model.valueIds.empty() ? 1 : int(model.valueIds.size());
  return std::clamp(widest, 1, std::min(controls, kMaxChannels));
}

}  // namespace timer_ai_page
}  // namespace

CTimerAIPage::CTimerAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model), m_nGridChannels(timer_ai_page::GridChannelsOf(model, row)),
      m_nChannelCount(RowChannels()) {}

CTimerAIPage::~CTimerAIPage() = default;

int CTimerAIPage::RowChannels() const { return std::clamp(Row()->channels.ai, 1, m_nGridChannels); }

// A box in no state (its enable not read) counts as ticked.
bool CTimerAIPage::ChannelChecked(int nChannel) const {
  if (m_Model.checkIds.empty()) return true;
  return kiv::isChecked(const_cast<CTimerAIPage*>(this), m_Model.checkIds[size_t(nChannel)]) != kiv::BST_UNCHECKED;
}

// ---- initialisation ----

bool CTimerAIPage::OnInitDialog() {
  using namespace timer_ai_page;
  // The page base's tooltip set-up is not used on these pages.
  m_pReader = std::make_unique<Reader>(this, kiv::WorkerMode::Armed, ReadChannels);
  m_pReader->onRow([this](const Result& r) { ShowResult(r); });
  for (int checkId : m_Model.checkIds) kiv::setCheck(this, checkId, kiv::BST_CHECKED);
  if (!FindPort()) return false;
  if (m_Model.panelsAtStart) MakePanels();  // a silent module's reads do not hold them back
  const int32_t h = Handle();
  const int address = m_nAddress;
  const int channels = m_nChannelCount;
  m_FirstReads.start(
      [this, h, address, channels](kiv::WorkerCycle& cycle) { return ReadStartUp(h, address, channels, cycle); });
  return true;
}

// Worker thread: the suffix (pages with variants), the ranges, the identity, the side blocks.
kiv::FirstReadsShow CTimerAIPage::ReadStartUp(int32_t h, int address, int channels, kiv::WorkerCycle& cycle) {
  using namespace timer_ai_page;
  const bool variants = !m_Model.variants.empty();
  kiv::ReadValue<uint16_t> suffix;
  if (variants && !m_Model.identityAfterRanges) suffix = ReadSuffix(h, address);
  const STimerVariant* v = VariantOf(suffix);
  if (v) channels = v->channels ? v->channels : RowChannels();
  kiv::FirstReadsShow ranges = ReadRanges(h, address, v, channels, cycle);
  if (cycle.stopping()) return {};
  if (variants && m_Model.identityAfterRanges) suffix = ReadSuffix(h, address);  // it names only the caption and scale
  // Pages that read the identity only for its failure row: the record is not used.
  kiv::ReadValue<_QMR8642K_DEVICE_INFO> info;
  if (m_Model.readIdentity) {
    _QMR8642K_DEVICE_INFO record{};
    info = kiv::FromCall(QMR8642K_GetDeviceInfo(h, address, &record), record);
  }
  kiv::FirstReadsShow sideBlocks = ReadSideBlocks(h, address);
  return [this, variants, suffix, info, ranges, sideBlocks] {
    if ((variants && !suffix) || (m_Model.readIdentity && !info)) Log(QStringLiteral("获取设备信息失败"));
    ShowStartUp(suffix, ranges, sideBlocks);
  };
}

// The module's suffix; not read with its record.
kiv::ReadValue<uint16_t> CTimerAIPage::ReadSuffix(int32_t h, int address) {
  _QMR8642K_DEVICE_INFO info{};
  const int32_t result = QMR8642K_GetDeviceInfo(h, address, &info);
  return kiv::FromCall(result, uint16_t(info.nModelSuffix));
}

void CTimerAIPage::ShowStartUp(const kiv::ReadValue<uint16_t>& suffix, const kiv::FirstReadsShow& ranges,
                               const kiv::FirstReadsShow& sideBlocks) {
  using namespace timer_ai_page;
  m_Suffix = suffix;
  ApplyVariant(suffix);
  if (ranges) ranges();
  // Values of a channel whose range was not read show empty; each tick reads the ranges again.
  bool codesRead = true;
  for (int c = 0; c < m_nChannelCount; ++c) codesRead = codesRead && RangeRead(c).IsRead();
  if (!codesRead) Log(RangeReadFailure());
  kiv::setComboSelection(kiv::comboItem(this, m_Model.ids.displayType), 0);
  m_nDisplayType = 0;
  // The interval shown is the one kept when the first typed one is refused.
  m_nInterval = FirstIntervalMs();
  kiv::setItemText(this, m_Model.ids.interval, QString::number(m_nInterval));
  if (m_Model.ids.saveInterval) {
    m_nSaveInterval = kDefaultSaveIntervalMs;
    kiv::setItemText(this, m_Model.ids.saveInterval, QString::number(kDefaultSaveIntervalMs));
  }
  kiv::enableItem(this, m_Model.ids.start, true);
  kiv::enableItem(this, m_Model.ids.stop, false);
  if (m_Model.shownCaption) kiv::setItemText(this, m_Model.captionId, Utf8(m_Model.shownCaption));
  if (sideBlocks) sideBlocks();
  InitSideBlocks();
  if (!m_pRecorder) MakePanels();
}

void CTimerAIPage::MakePanels() {
  MakeWavePanel();
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pRecorder, RecorderFrame());
}

int CTimerAIPage::RecorderFrame() const {
  return m_Model.recorderFrame ? m_Model.recorderFrame : kiv::timer_ai::ids::kRecorderFrame;
}

// ---- display type ----

void CTimerAIPage::OnCbnSelchangeDisplayType() {
  m_nDisplayType = kiv::comboSelection(kiv::comboItem(this, m_Model.ids.displayType));
}

// ---- acquisition ----

void CTimerAIPage::TakeInterval() {
  if (TakeInt(m_Model.ids.interval, m_nInterval) && m_Model.ids.saveInterval)
    TakeInt(m_Model.ids.saveInterval, m_nSaveInterval);  // the exchange stops at its first refusal
}

// A refused text gets its box, and the edit shows the interval in force again.
bool CTimerAIPage::TakeInt(int id, int& into) {
  bool refused = false;
  const int first = id == m_Model.ids.interval ? FirstIntervalMs() : 0;
  into = CBaseDlgClass::TakeInterval(id, {m_Model.intervalRule, first}, into, &refused);
  return !refused;
}

kiv::Acquisitions CTimerAIPage::GetAcquisitions() {
  using namespace timer_ai_page;
  return {{.edit = m_Model.ids.interval, .start = m_Model.ids.start, .stop = m_Model.ids.stop,
           .rule = {m_Model.intervalRule, FirstIntervalMs()}, .timer = kAcquireTimer}};
}

int CTimerAIPage::FirstIntervalMs() const {
  return m_Model.defaultInterval ? m_Model.defaultInterval : kiv::timer_ai::kDefaultIntervalMs;
}

void CTimerAIPage::SetAcquiringControls(bool acquiring) {
  using namespace timer_ai_page;
  const STimerIds& id = m_Model.ids;
  kiv::enableItem(this, id.start, !acquiring);
  kiv::enableItem(this, id.stop, acquiring);
  for (int other : {id.inputType, m_Model.followFreeWhileAcquiring ? 0 : id.follow, id.grounding})
    if (other) kiv::enableItem(this, other, !acquiring);
  if (m_Model.intervalLockedWhileAcquiring) kiv::enableItem(this, id.interval, !acquiring);
  if (id.saveInterval) kiv::enableItem(this, id.saveInterval, !acquiring);
  if (!m_Model.checksFreeWhileAcquiring)
    for (int checkId : m_Model.checkIds) kiv::enableItem(this, checkId, !acquiring);
  for (int rangeId : m_Model.rangeIds) kiv::enableItem(this, rangeId, !acquiring);
}

QString CTimerAIPage::ChannelHeaderField(int nChannel) const {
  using namespace timer_ai_page;
  const QString field = Utf8(m_Model.headerField);
  return field.contains(QLatin1String("%1")) ? field.arg(nChannel) : field;
}

void CTimerAIPage::OnBnClickedStart() {
  using namespace timer_ai_page;
  TakeInterval();
  m_bReady = 1;
  m_bAcquiring = true;
  ++m_nRun;
  SetAcquiringControls(true);
  ShowChannelsNotRead();  // nothing of an earlier run
  // A header naming units waits until the codes giving them are read; no row is written before it.
  m_bHeaderWaits = HeaderNamesUnits() && !RangesKnown();
  if (!m_bHeaderWaits) GiveStartHeader(ChannelsHeader());
  BeforeTimerStarts();
  SetTimer(kAcquireTimer, unsigned(m_nInterval));
}

QString CTimerAIPage::ChannelsHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int c = 0; c < m_nChannelCount; ++c)
    if (ChannelChecked(c)) header += PadCsvField(ChannelHeaderField(c));
  return header;
}

void CTimerAIPage::GiveStartHeader(const QString& header) {
  if (m_pRecorder) m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);
}

void CTimerAIPage::OnBnClickedStop() {
  using namespace timer_ai_page;
  m_bReady = 0;
  m_bAcquiring = false;
  ++m_nRun;
  KillTimer(kAcquireTimer);
  for (const QString& row : m_FailureRun.Close()) Log(row);  // a run of failures ends with the Stop
  SetAcquiringControls(false);
  if (m_pRecorder && !m_Model.keepHeaderAtStop) m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
}

void CTimerAIPage::OnTimer(unsigned) {
  using namespace timer_ai_page;
  if (!m_bReady || !m_pReader) return;
  m_bReady = 0;
  STickSnapshot snapshot{.handle = Handle(), .address = m_nAddress, .channels = m_nChannelCount,
                         .readAlarm = m_Model.display && m_Model.display->alarms, .readDI = m_bHasDI,
                         .run = m_nRun, .read = m_Model.tickRead, .breaks = TickReadsBreaks()};
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_tRangeSettled - PageClock().now()).count();
  snapshot.settleMs = int(std::max<decltype(left)>(left, 0));
  if (!RangesKnown()) {
    const int32_t h = Handle();
    const int address = m_nAddress;
    const int channels = m_nChannelCount;
    const bool variants = !m_Model.variants.empty();
    snapshot.rereadRanges = [this, h, address, variant = m_pVariant, channels, variants,
                             held = m_Suffix](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
      if (!variants || held) return RereadRanges(h, address, variant, channels, cycle);
      const kiv::ReadValue<uint16_t> suffix = ReadSuffix(h, address);
      if (!suffix) return {};
      const kiv::timer_ai::STimerVariant* v = VariantOf(suffix);
      const int count = v->channels ? v->channels : RowChannels();
      kiv::FirstReadsShow ranges = RereadRanges(h, address, v, count, cycle);
      return [this, suffix, ranges] {
        m_Suffix = suffix;
        ApplyVariant(suffix);
        if (ranges) ranges();
      };
    };
  }
  snapshot.rereadSides = SideBlocksReread();
  // A read of the previous run still on its way: this tick is skipped.
  if (!m_pReader->request(snapshot)) m_bReady = 1;
}

void CTimerAIPage::ShowResult(const Result& result) {
  using namespace timer_ai_page;
  if (result.run != m_nRun || !m_bAcquiring) return;  // read before a Stop
  ++m_nResultsShown;
  if (result.ranges) {
    const bool known = RangesKnown();
    result.ranges();
    if (!known && RangesKnown()) AfterRangesKnown();
  }
  QStringList failures;
  if (result.sides) result.sides(failures);
  if (m_Model.display && m_Model.display->alarms) {
    ShowAlarmState(result.alarm);
    if (!result.alarm) failures << QStringLiteral("读取报警输出状态失败");
  }
  if (result.raw) {
    m_Breaks = result.breaks;
    if (result.breaksAsked && !result.breaks) failures << QStringLiteral("获取断偶状态失败!");
    QString row = PadCsvField(RowTime(m_Model.rowTime, QDateTime::currentDateTime()));
    ShowChannels(result.raw.Value(), row);
    AfterValuesShown();
    if (m_bHeaderWaits && RangesKnown()) {
      m_bHeaderWaits = false;
      GiveStartHeader(ChannelsHeader());
    }
    // A row holds the checked channels' fields; with none checked it would hold nothing.
    bool anyChannel = false;
    for (int c = 0; c < m_nChannelCount && !anyChannel; ++c) anyChannel = ChannelChecked(c);
    if (m_pRecorder && !m_bHeaderWaits && anyChannel) m_pRecorder->WriteLine(row, 1, CSaveFile::kSingle);
  } else {
    ShowChannelsNotRead();  // not the last reading's values; nothing recorded
    // Every page: a run of failed reads is one row when it goes and one when the module is back.
    failures << (m_Model.readFailure ? Utf8(m_Model.readFailure) : QStringLiteral("读取AD模拟量输入值失败！"));
  }
  // The inputs are shown whatever the analog read gave; after a failed input read they are unknown.
  if (m_bHasDI) {
    ShowDiLamps(result.di);
    if (!result.di) failures << QStringLiteral("读取开关量DI失败");
  }
  for (const QString& row : m_FailureRun.Pass(failures)) Log(row);
  m_bReady = 1;
}

int CTimerAIPage::ValueId(int nChannel) const {
  return m_Model.valueIds.empty() ? m_Model.ids.value : m_Model.valueIds[size_t(nChannel)];
}

void CTimerAIPage::ShowChannelsNotRead() {
  for (int c = 0; c < m_nChannelCount; ++c) kiv::ShowRead(this, ValueId(c), kiv::ReadText());
}

// Engineering text by the channel's range (not read while the range is not), or the raw code.
kiv::ReadText CTimerAIPage::ChannelText(int nChannel, int32_t nRaw) {
  if (m_nDisplayType != 0) return kiv::ReadOf(QString::number(nRaw));
  float& value = m_fValue[size_t(nChannel)];
  const kiv::ReadText text =
      ConversionRange(nChannel).Map([&](int32_t code) { return FormatChannelValue(nChannel, code, nRaw, value); });
  if (!text) value = std::numeric_limits<float>::quiet_NaN();  // no value: a gap on the waveform
  return text;
}

// A channel not checked shows nothing and has no field; one not read has an empty field.
void CTimerAIPage::ShowChannels(const kiv::timer_ai::Codes& raw, QString& row) {
  for (int c = 0; c < m_nChannelCount; ++c) {
    const size_t i = size_t(c);
    m_nRaw[i] = raw[i];
    const bool checked = ChannelChecked(c);
    const kiv::ReadText text = checked ? ChannelText(c, m_nRaw[i]) : kiv::ReadText();
    kiv::ShowRead(this, ValueId(c), text);
    if (checked) row += PadCsvField(text ? ChannelRowField(c, text.Value()) : QString());
  }
}

kiv::ReadValue<bool> CTimerAIPage::BreakRead(int nChannel) const {
  return m_Breaks.Map([nChannel](const kiv::timer_ai::Breaks& b) { return b[size_t(nChannel)] == 1; });
}

std::span<const kiv::timer_ai::SInputRangeItem> CTimerAIPage::InputTypeTable() const {
  return m_pVariant && !m_pVariant->table.empty() ? m_pVariant->table : m_Model.table;
}

double CTimerAIPage::FullScale() const {
  return m_pVariant && m_pVariant->fullScale > 0 ? m_pVariant->fullScale : 65536.0;
}

kiv::ReadText CTimerAIPage::FormatChannelValue(int, int32_t code, int32_t nRaw, float& value) {
  QString text;
  value = FormatRangeValue(uint32_t(code), unsigned(nRaw), text);
  return Converted(text);
}

// ---- closing ----

bool CTimerAIPage::DestroyWindow() {
  killAllTimers();
  m_bAcquiring = false;
  m_bReady = 0;
  ++m_nRun;
  return CBaseDlgClass::DestroyWindow();
}
