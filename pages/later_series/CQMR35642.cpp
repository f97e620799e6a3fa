#include "pages/later_series/CQMR35642.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/SafeCommSetting.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace qmr35642 {

namespace form = kiv::form;

namespace ids {
constexpr int kCaption = 1751;
constexpr int kSafeMode = 2449;
constexpr int kSetSafeTime = 1351;
constexpr int kFirstLamp = 57350;  // lamp of channel ch: kFirstLamp + ch
constexpr int kParamConfig = 2196;
constexpr int kStartStop = 1584;
constexpr int kInterval = 1282;
constexpr int kRecorderFrame = 1726;
}  // namespace ids

constexpr const char* kStartText = "开始采集";
constexpr const char* kStopText = "停止采集";
// The module's mode is neither read nor written by this page: its combo is shown disabled.
constexpr kiv::SafeCommRow kSafeComm{.time = kiv::kWatchdogSafeComm.time, .modeId = ids::kSafeMode, .modeUsed = false};
constexpr const kiv::SafeTimeRow& kSafeTimeRow = kSafeComm.time;
constexpr int kHalf = 16;            // states, power-on and safe values are read in two halves
constexpr int kModeWidth = 2;        // DOGetMode
constexpr int kHighToLowAt = 2891;   // 32 delays (0.1 ms), high-order register first
constexpr int kLowToHighAt = 2762;
constexpr int kLampsPerRow = 8;
constexpr int kDisplayMs = 100;      // the lamps are redrawn at most this often
const char* const kDefaultInterval = "1000";

kiv::StatePicture* Lamp(QWidget* page, int ch) { return kiv::itemAs<kiv::StatePicture>(page, ids::kFirstLamp + ch); }

}  // namespace qmr35642
}  // namespace

CQMR35642::CQMR35642(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_ParamReader(this, kiv::WorkerMode::Once, &CQMR35642::ReadParams),
      m_Acquirer(this, kiv::WorkerMode::Paced, &CQMR35642::Acquire),
      m_SafeTimeReader(this, kiv::WorkerMode::Once, [](const ParamJob& job, kiv::WorkerCycle& cycle) {
        return kiv::ReadSafeComm(job.hDevice, job.address, qmr35642::kSafeComm,
                                 [&cycle](const QString& text) { cycle.fail(text); });
      }) {
  using namespace qmr35642;
  // The parameter window offers the mode, the low-to-high delay and the power-on and safe values.
  for (SDigitalChannelParam& d : m_DO) d.bHasMode = d.bHasAlarm = d.bHasLowToHighDelay = d.bHasSafePowerOn = 1;
  m_ParamReader.onResult([this](const ParamReading& r) { OnParamsRead(r); });
  m_Acquirer.setPacing(kiv::Pacing::FromStart);
  m_Acquirer.setDisplayThrottle(kDisplayMs);
  m_Acquirer.onRow([this](const AcqReading& r) { OnCycle(r); });
  m_Acquirer.onResult([this](const AcqReading&) { RefreshLamps(); });
  m_SafeTimeReader.onRow([this](const kiv::SafeCommValues& v) { TakeSafeTime(v.time); });
}

CQMR35642::~CQMR35642() = default;

// ---- layout ----

void CQMR35642::CreateControls(unsigned) {
  using namespace qmr35642;
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-35642(32路数字量输出)"), ids::kCaption);
  auto* column = new QVBoxLayout(outer);
  auto* top = new QHBoxLayout;
  top->addWidget(kiv::safeCommGroup(outer, kSafeComm));
  top->addLayout(CreateAcquisition(outer));
  top->addStretch(1);
  column->addLayout(top);
  column->addLayout(CreateLamps(outer));  // the lamps stand on the page itself

  auto* frame = kiv::makeControl<QGroupBox>(ids::kRecorderFrame, QString(), outer);
  new QVBoxLayout(frame);  // the recorder panel's, made once the port is found
  column->addWidget(frame);
  column->addStretch(1);

  kiv::onClicked(this, ids::kParamConfig, [this] { OnBnClickedParamConfig(); });
  kiv::onClicked(this, ids::kStartStop, [this] { OnBnClickedStartStop(); });
  kiv::onClicked(this, ids::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
}

QLayout* CQMR35642::CreateAcquisition(QWidget* parent) {
  using namespace qmr35642;
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(form::button(ids::kParamConfig, QStringLiteral("参数配置"), parent));
  buttons->addWidget(kiv::makeControl<form::Toggle>(ids::kStartStop, QString::fromUtf8(kStartText),
                                                    QString::fromUtf8(kStopText), parent));
  auto* interval = new QGroupBox(QStringLiteral("读数间隔"), parent);
  auto* row = new QHBoxLayout(interval);
  row->addWidget(form::edit(ids::kInterval, interval, 40, Qt::AlignRight | Qt::AlignVCenter));
  row->addWidget(new QLabel(QStringLiteral("ms"), interval));
  buttons->addWidget(interval);
  buttons->addStretch(1);
  return buttons;
}

QLayout* CQMR35642::CreateLamps(QWidget* parent) {
  using namespace qmr35642;
  kiv::StatePictures& pictures = Pictures();
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kiv::dluX(font(), 4));
  for (int ch = 0; ch < kChannels; ++ch) {
    const int row = ch / kLampsPerRow, col = 2 * (ch % kLampsPerRow);
    grid->addWidget(new QLabel(QStringLiteral("DO%1:").arg(ch), parent), row, col, Qt::AlignRight | Qt::AlignVCenter);
    auto* lamp = kiv::makeControl<kiv::StatePicture>(ids::kFirstLamp + ch, parent);
    lamp->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDONone);  // grey until read
    grid->addWidget(lamp, row, col + 1, Qt::AlignLeft | Qt::AlignVCenter);
    connect(lamp, &kiv::StatePicture::clicked, this, [this, ch] { OnStnClickedLamp(ch); });
    connect(lamp, &kiv::StatePicture::doubleClicked, this, [this] { kiv::appMessageBox(this, QStringLiteral("请单击操作")); });
  }
  grid->setColumnStretch(2 * kLampsPerRow, 1);
  return grid;
}

// ---- initialisation and the parameter read ----

bool CQMR35642::OnInitDialog() {
  using namespace qmr35642;
  if (!CBaseDlgClass::OnInitDialog()) return false;  // no port: no reads, no thread, no recorder
  auto* frame = kiv::itemAs<QGroupBox>(this, ids::kRecorderFrame);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 1, kDOKind);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
  kiv::setItemText(this, ids::kInterval, QString::fromUtf8(kDefaultInterval));
  kiv::BeginReading(this);
  m_ParamReader.start(ParamJob{Handle(), m_nAddress});
  return true;
}

// Worker thread: the safe-communication time, then states, modes, power-on and safe values and
// both delays; a stop (the page closing) ends it before the next call and nothing of it is taken.
CQMR35642::ParamReading CQMR35642::ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr35642;
  ParamReading r;
  const int32_t h = job.hDevice;
  const int a = job.address;
  r.safeTime = kiv::ReadSafeCommThenAnnounce(h, a, kSafeComm, cycle).time;
  // The channels first..first + count - 1 of a read's values, or not read.
  const auto take = [](Channels& out, int first, int count, bool read, const Values& values) {
    for (int ch = first; ch < first + count; ++ch) out[size_t(ch)] = kiv::FromCall(read, values[size_t(ch - first)]);
  };
  using Halves = int32_t (*)(int32_t, int32_t, int32_t*, int32_t, int32_t);
  const auto halves = [&](Halves read, Channels& out, const char* failure) {
    for (int first : {0, kHalf}) {
      Values half{};
      const bool done = read(h, a, half.data(), first, first + kHalf - 1) != 0;
      take(out, first, kHalf, done, half);
      if (!done) cycle.fail(QString::fromUtf8(failure));
      if (cycle.stopping()) return false;
    }
    return true;
  };
  const auto delays = [&](int start, Channels& out, const char* failure) {
    std::array<uint32_t, kChannels> v{};
    const bool done = QMR8642K_ReadMultiRegsUInt32_BigEndian(h, a, start, kChannels, v.data()) != 0;
    Values values{};
    std::transform(v.begin(), v.end(), values.begin(), [](uint32_t x) { return int32_t(x); });
    take(out, 0, kChannels, done, values);
    if (!done) cycle.fail(QString::fromUtf8(failure));
    return !cycle.stopping();
  };
  if (cycle.stopping() || !halves(&QMR8642K_DOGetStat, r.states, "获取DO输出状态失败!")) return r;
  Values modes{};
  const bool modesRead = QMR8642K_DOGetMode(h, a, modes.data(), 0, kChannels - 1, kModeWidth) != 0;
  take(r.modes, 0, kChannels, modesRead, modes);
  if (!modesRead) cycle.fail(QStringLiteral("获取DO输出模式失败!"));
  if (cycle.stopping() || !halves(&QMR8642K_DOGetPowerOnStat, r.powerOn, "获取上电值失败!") ||
      !halves(&QMR8642K_DOGetSafeStat, r.safe, "获取安全值失败!") ||
      !delays(kHighToLowAt, r.highToLow, "读取高到低延时时间失败！") ||
      !delays(kLowToHighAt, r.lowToHigh, "读取低到高延时时间失败！"))
    return r;
  r.complete = true;
  cycle.log(QStringLiteral("停止读取界面参数......"));
  return r;
}

void CQMR35642::OnParamsRead(const ParamReading& r) {
  using namespace qmr35642;
  kiv::EndReading(this);
  TakeSafeTime(r.safeTime);
  if (!r.complete) return;
  // A value not read leaves the record's field as it was.
  const auto take = [](const kiv::ReadValue<int32_t>& read, int32_t& into) {
    if (read) into = read.Value();
  };
  for (size_t ch = 0; ch < size_t(kChannels); ++ch) {
    SDigitalChannelParam& d = m_DO[ch];
    take(r.modes[ch], d.nMode);
    take(r.states[ch], d.nState);
    take(r.safe[ch], d.nSafeValue);
    take(r.powerOn[ch], d.nPowerOnValue);
    if (r.highToLow[ch]) kiv::known::Take<&SDigitalChannelParam::nHighToLowDelay>(d, r.highToLow[ch].Value());
    if (r.lowToHigh[ch]) kiv::known::Take<&SDigitalChannelParam::nLowToHighDelay>(d, r.lowToHigh[ch].Value());
  }
  m_bParamsRead = true;
  RefreshLamps();
  if (m_bAcquireWhenRead) StartAcquisition();
}

void CQMR35642::TakeSafeTime(const std::optional<int32_t>& time) {
  using namespace qmr35642;
  // Not read: the edit stays as it was (empty until a read or write).
  m_SafeTime = m_SafeTime.Refreshed(kiv::ReadValue<int32_t>::FromOptional(time));
  if (time) kiv::ShowSafeTime(this, kSafeTimeRow, *time);
}

void CQMR35642::AskSafeTimeAgain() {
  if (m_SafeTime || !m_pPort || m_SafeTimeReader.isRunning()) return;
  m_SafeTimeReader.start(ParamJob{Handle(), m_nAddress});
}

// ---- lamps and commands ----

// The state the record holds: not read while it holds none (never read, or its last poll failed).
kiv::ReadValue<int32_t> CQMR35642::StateCode(int ch) const {
  const int32_t state = m_DO[size_t(ch)].nState;
  return state < 0 ? kiv::ReadValue<int32_t>() : kiv::ReadOf(state);
}

// A state not read shows the lamp's not-read picture.
void CQMR35642::RefreshLamps() {
  using namespace qmr35642;
  for (int ch = 0; ch < kChannels; ++ch) kiv::ShowRead(Lamp(this, ch), State(ch));
}

// A lamp whose state was never read switches nothing: the inverse of an unread state is not known.
void CQMR35642::OnStnClickedLamp(int ch) {
  using namespace qmr35642;
  if (!m_pPort || ch < 0 || ch >= kChannels || !State(ch)) return;
  const int32_t requested = State(ch).Value() ? 0 : 1;
  if (QMR8642K_DOSetStat(Handle(), m_nAddress, &requested, ch, ch))
    m_DO[size_t(ch)].nState = requested;
  else
    Log(QStringLiteral("设置DO状态失败!"));
  kiv::ShowRead(Lamp(this, ch), State(ch));
}

void CQMR35642::OnBnClickedSetSafeTime() {
  using namespace qmr35642;
  // A refused text writes nothing; success is not logged.
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTimeRow, [this](const QString& text) { Log(text); }, m_SafeTime);
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

void CQMR35642::OnBnClickedParamConfig() {
  using namespace qmr35642;
  kiv::enableItem(this, ids::kParamConfig, false);
  kiv::param::OpenRequest request{
      .lists = {kiv::dialogs_digital::ParamListMakers()},
      .widen = 0,
      .lower = 30,  // the page's rectangle 30 px lower at the top, not wider
      .addCategories = [this](CDlgParam& window) { window.AddDOCategories(m_DO.data(), kChannels, m_strModel); }};
  kiv::param::OpenParamWindow(this, m_pParamWnd, request);
}

LRESULT CQMR35642::OnParamWindowClosed() {
  using namespace qmr35642;
  if (!form::toggleItem(this, ids::kStartStop)->isOn()) kiv::enableItem(this, ids::kParamConfig, true);
  RefreshLamps();
  return 0;
}

LRESULT CQMR35642::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAGE_REFRESH) return OnParamWindowClosed();
  if (msg == WM_PAGE_SAVE_ROW) {
    OnPageSaveRow(int(wParam));
    return 0;
  }
  if (msg == WM_PAGE_PARAMS_READ || msg == WM_VALUES_READ) {
    RefreshLamps();
    return 0;
  }
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

bool CQMR35642::DestroyWindow() {
  m_bAcquireWhenRead = false;
  m_pParamWnd.reset();  // its lists end while the records are still there
  return CBaseDlgClass::DestroyWindow();
}

// ---- acquisition and CSV rows ----

QString CQMR35642::CsvHeader() {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < kChannels; ++ch) header += PadCsvField(QStringLiteral("DO%1").arg(ch));
  return header;
}

void CQMR35642::OnBnClickedStartStop() {
  using namespace qmr35642;
  form::Toggle* start = form::toggleItem(this, ids::kStartStop);
  if (start->isOn()) {
    StopAcquisition();
    return;
  }
  kiv::enableItem(this, ids::kInterval, false);
  kiv::enableItem(this, ids::kParamConfig, false);
  start->setOn(true);
  if (m_pRecorder) m_pRecorder->SetHeader(CsvHeader(), 1, kDOKind);  // none without a port
  // Cycles begin when the parameter pass has been shown: it runs to its end whatever the user does.
  if (m_bParamsRead)
    StartAcquisition();
  else
    m_bAcquireWhenRead = true;
}

// One button starts and stops.
kiv::Acquisitions CQMR35642::GetAcquisitions() {
  using namespace qmr35642;
  return {{.edit = ids::kInterval, .start = ids::kStartStop, .stop = ids::kStartStop,
           .rule = {kiv::IntervalText::Digits}}};
}

void CQMR35642::StartAcquisition() {
  using namespace qmr35642;
  m_bAcquireWhenRead = false;
  AskSafeTimeAgain();
  // Below 0: as fast as the module answers; a text that is no number keeps the interval in force.
  m_Acquirer.setInterval(std::max(0, TakeInterval(ids::kInterval, {kiv::IntervalText::Digits}, m_Acquirer.interval())));
  m_Acquirer.start(AcqJob{Handle(), m_nAddress});
}

void CQMR35642::StopAcquisition() {
  using namespace qmr35642;
  m_bAcquireWhenRead = false;
  m_Acquirer.stop();
  kiv::enableItem(this, ids::kInterval, true);
  form::toggleItem(this, ids::kStartStop)->setOn(false);
  if (!m_pParamWnd || !m_pParamWnd->isVisible()) kiv::enableItem(this, ids::kParamConfig, true);
  if (m_pRecorder) m_pRecorder->SetHeader(QString(), 1, kDOKind);
}

// Worker thread: both halves of the output states.
CQMR35642::AcqReading CQMR35642::Acquire(const AcqJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr35642;
  AcqReading r;
  for (int half = 0; half < 2; ++half) {
    const int first = half * kHalf;
    ++r.halvesAsked;
    Values values{};
    const bool read = QMR8642K_DOGetStat(job.hDevice, job.address, values.data(), first, first + kHalf - 1) != 0;
    for (int ch = first; ch < first + kHalf; ++ch) r.states[size_t(ch)] = kiv::FromCall(read, values[size_t(ch - first)]);
    if (!read) cycle.fail(QStringLiteral("获取DO输出状态失败!"));
    if (cycle.stopping()) return r;
  }
  return r;
}

// Every cycle, shown or not: the records, then a row when both halves were read (a row of kept
// states would record old values under a new time).
void CQMR35642::OnCycle(const AcqReading& r) {
  using namespace qmr35642;
  ++m_nCycles;
  // A half whose read failed is not read until the next good read.
  for (int ch = 0; ch < r.halvesAsked * kHalf; ++ch) m_DO[size_t(ch)].nState = r.states[size_t(ch)].ValueOr(-1);  // -1: not read
  const bool all = std::ranges::all_of(r.states, [](const kiv::ReadValue<int32_t>& s) { return s.IsRead(); });
  if (all && m_pRecorder && m_pRecorder->IsRecording(kDOKind)) OnPageSaveRow(kDOKind);
}

void CQMR35642::OnPageSaveRow(int kind) {
  if (!m_pRecorder || kind != kDOKind) return;
  QString row = PadCsvField(CsvRowTime(QDateTime::currentDateTime()));
  // A state not read is an empty field.
  for (int ch = 0; ch < kChannels; ++ch)
    row += PadCsvField(StateCode(ch).Map([](int32_t s) { return QString::number(s); }).ValueOr(QString()));
  m_pRecorder->WriteLine(row, 1, kDOKind);
}
