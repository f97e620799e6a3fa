/*
 * Shows mains and input states read as one block, and reads and sets the module's safe time. Two
 * workers share ReadPass and OnStatesRead: m_FirstPass reads the safe time and the states once,
 * m_Poller repeats the states alone at the chosen period. Start stays disabled until the first
 * result is shown. m_States and m_SafeTime keep what was last read, and an m_SafeTime still unread
 * makes the next Start ask for it again.
 */
#include "pages/dio_older/CQMR3170DA.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace qmr3170da {

namespace form = kiv::form;

constexpr int kStateWidth = 40;  // dialog units of a state edit
constexpr int kNumberWidth = 50;
// One row describes the safe time for the whole page: building the controls, reading, showing and
// writing all take the register and ids from here.
constexpr kiv::SafeTimeRow kSafeTime{.call = kiv::SafeTimeCall::Register, .reg = CQMR3170DA::kSafeTimeRegister,
                                      .editId = CQMR3170DA::kSafeTimeId, .buttonId = CQMR3170DA::kSetSafeTimeId,
                                      .editWidth = kNumberWidth, .hint = "范围:5~65535\n禁用:0"};


// A status box: one row per channel with its name, the state edit and the lamp.
QGroupBox* StateBox(QWidget* parent, const char* rowLabel, std::span<const int> stateIds,
                    std::span<const int> lampIds, const std::function<void(QWidget*, int)>& lamps) {
  auto* box = new QGroupBox(parent);
  const form::Column columns[] = {
      {.heading = "状态", .kind = form::Kind::Value, .width = kStateWidth, .ids = stateIds, .align = Qt::AlignCenter},
      {.kind = form::Kind::Picture, .ids = lampIds, .init = lamps},
  };
  // The number of rows comes from stateIds alone, so lampIds must have an entry for each of them.
  form::Grid grid = form::channelGrid(box, columns, int(stateIds.size()), {.rowLabel = rowLabel, .rowHeight = 15});
  grid.layout()->addWidget(new QLabel(QStringLiteral("通道号"), box), 0, 0);
  // Row 0 holds the headings and the channels follow from row 1, so the spare height goes to the
  // row after the last: row 9 for eight channels.
  grid.layout()->setRowStretch(int(stateIds.size()) + 1, 1);
  box->setLayout(grid.layout());
  return box;
}

}  // namespace qmr3170da
}  // namespace

CQMR3170DA::CQMR3170DA(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_FirstPass(this, kiv::WorkerMode::Once, &CQMR3170DA::ReadPass),
      m_Poller(this, kiv::WorkerMode::Paced, &CQMR3170DA::ReadPass) {
  // The period counts from the start of a read, so the read's own time is part of it: at 1000 ms,
  // a read of 300 ms leaves a wait of 700 ms.
  m_Poller.setPacing(kiv::Pacing::FromStart);
  m_Poller.setFailurePause(0);  // a failed read keeps the period
  for (auto* worker : {&m_FirstPass, &m_Poller}) {
    worker->onResult([this](const Reading& r) { OnStatesRead(r); });
  }
}

CQMR3170DA::~CQMR3170DA() = default;

void CQMR3170DA::CreateControls(unsigned) {
  using namespace qmr3170da;
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3170DA(8路市电状态采集、6路数字量输入)"));
  const auto lamps = kiv::dio::InputLampPictures(Pictures());

  auto* query = new QGroupBox(outer);
  auto* queryRow = new QHBoxLayout(query);
  QLineEdit* interval = form::edit(kIntervalId, query, kNumberWidth, Qt::AlignRight);
  // Signs, points and letters cannot be typed, but the pattern also accepts an empty edit.
  interval->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), interval));
  queryRow->addWidget(new QLabel(QStringLiteral("查询间隔"), query));
  queryRow->addWidget(interval);
  queryRow->addWidget(new QLabel(QStringLiteral("ms"), query));
  queryRow->addWidget(form::button(kStartId, QStringLiteral("开始"), query));
  queryRow->addWidget(form::button(kStopId, QStringLiteral("停止"), query));
  queryRow->addStretch(1);

  auto* safe = new QGroupBox(outer);
  auto* safeGrid = new QGridLayout(safe);
  kiv::safeTimeRow(safeGrid, 0, safe, kSafeTime);
  safeGrid->setRowStretch(2, 1);

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(StateBox(outer, "L%1", kMainsStateIds, kMainsLampIds, lamps));
  auto* right = new QVBoxLayout;
  right->addWidget(StateBox(outer, "DI%1", kInputStateIds, kInputLampIds, lamps));
  right->addWidget(safe);
  boxes->addLayout(right);
  boxes->addStretch(1);
  auto* layout = new QVBoxLayout(outer);
  layout->addWidget(query);
  layout->addLayout(boxes);
  layout->addStretch(1);

  kiv::onClicked(this, kStartId, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, kStopId, [this] { OnBnClickedStop(); });
  kiv::onClicked(this, kSetSafeTimeId, [this] { OnBnClickedSetSafeTime(); });
}

bool CQMR3170DA::OnInitDialog() {
  using namespace qmr3170da;
  if (!FindPort()) return false;
  for (int id : kInputLampIds) kiv::ShowRead(this, id, kiv::ReadValue<bool>());
  SetPollButtons(false);
  // Must follow SetPollButtons(false), which enables Start.
  kiv::enableItem(this, kStartId, false);  // until the first pass is shown
  kiv::setItemText(this, kIntervalId, QString::number(kDefaultPeriodMs));
  m_FirstPass.start(PollJob{Handle(), m_nAddress, true});
  return true;
}

// Worker thread: the safe time (first pass only), then the fourteen states.
CQMR3170DA::Reading CQMR3170DA::ReadPass(const PollJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3170da;
  Reading r;
  if (job.firstPass) {
    int32_t safeTime = 0;
    r.safeTime = kiv::FromCall(kiv::ReadSafeTime(job.hDevice, job.address, kSafeTime, &safeTime), safeTime);
    // A failed safe time does not end the pass; the states are still read.
    if (!r.safeTime) cycle.fail(QStringLiteral("获取安全通信时间失败"));
  }
  // A stop between the two device calls saves the second one. statesAsked is then still false,
  // which tells OnStatesRead to leave the states it holds alone.
  if (cycle.stopping()) return r;
  r.statesAsked = true;
  // The last two arguments are the first and last index, both included: 0 to 13 for fourteen
  // states.
  r.states = kiv::dio::ReadBuffer<std::array<uint8_t, kStates>>(
      [&](uint8_t* s) { return QMR8642K_GetDeviceDI_Addr(job.hDevice, job.address, kStatesRegister, s, 0, kStates - 1); });
  if (!r.states) cycle.fail(QStringLiteral("获取市电状态失败"));
  return r;
}

void CQMR3170DA::OnStatesRead(const Reading& r) {
  using namespace qmr3170da;
  // Polls carry no safe time, and a failed read carries an unread one; neither may wipe a value
  // already held.
  if (r.safeTime) {
    m_SafeTime = r.safeTime;
    kiv::ShowSafeTime(this, kSafeTime, r.safeTime.Value());  // not read: the edit stays empty
  }
  // A failed read shows the states not read until the next good one.
  if (r.statesAsked) m_States = r.states;
  // Only the first result releases Start. Later ones leave the buttons to SetPollButtons.
  if (m_bFirstPass) {
    m_bFirstPass = 0;
    kiv::enableItem(this, kStartId, !IsPolling());
  }
  // Not read: the states empty, the lamps unknown.
  const auto show = [this](int stateId, int lampId, int i, const QString& on, const QString& off) {
    // Both boxes draw from the same block, mains first: with eight mains, DI0 is entry 8 and DI5
    // entry 13.
    const kiv::ReadValue<uint8_t> s = kiv::dio::ReadEntry(m_States, i);
    // Any nonzero byte counts as on. Map passes an unread entry through, so its edit goes empty
    // instead of showing the off text.
    kiv::ShowRead(this, stateId, s.Map([&](uint8_t v) { return v ? on : off; }));
    kiv::ShowRead(this, lampId, kiv::dio::LampOn(s, true));
  };
  for (int i = 0; i < kMains; ++i)
    show(kMainsStateIds[i], kMainsLampIds[i], i, QStringLiteral("接通"), QStringLiteral("断开"));
  for (int i = 0; i < kInputs; ++i)
    show(kInputStateIds[i], kInputLampIds[i], kMains + i, QStringLiteral("1"), QStringLiteral("0"));
}

// The interval is locked while polling because it is taken only at Start; an edit made meanwhile
// would have no effect.
void CQMR3170DA::SetPollButtons(bool polling) {
  kiv::enableItem(this, kStartId, !polling);
  kiv::enableItem(this, kStopId, polling);
  kiv::enableItem(this, kIntervalId, !polling);
}

kiv::Acquisitions CQMR3170DA::GetAcquisitions() {
  // The digits rule and the minimum period are the ones OnBnClickedStart applies; change them in
  // both places.
  return {{.edit = kIntervalId, .start = kStartId, .stop = kStopId, .rule = {kiv::IntervalText::Digits},
           .floorMs = kMinPeriodMs}};
}

void CQMR3170DA::OnBnClickedStart() {
  if (!m_pPort || IsPolling()) return;
  m_nPeriod = TakeInterval(kIntervalId, {kiv::IntervalText::Digits}, m_nPeriod);
  // The earlier pass must be over before the same worker can be started again below.
  m_FirstPass.finish();
  // A safe time the first pass could not read is asked again beside the polls.
  if (!m_SafeTime) m_FirstPass.start(PollJob{Handle(), m_nAddress, true});
  // The minimum is applied only to the worker's interval; m_nPeriod keeps the value as taken.
  m_Poller.setInterval(std::max(m_nPeriod, kMinPeriodMs));
  // If the poller does not start, the buttons stay as they are and Start can be pressed again.
  if (!m_Poller.start(PollJob{Handle(), m_nAddress, false})) return;
  SetPollButtons(true);
}

void CQMR3170DA::OnBnClickedStop() {
  m_Poller.stop();  // wakes a wait on the period at once
  SetPollButtons(false);
}

void CQMR3170DA::OnBnClickedSetSafeTime() {
  using namespace qmr3170da;
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, [this](const QString& text) { Log(text); }, m_SafeTime);
  // A refused entry leaves the held safe time as it was. Any other outcome replaces it, and if the
  // new value is unread, the next Start reads it from the module.
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}
