/*
 * Runs the page of a seven-channel power module that measures voltage, current, active power and
 * two energies per channel. Set-up makes the workers, finds the port, places the panels and starts
 * a parameter pass, whose end unlocks the controls. Start gives the poller its interval and job;
 * OnReading then converts each good reading into the shared m_Values, feeds the waveform and
 * records a row, and ShowPolled draws from the same values. Quantities lie in m_Values one after
 * another, seven channels each, and waveform, edits and CSV index them that way. A not-read state
 * tells a failed call from a zero.
 */
#include "pages/energy_1/CPowerModulePage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIChannelSetDialog.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Event.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

using namespace kiv::power;

namespace form = kiv::form;

namespace {

constexpr int kPowerValueW = 44, kPowerEditW = 30, kPowerWaveH = 130;  // dialog units
constexpr int kPowerDefaultIntervalMs = 1000;
constexpr int kPowerThrottleMs = 200;

// The frame gets an empty layout at once, because PlacePanels later adds its panel through the
// frame's layout().
QGroupBox* PowerFrame(int id, QWidget* parent) {
  auto* frame = kiv::makeControl<QGroupBox>(id, parent);
  new QVBoxLayout(frame);
  return frame;
}

// Worker thread: the parameters in the module's order; each failure is logged and left not read.
SPowerParams ReadPowerParams(const SPowerJob& j, kiv::WorkerCycle& cycle) {
  SPowerParams p;
  cycle.log(QStringLiteral("进行界面参数初始化......"));
  // Logs a failure and hands the result back, so one failed call does not stop the calls after it.
  const auto check = [&cycle](bool ok, const char* failure) {
    if (!ok) cycle.log(QString::fromUtf8(failure));
    return ok;
  };
  // Each call runs before its value is taken (arguments have no order of evaluation).
  std::array<int32_t, kChannels> enables{};
  bool ok = check(QMR8642K_AIGetChanEn(j.handle, j.address, enables.data(), 0, kChannels - 1, 2) != 0, "获取AI通道使能状态失败！");
  p.enables = kiv::FromCall(ok, enables);
  // The calls below share v, which may still hold an earlier call's number after a failure;
  // passing ok to FromCall keeps that number out of the parameters.
  int32_t v = 0;
  ok = check(QMR8642K_AIGetTransformMode(j.handle, j.address, &v, 1, 2) != 0, "获取数据转换方式失败");
  p.transform = kiv::FromCall(ok, int(v));
  ok = check(QMR8642K_AIGetRng_Addr(j.handle, j.address, 136, &v, 1, 2) != 0, "获取电压量程失败");
  p.voltageRange = kiv::FromCall(ok, int(v));
  ok = check(QMR8642K_AIGetRng_Addr(j.handle, j.address, 137, &v, 1, 2) != 0, "获取电流量程失败");
  p.currentRange = kiv::FromCall(ok, int(v));
  ok = check(QMR8642K_WdgGetTime(j.handle, j.address, &v, 1, 2) != 0, "读取安全通信时间失败");
  p.safeTime = kiv::FromCall(ok, v);
  uint8_t b[2] = {};
  // The high byte comes first: the bytes 1 and 2 give 258.
  const auto word = [&b] { return b[0] << 8 | b[1]; };
  ok = check(QMR8642K_ReadMultiRegs(j.handle, j.address, kSamplePeriodReg, 1, b) != 0, "获取采样周期失败");
  // The register holds the index plus 4, so a register value of 4 becomes index 0 and 7 becomes 3.
  // A value below 4 gives a negative index.
  p.periodIndex = kiv::FromCall(ok, int32_t(word() - 4));
  ok = check(QMR8642K_ReadInputRegs(j.handle, j.address, kUploadFirstReg, 1, b) != 0, "读取自动上传起始地址失败");
  p.first = kiv::FromCall(ok, word());
  ok = check(QMR8642K_ReadInputRegs(j.handle, j.address, kUploadCountReg, 1, b) != 0, "读取自动上传寄存器个数失败");
  p.count = kiv::FromCall(ok, word());
  return p;
}

// Worker thread: the 21 codes, then the 14 energies; failed codes fail the reading, failed energies
// only the energies. A failure is a row by the rule of runs: a silence is one row, and its end another.
SPowerReading ReadPowerValues(const SPowerJob& j, kiv::WorkerCycle& cycle) {
  SPowerReading r;
  std::array<int32_t, kMeasurements> codes{};
  const bool ok = QMR8642K_AIGetVal(j.handle, j.address, codes.data(), 0, kMeasurements - 1, 2) != 0;
  r.codes = kiv::FromCall(ok, codes);
  // The energies are not asked for once the codes have failed, which spares a second wait on a
  // silent module. They stay not read, and the test below reports one failure for the cycle.
  if (r.codes) {
    std::array<int32_t, kEnergies> energies{};
    const bool energiesOk = QMR8642K_AIGetVal_Addr(j.handle, j.address, kFirstEnergyReg, energies.data(), kEnergies, 4) != 0;
    r.energies = kiv::FromCall(energiesOk, energies);
  }
  if (!r.codes || !r.energies) cycle.fail(QStringLiteral("数据读取失败"));
  return r;
}

}  // namespace

CPowerModulePage::CPowerModulePage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model) {}

CPowerModulePage::~CPowerModulePage() = default;

// ---- template ----

// The channels' values over the controls and the recorder; the waveform below takes the height left.
void CPowerModulePage::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption));
  auto* column = new QVBoxLayout(outer);
  auto* values = new QGridLayout;
  BuildChannels(outer, values);
  column->addLayout(values);
  auto* row = new QHBoxLayout;
  auto* controls = new QGridLayout;
  BuildControls(outer, controls);
  row->addLayout(controls);
  row->addWidget(PowerFrame(powerids::kRecorderFrame, outer), 1);
  column->addLayout(row);
  QGroupBox* wave = PowerFrame(powerids::kWaveFrame, outer);
  wave->setMinimumHeight(kiv::dluY(wave->font(), kPowerWaveH));
  column->addWidget(wave, 1);
  if (auto* page = qobject_cast<QVBoxLayout*>(layout())) page->setStretch(0, 1);
  ConnectControls();
}

void CPowerModulePage::BuildChannels(QWidget* parent, QGridLayout* grid) {
  const auto value = [](const char* heading, const int* idList) {
    return form::Column{.heading = heading, .kind = form::Kind::Value, .width = kPowerValueW,
                        .ids = std::span<const int>(idList, kChannels)};
  };
  const auto unit = [](const int* idList, const char* text) {
    return form::Column{.ids = std::span<const int>(idList, kChannels), .text = text};
  };
  const form::Column columns[] = {
      {.kind = form::Kind::Check, .ids = powerids::kEnable, .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); }},
      value("电压", powerids::kVoltage),  unit(powerids::kVoltageUnit, "V"),
      value("电流", powerids::kCurrent),  unit(powerids::kCurrentUnit, "A"),
      value("有功功率", powerids::kPower), unit(powerids::kPowerUnit, "W"),
      value("正向电度", powerids::kForward), unit(powerids::kForwardUnit, "kWh"),
      value("反向电度", powerids::kReverse), unit(powerids::kReverseUnit, "kWh"),
  };
  form::Grid g = form::channelGrid(parent, columns, kChannels);
  grid->addLayout(g.layout(), 0, 0, Qt::AlignLeft);
}

void CPowerModulePage::BuildControls(QWidget* parent, QGridLayout* grid) {
  auto* waveSource = kiv::makeControl<QComboBox>(powerids::kWaveSource, parent);
  auto* copy = form::button(powerids::kCopyEnable, QString(), parent);
  copy->setIcon(kiv::standardIcon(QStyle::SP_ArrowDown));
  m_ToolTip.Create(this);
  m_ToolTip.Activate(true);
  m_ToolTip.SetDelayTime(200);
  m_ToolTip.AddTool(copy, QStringLiteral("采样使能向下复制"));
  auto* interval = new QWidget(parent);
  auto* intervalLine = new QHBoxLayout(interval);
  intervalLine->setContentsMargins(0, 0, 0, 0);
  intervalLine->addWidget(form::edit(powerids::kInterval, interval, kPowerEditW));
  intervalLine->addWidget(new QLabel(QStringLiteral("ms"), interval));
  form::labelledRow(grid, 0, QStringLiteral("读数间隔"),
                    {interval, form::button(powerids::kStart, QStringLiteral("开始采集"), parent),
                     form::button(powerids::kStop, QStringLiteral("停止采集"), parent)});
  form::labelledRow(grid, 1, QStringLiteral("波形数据源"),
                    {waveSource, copy, form::button(powerids::kChannelParams, QStringLiteral("通道参数设置"), parent)});
  form::labelledRow(grid, 2, QString(),
                    {form::button(powerids::kClearAll, QStringLiteral("所有电量全部清零"), parent),
                     form::button(powerids::kClearForward, QStringLiteral("正向电度全部清零"), parent),
                     form::button(powerids::kClearReverse, QStringLiteral("反向电度全部清零"), parent)});
  auto* upload = new QGroupBox(QStringLiteral("主动上传"), parent);
  auto* line = new QHBoxLayout(upload);
  line->addWidget(kiv::makeControl<QCheckBox>(powerids::kUpload, QStringLiteral("主动上传使能"), upload));
  line->addWidget(new QLabel(QStringLiteral("起始地址"), upload));
  line->addWidget(form::edit(powerids::kUploadFirst, upload, kPowerEditW));
  line->addWidget(new QLabel(QStringLiteral("寄存器个数"), upload));
  line->addWidget(form::edit(powerids::kUploadCount, upload, kPowerEditW));
  grid->addWidget(upload, 3, 0, 1, 4);
}

void CPowerModulePage::ConnectControls() {
  kiv::onClicked(this, powerids::kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, powerids::kStop, [this] { OnBnClickedStop(); });
  for (int ch = 0; ch < kChannels; ++ch) kiv::onClicked(this, powerids::kEnable[ch], [this, ch] { OnBnClickedChannelEnable(ch); });
  kiv::onClicked(this, powerids::kCopyEnable, [this] { OnBnClickedCopyEnableDown(); });
  kiv::onClicked(this, powerids::kChannelParams, [this] { OnBnClickedChannelParams(); });
  kiv::onClicked(this, powerids::kClearAll, [this] { OnBnClickedClear(kClearAllReg); });
  kiv::onClicked(this, powerids::kClearForward, [this] { OnBnClickedClear(kClearForwardReg); });
  kiv::onClicked(this, powerids::kClearReverse, [this] { OnBnClickedClear(kClearReverseReg); });
  kiv::onClicked(this, powerids::kUpload, [this] { OnBnClickedUploadEnable(); });
  // The activated signal comes from a choice by the user and not from SetControlState refilling
  // the list, so the first fill does not run the handler.
  connect(kiv::comboItem(this, powerids::kWaveSource), &QComboBox::activated, this, [this] { OnCbnSelchangeWaveSource(); });
  // The poller's interval follows a number typed; a text that is no number leaves the interval in
  // force until Start takes it (its box, the interval shown again).
  connect(kiv::itemAs<QLineEdit>(this, powerids::kInterval), &QLineEdit::textChanged, this, [this] {
    // Runs on each change of the text: typing 500 sets 5, 50 and 500 in turn. The number is
    // compared with the limits of int before the cast, so the cast cannot cut it. The poller is
    // tested because the edit is connected before MakeWorkers has to have run.
    bool ok = false;
    const long long ms = kiv::itemInt(this, powerids::kInterval, &ok);
    if (m_pPoller && ok && ms >= std::numeric_limits<int>::min() && ms <= std::numeric_limits<int>::max())
      m_pPoller->setInterval(int(ms));
  });
}

// Needs the port found and the frames built: the parameter dialog is given m_pPort, and the two
// panels go into the frames' layouts. The dialog is made once and starts hidden.
void CPowerModulePage::PlacePanels() {
  m_pWaveForm = new CDialogWaveForm(kChannels, 0, -65536, 65535, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, this);
  const std::pair<QWidget*, int> panels[] = {{m_pRecorder, powerids::kRecorderFrame}, {m_pWaveForm, powerids::kWaveFrame}};
  for (const auto& [panel, frameId] : panels) {
    kiv::item(this, frameId)->layout()->addWidget(panel);
    panel->show();
  }
  m_pParamDlg = new CAIChannelSetDialog(this, this, m_nAddress, m_pPort);
  m_pParamDlg->hide();
}

// ---- initialisation ----

void CPowerModulePage::MakeWorkers() {
  m_pParamReader = std::make_unique<ParamWorker>(this, kiv::WorkerMode::Once, ReadPowerParams);
  m_pParamReader->onRow([this](const SPowerParams& p) { OnPageParamsRead(p); });
  m_pPoller = std::make_unique<PollWorker>(this, kiv::WorkerMode::Paced, ReadPowerValues);
  m_pPoller->setDisplayThrottle(kPowerThrottleMs);
  m_pPoller->setFailurePause(0);
  // Rows and results are separate ways out of the poller. OnReading converts, records and counts,
  // while ShowPolled just draws the stored values, so a drawing held back by the throttle costs no
  // CSV row.
  m_pPoller->onRow([this](const SPowerReading& r) { OnReading(r); });
  m_pPoller->onResult([this](const SPowerReading& r) {
    if (r.Read()) ShowPolled();
  });
  m_pUploadWake = std::make_unique<kiv::Event>(false, false);
  m_pUploader = std::make_unique<UploadWorker>(this, kiv::WorkerMode::Paced, ReadUploadFrames);
  m_pUploader->setPacing(kiv::Pacing::AfterEnd);
  m_pUploader->setInterval(0);  // the frame wait paces the reader
  m_pUploader->setFailurePause(0);
  m_pUploader->onRow([this](const SUploadFrames& r) { TakeUpload(r); });
}

bool CPowerModulePage::OnInitDialog() {
  MakeWorkers();
  if (!FindPort()) {
    kiv::messageBox(this, QStringLiteral("未找到设备信息，操作无效。"), QString(), kiv::MB_OK);
    return false;
  }
  SetControlState(kInitial);
  PlacePanels();
  // The pass comes last because OnPageParamsRead ends in the kParamsRead state, which configures
  // the waveform, and PlacePanels has to have made that first. The kInitial state above does not
  // touch the waveform.
  m_ParamPasses.start();
  return true;
}

void CPowerModulePage::StartParamPass() {
  kiv::BeginReading(this);
  m_pParamReader->start({.handle = Handle(), .address = m_nAddress});
}

// Counts the settings that are known, from 0 to 8. A setting added to OnPageParamsRead has to be
// added here too, or the count does not show that it is still not read.
int CPowerModulePage::ParamsKnown() const {
  return int(m_Enables.IsRead()) + int(m_Conv.transform.IsRead()) + int(m_Conv.voltageRange.IsRead()) +
         int(m_Conv.currentRange.IsRead()) + int(m_nSafeTime.IsRead()) + int(m_nPeriodIndex.IsRead()) +
         int(m_UploadFirst.IsRead()) + int(m_UploadCount.IsRead());
}

// A setting read before keeps its value when a re-read fails.
void CPowerModulePage::OnPageParamsRead(const SPowerParams& p) {
  // Taken before the settings below change and handed to Shown at the end, so the two calls have
  // to stay on either side of the merge.
  const int before = m_ParamPasses.Taking();
  m_Enables = m_Enables.Refreshed(p.enables);
  m_Conv.transform = m_Conv.transform.Refreshed(p.transform);
  m_Conv.voltageRange = m_Conv.voltageRange.Refreshed(p.voltageRange);
  m_Conv.currentRange = m_Conv.currentRange.Refreshed(p.currentRange);
  m_nSafeTime = m_nSafeTime.Refreshed(p.safeTime);
  m_nPeriodIndex = m_nPeriodIndex.Refreshed(p.periodIndex);
  m_UploadFirst = m_UploadFirst.Refreshed(p.first);
  m_UploadCount = m_UploadCount.Refreshed(p.count);
  ShowChecks();
  // The upload window's edits stay empty where the module did not give it.
  const auto text = [](int value) { return QString::number(value); };
  kiv::ShowRead(this, powerids::kUploadFirst, m_UploadFirst.Map(text));
  kiv::ShowRead(this, powerids::kUploadCount, m_UploadCount.Map(text));
  // Means that a pass has finished, not that it succeeded: it is set even if all the calls failed,
  // and the controls are unlocked just the same.
  m_bParamsRead = true;
  SetControlState(kParamsRead);
  Log(QStringLiteral("结束界面初始化......"));
  kiv::EndReading(this);
  m_ParamPasses.Shown(before);
}

// Enables never read show neither ticked nor clear (the third state); read ones tick or clear.
void CPowerModulePage::ShowChecks() {
  for (int ch = 0; ch < kChannels; ++ch)
    kiv::ShowRead(this, powerids::kEnable[ch], m_Enables.Map([ch](const Enables& e) { return e[size_t(ch)] != 0; }));
}

// Returns true if the enables are known or can be read now, on the calling thread. On failure it
// redraws the boxes, which puts a tick the user has just made back to the third state.
bool CPowerModulePage::ReadEnablesFirst() {
  if (m_Enables) return true;
  Enables flags{};
  m_Enables = kiv::FromCall(QMR8642K_AIGetChanEn(Handle(), m_nAddress, flags.data(), 0, kChannels - 1, 2), flags);
  if (m_Enables) return true;
  Log(QStringLiteral("获取AI通道使能状态失败！"));
  ShowChecks();
  return false;
}

void CPowerModulePage::SetControlState(int state) {
  // The controls listed below are locked until the parameter pass is in and again during a poll,
  // so the interval and the enable boxes cannot be changed by hand while polling.
  const bool on = state != kInitial && state != kPolling;
  if (state == kInitial) {
    kiv::setItemInt(this, powerids::kInterval, kPowerDefaultIntervalMs);
    QComboBox* source = kiv::comboItem(this, powerids::kWaveSource);
    source->clear();
    // The order of the items is fixed by the data: FeedWaveform multiplies m_nWaveSource by
    // kChannels to find the first value, and the codes come as voltages, currents, then powers.
    for (const char* item : {"电压", "电流", "有功功率"}) kiv::addComboItem(source, QString::fromUtf8(item));
    kiv::setComboSelection(source, 0);
    m_Values.Forget();
    ShowValues();
  }
  for (int id : {powerids::kInterval, powerids::kStart, powerids::kWaveSource, powerids::kCopyEnable, powerids::kChannelParams})
    kiv::enableItem(this, id, on);
  for (int id : powerids::kEnable) kiv::enableItem(this, id, on);
  kiv::enableItem(this, powerids::kStop, state == kParamsRead || state == kPolling);
  // The 35 value edits are read-only and stay enabled: readings are never drawn greyed.
  if (state == kParamsRead) ConfigureWaveform();
}

// ---- polling ----

bool CPowerModulePage::IsPolling() const { return m_pPoller && m_pPoller->isRunning() && !m_pPoller->isStopping(); }

kiv::Acquisitions CPowerModulePage::GetAcquisitions() {
  return {{.edit = powerids::kInterval, .start = powerids::kStart, .stop = powerids::kStop,
           .rule = {kiv::IntervalText::Digits, kPowerDefaultIntervalMs}}};
}

void CPowerModulePage::OnBnClickedStart() {
  if (!m_pPort || IsPolling()) return;
  // The whole handler is passed as the callback, so the Start after the pass runs again from its
  // first line, with its tests.
  if (m_ParamPasses.again([this] { OnBnClickedStart(); })) return;  // settings not read: asked first
  m_pWaveForm->ClearData();
  SetControlState(kPolling);
  m_pPoller->setInterval(TakeInterval(powerids::kInterval, {kiv::IntervalText::Digits, kPowerDefaultIntervalMs},
                                      m_pPoller->interval()));
  // CsvHeader also fixes the columns that SaveRow will use, so it has to run before the poller can
  // deliver its first reading.
  m_pRecorder->SetHeader(CsvHeader(), 1, 0);
  m_pPoller->start({.handle = Handle(), .address = m_nAddress});
}

void CPowerModulePage::OnBnClickedStop() {
  m_pPoller->stop();
  m_pRecorder->SetHeader(QString(), 1, 0);
  SetControlState(kStopped);
}

// Failed codes leave every value not read and record nothing; failed energies leave the energies
// not read (empty fields of the row). Polling reads on, so the values come back with the module.
void CPowerModulePage::OnReading(const SPowerReading& r) {
  // A failed reading clears the edits at once and returns, so it is not counted, recorded or sent
  // to the waveform.
  if (!r.Read()) {
    m_Values.Forget();
    ShowValues();
    return;
  }
  for (size_t m = 0; m < size_t(kMeasurements); ++m) m_Values.codes[m] = r.codes.Map([m](const auto& c) { return c[m]; });
  // The energy arrives as a signed 32-bit number and is taken as unsigned: -1 becomes 4294967295,
  // so a counter past 2147483647 does not turn negative.
  for (size_t k = 0; k < size_t(kEnergies); ++k)
    m_Values.energies[k] = r.energies.Map([k](const auto& e) { return uint32_t(e[k]); });
  // Has to come before the waveform and the row, which use the values and texts filled in here.
  ConvertAll();
  FeedWaveform();
  ++m_nReadings;
  if (m_pRecorder->IsRecording()) SaveRow();
}

void CPowerModulePage::ConvertAll() {
  Convert(m_Model, m_Conv, m_Values);
  if (!m_Model.milliampUnit || m_Conv.format != 0) return;
  // The currents follow the seven voltages, so channel 2 is at index 9. Once a current reaches 100
  // the channel's unit label turns to mA, and nothing here turns it back when the current falls;
  // m_Milliamps keeps the label from being set again.
  for (int ch = 0; ch < kChannels; ++ch)
    if (m_Values.values[size_t(kChannels + ch)] >= 100.0f && !m_Milliamps[size_t(ch)]) {
      m_Milliamps[size_t(ch)] = true;
      kiv::setItemText(this, powerids::kCurrentUnit[ch], QStringLiteral("mA"));
    }
}

// One sample per channel of the chosen quantity; direct codes as signed 16-bit.
void CPowerModulePage::FeedWaveform() {
  // With seven channels, source 1 starts at 7 and covers values 7 to 13, the currents.
  const size_t first = size_t(m_nWaveSource * kChannels);
  std::array<float, kChannels> values{};
  std::array<uint16_t, kChannels> raw{};
  std::array<int16_t, kChannels> signedRaw{};
  // A sample needs what its text needs: the ranges and the transform mode, or for a code the mode.
  if (m_Conv.format == 0 ? !m_Conv.Known(int(first)) : !m_Conv.transform) return;
  for (size_t ch = 0; ch < size_t(kChannels); ++ch) {
    values[ch] = m_Values.values[first + ch];
    // The low 16 bits of the code are kept, and the signed copy reads the same bits as two's
    // complement: 65535 becomes -1. Which copy is sent depends on m_Conv.Direct() below.
    raw[ch] = uint16_t(m_Values.codes[first + ch].ValueOr(0));
    signedRaw[ch] = int16_t(raw[ch]);
  }
  if (m_Conv.Direct()) m_pWaveForm->AddSamplesI16(values.data(), signedRaw.data());
  else m_pWaveForm->AddSamplesU16(values.data(), raw.data());
}

// Every quantity the module gave, in the channels on show: polling shows the channels the module
// has enabled, an upload every channel (its window decides what was given).
void CPowerModulePage::ShowValues() {
  const auto onShow = [this](int ch) { return m_bUploading || (m_Enables && m_Enables.Value()[size_t(ch)] == 1); };
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t c = size_t(ch);
    const bool on = onShow(ch);
    // The energies have a table of their own, forward at 0 to 6 and reverse at 7 to 13, while the
    // other table holds three quantities of seven. The pairs hold references, so no stored text is
    // copied.
    const std::pair<int, const kiv::ReadText&> edits[] = {
        {powerids::kVoltage[ch], m_Values.texts[c]},           {powerids::kCurrent[ch], m_Values.texts[c + kChannels]},
        {powerids::kPower[ch], m_Values.texts[c + 2 * kChannels]}, {powerids::kForward[ch], m_Values.energyTexts[c]},
        {powerids::kReverse[ch], m_Values.energyTexts[c + kChannels]}};
    // A channel not on show is given an unread text, which empties its edits. Its values stay in
    // m_Values and are drawn again when the channel is back on show.
    for (const auto& [id, text] : edits) kiv::ShowRead(this, id, on ? text : kiv::ReadText());
  }
}

void CPowerModulePage::ShowPolled() {
  ShowValues();
  m_pWaveForm->RedrawSeries();
}

// ---- CSV ----

// Fixes the recording's columns to the channels checked now: the header of a Start.
QString CPowerModulePage::CsvHeader() {
  // The channel list is frozen here, and SaveRow goes by it for its columns and not by the boxes,
  // so header and rows keep the same width if a box changes during a recording.
  m_RecordColumns.Fix(kChannels, [this](int ch) { return kiv::isChecked(this, powerids::kEnable[ch]) != 0; });
  QString header = PadCsvField(QStringLiteral("Time"));
  // Grouped by quantity and not by channel: with channels 0 and 2 checked, the fields are the
  // time, voltages 0 and 2, currents 0 and 2 and so on, 11 in all.
  for (const char* title : {"电压%1(V)", "电流%1(A)", "有功功率%1(W)", "正向电度%1(kwh)", "反向电度%1(kwh)"})
    for (int ch : m_RecordColumns.Channels()) header += PadCsvField(QString::fromUtf8(title).arg(ch));
  return header;
}

// The columns of the header; a channel unchecked since gets empty fields.
void CPowerModulePage::SaveRow() {
  const QDateTime now = QDateTime::currentDateTime();
  CRecordRow row(now.toString(QStringLiteral("yyyy-MM-dd:hh-mm-ss")));
  // The groups follow the titles of CsvHeader. Groups 0 to 2 come from the measured texts, 3 and 4
  // from the energies: group 4, channel 2 is at (4 - 3) * 7 + 2 = 9.
  for (int group = 0; group < 5; ++group)
    row.Columns(m_RecordColumns, [&](int ch) -> std::optional<QString> {
      // An unchecked channel keeps its column and gives an empty field, so the fields after it
      // stay under their titles.
      if (!kiv::isChecked(this, powerids::kEnable[ch])) return std::nullopt;
      const size_t c = size_t(ch);
      return (group < 3 ? m_Values.texts[size_t(group * kChannels) + c]
                        : m_Values.energyTexts[size_t((group - 3) * kChannels) + c])
          .Optional();
    });
  m_pRecorder->WriteLine(row.Line(), 1, 0);
}
