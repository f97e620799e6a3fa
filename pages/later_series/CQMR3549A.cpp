#include "pages/later_series/CQMR3549A.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/CDIListDlg.h"
#include "dialogs/digital/CDIParamSetListDlg.h"
#include "dialogs/digital/CDOListDlg.h"
#include "dialogs/digital/CDOParamSetListDlg.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <type_traits>

namespace form = kiv::form;

namespace {

namespace list_ids {
constexpr int kCaption = 1463, kTabs = 2540, kAutoRead = 1398, kRecorderFrame = 1726, kSafeMode = 2449;
}  // namespace list_ids

constexpr kiv::SafeTimeRow kListSafeTime{.call = kiv::SafeTimeCall::Watchdog, .editWidth = 40,
                                         .hint = "(禁用:0 使能范围:5~65535)", .hintAt = kiv::SafeTimeHint::AfterButton};
constexpr int kListModeWidth = 2, kListValueWidth = 4;  // value widths of the mode and the 32-bit calls
constexpr int kLast = CQMR3549A::kChannels - 1;
constexpr int kPulseMode = 3;
constexpr int kCounterMode = 1, kFrequencyMode = 4;

using Values = CQMR3549A::Values;
using Ranged = int32_t (*)(int32_t, int32_t, int32_t*, int32_t, int32_t);
using Wide = int32_t (*)(int32_t, int32_t, int32_t*, int32_t, int32_t, int32_t);

// One read of the sixteen channels; nothing when it failed (its text is the cycle's).
std::optional<Values> ReadAll(const std::function<bool(Values&)>& read) {
  Values v{};
  if (!read(v)) return std::nullopt;
  return v;
}

std::function<bool(Values&)> Call(Ranged f, int32_t h, int a) {
  return [=](Values& v) { return f(h, a, v.data(), 0, kLast) != 0; };
}
std::function<bool(Values&)> Call(Wide f, int32_t h, int a, int w) {
  return [=](Values& v) { return f(h, a, v.data(), 0, kLast, w) != 0; };
}
std::function<bool(Values&)> CountCall(int32_t h, int a) {
  return [=](Values& v) {
    std::array<uint32_t, CQMR3549A::kChannels> counts{};
    if (!QMR8642K_DIGetCntVal(h, a, counts.data(), 0, kLast, kListValueWidth)) return false;
    for (size_t ch = 0; ch < counts.size(); ++ch) v[ch] = int32_t(counts[ch]);
    return true;
  };
}

}  // namespace

CQMR3549A::CQMR3549A(const kiv::later_series::SListTabModel& model, const kiv::pages::PageRow& row, int nComPort,
                     int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_ParamReader(this, kiv::WorkerMode::Once, &CQMR3549A::ReadParams),
      m_Poller(this, kiv::WorkerMode::Paced, &CQMR3549A::Poll) {
  m_ParamReader.onRow([this](const ParamReading& r) { OnParamsRead(r); });
  m_Poller.setPacing(kiv::Pacing::FromStart);
  m_Poller.setInterval(kPollMs);
  m_Poller.onRow([this](const PollReading& r) { OnPolled(r); });
}

CQMR3549A::~CQMR3549A() = default;

// ---- layout ----

void CQMR3549A::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), list_ids::kCaption);
  auto* column = new QVBoxLayout(outer);
  column->setContentsMargins(2, 2, 2, 2);  // the lists are as wide as the host allows
  auto* top = new QHBoxLayout;
  top->addWidget(CreateSafeComm(outer));
  top->addWidget(kiv::makeControl<QCheckBox>(list_ids::kAutoRead, QStringLiteral("自动读取"), outer));
  top->addStretch(1);
  column->addLayout(top);
  m_pTabs = kiv::makeControl<QTabWidget>(list_ids::kTabs, outer);
  m_pTabs->setDocumentMode(true);
  column->addWidget(m_pTabs, 1);
  if (m_Model.note) column->addWidget(new QLabel(QString::fromUtf8(m_Model.note), outer));

  auto* frame = kiv::makeControl<QGroupBox>(list_ids::kRecorderFrame, QString(), outer);
  auto* frameLayout = new QVBoxLayout(frame);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 2, kDIKind | kDOKind);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frameLayout->addWidget(m_pRecorder);
  m_pRecorder->show();
  column->addWidget(frame);
  column->addStretch(1);

  kiv::onClicked(this, list_ids::kAutoRead, [this] { OnBnClickedAutoRead(); });
  kiv::onClicked(this, kListSafeTime.buttonId, [this] { OnBnClickedSetSafeComm(); });
}

QWidget* CQMR3549A::CreateSafeComm(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("安全通信参数"), parent);
  auto* grid = new QGridLayout(group);
  auto* mode = kiv::makeControl<QComboBox>(list_ids::kSafeMode, group);
  kiv::addComboItem(mode, QStringLiteral("超时后复位"));
  kiv::addComboItem(mode, QStringLiteral("超时后输出安全状态"));
  kiv::setComboSelection(mode, 0);
  form::labelledRow(grid, 0, QStringLiteral("安全通信模式"), {mode});
  kiv::safeTimeRow(grid, 1, group, kListSafeTime);
  return group;
}

// The lists need the port: they are made once it is found.
void CQMR3549A::CreateLists() {
  m_pDIList = new CDIListDlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DI.data(), m_pTabs);
  m_pTabs->addTab(m_pDIList, QStringLiteral("DI"));
  m_pDOList = new CDOListDlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DO.data(), m_pTabs);
  m_pTabs->addTab(m_pDOList, QStringLiteral("DO"));
  m_pTabs->setCurrentIndex(0);
  for (kiv::digital::CLiveRowList* list : {static_cast<kiv::digital::CLiveRowList*>(m_pDIList),
                                           static_cast<kiv::digital::CLiveRowList*>(m_pDOList)})
    connect(list, &kiv::digital::CLiveRowList::openParamConfig, this, [this] { OnOpenParamConfig(); });
}

// ---- the parameter pass ----

bool CQMR3549A::OnInitDialog() {
  if (!CBaseDlgClass::OnInitDialog()) return false;  // no port: no children, no workers
  CreateLists();
  kiv::setCheck(this, list_ids::kAutoRead, kiv::BST_CHECKED);
  kiv::BeginReading(this);
  m_ParamReader.start(Job{Handle(), m_nAddress, m_pNeeds});
  return true;
}

// Worker thread: the safe-communication settings, then the channel parameters in their order; a
// failed read is logged and the pass goes on, a stop ends it before its next read.
CQMR3549A::ParamReading CQMR3549A::ReadParams(const Job& job, kiv::WorkerCycle& cycle) {
  ParamReading r;
  const int32_t h = job.hDevice;
  const int a = job.address;
  int32_t value = 0;
  if (kiv::ReadSafeTime(h, a, kListSafeTime, &value))
    r.safeTime = value;
  else
    cycle.log(QStringLiteral("读取安全通信时间失败"));
  if (QMR8642K_WdgGetMode(h, a, &value, 1, 2))
    r.safeMode = value;
  else
    cycle.log(QStringLiteral("读取安全通信模式失败"));
  cycle.log(QStringLiteral("读取界面参数......"));
  const struct {
    std::optional<Values>* into;
    std::function<bool(Values&)> read;
    const char* failure;
  } steps[] = {
      {&r.doStates, Call(QMR8642K_DOGetStat, h, a), "获取DO输出状态失败!"},
      {&r.doModes, Call(QMR8642K_DOGetMode, h, a, kListModeWidth), "获取DO输出模式失败!"},
      {&r.delayLH, Call(QMR8642K_DOGetDelayLowToHi, h, a, kListValueWidth), "获取DO低到高延时时间失败!"},
      {&r.delayHL, Call(QMR8642K_DOGetDelayHiToLow, h, a, kListValueWidth), "获取DO高到低延时时间失败!"},
      {&r.widthLow, Call(QMR8642K_DOGetPulseWidLow, h, a, kListValueWidth), "获取DO输出低电平宽度失败!"},
      {&r.widthHigh, Call(QMR8642K_DOGetPulseWidHi, h, a, kListValueWidth), "获取DO输出高电平宽度失败!"},
      {&r.pulseCounts, Call(QMR8642K_DOGetPulseCount, h, a, kListValueWidth), "获取DO输出脉冲个数失败!"},
      {&r.appendCounts, Call(QMR8642K_DOGetPulseAddCount, h, a, kListValueWidth), "获取DO输出脉冲增加个数失败!"},
      {&r.diModes, Call(QMR8642K_DIGetMode, h, a, kListModeWidth), "获取DI工作模式失败！"},
      {&r.diStates, Call(QMR8642K_DIGetStat, h, a), "获取DI输入状态失败!"},
      {&r.inverted, Call(QMR8642K_DIGetReverseStat, h, a), "获取反向信号失败!"},
      {&r.countInit, Call(QMR8642K_DIGetCntInitVal, h, a, kListValueWidth), "获取计数初值失败!"},
      {&r.counts, CountCall(h, a), "获取计数值失败!"},
      {&r.overflows, Call(QMR8642K_DIGetCntOverflow, h, a), "获取计数器溢出标志失败!"},
      {&r.latches, Call(QMR8642K_DIGetLatchStat, h, a), "获取锁存状态失败!"},
      {&r.frequencies, CountCall(h, a), "获取频率失败!"},
      {&r.powerOn, Call(QMR8642K_DOGetPowerOnStat, h, a), "获取上电值失败!"},
      {&r.safe, Call(QMR8642K_DOGetSafeStat, h, a), "获取安全值失败!"},
      {&r.filters, Call(QMR8642K_DIGetFilterEn, h, a), "获取滤波使能失败!"},
      {&r.minLow, Call(QMR8642K_DIGetLvWidLow, h, a, kListValueWidth), "获取低电平宽度失败!"},
      {&r.minHigh, Call(QMR8642K_DIGetLvWidHi, h, a, kListValueWidth), "获取高电平宽度失败!"},
  };
  for (const auto& step : steps) {
    if (cycle.stopping()) return r;
    *step.into = ReadAll(step.read);
    if (!*step.into) cycle.log(QString::fromUtf8(step.failure));
  }
  r.complete = !cycle.stopping();
  if (r.complete) cycle.log(QStringLiteral("停止读取界面参数......"));
  return r;
}

void CQMR3549A::OnParamsRead(const ParamReading& r) {
  kiv::EndReading(this);
  if (r.safeTime) {
    m_nSafeTime = *r.safeTime;
    kiv::ShowSafeTime(this, kListSafeTime, m_nSafeTime);
  }
  if (r.safeMode) {
    m_nSafeMode = *r.safeMode;
    kiv::setComboSelection(kiv::comboItem(this, list_ids::kSafeMode), m_nSafeMode);
  }
  if (!r.complete) return;  // closing: nothing of a partial pass is taken
  if (r.doModes) m_pRecorder->SetHeader(DOHeader(*r.doModes), 1, kDOKind);
  if (r.diModes) m_pRecorder->SetHeader(DIHeader(*r.diModes), 1, kDIKind);
  const auto copy = [](const std::optional<Values>& from, size_t ch, auto& field) {
    if (from) field = static_cast<std::remove_reference_t<decltype(field)>>((*from)[ch]);
  };
  for (size_t ch = 0; ch < size_t(kChannels); ++ch) {
    SDigitalChannelParam& d = m_DO[ch];
    copy(r.doStates, ch, d.nState);
    copy(r.doModes, ch, d.nMode);
    copy(r.delayLH, ch, d.nLowToHighDelay);
    copy(r.delayHL, ch, d.nHighToLowDelay);
    copy(r.widthLow, ch, d.nPulseLowWidth);
    copy(r.widthHigh, ch, d.nPulseHighWidth);
    copy(r.pulseCounts, ch, d.nPulseCount);
    copy(r.appendCounts, ch, d.nPulseAppendCount);
    copy(r.powerOn, ch, d.nPowerOnValue);
    copy(r.safe, ch, d.nSafeValue);
    d.bPulseCountSet = d.nPulseCount != 0 ? 1 : 0;
    d.bAppendCountSet = d.nPulseAppendCount != 0 ? 1 : 0;
    SDIChannelData& i = m_DI[ch];
    copy(r.diModes, ch, i.nMode);
    copy(r.diStates, ch, i.nState);
    copy(r.inverted, ch, i.bInverted);
    copy(r.countInit, ch, i.dwCntInit);
    copy(r.counts, ch, i.dwCount);
    copy(r.overflows, ch, i.nOverflow);
    copy(r.latches, ch, i.nLatch);
    copy(r.frequencies, ch, i.dwFrequency);
    copy(r.filters, ch, i.bFilter);
    copy(r.minLow, ch, i.nLowWidth);
    copy(r.minHigh, ch, i.nHighWidth);
  }
  m_pDIList->RefreshParams();
  m_pDOList->RefreshParams();
  m_bParamsRead = true;
  UpdateNeeds();
  if (kiv::isChecked(this, list_ids::kAutoRead) == kiv::BST_CHECKED) StartPoll();
}

QString CQMR3549A::DOHeader(const Values& modes) { return CParamTableDlg::HeaderOf(CDOParamSetListDlg::kSpec, modes); }
QString CQMR3549A::DIHeader(const Values& modes) { return CParamTableDlg::HeaderOf(CDIParamSetListDlg::kSpec, modes); }

// ---- the poll ----

void CQMR3549A::UpdateNeeds() {
  unsigned needs = 0;
  for (size_t ch = 0; ch < size_t(kChannels); ++ch) {
    if (m_DO[ch].nMode == kPulseMode) needs |= kPulses;
    const int32_t mode = m_DI[ch].nMode;
    if (mode == kCounterMode) needs |= kCounts;
    if (mode == 2 || mode == 3) needs |= kLatches;
    if (mode == kFrequencyMode) needs |= kFrequencies;
  }
  m_pNeeds->store(needs);
}

void CQMR3549A::StartPoll() {
  if (m_pPort && m_bParamsRead) m_Poller.start(Job{Handle(), m_nAddress, m_pNeeds});
}

void CQMR3549A::OnBnClickedAutoRead() {
  if (kiv::isChecked(this, list_ids::kAutoRead) == kiv::BST_CHECKED)
    StartPoll();  // before the pass has ended: the pass starts it
  else
    m_Poller.stop();
}

// Worker thread: the states, then what the modes need; a stop ends it after any call.
CQMR3549A::PollReading CQMR3549A::Poll(const Job& job, kiv::WorkerCycle& cycle) {
  PollReading r;
  const int32_t h = job.hDevice;
  const int a = job.address;
  const unsigned needs = job.needs->load();
  const struct {
    bool wanted;
    std::optional<Values>* into;
    std::function<bool(Values&)> read;
    const char* failure;
  } reads[] = {
      {true, &r.diStates, Call(QMR8642K_DIGetStat, h, a), "获取DI输入状态失败!"},
      {true, &r.doStates, Call(QMR8642K_DOGetStat, h, a), "获取DO输出状态失败!"},
      {(needs & kPulses) != 0, &r.pulseCounts, Call(QMR8642K_DOGetPulseCount, h, a, kListValueWidth),
       "获取DO脉冲输出个数失败!"},
      {(needs & kPulses) != 0, &r.appendCounts, Call(QMR8642K_DOGetPulseAddCount, h, a, kListValueWidth),
       "获取DO输出脉冲增加个数失败!"},
      {(needs & kCounts) != 0, &r.counts, CountCall(h, a), "获取计数值失败!"},
      {(needs & kCounts) != 0, &r.overflows, Call(QMR8642K_DIGetCntOverflow, h, a), "获取计数器溢出状态失败!"},
      {(needs & kLatches) != 0, &r.latches, Call(QMR8642K_DIGetLatchStat, h, a), "获取DI锁存状态失败!"},
      {(needs & kFrequencies) != 0, &r.frequencies, CountCall(h, a), "获取频率失败!"},
  };
  for (const auto& read : reads) {
    if (!read.wanted) continue;
    *read.into = ReadAll(read.read);
    if (!*read.into) cycle.fail(QString::fromUtf8(read.failure));
    if (cycle.stopping()) return r;
  }
  return r;
}

void CQMR3549A::OnPolled(const PollReading& r) {
  ++m_nPolls;
  bool pulseEnded = false;
  for (size_t ch = 0; ch < size_t(kChannels); ++ch) {
    SDIChannelData& i = m_DI[ch];
    SDigitalChannelParam& d = m_DO[ch];
    if (r.diStates) i.nState = (*r.diStates)[ch];
    if (r.doStates) d.nState = (*r.doStates)[ch];
    if (r.counts) i.dwCount = uint32_t((*r.counts)[ch]);
    if (r.overflows) i.nOverflow = (*r.overflows)[ch];
    if (r.latches) i.nLatch = (*r.latches)[ch];
    if (r.frequencies) i.dwFrequency = uint32_t((*r.frequencies)[ch]);
    if (r.pulseCounts) d.nPulseCount = (*r.pulseCounts)[ch];
    if (r.appendCounts) d.nPulseAppendCount = (*r.appendCounts)[ch];
    pulseEnded |= (r.pulseCounts && d.nPulseCount == 0 && d.bPulseCountSet) ||
                  (r.appendCounts && d.nPulseAppendCount == 0 && d.bAppendCountSet);
  }
  // A pulse train that has ended shows at once, once, whichever tab is in view.
  if (pulseEnded) {
    m_pDOList->RefreshValues();
    for (SDigitalChannelParam& d : m_DO) {
      if (r.pulseCounts && d.nPulseCount == 0) d.bPulseCountSet = 0;
      if (r.appendCounts && d.nPulseAppendCount == 0) d.bAppendCountSet = 0;
    }
  }
  if (DOTabShown())
    m_pDOList->RefreshValues();
  else
    m_pDIList->RefreshValues();
  if (m_pRecorder->IsRecording(kDIKind) || m_pRecorder->IsRecording(kDOKind)) OnPageSaveRow();
}

bool CQMR3549A::DOTabShown() const { return m_pTabs->currentIndex() == 1; }

// ---- CSV rows ----

QString CQMR3549A::DORow(const QString& time) const {
  QString row = time;
  for (const SDigitalChannelParam& d : m_DO) row += PadCsvField(QString::number(d.nState));
  return row;
}

// A channel whose mode has no column value gives an empty field, so the row keeps the header's width.
QString CQMR3549A::DIRow(const QString& time) const {
  QString row = time;
  for (const SDIChannelData& i : m_DI) {
    switch (i.nMode) {
      case 0:
      case 2:
      case 3: row += PadCsvField(QString::number(i.nState)); break;
      case kCounterMode: row += PadCsvField(QString::number(i.dwCount)); break;
      case kFrequencyMode: row += PadCsvField(QString::number(i.dwFrequency)); break;
      default: row += PadCsvField(QString()); break;
    }
  }
  return row;
}

void CQMR3549A::OnPageSaveRow() {
  const QString time = PadCsvField(CsvRowTime(QDateTime::currentDateTime()));
  m_pRecorder->WriteLine(DORow(time), 1, kDOKind);
  m_pRecorder->WriteLine(DIRow(time), 1, kDIKind);
}

// ---- commands ----

void CQMR3549A::OnBnClickedSetSafeComm() {
  if (!m_pPort) return;
  const auto log = [this](const QString& text) { Log(text); };
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, kListSafeTime, log);
  if (w.outcome == kiv::SafeTimeWrite::Refused) return;  // nothing written
  if (w) m_nSafeTime = w.value;
  const int32_t mode = kiv::comboSelection(kiv::comboItem(this, list_ids::kSafeMode));
  if (QMR8642K_WdgSetMode(Handle(), m_nAddress, &mode, 1, 2))
    m_nSafeMode = mode;
  else
    Log(QStringLiteral("设置安全通信模式失败"));
}

// The pass may still run (asked for by a program, the page being disabled meanwhile): it ends
// first, its results shown; the poll goes on while the table is open.
void CQMR3549A::OnOpenParamConfig() {
  if (!m_pPort) return;
  m_ParamReader.finish();
  if (DOTabShown()) {
    m_nLastTable = kDOKind;
    CDOParamSetListDlg dlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DO.data(), m_pDOList,
                           m_pRecorder);
    dlg.DoModal();
  } else {
    m_nLastTable = kDIKind;
    CDIParamSetListDlg dlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DI.data(), m_pDIList,
                           m_pRecorder);
    dlg.DoModal();
  }
  UpdateNeeds();
}

LRESULT CQMR3549A::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAGE_SAVE_ROW) {
    OnPageSaveRow();
    return 0;
  }
  if (msg == WM_OPEN_PARAM_CONFIG) {
    OnOpenParamConfig();
    return 0;
  }
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}
