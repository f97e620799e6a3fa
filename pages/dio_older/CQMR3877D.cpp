/*
 * Runs the linkage page with two workers: a one-off read fills the DI and DO channel records, and
 * paced cycles then keep their states, latches and master/slave word current. The worker functions
 * are static and return plain readings; handlers write these into the records, and RefreshControls
 * draws the channel rows from the records. Acquisition copies the channel modes when it starts, so
 * it waits until a parameter read has been completed. User commands call the module directly and
 * change a record only on success. The parameter window is given pointers to the same records and
 * so has to end before they do.
 */
#include "pages/dio_older/CQMR3877D.h"

#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeCommSetting.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/DialogBuilder.h"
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
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

namespace {
namespace qmr3877d {

using namespace kiv::dio;
namespace form = kiv::form;
namespace lid = kiv::dio::linkage_ids;
const char* const kStartText = "开始采集";
const char* const kStopText = "停止采集";
// One row serves the layout, the worker's read and the button's write, so all three agree on the
// edit field and on the library call.
constexpr kiv::SafeTimeRow kSafeTime{.call = kiv::SafeTimeCall::Watchdog, .editId = lid::kSafeTime,
                                      .buttonId = lid::kSetSafeComm, .editWidth = 50,
                                      .hint = "(禁用:0 使能范围:5~65535)"};
constexpr int kWidthBits = 4;                           // DIGetLvWidLow/Hi
constexpr int kModeBits = 2;                            // DOGetMode/DIGetMode
constexpr int kRowHeight = 16;                          // dialog units of a channel row
constexpr int kShortestCycleMs = 10;                    // from one acquisition cycle's start to the next
constexpr int kDisplayMs = 100;                         // the page is redrawn at most this often

kiv::StatePicture* Picture(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id); }

// A field of a record as a read: by its known bit, or (a mode, state or latch) -1 never read.
template <auto Field, class Record>
kiv::ReadValue<int32_t> RecordRead(const Record& r) {
  const int32_t value = int32_t(r.*Field);
  // Chosen at compile time. A field with a known bit may hold a negative number and still count as
  // read; without one the sign decides, so 0 is a real value and -1 is not.
  if constexpr (kiv::known::kBit<Field> != 0)
    return kiv::known::Is<Field>(r) ? kiv::ReadOf(value) : kiv::ReadValue<int32_t>();
  else
    return value >= 0 ? kiv::ReadOf(value) : kiv::ReadValue<int32_t>();
}
using D = SDigitalChannelParam;
using I = SDIChannelParam;
// Maps without filling in a default, so a lamp has three outcomes: 1 gives true, 0 gives false,
// and unread stays unread and is drawn as unknown.
kiv::ReadValue<bool> On(const kiv::ReadValue<int32_t>& state) {
  return state.Map([](int32_t v) { return v != 0; });
}
}  // namespace qmr3877d
}  // namespace

// One call of the parameter read: the call into the reading's buffers, its failure text.
struct CQMR3877D::ParamCall {
  // A plain function pointer, so an entry can capture nothing: its inputs come through the job and
  // its results go into the buffer.
  int32_t (*call)(const ParamJob& j, Values& v);
  const char* failure;
};

// The order is a contract: an entry's index is also its index in ask, reads and m_ParamsKnown, and
// the enum in TakeParams names the same positions. Moving an entry without the enum would store
// values in the wrong fields.
const CQMR3877D::ParamCall* CQMR3877D::ParamCalls() {
  using namespace qmr3877d;
  using J = const ParamJob&;
  using R = Values&;
  // Sized by kParamCalls: one entry too many does not compile, but one too few leaves a null call
  // at the end, which ReadParams would jump to.
  static const ParamCall calls[kParamCalls] = {
      {[](J j, R r) { return QMR8642K_DOGetStat(j.hDevice, j.address, r.data(), 0, j.channels - 1); },
       "获取DO输出状态失败!"},
      {[](J j, R r) { return QMR8642K_DOGetMode(j.hDevice, j.address, r.data(), 0, j.channels - 1, kModeBits); },
       "获取DO输出模式失败!"},
      {[](J j, R r) {
         // Register reads take a count, the DO and DI calls an inclusive last channel: four
         // channels are 4 here and 0 to 3 there. The cast only reuses the signed buffer for
         // unsigned values; the bits are kept.
         return QMR8642K_ReadInputRegsUInt32(j.hDevice, j.address, kJogDelayRegister, j.channels,
                                             reinterpret_cast<uint32_t*>(r.data()));
       },
       "读取点动延时时间失败"},
      {[](J j, R r) {
         return QMR8642K_ReadInputRegsUInt32(j.hDevice, j.address, kFlashCloseRegister, j.channels,
                                             reinterpret_cast<uint32_t*>(r.data()));
       },
       "读取闪闭延时时间失败"},
      {[](J j, R r) {
         return QMR8642K_ReadInputRegsUInt32(j.hDevice, j.address, kFlashBreakRegister, j.channels,
                                             reinterpret_cast<uint32_t*>(r.data()));
       },
       "读取闪断延时时间失败"},
      {[](J j, R r) { return QMR8642K_DOGetPowerOnStat(j.hDevice, j.address, r.data(), 0, j.channels - 1); },
       "获取上电值失败!"},
      {[](J j, R r) { return QMR8642K_DOGetSafeStat(j.hDevice, j.address, r.data(), 0, j.channels - 1); },
       "获取安全值失败!"},
      {[](J j, R r) {
         // The module has one word, not one per channel, so only slot 0 is filled and TakeParams
         // gives it to each channel. A failed call stores 0 as well, but its return value makes
         // the reading unread.
         uint16_t word = 0;
         const int32_t done = QMR8642K_ReadInputRegsUInt16(j.hDevice, j.address, kDualModeRegister, 1, &word);
         r[0] = word;
         return done;
       },
       "读取模块主从模式失败"},
      {[](J j, R r) { return QMR8642K_DIGetMode(j.hDevice, j.address, r.data(), 0, j.channels - 1, kModeBits); },
       "获取DI工作模式失败！"},
      {[](J j, R r) { return QMR8642K_DIGetStat(j.hDevice, j.address, r.data(), 0, j.channels - 1); },
       "获取DI输入状态失败!"},
      {[](J j, R r) { return QMR8642K_DIGetLatchStat(j.hDevice, j.address, r.data(), 0, j.channels - 1); },
       "获取锁存状态失败!"},
      {[](J j, R r) {
         return QMR8642K_DIGetLvWidLow(j.hDevice, j.address, r.data(), 0, j.channels - 1, kWidthBits);
       },
       "获取低电平宽度失败!"},
      {[](J j, R r) {
         return QMR8642K_DIGetLvWidHi(j.hDevice, j.address, r.data(), 0, j.channels - 1, kWidthBits);
       },
       "获取高电平宽度失败!"},
  };
  return calls;
}

// The model row is held by reference and has to outlive the page. The cap matches the size of the
// records and value arrays, so a row with more inputs is served only up to kMaxLinkageChannels.
CQMR3877D::CQMR3877D(const kiv::dio::SLinkageModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model),
      m_nChannels(std::min(row.channels.di, kiv::dio::kMaxLinkageChannels)),  // inputs and outputs alike
      m_nDeviceType(row.code),                                      // given to the parameter window
      m_ParamReader(this, kiv::WorkerMode::Once, &CQMR3877D::ReadParams),
      m_Acquirer(this, kiv::WorkerMode::Paced, &CQMR3877D::Acquire) {
  using namespace qmr3877d;
  for (SDIChannelParam& di : m_DI) di.bHasModeFilter = 1;
  for (SDigitalChannelParam& d : m_DO) {
    d.bHasMode = 1;
    d.bHasExtendedModes = d.nReserved14 = d.nReserved15 = d.nReserved16 = 1;
    d.bHasDualNonLatching = d.bHasDualSelfLatching = d.bHasJogDelay = d.bHasFlashClose = d.bHasFlashBreak = 1;
    d.bHasSafePowerOn = 1;
  }
  m_ParamReader.onResult([this](const ParamReading& r) { OnParamsRead(r); });
  // Paced by the module's replies: on a line a cycle's calls take longer than the shortest cycle,
  // which only keeps a module that answers at once from flooding the window. A failed cycle waits
  // the worker's failure pause.
  m_Acquirer.setPacing(kiv::Pacing::FromStart);
  m_Acquirer.setInterval(kShortestCycleMs);
  m_Acquirer.setDisplayThrottle(kDisplayMs);
  // The row handler takes each cycle, so records and CSV rows miss none, while the result handler
  // is throttled: with 10 ms cycles and a 100 ms throttle, about ten cycles are stored for one
  // redraw.
  m_Acquirer.onRow([this](const AcqReading& r) { OnCycle(r); });
  m_Acquirer.onResult([this](const AcqReading&) { RefreshControls(); });
}

// Defined here because CDlgParam is incomplete in the header, and the unique_ptr needs the full
// type to delete it.
CQMR3877D::~CQMR3877D() = default;

// ---- layout ----

void CQMR3877D::CreateControls(unsigned) {
  using namespace qmr3877d;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), lid::kCaption);
  auto* layout = new QVBoxLayout(outer);
  auto* top = new QHBoxLayout;
  top->addWidget(CreateSafeCommGroup(outer));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(form::button(lid::kParamConfig, QStringLiteral("参数配置"), outer));
  buttons->addWidget(kiv::makeControl<form::Toggle>(lid::kStart, QString::fromUtf8(kStartText),
                                                    QString::fromUtf8(kStopText), outer));
  buttons->addStretch(1);
  top->addLayout(buttons);
  top->addStretch(1);
  layout->addLayout(top);
  layout->addLayout(CreateChannelGroups(outer));

  auto* dual = kiv::makeControl<QGroupBox>(lid::kDualGroup, QString(), outer);
  auto* dualLayout = new QHBoxLayout(dual);
  dualLayout->addWidget(kiv::makeControl<QLabel>(lid::kDualLabel, QStringLiteral("主从模式"), dual));
  dualLayout->addWidget(form::valueEdit(lid::kDualText, dual, 60, Qt::AlignCenter));
  dualLayout->addStretch(1);
  auto* dualRow = new QHBoxLayout;
  dualRow->addWidget(dual);
  dualRow->addStretch(1);
  layout->addLayout(dualRow);
  // Hidden at first; RefreshControls shows the three together once an output is found in a dual
  // mode.
  for (int id : {lid::kDualGroup, lid::kDualLabel, lid::kDualText}) kiv::showItem(this, id, false);

  auto* frame = kiv::makeControl<QGroupBox>(lid::kRecorderFrame, QString(), outer);
  new QVBoxLayout(frame);  // the recorder panel's, made once the port is found
  layout->addWidget(frame);
  layout->addStretch(1);

  kiv::onClicked(this, lid::kParamConfig, [this] { OnBnClickedParamConfig(); });
  kiv::onClicked(this, lid::kStart, [this] { OnBnClickedStartAcquisition(); });
  kiv::onClicked(this, lid::kSetSafeComm, [this] { OnBnClickedSetSafeComm(); });
}

QWidget* CQMR3877D::CreateSafeCommGroup(QWidget* parent) {
  using namespace qmr3877d;
  auto* group = new QGroupBox(QStringLiteral("安全通信参数"), parent);
  auto* grid = new QGridLayout(group);
  // The row index is the mode number itself, shown from and written to the module as 0 or 1, so
  // these entries must keep their order.
  auto* mode = kiv::makeControl<QComboBox>(lid::kSafeMode, group);
  kiv::addComboItem(mode, QStringLiteral("超时后复位"));
  kiv::addComboItem(mode, QStringLiteral("超时后输出安全状态"));
  kiv::ShowRead(mode, kiv::ReadValue<int>());  // until the module's mode is read
  form::labelledRow(grid, 0, QStringLiteral("安全通信模式"), {mode});
  kiv::safeTimeRow(grid, 1, group, kSafeTime);
  return group;
}

QLayout* CQMR3877D::CreateChannelGroups(QWidget* parent) {
  using namespace qmr3877d;
  // Views of the model's id arrays, not copies, cut to the channels in use: with four channels the
  // ids from the fifth on get no control.
  const auto ids = [this](const LinkageIds& all) { return std::span<const int>(all.data(), size_t(m_nChannels)); };
  kiv::StatePictures& pictures = Pictures();
  const auto doPictures = [&pictures](QWidget* w, int) {
    // The grid passes a plain QWidget; the cast holds because this is used only for a column of
    // kind Picture.
    static_cast<kiv::StatePicture*>(w)->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);
  };
  auto* di = new QGroupBox(QStringLiteral("DI"), parent);
  const form::Column diColumns[] = {
      {.heading = "工作模式", .kind = form::Kind::Value, .width = 64, .ids = ids(m_Model.diModeIds)},
      {.heading = "当前状态", .kind = form::Kind::Picture, .ids = ids(m_Model.diStateIds), .init = InputLampPictures(pictures)},
      {.heading = "锁存状态", .kind = form::Kind::Picture, .ids = ids(m_Model.latchIds), .init = InputLampPictures(pictures)},
      {.kind = form::Kind::Button, .ids = ids(m_Model.clearIds), .text = "清除"},
  };
  di->setLayout(form::channelGrid(di, diColumns, m_nChannels, {.rowLabel = "DI[%1]", .rowHeight = kRowHeight}).layout());
  auto* dout = new QGroupBox(QStringLiteral("DO"), parent);
  const form::Column doColumns[] = {
      {.heading = "工作模式", .kind = form::Kind::Value, .width = 64, .ids = ids(m_Model.doModeIds)},
      {.heading = "当前状态", .kind = form::Kind::Picture, .width = 30, .height = 14, .ids = ids(m_Model.doPictureIds),
       .init = doPictures},
  };
  dout->setLayout(form::channelGrid(dout, doColumns, m_nChannels, {.rowLabel = "DO[%1]", .rowHeight = kRowHeight}).layout());
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // The channel is captured by value, so each control keeps its own number after the loop has
    // moved on.
    kiv::onClicked(this, m_Model.clearIds[ch], [this, ch] { OnBnClickedClearLatch(ch); });
    kiv::onClicked(this, m_Model.doPictureIds[ch], [this, ch] { OnDOStateClicked(ch); });
  }
  auto* row = new QHBoxLayout;
  row->addWidget(di);
  row->addWidget(dout);
  row->addStretch(1);
  return row;
}

// ---- initialisation and the parameter read ----

bool CQMR3877D::OnInitDialog() {
  using namespace qmr3877d;
  if (!CBaseDlgClass::OnInitDialog()) return false;  // no port: no reads, no thread, no recorder
  auto* frame = kiv::itemAs<QGroupBox>(this, lid::kRecorderFrame);
  // The pointer stays null when the base initialisation fails above, which is why acquisition and
  // row saving test it first.
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 2, kDIKind | kDOKind);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
  RefreshControls();  // grey until the parameters are read
  StartParamRead();
  return true;
}

void CQMR3877D::StartParamRead() {
  // The exchange returns the old flag, so first is true just once. Later reads ask only for what
  // is missing: if the jog delay alone failed, ask is true at index 2 and nowhere else.
  const bool first = !std::exchange(m_bParamsAsked, true);
  ParamJob job{Handle(), m_nAddress, m_nChannels, first || !m_SafeTime, first || !m_SafeMode};
  for (size_t i = 0; i < kParamCalls; ++i) job.ask[i] = !m_ParamsKnown[i];
  // Raised before the start, so pressing the acquisition button meanwhile waits for this read
  // instead of launching a second one.
  m_bParamsPending = true;
  m_ParamReader.start(job);
}

// Tells whether another read could still gain something, not whether cycles may run: OnParamsRead
// starts a waiting acquisition even if some calls were refused again.
bool CQMR3877D::ParamsMissing() const {
  return !m_SafeTime || !m_SafeMode ||
         std::any_of(m_ParamsKnown.begin(), m_ParamsKnown.end(), [](bool known) { return !known; });
}

// Worker thread: the safe-communication values (first read only), then the thirteen reads; a
// stop ends it before the next call and nothing of it is taken.
CQMR3877D::ParamReading CQMR3877D::ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3877d;
  ParamReading r;
  // Carried along with the result so that ShowSafeComm can tell a refused value from one that was
  // not asked for.
  r.timeAsked = job.safeTime;
  r.modeAsked = job.safeMode;
  if (job.safeTime) {
    int32_t time = 0;
    r.safeTime = kiv::FromCall(kiv::ReadSafeTime(job.hDevice, job.address, kSafeTime, &time), time);
    if (!r.safeTime) cycle.log(QStringLiteral("读取安全通信时间失败"));
  }
  if (job.safeMode) {
    r.safeMode = kiv::ReadValue<int32_t>::FromOptional(
        kiv::ReadSafeMode(job.hDevice, job.address, [&cycle](const QString& text) { cycle.log(text); }));
  }
  cycle.log(QStringLiteral("读取界面参数......"));
  const ParamCall* calls = ParamCalls();
  r.asked = job.ask;
  for (size_t i = 0; i < r.reads.size(); ++i) {
    // The first entry is tried without this test. From the second on a stop returns with complete
    // still false, so values already read in this pass are dropped and asked for again later.
    if (i > 0 && cycle.stopping()) return r;
    if (!job.ask[i]) continue;
    Values values{};
    // The buffer is fresh for each call, so nothing from an earlier call shows through and slots
    // above the channel count stay 0. A refusal is logged and the remaining calls still run.
    r.reads[i] = kiv::FromCall(calls[i].call(job, values), values);
    if (!r.reads[i]) cycle.log(QString::fromUtf8(calls[i].failure));
  }
  // Tested once more because a stop can arrive during the last call, after the loop's own test.
  if (cycle.stopping()) return r;
  r.complete = true;
  cycle.log(QStringLiteral("停止读取界面参数......"));
  return r;
}

void CQMR3877D::ShowSafeComm(const ParamReading& r) {
  using namespace qmr3877d;
  // A value read before stays when a re-read fails.
  if (r.timeAsked && (r.safeTime || !m_SafeTime)) {
    m_SafeTime = r.safeTime;
    kiv::ShowRead(this, lid::kSafeTime, m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
  }
  // An unread mode, or one the list has no row for, leaves the list without a selection.
  if (r.modeAsked && (r.safeMode || !m_SafeMode)) {
    m_SafeMode = r.safeMode;
    kiv::ShowRead(this, lid::kSafeMode, m_SafeMode.Map([](int32_t m) { return int(m); }));
  }
}

void CQMR3877D::OnParamsRead(const ParamReading& r) {
  // Lowered for a cut read too; otherwise the next start would wait for a result that no longer
  // comes.
  m_bParamsPending = false;
  ShowSafeComm(r);
  // The safe-communication values above are taken even from a cut reading; the table's values and
  // the known flags need a whole one.
  if (!r.complete) return;
  for (int ch = 0; ch < m_nChannels; ++ch) TakeParams(ch, r);
  // Flags only rise. A call that was not asked is unread here as well, so plain assignment would
  // forget an earlier answer.
  for (size_t i = 0; i < kParamCalls; ++i) m_ParamsKnown[i] = m_ParamsKnown[i] || r.reads[i].IsRead();
  m_bParamsRead = true;
  RefreshControls();
  // Last, because StartAcquisition copies the modes that TakeParams has just stored.
  if (m_bAcquireWhenRead) StartAcquisition();
}

// A call asked and refused leaves its values never read (-1, or no known bit): the parameter
// window's lists show the records as they are. A call not asked (answered before) keeps them.
void CQMR3877D::TakeParams(int ch, const ParamReading& r) {
  enum { kDoState, kDoMode, kJog, kFlashClose, kFlashBreak, kPowerOn, kSafe, kDual, kDiMode, kDiState, kLatch, kLow, kHigh };
  // The channel's value of a call, when it was read.
  const auto at = [&r, ch](int call) { return r.reads[size_t(call)].Map([ch](const Values& v) { return v[size_t(ch)]; }); };
  const auto take = [&r, &at](int call, int32_t& field) {
    if (r.asked[size_t(call)]) field = at(call).ValueOr(-1);
  };

  SDigitalChannelParam& d = m_DO[ch];
  SDIChannelParam& di = m_DI[ch];
  using D = SDigitalChannelParam;
  using I = SDIChannelParam;
  take(kDoState, d.nState);
  take(kDoMode, d.nMode);
  // The delays, and the widths below, change only when a value came: a refused or unasked call
  // leaves both the number and its known bit untouched.
  if (const auto v = at(kJog)) kiv::known::Take<&D::nJogDelay>(d, v.Value());
  if (const auto v = at(kFlashClose)) kiv::known::Take<&D::nFlashCloseDelay>(d, v.Value());
  if (const auto v = at(kFlashBreak)) kiv::known::Take<&D::nFlashBreakDelay>(d, v.Value());
  take(kPowerOn, d.nPowerOnValue);
  take(kSafe, d.nSafeValue);
  // The word is the module's, the same for every channel.
  if (const kiv::ReadValue<Values>& dual = r.reads[kDual])
    kiv::known::Take<&D::nDualMode>(d, (uint32_t(d.nDualMode) & 0xFFFF0000u) | uint16_t(dual.Value()[0]));
  else if (r.asked[kDual])
    kiv::known::Forget<&D::nDualMode>(d);
  take(kDiMode, di.nMode);
  take(kDiState, di.nState);
  take(kLatch, di.nLatch);
  if (const auto v = at(kLow)) kiv::known::Take<&I::nLowWidth>(di, v.Value());
  if (const auto v = at(kHigh)) kiv::known::Take<&I::nHighWidth>(di, v.Value());
}

// ---- display ----

void CQMR3877D::ShowOutput(int ch) {
  using namespace qmr3877d;
  const int id = m_Model.doPictureIds[ch];
  kiv::ShowRead(this, id, On(RecordRead<&D::nState>(m_DO[ch])));
  // Picture and clickability come from different fields: the state selects the picture, the mode
  // decides whether it can be clicked. An unread mode disables it, even when the state is known.
  kiv::enableItem(this, id, RecordRead<&D::nMode>(m_DO[ch]).Map(IsSwitchableMode).ValueOr(false));
}

void CQMR3877D::RefreshControls() {
  using namespace qmr3877d;
  bool dual = false;
  for (int ch = 0; ch < m_nChannels; ++ch) {
    const SDIChannelParam& di = m_DI[ch];
    const kiv::ReadValue<int32_t> doMode = RecordRead<&D::nMode>(m_DO[ch]), diMode = RecordRead<&I::nMode>(di);
    kiv::ShowRead(this, m_Model.doModeIds[ch], doMode.Map(LinkageDoModeText));
    // One output in a dual mode is enough to show the master/slave box; unread modes do not count.
    dual = dual || doMode.Map(IsDualMode).ValueOr(false);
    ShowOutput(ch);
    kiv::ShowRead(this, m_Model.diModeIds[ch], diMode.Map(LinkageDiModeText));
    const bool latching = diMode.Map(IsLatchingInput).ValueOr(false);
    // Acquire asks for latches of latching inputs only, so for other modes the stored latch may be
    // old. It is shown as unknown instead, and its clear button is disabled.
    kiv::ShowRead(this, m_Model.latchIds[ch], latching ? On(RecordRead<&I::nLatch>(di)) : kiv::ReadValue<bool>());
    kiv::enableItem(this, m_Model.clearIds[ch], latching);
    kiv::ShowRead(this, m_Model.diStateIds[ch], On(RecordRead<&I::nState>(di)));
  }
  for (int id : {lid::kDualGroup, lid::kDualLabel, lid::kDualText}) kiv::showItem(this, id, dual);
  if (!dual) return;
  // Every channel holds the module's word.
  kiv::ShowRead(this, lid::kDualText, RecordRead<&D::nDualMode>(m_DO[0]).Map([](int32_t word) {
    // Only the low half is the module's word. TakeParams keeps the upper 16 bits, so a field of
    // 0x00050000 with word 1 becomes 0x00050001, and without the mask word 0 would still test as
    // master.
    return (word & 0xFFFF) != 0 ? QStringLiteral("主机模式") : QStringLiteral("从机模式");
  }));
}

// ---- user commands ----

void CQMR3877D::OnDOStateClicked(int ch) {
  using namespace qmr3877d;
  if (!m_pPort || ch < 0 || ch >= m_nChannels) return;
  // Decided by the picture on screen: off requests 1, while on and unknown both request 0, so
  // clicking an output whose state was not read switches it off.
  const int32_t requested = Picture(this, m_Model.doPictureIds[ch])->state() == kiv::PictureState::Off ? 1 : 0;
  if (QMR8642K_DOSetStat(Handle(), m_nAddress, &requested, ch, ch)) {
    m_DO[ch].nState = requested;
  } else {
    Log(QStringLiteral("设置DO状态失败!"));
  }
  // Runs after a failure too, putting the picture back on the state the record still holds.
  ShowOutput(ch);
}

void CQMR3877D::OnBnClickedClearLatch(int ch) {
  using namespace qmr3877d;
  if (!m_pPort || ch < 0 || ch >= m_nChannels) return;
  if (!QMR8642K_DIClrLatchStat(Handle(), m_nAddress, ch, ch)) {
    Log(QStringLiteral("清除锁存状态失败!"));
    return;
  }
  // Set without reading back; if acquisition is running, its next latch reading replaces this
  // value.
  m_DI[ch].nLatch = 0;
  kiv::ShowRead(this, m_Model.latchIds[ch], On(RecordRead<&I::nLatch>(m_DI[ch])));
}

void CQMR3877D::OnBnClickedSetSafeComm() {
  using namespace qmr3877d;
  // A refused time writes neither the time nor the mode; the note only informs.
  const auto log = [this](const QString& text) { Log(text); };
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, log, m_SafeTime);
  if (w.outcome == kiv::SafeTimeWrite::Refused) return;
  // Stored before the mode is looked at, so the time is kept even when no mode is selected and the
  // method returns early.
  m_SafeTime = w.held;
  const int32_t mode = kiv::comboSelection(kiv::comboItem(this, lid::kSafeMode));
  if (mode < 0) return;  // no mode chosen: none is written
  // Refused: the list back on the mode the module holds, read again (none when it cannot be).
  const std::optional<int32_t> held = kiv::WriteSafeModeShown(this, lid::kSafeMode, Handle(), m_nAddress, mode, log);
  // An empty result is stored as unread, which makes ParamsMissing true, so the next acquisition
  // start asks for the mode again.
  m_SafeMode = kiv::ReadValue<int32_t>::FromOptional(held);
}

void CQMR3877D::OnBnClickedParamConfig() {
  using namespace qmr3877d;
  // Stays disabled while the window is open; OnParamWindowClosed enables it again.
  kiv::enableItem(this, lid::kParamConfig, false);
  kiv::param::OpenRequest request{
      .lists = {kiv::dialogs_digital::ParamListMakers()},
      .widen = 30,
      .addCategories = [this](CDlgParam& window) {
        // The window receives the record arrays themselves, not copies, so they must stay in place
        // for as long as it exists.
        window.AddDICategories(m_DI.data(), m_nChannels, m_nDeviceType, m_pPort, m_strModel, m_nAddress);
        window.AddDOCategories(m_DO.data(), m_nChannels, m_strModel);
      }};
  kiv::param::OpenParamWindow(this, m_pParamWnd, request);
}

LRESULT CQMR3877D::OnParamWindowClosed() {
  using namespace qmr3877d;
  // The button is live only with the window closed and acquisition off. If acquisition is on here,
  // StopAcquisition enables it later, after checking that the window is not visible.
  if (!form::toggleItem(this, lid::kStart)->isOn()) kiv::enableItem(this, lid::kParamConfig, true);
  RefreshControls();
  return 0;
}

LRESULT CQMR3877D::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAGE_REFRESH) return OnParamWindowClosed();
  if (msg == WM_PAGE_SAVE_ROW) {
    // The message carries the data kind; OnSaveRow ignores a value that is neither the DI nor the
    // DO kind.
    OnSaveRow(int(wParam));
    return 0;
  }
  // Both messages only cause a redraw; no values are taken from them, so the records have to be up
  // to date beforehand.
  if (msg == WM_PAGE_PARAMS_READ || msg == WM_VALUES_READ) {
    RefreshControls();
    return 0;
  }
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

bool CQMR3877D::DestroyWindow() {
  // Cleared first, so a parameter result that still arrives during closing cannot start
  // acquisition.
  m_bAcquireWhenRead = false;
  m_pParamWnd.reset();  // its lists end while the records are still there
  return CBaseDlgClass::DestroyWindow();
}
