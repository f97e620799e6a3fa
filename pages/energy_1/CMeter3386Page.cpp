/*
 * Builds and runs a three-phase meter page whose model row picks one of three ways of reading:
 * separate library quantities, a short register block or a long one. A start pass fetches ranges,
 * identity, ratios, precision and output states, and OnStartRead then fills the controls, makes
 * the recorder and starts the input timer. Meter readings go from TakeSnapshot to ShowReading,
 * while timer ticks send input reads through a worker of their own. The two outputs are kept as
 * one value because they are written as a pair. BuildCsvHeader and ShowReading must keep the same
 * column order.
 */
#include "pages/energy_1/CMeter3386Page.h"

#include "core/CQMR8642K_RS485.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

using namespace kiv::energy;
using namespace kiv::energy_1;
namespace form = kiv::form;
namespace io = kiv::energy_1::ids3386;

namespace {

constexpr int kLongBlockWithUnbalance = 56;  // registers 0..55
constexpr int kShortestIntervalMs = 10;      // an interval of 0 or below

// Worker thread: with the environment one read of 0..55; without it 0..51 and 54..55, so that
// registers 52 and 53 are never asked for.
void ReadLongWithUnbalance(const SMeterSnapshot& s, SMeterReading& r, kiv::WorkerCycle&) {
  // The buffer covers all 56 registers (112 bytes) in both cases, so register n sits at byte 2n
  // whichever way it was read. Without the environment the bytes of registers 52 and 53 keep their
  // zeros.
  std::vector<uint8_t> bytes(size_t(kLongBlockWithUnbalance) * 2, 0);
  // Without the environment the second read runs only after the first succeeded. Either failure
  // makes the whole block not read, so a half-filled buffer does not pass for a reading.
  const bool read = s.environment
                        ? QMR8642K_ReadInputRegs(s.handle, s.address, 0, kLongBlockWithUnbalance, bytes.data()) != 0
                        : QMR8642K_ReadInputRegs(s.handle, s.address, 0, kLongBlock.count, bytes.data()) != 0 &&
                              QMR8642K_ReadInputRegs(s.handle, s.address, q::kUnbalanceReg, 2, bytes.data() + q::kUnbalanceReg * 2) != 0;
  r.block = kiv::FromCall(read, std::move(bytes));
}  // a failure is logged by the meter base from s.failureLog

}  // namespace

// The model row is held by reference, so it must outlive the page. No input is read until a timer
// tick asks for it.
CMeter3386Page::CMeter3386Page(const S3386Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress),
      m_Model(model),
      m_StartPass(this, [this](const kiv::energy::SStartRead& pass) { OnStartRead(pass); }),
      m_InputReader(this, kiv::WorkerMode::Armed, &CMeter3386Page::ReadInput) {
  m_InputReader.setFailurePause(0);  // timer 2 paces the reads
  m_InputReader.onRow([this](const SInputRead& read) { OnInputRead(read); });
}

// ---- controls ----

void CMeter3386Page::CreateControls(unsigned) {
  BuildMeterTemplate({.title = m_Model.title, .setRangeText = "设置", .ptRatio = m_Model.ptRatio, .ctVisible = false,
                      .rows = Rows(),
                      .totals = IsLong() ? std::span<const SValueRow>(k3386NTotalsShown) : std::span<const SValueRow>(),
                      .environment = kEnvironmentRows, .clearAll = IsLong(), .ptEdit = io::kPtRatio,
                      .ptLabel = io::kPtLabel, .environmentFramed = IsLong()});  // only the N template has "温湿度"
  if (IsLong()) {  // the N template numbers its groups: by the first control each holds
    // Each group box is found as the parent of a control inside it, so this has to run after
    // BuildMeterTemplate has made the controls.
    const std::pair<int, int> groups[] = {{ids::kTemperature, io::kEnvironmentGroup},
                                          {k3386NTotalsShown[0].id, io::kTotalsGroup},
                                          {PhaseEdits(q::kLineVoltage)[0], io::kLineGroup}};
    for (const auto& [inside, group] : groups)
      if (QWidget* box = kiv::item(this, inside)->parentWidget()) kiv::setControlId(box, group);
  }
  // The inputs and outputs go between the values and the CSV panel's frame.
  auto* outer = static_cast<QVBoxLayout*>(kiv::item(this, ids::kTitle)->layout());
  outer->insertLayout(outer->indexOf(kiv::item(this, ids::kRecorderFrame)), MakeInputsOutputs(kiv::item(this, ids::kTitle)));
}

QLayout* CMeter3386Page::MakeInputsOutputs(QWidget* parent) {
  auto* line = new QHBoxLayout;
  auto* box = new QWidget(parent);  // the template places the inputs and outputs without a frame
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  const kiv::StatePictures& pictures = Pictures();
  for (int ch = 0; ch < 2; ++ch) {
    grid->addWidget(form::valueEdit(io::kDoLabel[ch], box, 36), 0, ch * 3);
    // The id depends on the model, and ShowOutput makes the same choice to find the control again;
    // change both together.
    auto* output = kiv::makeControl<kiv::StatePicture>(m_Model.doPictures ? io::kDoPicture[ch] : io::kDoButton[ch], box);
    // The switch set passes its off picture for the third state too, so an unread output looks
    // like one that is off. The other set has a separate picture for it.
    if (m_Model.doPictures)
      output->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDONone);
    else
      output->setPictures(pictures.m_hbmSwitchOn, pictures.m_hbmSwitchOff, pictures.m_hbmSwitchOff);
    output->setDoubleClick(m_Model.doPictures ? kiv::StatePicture::DoubleClick::Notify
                                              : kiv::StatePicture::DoubleClick::SecondClick);
    grid->addWidget(output, 0, ch * 3 + 1);
    grid->addWidget(form::valueEdit(io::kDoState[ch], box, 24), 0, ch * 3 + 2);
    ConnectOutput(output, ch);
  }
  grid->addWidget(form::valueEdit(io::kDiLabel, box, 36), 1, 0);
  auto* lamp = kiv::makeControl<kiv::StatePicture>(io::kDiLamp, box);
  lamp->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown);
  grid->addWidget(lamp, 1, 1);
  grid->addWidget(form::valueEdit(io::kDiState, box, 24), 1, 2);
  grid->addWidget(kiv::makeControl<form::Toggle>(io::kReadDi, QStringLiteral("开始读取"), QStringLiteral("停止读取"), box), 1, 3, 1, 3);
  OnClick(io::kReadDi, &CMeter3386Page::OnBnClickedReadDI);
  line->addWidget(box);

  if (IsLong()) {
    auto* unbalance = kiv::makeControl<QGroupBox>(io::kUnbalanceGroup, QStringLiteral("不平衡度"), parent);
    auto* u = new QGridLayout(unbalance);
    u->addWidget(new QLabel(QStringLiteral("电流"), unbalance), 0, 0);
    u->addWidget(form::valueEdit(io::kUnbalance[0], unbalance, 60), 0, 1);
    u->addWidget(new QLabel(QStringLiteral("电压"), unbalance), 0, 2);
    u->addWidget(form::valueEdit(io::kUnbalance[1], unbalance, 60), 0, 3);
    line->addWidget(unbalance);
    line->addWidget(new QLabel(QStringLiteral("采集间隔"), parent));
    line->addWidget(form::edit(io::kInterval, parent, 40, {}, QString::number(m_nInterval)));
    line->addWidget(new QLabel(QStringLiteral("ms"), parent));
  } else if (m_Model.clearAllText) {
    // The long-block template asks BuildMeterTemplate for its clear control (clearAll), so this
    // button serves the other models; a null text means no button.
    line->addWidget(form::button(ids::kClearAll, QString::fromUtf8(m_Model.clearAllText), parent));
    OnClick(ids::kClearAll, &CEnergyMeterPage::OnBnClickedClearAllEnergy);
  }
  line->addStretch(1);
  return line;
}

// The port is tested at the click because SetDOState uses it without a test of its own.
void CMeter3386Page::ConnectOutput(kiv::StatePicture* output, int channel) {
  connect(output, &QAbstractButton::clicked, this, [this, channel] {
    if (m_pPort) SetDOState(channel);
  });
}

// ---- set-up ----

bool CMeter3386Page::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  kiv::enableItem(this, StopButtonId(), false);
  for (int ch = 0; ch < 2; ++ch) kiv::setItemText(this, io::kDoLabel[ch], QStringLiteral("DO[%1]").arg(ch));
  kiv::setItemText(this, io::kDiLabel, QStringLiteral("DI[0]"));
  // Paired with the EndReading at the end of OnStartRead, which takes the results of the pass.
  kiv::BeginReading(this);
  m_StartPass.start({.handle = Handle(), .address = m_nAddress, .ranges = true, .identity = true,
                     .ctRatio = m_Model.ctRatio, .ptRatio = m_Model.ptRatio, .precision = true,
                     .outputs = &m_pPort->m_DO});
  return true;
}

// Puts the results of a start pass on the page. The pass is asked again while settings are still
// not read, so the steps here have to bear being repeated.
void CMeter3386Page::OnStartRead(const SStartRead& pass) {
  TakeStartRanges(pass);
  TakeIdentity(pass);
  // A suffix of no variant leaves names and controls as the template has them.
  if (const SSuffixRow* variant = ApplySuffix(pass.Suffix(), m_Model.suffixes, false); variant && IsLong())
    kiv::showItem(this, io::kEnvironmentGroup, variant->environment);
  TakeStartRatio(pass, q::kCtRatioReg, ids::kCtRatio, ids::kCtLabel);
  TakeStartRatio(pass, q::kPtRatioReg, io::kPtRatio, io::kPtLabel);
  LogStartRatios(pass);
  TakeStartPrecision(pass);
  // Read before: kept when this pass could not read them; never read: the unknown picture, and a
  // click reads them first.
  if (!pass.outputs) Log(QStringLiteral("获取DO状态失败"));
  m_DO = m_DO.Refreshed(pass.outputs);
  for (int ch = 0; ch < 2; ++ch) ShowOutput(ch);
  MakeRecorder();
  // The input timer starts here and not in OnInitDialog, so no input read is asked for before the
  // first start pass has come in.
  SetTimer(io::kDiTimer, io::kDiPeriodMs);
  kiv::EndReading(this);
}

bool CMeter3386Page::DestroyWindow() {
  KillTimer(io::kDiTimer);
  return CEnergyMeterPage::DestroyWindow();
}

// ---- outputs and input ----

void CMeter3386Page::ShowOutput(int channel) {
  // Map leaves an unread state unread, so no number is made up for it. The picture shows a nonzero
  // state as on, while the text gives the number itself.
  const kiv::ReadValue<uint8_t> state = OutputState(channel);
  kiv::ShowRead(this, m_Model.doPictures ? io::kDoPicture[channel] : io::kDoButton[channel],
                state.Map([](uint8_t s) { return s != 0; }));
  kiv::ShowRead(this, io::kDoState[channel], state.Map([](uint8_t s) { return QString::number(s); }));
}

// Both outputs are written every time, so both must be the module's: unread, they are read first
// (a failure writes nothing). A refused write leaves the outputs and the display as the module holds them.
void CMeter3386Page::SetDOState(int channel) {
  if (!m_DO) {
    Outputs read{};
    m_DO = kiv::FromCall(m_pPort->m_DO.GetDeviceDO(m_nAddress, read.data(), 2), read);
    if (!m_DO) {
      Log(QStringLiteral("设置开关量DO失败"));
      return;
    }
    for (int ch = 0; ch < 2; ++ch) ShowOutput(ch);
  }
  // Works on a copy, so a refused write leaves m_DO as it was. With states {1, 0} and channel 1
  // the module is sent {1, 1}; a nonzero state toggles to 0.
  Outputs next = m_DO.Value();
  next[size_t(channel)] = next[size_t(channel)] == 0 ? 1 : 0;
  if (!QMR8642K_SetDeviceDO(Handle(), m_nAddress, next.data(), 0, 1)) {
    Log(QStringLiteral("设置开关量DO失败"));
    return;
  }
  m_DO = kiv::ReadOf(next);
  ShowOutput(channel);
}

bool CMeter3386Page::InputReadingOn() const {
  const form::Toggle* toggle = form::toggleItem(const_cast<CMeter3386Page*>(this), io::kReadDi);
  return toggle && toggle->isOn();
}

void CMeter3386Page::OnBnClickedReadDI() {
  // Flipping the toggle is enough, since OnTimer looks at it on each tick. OnInputRead does not,
  // so the result of a read already asked for is still shown.
  if (form::Toggle* toggle = form::toggleItem(this, io::kReadDi)) toggle->setOn(!toggle->isOn());
}

// Runs on the input worker's thread, so it works from the job alone and does not touch the page.
// The job holds a bare port pointer, which has to stay valid until the read ends.
CMeter3386Page::SInputRead CMeter3386Page::ReadInput(const SInputJob& job, kiv::WorkerCycle& cycle) {
  SInputRead r;
  r.ok = job.port->m_DI.GetDeviceDI(job.address, &r.state, 1) != 0;
  if (!r.ok) cycle.fail(QStringLiteral("读取开关量DI失败"));
  return r;
}

void CMeter3386Page::OnInputRead(const SInputRead& read) {
  // Counts failed reads too: it tells how many results came in, not how many gave a state.
  ++m_nDiDone;
  m_DI = read.ok ? kiv::ReadOf(read.state != 0) : kiv::ReadValue<bool>();  // failed: not read
  ShowDIState();
}

void CMeter3386Page::ShowDIState() {
  kiv::ShowRead(this, io::kDiState, m_DI.Map([](bool on) { return on ? QStringLiteral("开") : QStringLiteral("关"); }));
  kiv::ShowRead(this, io::kDiLamp, m_DI);
}

void CMeter3386Page::OnTimer(unsigned id) {
  if (id != io::kDiTimer) return CEnergyMeterPage::OnTimer(id);
  // A tick is dropped while an earlier request is still pending, so a module slower than the 300
  // ms period does not build up a queue of reads.
  if (!m_pPort || !InputReadingOn() || m_InputReader.isRequestPending()) return;
  m_InputReader.request({m_pPort, m_nAddress});
}

// ---- settings ----

// The ranges, then the ratios whose edits show a ratio the module gave, whatever the ranges gave.
// Every typed value is checked first; each takes effect once the module took it.
void CMeter3386Page::OnBnClickedSetRange() {
  // A hidden ratio edit is neither checked nor written, so a ratio that is not on show cannot hold
  // up the ranges.
  const bool ct = m_Model.ctRatio && !kiv::item(this, ids::kCtRatio)->isHidden();
  const bool pt = m_Model.ptRatio && !kiv::item(this, io::kPtRatio)->isHidden();
  uint16_t voltage = 0, current = 0, ctRatio = 0, ptRatio = 0;
  if (!TakeRegisterValue(ids::kVoltageRange, voltage) || !TakeRegisterValue(ids::kCurrentRange, current) ||
      (ct && !TakeRegisterValue(ids::kCtRatio, ctRatio)) || (pt && !TakeRegisterValue(io::kPtRatio, ptRatio)))
    return;
  // The writes are independent: a failed one is logged and the next still runs, so the module may
  // end up with some of the new settings and not others.
  if (!WriteRanges(voltage, current)) SendOperationLog(QStringLiteral("设置电压电流量程失败，请重试"));
  if (ct && !WriteRatio(q::kCtRatioReg, ctRatio)) SendOperationLog(QStringLiteral("设置失败!"));
  if (pt && !WriteRatio(q::kPtRatioReg, ptRatio)) SendOperationLog(QStringLiteral("设置变比失败!"));
  AskStartAgain();
}

// ---- readings ----

// Only the long-block page takes a typed interval.
kiv::Acquisitions CMeter3386Page::GetAcquisitions() {
  if (!IsLong()) return {};
  return {IntervalAcquisition(io::kInterval, {kiv::IntervalText::BoxKeeps, kFirstIntervalMs}, Pace::Timer)};
}

void CMeter3386Page::TakePeriod() {
  if (!IsLong()) return;
  // not a number: the box, and the last one stays and is shown
  m_nInterval = TakeInterval(io::kInterval, {kiv::IntervalText::BoxKeeps, kFirstIntervalMs}, m_nInterval);
  // The 10 ms replaces zero and negative intervals and is no lower limit: 0 gives a period of 10,
  // but 5 stays 5. m_nInterval keeps the number as taken.
  m_nPeriod = unsigned(m_nInterval > 0 ? m_nInterval : kShortestIntervalMs);
}

EnergyForm CMeter3386Page::Form() const { return IsLong() ? EnergyForm::FullScale : EnergyForm::Counted; }

QString CMeter3386Page::BuildCsvHeader() const {
  const Titles environment = m_bEnvironment ? Titles(kEnvironmentTitles) : Titles();
  if (m_Model.reading == Meter3386Reading::Library)
    return kiv::energy::BuildCsvHeader({.phaseTitles = kLibraryTitles, .afterEachPhase = environment});
  if (m_Model.reading == Meter3386Reading::ShortBlock)
    return kiv::energy::BuildCsvHeader({.phaseTitles = kThreePhaseTitles, .afterEachPhase = environment});
  // PutBlockTotals takes no phase, yet ShowReading calls it once per phase, so the total titles
  // are repeated after each phase as well.
  std::vector<const char*> each(std::begin(kLongTotalTitles), std::end(kLongTotalTitles));
  each.insert(each.end(), environment.begin(), environment.end());
  // The two unbalance columns come once, behind the last phase, current before voltage.
  return kiv::energy::BuildCsvHeader({.phaseTitles = kLongPhaseTitles, .afterEachPhase = each}) +
         PadCsvField(QStringLiteral("不平衡度电流")) + PadCsvField(QStringLiteral("不平衡度电压"));
}

CEnergyMeterPage::Snapshot CMeter3386Page::TakeSnapshot() const {
  Snapshot s;
  s.environment = m_bEnvironment != 0;
  switch (m_Model.reading) {
    case Meter3386Reading::Library: s.quantities = kLibraryOrder; break;
    case Meter3386Reading::ShortBlock: s.block = &kShortBlock; break;
    case Meter3386Reading::LongBlock:
      s.read = &ReadLongWithUnbalance;
      s.failureLog = "读取电量数据失败";
      break;
  }
  return s;
}

// Each value goes to its edit and to the CSV row in one step, so the order of calls here is the
// order of the columns. It must match BuildCsvHeader, including the m_bEnvironment test, or values
// land under the wrong titles.
bool CMeter3386Page::ShowReading(const Reading& r, CsvRow& row) {
  if (m_Model.reading == Meter3386Reading::Library) {
    // A quantity whose own call failed has no value (PutLibraryPhase leaves its edit and field empty).
    for (int p = 0; p < kPhases; ++p) {
      PutLibraryPhase(r, kLibraryOrder, p, Rows(), row);
      if (m_bEnvironment) PutLibraryEnvironment(r, p, row);
    }
    return true;
  }
  const BlockLayout& layout = IsLong() ? kLongBlock : kShortBlock;
  for (int p = 0; p < kPhases; ++p) {
    PutBlockPhase(r, layout, p, Rows(), row);
    if (IsLong()) PutBlockTotals(r, layout, k3176NTotals, row);  // in the block's order, in every phase group
    if (m_bEnvironment) PutBlockEnvironment(r, layout, row);
  }
  if (!IsLong()) return true;
  for (int i = 0; i < 2; ++i) {
    const auto text = [&](std::span<const uint8_t> b) {
      // The word is scaled so that the divisor stands for 200 %: a word of half the divisor gives
      // 100.00 %, a quarter 50.00 %. Index 0 takes the current's register, index 1 the next one,
      // the voltage's.
      return QString::asprintf("%.2f %%", double(float(RegisterWord(b, q::kUnbalanceReg + i) * 200.0 / ScaleDivisor())));
    };
    Put(io::kUnbalance[i], BlockValue(r, text), row);
  }
  return true;
}
