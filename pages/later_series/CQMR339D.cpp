#include "pages/later_series/CQMR339D.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/later_series/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kiv::later_series::dio339d {

constexpr int32_t kDORegister = 16;  // coils of the relays
constexpr int32_t kDIRegister = 0;   // discrete inputs
constexpr unsigned kDITimer = 1, kDOTimer = 2;
constexpr unsigned kPollMs = 500;
constexpr int kPollDI = 2108, kPollDO = 2210;
constexpr int kPowerOnEdit = 1349, kSetPowerOn = 2207, kSafeEdit = 1350, kSetSafe = 2208;
constexpr int kDILabels[] = {2096, 2098, 2100, 2102};
constexpr int kDIDescriptions[] = {2097, 2099, 2101, 2103};
constexpr int kDIStates[] = {2104, 2105, 2106, 2107};
constexpr int kEditW = 40;  // dialog units
inline constexpr const char* kStartText = "开始读取";
inline constexpr const char* kStopText = "停止读取";

// The mask edits are the page's own: the output rows never write them.
constexpr kiv::dio::MaskStyle kMaskStyle{.upperCase = true, .ids = {0, 0, 0, 0, 0, 0}};

QString StartText() { return QString::fromUtf8(kStartText); }
QString InputText(uint8_t state) { return state ? QStringLiteral("开") : QStringLiteral("关"); }

}  // namespace kiv::later_series::dio339d

namespace {
namespace qmr339d {

using namespace kiv::later_series::dio339d;

}  // namespace qmr339d
}  // namespace

CQMR339D::CQMR339D(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : COneTemplatePage(kiv::later_series::kModel339D, row, nComPort, nAddress),
      m_Masks(*this, kChannels, 4, kiv::later_series::dio339d::kMaskStyle),
      m_Outputs(*this, kiv::later_series::kRelays339D, m_Masks),
      m_Poller(this, kiv::WorkerMode::Armed, Poll) {
  m_Poller.onRow([this](const SPoll& poll) { ShowPoll(poll); });
}

CQMR339D::~CQMR339D() = default;

bool CQMR339D::DestroyWindow() {
  killAllTimers();
  m_nWanted = 0;
  return COneTemplatePage::DestroyWindow();
}

// ---- template ----

void CQMR339D::CreateExtraControls(QWidget* outer, QHBoxLayout* row) {
  using namespace qmr339d;
  QGroupBox* outputs = m_Outputs.CreateGroup(outer, [this](int ch) { OnBnClickedRelay(ch); });
  auto* outputsLayout = qobject_cast<QVBoxLayout*>(outputs->layout());
  auto* masks = new QGridLayout;
  const struct {
    const char* caption;
    int edit, button;
  } rows[] = {{"上电值", kPowerOnEdit, kSetPowerOn}, {"安全值", kSafeEdit, kSetSafe}};
  for (int r = 0; r < 2; ++r)
    kiv::form::labelledRow(masks, r, QString::fromUtf8(rows[r].caption),
                           {kiv::form::edit(rows[r].edit, outputs, kEditW),
                            kiv::form::button(rows[r].button, QStringLiteral(" 设置"), outputs)});
  masks->addWidget(kiv::form::button(kPollDO, StartText(), outputs), 0, 3);
  masks->addWidget(new QLabel(QStringLiteral("注：上电值和安全值输入十六进制数据"), outputs), 2, 0, 1, 4);
  masks->setColumnStretch(4, 1);
  if (outputsLayout) outputsLayout->addLayout(masks);
  row->addWidget(outputs);

  auto* inputs = new QGroupBox(QStringLiteral("DI 数字量输入"), outer);
  auto* inputsLayout = new QVBoxLayout(inputs);
  kiv::form::Grid grid = kiv::form::channelGrid(
      inputs,
      {{.heading = "通道", .kind = kiv::form::Kind::Label, .ids = kDILabels},
       {.heading = "描述", .kind = kiv::form::Kind::Label, .ids = kDIDescriptions},
       {.heading = "状态", .kind = kiv::form::Kind::Value, .width = 24, .ids = kDIStates}},
      kChannels);
  inputsLayout->addLayout(grid.layout());
  inputsLayout->addWidget(kiv::form::button(kPollDI, StartText(), inputs), 0, Qt::AlignLeft);
  inputsLayout->addStretch(1);
  row->addWidget(inputs);
  row->addStretch(1);

  kiv::onClicked(this, kPollDI, [this] { OnBnClickedPollDI(); });
  kiv::onClicked(this, kPollDO, [this] { OnBnClickedPollDO(); });
  kiv::onClicked(this, kSetPowerOn, [this] { OnBnClickedSetPowerOn(); });
  kiv::onClicked(this, kSetSafe, [this] { OnBnClickedSetSafe(); });
}

// ---- start-up ----

// Before anything else the relays and the inputs, then the safe time; each shown as read (a failed
// read shows no state and is a log row).
COneTemplatePage::StartStep CQMR339D::StartReads() {
  using namespace qmr339d;
  QPointer<CQMR339D> self = this;
  return [self](const StartSnapshot& s, kiv::WorkerCycle& cycle) {
    SStart st;
    States states{};
    st.outputs = kiv::FromCall(
        QMR8642K_DO_GetValue_Addr(s.handle, s.address, kDORegister, states.data(), 0, kChannels - 1), states);
    if (!st.outputs) cycle.log(QStringLiteral("获取数字量输出状态失败!"));
    if (!cycle.stopping()) {
      states = {};
      st.inputs = kiv::FromCall(
          QMR8642K_GetDeviceDI_Addr(s.handle, s.address, kDIRegister, states.data(), 0, kChannels - 1), states);
      if (!st.inputs) cycle.log(QStringLiteral("获取数字量输入失败！"));
    }
    StartRead r;
    if (s.safeTime && !cycle.stopping()) ReadSafeTimeInto(s, r);
    r.more = [self, st] {
      if (self) self->ShowStates(st);
    };
    return r;
  };
}

// After the AI panel's own first reads: the two masks (a failed read leaves its edit empty and is a
// log row).
kiv::FirstReadsStep CQMR339D::MoreFirstReads() const {
  CDOFunctions* dio = m_pPort ? &m_pPort->m_DO : nullptr;
  // The step is made on the page's thread and shown there; the page's own state is changed then.
  QPointer<CQMR339D> self = const_cast<CQMR339D*>(this);
  return [self, dio, address = m_nAddress](kiv::WorkerCycle& cycle) -> kiv::FirstReadsShow {
    kiv::dio::ModuleMasks masks;
    if (dio && !cycle.stopping()) {
      masks = kiv::dio::OutputMasks::ReadMasks(*dio, address, kChannels);
      if (masks.PowerOnFailed()) cycle.log(QStringLiteral("获取DO上电值失败"));
      if (masks.SafeFailed()) cycle.log(QStringLiteral("获取DO安全值失败"));
    }
    return [self, masks] {
      if (self) self->ShowMasks(masks);
    };
  };
}

// A Start after a failed start asks again for the masks no read gave, after what the template asks.
COneTemplatePage::StartStep CQMR339D::AgainReads() const {
  using namespace qmr339d;
  StartStep base = COneTemplatePage::AgainReads();
  CDOFunctions* dio = m_pPort ? &m_pPort->m_DO : nullptr;
  const bool powerOn = !m_PowerOnHeld, safe = !m_SafeHeld;
  if (!dio || (!powerOn && !safe)) return base;
  QPointer<CQMR339D> self = const_cast<CQMR339D*>(this);
  return [base, dio, powerOn, safe, self](const StartSnapshot& s, kiv::WorkerCycle& cycle) {
    StartRead r = base ? base(s, cycle) : StartRead{};
    if (cycle.stopping()) return r;
    const kiv::dio::ModuleMasks masks = kiv::dio::OutputMasks::ReadMasks(*dio, s.address, kChannels, powerOn, safe);
    if (masks.PowerOnFailed()) cycle.log(QStringLiteral("获取DO上电值失败"));
    if (masks.SafeFailed()) cycle.log(QStringLiteral("获取DO安全值失败"));
    r.more = [self, masks, more = r.more] {
      if (more) more();
      if (self) self->ShowMasks(masks);
    };
    return r;
  };
}

void CQMR339D::ShowStates(const SStart& s) {
  using namespace qmr339d;
  const States outputs = s.outputs.ValueOr(States{});  // none read: the relays' own not-read state
  m_Outputs.Init(s.outputs.IsRead(), outputs.data());
  m_DI = s.inputs;
  for (int ch = 0; ch < kChannels; ++ch) {
    kiv::setItemText(this, kDILabels[ch], QStringLiteral("DI[%1]").arg(ch));
    kiv::setItemText(this, kDIDescriptions[ch], QStringLiteral("数字量输入"));
  }
  ShowInputs();
}

void CQMR339D::ShowMasks(const kiv::dio::ModuleMasks& masks) {
  using namespace qmr339d;
  // A mask not read leaves its edit (and what was read before) as it is.
  if (masks.powerOn) kiv::ShowRead(this, kPowerOnEdit, m_PowerOnHeld = m_Masks.MaskText(masks.powerOn));
  if (masks.safe) kiv::ShowRead(this, kSafeEdit, m_SafeHeld = m_Masks.MaskText(masks.safe));
}

// ---- relays and masks ----

void CQMR339D::OnBnClickedRelay(int nChannel) {
  using namespace qmr339d;
  m_Outputs.Toggle(nChannel, false, QString(), [this](const uint8_t* states) {
    return QMR8642K_DO_SetValue_Addr(Handle(), m_nAddress, kDORegister, states, 0, kChannels - 1);
  }, [this](uint8_t* states) {
    using namespace qmr339d;
    return QMR8642K_DO_GetValue_Addr(Handle(), m_nAddress, kDORegister, states, 0, kChannels - 1);
  });
}

// A text that is no hexadecimal number is refused with its range box; bits above the relays are
// dropped.
void CQMR339D::WriteMask(int editId, bool safe) {
  States bytes{};
  if (!m_Masks.ExpandMask(kiv::itemText(this, editId), bytes.data())) return;
  CDOFunctions& dio = DO();
  const int done = safe ? dio.SetSafeValueDO(m_nAddress, bytes.data(), kChannels)
                        : dio.SetPowerOnValueDO(m_nAddress, bytes.data(), kChannels);
  if (safe) Log(done ? QStringLiteral("设置安全值成功!") : QStringLiteral("设置安全值失败!"));
  else Log(done ? QStringLiteral("设置上电值成功!") : QStringLiteral("设置上电值失败!"));
  kiv::ReadText& held = safe ? m_SafeHeld : m_PowerOnHeld;
  // Taken: the edit shows the relays' bits of the typed mask. Refused: back on the mask the module
  // holds, read again when not known (empty, with a row, when that read fails too).
  if (done) {
    held = kiv::ReadOf(m_Masks.MaskText(bytes.data()));
  } else if (!held) {
    ShowMasks(kiv::dio::OutputMasks::ReadHeldMask(dio, m_nAddress, kChannels, safe,
                                                  [this](const QString& text) { Log(text); }));
  }
  kiv::ShowRead(this, editId, held);
}

void CQMR339D::OnBnClickedSetPowerOn() { WriteMask(kiv::later_series::dio339d::kPowerOnEdit, false); }
void CQMR339D::OnBnClickedSetSafe() { WriteMask(kiv::later_series::dio339d::kSafeEdit, true); }

// ---- polls ----

void CQMR339D::TogglePoll(int buttonId, unsigned timerId, unsigned kind) {
  using namespace qmr339d;
  if (kiv::itemText(this, buttonId) == StartText()) {
    kiv::setItemText(this, buttonId, QString::fromUtf8(kStopText));
    SetTimer(timerId, kPollMs);
  } else {
    kiv::setItemText(this, buttonId, StartText());
    KillTimer(timerId);
    m_nWanted &= ~kind;
  }
}

void CQMR339D::OnBnClickedPollDI() { TogglePoll(kiv::later_series::dio339d::kPollDI, kiv::later_series::dio339d::kDITimer, kInputsPoll); }
void CQMR339D::OnBnClickedPollDO() { TogglePoll(kiv::later_series::dio339d::kPollDO, kiv::later_series::dio339d::kDOTimer, kOutputsPoll); }

// A tick hands its read to the worker. While a poll is under way no second one starts: the tick's
// kind waits and goes with the next request, so neither table starves the other.
void CQMR339D::OnTimer(unsigned id) {
  using namespace qmr339d;
  if (id == kDITimer) m_nWanted |= kInputsPoll;
  else if (id == kDOTimer) m_nWanted |= kOutputsPoll;
  SendPolls();
}

void CQMR339D::SendPolls() {
  if (!m_nWanted || !m_pPort || m_Poller.isRequestPending()) return;
  if (m_Poller.request({.handle = Handle(), .address = m_nAddress, .kinds = m_nWanted})) m_nWanted = 0;
}

// Worker thread: one read of the inputs and/or the relays.
CQMR339D::SPoll CQMR339D::Poll(const SPollJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr339d;
  SPoll p;
  p.kinds = job.kinds;
  States states{};
  if (job.kinds & kInputsPoll) {
    p.inputs = kiv::FromCall(
        QMR8642K_GetDeviceDI_Addr(job.handle, job.address, kDIRegister, states.data(), 0, kChannels - 1), states);
    if (!p.inputs) cycle.fail(QStringLiteral("获取数字量输入失败！"));
  }
  if (job.kinds & kOutputsPoll) {
    states = {};
    p.outputs = kiv::FromCall(
        QMR8642K_DO_GetValue_Addr(job.handle, job.address, kDORegister, states.data(), 0, kChannels - 1), states);
    if (!p.outputs) cycle.fail(QStringLiteral("获取数字量输出状态失败!"));
  }
  return p;
}

void CQMR339D::ShowPoll(const SPoll& poll) {
  ++m_nPolls;
  if (poll.kinds & kInputsPoll) {  // a failed read shows the inputs not read
    m_DI = poll.inputs;
    ShowInputs();
  }
  if (poll.outputs) m_Outputs.Refresh(poll.outputs.Value().data(), false);
  else if (poll.kinds & kOutputsPoll) m_Outputs.Forget();
  SendPolls();
}

void CQMR339D::ShowInputs() {
  using namespace qmr339d;
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::ShowRead(this, kDIStates[ch], m_DI.Map([ch](const States& s) { return InputText(s[size_t(ch)]); }));
}
