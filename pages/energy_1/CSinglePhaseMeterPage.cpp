/*
 * Runs the single-phase meter pages, whose layout, reading method and number format follow the
 * model's design: ratio, precision-list or reduced. OnInitDialog starts a background pass for
 * identity, ranges and ratios, and OnStartRead applies its result and so settles which variant is
 * present. For acquisition, TakeSnapshot packs what the worker needs, ReadSinglePhase reads with
 * it away from the page's members, and ShowReading puts the texts into the edits and the CSV row.
 * Order() ties reading, header and row together, so a quantity added in one place must fit the
 * others.
 */
#include "pages/energy_1/CSinglePhaseMeterPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/WindowFailure.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kiv::energy;
using namespace kiv::energy_1;
namespace form = kiv::form;
namespace sid = kiv::energy_1::single_ids;

namespace {

constexpr int kShortestPeriodMs = 10;   // an interval of 0 or below
constexpr int kRatioShortestMs = 100;   // the ratio pages never poll faster

// Gives null for a quantity without a row. The callers below dereference the result unchecked, so
// each quantity in a block layout or a library order needs its row in kSingleValues.
const SSingleValue* ValueOf(int quantity) {
  for (const SSingleValue& v : kSingleValues)
    if (v.quantity == quantity) return &v;
  return nullptr;
}

// A failed library call of the reduced page, in its own words.
QString ReducedFailure(int quantity) {
  // Apparent power is handled by the default branch; a quantity newly added to the reduced order
  // would be reported under that name until it gets its own case.
  switch (quantity) {
    case q::kCurrent: return QStringLiteral("读取电流失败！");
    case q::kPhaseVoltage: return QStringLiteral("读取电压失败！");
    case q::kReactivePower: return QStringLiteral("读取无功功率失败！");
    case q::kActivePower: return QStringLiteral("读取有功功率失败！");
    default: return QStringLiteral("读取视在功率失败！");
  }
}

// Worker thread: one block from input 0, or one library call per quantity (phase 0 only) with the
// environment calls after them. Each quantity keeps its own result. A failed call is logged by the
// run rule: the block's by the meter base, the reduced page's per quantity, the others' as one
// failureLog row for the reading and one per environment call.
void ReadSinglePhase(const SMeterSnapshot& s, SMeterReading& r, kiv::WorkerCycle& cycle) {
  // A block carries the environment words at its end when they are wanted, which is why this
  // branch returns without the separate temperature and humidity calls.
  if (s.block) {
    const int count = s.environment ? s.block->countWithEnv() : s.block->count;
    // Two bytes for each 16-bit register: a count of 10 needs 20 bytes.
    std::vector<uint8_t> bytes(size_t(count) * 2, 0);
    r.block = kiv::FromCall(QMR8642K_ReadInputRegs(s.handle, s.address, 0, count, bytes.data()), std::move(bytes));
    return;  // a failure is logged by the meter base from s.failureLog
  }
  bool failed = false;  // every call stands alone
  for (int quantity : s.quantities) {
    int32_t code = 0;
    const int64_t read = QMR8642K_GetEnergyVal(s.handle, s.address, &code, quantity, 0, 0);
    // The result is stored under the quantity number, not the loop position. Only phase 0 is asked
    // for, so the other two places stay 0, and ShowReading takes codes[0].
    r.codes[size_t(quantity)] = kiv::FromCall(read, SMeterReading::PhaseCodes{uint32_t(code), 0, 0});
    if (read) continue;
    failed = true;
    // A null failureLog is the sign, set by TakeSnapshot for the reduced page, to word each
    // failure by itself. Otherwise failures are gathered into one row after the loop.
    if (!s.failureLog) cycle.fail(ReducedFailure(quantity));
  }
  if (failed && s.failureLog) cycle.fail(QString::fromUtf8(s.failureLog));
  if (!s.environment) return;
  int32_t code = 0;
  const int64_t temperature = QMR8642K_GetEvrmTemp(s.handle, s.address, &code, 0);
  // The low 16 bits are kept because the value is one register word: a code of -1 becomes 0xFFFF,
  // the same form a block word has.
  r.temperature[0] = cycle.expect(kiv::FromCall(temperature, uint32_t(code) & 0xFFFF), QStringLiteral("读取温度失败"));
  // Cleared so that the temperature code cannot stand in for humidity.
  code = 0;
  const int64_t humidity = QMR8642K_GetEvrmHum(s.handle, s.address, &code, 0);
  r.humidity[0] = cycle.expect(kiv::FromCall(humidity, uint32_t(code) & 0xFFFF), QStringLiteral("读取湿度失败"));
}

}  // namespace

// The start pass reports back through the lambda to OnStartRead; nothing is read until
// OnInitDialog starts it.
CSinglePhaseMeterPage::CSinglePhaseMeterPage(const SSinglePhaseModel& model, const kiv::pages::PageRow& row,
                                             int nComPort, int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress), m_Model(model), m_StartPass(this, [this](const kiv::energy::SStartRead& pass) { OnStartRead(pass); }) {
}

// ---- controls ----

void CSinglePhaseMeterPage::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.title), ids::kTitle);
  auto* layout = new QVBoxLayout(outer);
  layout->addLayout(MakeSettings(outer));
  layout->addWidget(MakeValues(outer));
  QGroupBox* frame = MakeRecorderFrame(outer);
  if (IsRatio()) frame->setTitle(QStringLiteral("数据保存"));
  layout->addWidget(frame);
  layout->addStretch(1);
  // Pages other than the ratio ones begin with the CT ratio hidden; OnStartRead hands the same two
  // ids to TakeStartRatio once the module has been asked.
  for (int id : {ids::kCtLabel, ids::kCtRatio}) kiv::showItem(this, id, IsRatio());
  OnClick(ids::kSetRange, &CSinglePhaseMeterPage::OnBnClickedSetRange);
  // The condition matches MakeValues, which makes no clear button on the reduced page.
  if (m_Model.design != SinglePhaseDesign::Reduced) OnClick(sid::kClear, &CSinglePhaseMeterPage::OnBnClickedClearEnergy);
  if (IsRatio()) OnClick(sid::kGetParams, &CSinglePhaseMeterPage::OnBnClickedGetParams);
}

QLayout* CSinglePhaseMeterPage::MakeSettings(QWidget* parent) {
  auto* grid = new QGridLayout;
  auto label = [parent](const char* text) { return new QLabel(QString::fromUtf8(text), parent); };
  int c = 0;
  // Counts the columns as it places the widgets, so optional ones need no fixed positions and c
  // ends as the number of widgets in the row.
  auto add = [&](QWidget* w) { grid->addWidget(w, 0, c++); };
  add(label("电压量程"));
  add(form::edit(ids::kVoltageRange, parent, 40));
  add(label("V"));
  add(label("电流量程"));
  add(form::edit(ids::kCurrentRange, parent, 40));
  add(label(m_Model.milliamps ? "mA" : "A"));
  if (IsRatio()) {
    add(kiv::makeControl<QLabel>(sid::kPtLabel, QStringLiteral("电压变比"), parent));
    add(form::edit(sid::kPtRatio, parent, 40));
  }
  add(kiv::makeControl<QLabel>(ids::kCtLabel, QString::fromUtf8(IsRatio() ? "电流变比" : "二次互感器变比"), parent));
  add(form::edit(ids::kCtRatio, parent, 40));
  if (IsRatio()) add(form::button(sid::kGetParams, QStringLiteral("获取"), parent));
  add(form::button(ids::kSetRange, QString::fromUtf8(IsRatio() ? "设置" : "设置量程"), parent));
  // The free column after the last widget takes up the spare width. On a ratio page 12 widgets
  // fill columns 0 to 11, column 12 stretches, and the second row spans all 13.
  grid->setColumnStretch(c, 1);

  auto* line = new QHBoxLayout;
  if (IsPrecisionList()) AddPrecisionCombo(line, parent);
  line->addWidget(label(IsRatio() ? "读数间隔(ms)" : "刷新间隔"));
  auto* interval = form::edit(sid::kInterval, parent, 40);
  if (m_Model.tooltip) interval->setToolTip(QString::fromUtf8(m_Model.tooltip));
  line->addWidget(interval);
  if (!IsRatio()) line->addWidget(label(m_Model.intervalUnit));
  line->addLayout(MakeStartStop(parent));
  line->addStretch(1);
  grid->addLayout(line, 1, 0, 1, c + 1);
  return grid;
}

QWidget* CSinglePhaseMeterPage::MakeValues(QWidget* parent) {
  auto* box = new QGroupBox(parent);
  auto* grid = new QGridLayout(box);
  // The list is filtered before it is placed, so a value left out leaves no gap in the grid.
  std::vector<SSingleValue> shown;
  for (const SSingleValue& v : kSingleValues) {
    const bool energy = q::IsEnergy(v.quantity);
    // The reduced page keeps current, voltage and powers; the energies and the power factor drop
    // out.
    if (m_Model.design == SinglePhaseDesign::Reduced && (energy || v.quantity == q::kPowerFactor)) continue;
    if (IsPrecisionList() && v.quantity == q::kForwardReactiveEnergy) continue;
    shown.push_back(v);
  }
  if (m_Model.design != SinglePhaseDesign::Reduced) {
    // The quantity -1 marks rows that do not come from kSingleValues. They are made for both
    // variants here and shown or hidden after the start pass.
    shown.push_back({-1, "温度", ids::kTemperature, ids::kTemperatureLabel, "℃", sid::kTemperatureUnit});
    shown.push_back({-1, "湿度", ids::kHumidity, ids::kHumidityLabel, "%R", sid::kHumidityUnit});
  }
  constexpr int kColumns = 3;
  for (size_t i = 0; i < shown.size(); ++i) {
    const SSingleValue& v = shown[i];
    // Three values to a row, each with three grid columns for caption, edit and unit: i = 4 gives
    // row 1 with its caption in column 3, edit in 4 and unit in 5.
    const int r = int(i) / kColumns, c = int(i) % kColumns * 3;
    auto* caption = new QLabel(QString::fromUtf8(v.caption), box);
    if (v.labelId) kiv::setControlId(caption, v.labelId);
    grid->addWidget(caption, r, c);
    grid->addWidget(form::valueEdit(v.id, box, 80), r, c + 1);
    // Unit labels are made on ratio pages alone; there Text returns bare numbers. An empty unit,
    // as for a plain factor, makes no label.
    if (IsRatio() && *v.unit) {
      auto* unit = new QLabel(QString::fromUtf8(v.quantity == q::kCurrent && m_Model.milliamps ? "mA" : v.unit), box);
      if (v.unitId) kiv::setControlId(unit, v.unitId);
      grid->addWidget(unit, r, c + 2);
    }
  }
  // The division rounds up to the first free row: 11 values fill rows 0 to 3, and (11 + 2) / 3
  // puts the button in row 4.
  if (m_Model.design != SinglePhaseDesign::Reduced)
    grid->addWidget(form::button(sid::kClear, QStringLiteral("清除电度值"), box), int(shown.size() + kColumns - 1) / kColumns, 0, 1, 2);
  grid->setColumnStretch(kColumns * 3, 1);
  return box;
}

// ---- page start ----

bool CSinglePhaseMeterPage::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  if (!IsRatio()) FixRatio(qmrenergy::kPtRatioReg);  // never read
  kiv::enableItem(this, StopButtonId(), false);
  kiv::setItemText(this, sid::kInterval, QStringLiteral("500"));
  // The other designs wait until OnStartRead, because their column order depends on whether the
  // variant has the register block.
  if (IsRatio()) MakeRecorder();  // with the model text as made; the variant comes later
  SStartJob job{.handle = Handle(), .address = m_nAddress};
  // Without a suffix table the identity would decide nothing, so it is not asked for.
  job.identity = !m_Model.suffixes.empty();
  if (IsRatio()) {
    job.rangePair = job.ratioPair = true;
  } else {
    job.ranges = true;
    job.ctRatio = true;
    job.ctBySuffix = m_Model.suffixes;  // the reduced page has none: always read
    job.precision = IsPrecisionList();
  }
  // Paired with EndReading at the end of OnStartRead. A return added there must still reach
  // EndReading.
  kiv::BeginReading(this);
  m_StartPass.start(job);
  return true;
}

void CSinglePhaseMeterPage::OnStartRead(const SStartRead& pass) {
  // Null when the model has no suffix table, hence the check before registerBlock is used below.
  const SSuffixRow* variant = m_Model.suffixes.empty() ? nullptr : ApplySuffix(pass.Suffix(), m_Model.suffixes);
  // No variant can switch the environment on here, so it is set off explicitly.
  if (m_Model.suffixes.empty()) {
    m_bEnvironment = 0;
    ShowEnvironmentControls(false);
  }
  if (IsRatio()) {
    if (!m_Model.suffixes.empty() && !pass.identity) Log(QStringLiteral("获取设备信息失败"));
    for (int id : {sid::kTemperatureUnit, sid::kHumidityUnit}) kiv::showItem(this, id, m_bEnvironment != 0);
    ShowParams(pass.rangePair, pass.ratioPair);
  } else {
    LogStartFailures(pass);
    ShowRanges(pass.ranges);
    // Must be settled before MakeRecorder: Order() chooses between block and library order by this
    // flag, and the CSV header follows Order().
    m_bRegisterBlock = variant && variant->registerBlock;
    TakeStartRatio(pass, qmrenergy::kCtRatioReg, ids::kCtRatio, ids::kCtLabel);
    MakeRecorder();
    if (pass.precision) ShowPrecision(pass.precision.Value());
  }
  kiv::EndReading(this);
}

// The ratio pages tell their failed pairs with a box (and its row); the others only with rows.
void CSinglePhaseMeterPage::LogStartFailures(const SStartRead& pass) {
  if (!pass.ranges) Log(QStringLiteral("获取量程失败"));
  if (!m_Model.suffixes.empty() && !pass.identity) Log(QStringLiteral("获取设备信息失败"));
  // A ratio that was not asked for, because the variant rules it out, is not a failure and gets no
  // row.
  if (pass.ctAsked && !pass.ct) Log(QStringLiteral("获取变比失败"));
  if (IsPrecisionList() && !pass.precision) Log(QStringLiteral("获取电度精度单位失败！"));
}

void CSinglePhaseMeterPage::ShowParams(const WordPair& ranges, const WordPair& ratios) {
  // A failed pair keeps what the module last gave or took, and the edits show it (empty when none).
  if (!ranges) kiv::WindowFailureBox(this, QStringLiteral("获取量程失败"));
  // Splits a pair into single values. One call read both words, so a failed pair gives two unread
  // values.
  const auto at = [](const WordPair& pair, size_t i) {
    return pair.Map([i](const std::array<uint16_t, 2>& words) { return words[i]; });
  };
  KeepSetting(at(ranges, 0), m_Range.wVoltageRange, ids::kVoltageRange);
  KeepSetting(at(ranges, 1), m_Range.wCurrentRange, ids::kCurrentRange);
  if (!ratios) kiv::WindowFailureBox(this, QStringLiteral("获取变比失败"));
  // The pair starts at the CT register, so word 0 is CT and word 1 is PT, the order SetParams
  // writes them in.
  ShowRatioRead(at(ratios, 0), qmrenergy::kCtRatioReg, ids::kCtRatio);
  ShowRatioRead(at(ratios, 1), qmrenergy::kPtRatioReg, sid::kPtRatio);
}

// ---- settings ----

void CSinglePhaseMeterPage::OnBnClickedGetParams() {
  // Both pairs are read before anything is shown, and a failure of the first does not stop the
  // second.
  const WordPair ranges = ReadRegisterPair(Handle(), m_nAddress, qmrenergy::kVoltageRangeReg);
  const WordPair ratios = ReadRegisterPair(Handle(), m_nAddress, qmrenergy::kCtRatioReg);
  ShowParams(ranges, ratios);
}

// The ranges, then the CT ratio when the module gave one (a hidden, never-read edit is not
// written). Every typed value is checked first; each takes effect once the module took it.
void CSinglePhaseMeterPage::OnBnClickedSetRange() {
  if (IsRatio()) return SetParams();
  // Decides whether the CT edit counts at all. When false, the check below skips that edit, so an
  // empty hidden field cannot block the setting of the ranges.
  const bool ct = CtRatioRead();
  uint16_t voltage = 0, current = 0, ratio = 0;
  if (!TakeRegisterValue(ids::kVoltageRange, voltage) || !TakeRegisterValue(ids::kCurrentRange, current) ||
      (ct && !TakeRegisterValue(ids::kCtRatio, ratio)))
    return;
  if (!WriteRanges(voltage, current)) {
    if (m_Model.design == SinglePhaseDesign::Reduced)
      Log(QStringLiteral("设置量程失败"));
    else
      kiv::WindowFailureBox(this, QStringLiteral("设置失败"));
  }
  // Tried even when the ranges were refused; the two writes are reported separately.
  if (ct) {
    if (!WriteRatio(qmrenergy::kCtRatioReg, ratio)) kiv::WindowFailureBox(this, QStringLiteral("设置失败!"));
  }
  // Reached whatever the writes gave, but not by ratio pages, which left at the top.
  AskStartAgain();
}

// Ranges, then both ratios as one pair, whatever the range write gave.
void CSinglePhaseMeterPage::SetParams() {
  uint16_t voltage = 0, current = 0, ct = 0, pt = 0;
  if (!TakeRegisterValue(ids::kVoltageRange, voltage) || !TakeRegisterValue(ids::kCurrentRange, current) ||
      !TakeRegisterValue(ids::kCtRatio, ct) || !TakeRegisterValue(sid::kPtRatio, pt))
    return;
  if (!WriteRanges(voltage, current)) kiv::WindowFailureBox(this, QStringLiteral("设置失败"));
  // High byte first, CT before PT: a CT of 300 and a PT of 1 become 01 2C 00 01 in hex.
  const uint8_t bytes[4] = {uint8_t(ct >> 8), uint8_t(ct & 0xFF), uint8_t(pt >> 8), uint8_t(pt & 0xFF)};
  if (!QMR8642K_WriteMultiRegs(Handle(), m_nAddress, qmrenergy::kCtRatioReg, 2, bytes)) {
    // Refused: both edits go back on the ratios the module holds (empty when never read).
    ShowRatioRead(kiv::ReadValue<uint16_t>(), qmrenergy::kCtRatioReg, ids::kCtRatio);
    ShowRatioRead(kiv::ReadValue<uint16_t>(), qmrenergy::kPtRatioReg, sid::kPtRatio);
    kiv::WindowFailureBox(this, QStringLiteral("设置失败!"));
    return;
  }
  // The kept ratios change only after the module accepted the pair, so later scaling does not use
  // a refused value.
  RatioWritten(qmrenergy::kCtRatioReg, ct);
  RatioWritten(qmrenergy::kPtRatioReg, pt);
}

// Precision-list pages empty only the apparent energy, whatever the module answered, and log a
// refusal without a box; the ratio pages empty all three once the module cleared them.
void CSinglePhaseMeterPage::OnBnClickedClearEnergy() {
  // The write runs first and its result is kept, because the designs differ in what they do with a
  // refusal.
  const bool cleared = QMR8642K_ClrEnergyReg(Handle(), m_nAddress, 0) != 0;
  if (!IsRatio()) {
    if (!cleared) SendOperationLog(QStringLiteral("清电度值失败"));
    kiv::ShowRead(this, 1219, kiv::ReadText());
    return;
  }
  if (!cleared) {
    kiv::WindowFailureBox(this, QStringLiteral("清电度值失败"));
    return;
  }
  for (int id : {2235, 2236, 1219}) kiv::ShowRead(this, id, kiv::ReadText());
}

// ---- acquisition ----

void CSinglePhaseMeterPage::TakePeriod() {
  // The two designs treat short intervals differently. On a ratio page 50 becomes 100 and the edit
  // is rewritten to show it; on the others 0 becomes 10 while the edit keeps what was typed.
  const int typed = TakeInterval(sid::kInterval, {kiv::IntervalText::Digits}, int(m_nPeriod));
  if (IsRatio()) {
    if (typed < kRatioShortestMs) kiv::setItemText(this, sid::kInterval, QString::number(kRatioShortestMs));
    m_nPeriod = unsigned(std::max(typed, kRatioShortestMs));
  } else {
    m_nPeriod = unsigned(typed > 0 ? typed : kShortestPeriodMs);
  }
}

// States the same lower limit for ratio pages as TakePeriod applies; the two must change together.
kiv::Acquisitions CSinglePhaseMeterPage::GetAcquisitions() {
  return {IntervalAcquisition(sid::kInterval, {kiv::IntervalText::Digits}, Pace::Timer, IsRatio() ? kRatioShortestMs : 0)};
}

void CSinglePhaseMeterPage::SetAcquiringControls(bool acquiring) {
  CEnergyMeterPage::SetAcquiringControls(acquiring);
  // The interval is locked while acquiring, so the edit cannot drift from the period in use.
  kiv::enableItem(this, sid::kInterval, !acquiring);
}

int CSinglePhaseMeterPage::RecorderFrameId() const { return IsRatio() ? sid::kRatioFrame : ids::kRecorderFrame; }

// Goes with the two energy branches of Text: full-scale energies for ratio pages, a count divided
// by the precision for the others.
EnergyForm CSinglePhaseMeterPage::Form() const { return IsRatio() ? EnergyForm::FullScale : EnergyForm::Counted; }

// Gives the sequence of quantities for the library calls, the CSV titles and the CSV fields. Its
// result can change once, when OnStartRead sets m_bRegisterBlock.
std::span<const int> CSinglePhaseMeterPage::Order() const {
  static const auto blockOrder = [](const BlockLayout& layout) {
    std::vector<int> order;
    for (int i = 0; i < layout.size; ++i) order.push_back(layout.items[i].quantity);
    return order;
  };
  // Static because the function returns a span: a local vector would be gone by the time the
  // caller walks it. Each list is built on the first call and then reused.
  static const std::vector<int> precisionBlock = blockOrder(qmrenergy::kSinglePhaseBlock);
  static const std::vector<int> ratioBlock = blockOrder(qmrenergy::kRatioMeterBlock);
  if (IsRatio()) return ratioBlock;
  if (m_Model.design == SinglePhaseDesign::Reduced) return kReducedLibraryOrder;
  return m_bRegisterBlock ? std::span<const int>(precisionBlock) : std::span<const int>(kPrecisionLibraryOrder);
}

QString CSinglePhaseMeterPage::BuildCsvHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  auto title = [&](int quantity) -> QString {
    const SSingleValue* v = ValueOf(quantity);
    if (IsRatio()) {
      // Replaces the table's unit for models that give current in milliamps, as MakeValues does
      // for the label on the page.
      const char* unit = quantity == q::kCurrent && m_Model.milliamps ? "mA" : v->unit;
      // Caption and unit in brackets, or the caption alone where the unit is empty.
      return QString::fromUtf8(v->caption) + (*unit ? QStringLiteral("(%1)").arg(QString::fromUtf8(unit)) : QString());
    }
    if (quantity == q::kForwardActiveEnergy) return QString::fromUtf8(m_Model.activeEnergyTitle);
    if (quantity == q::kThirdEnergy) return QString::fromUtf8(m_Model.apparentEnergyTitle);
    return QString::fromUtf8(v->caption);
  };
  for (int quantity : Order()) header += PadCsvField(title(quantity));
  // The environment titles come last, matching ShowReading, which puts those fields after the
  // quantities.
  if (m_bEnvironment) {
    if (IsRatio())
      header += PadCsvField(QStringLiteral("温度(℃)")) + PadCsvField(QStringLiteral("湿度(%R)"));
    else
      for (const char* t : kEnvironmentTitles) header += PadCsvField(QString::fromUtf8(t));
  }
  return header;
}

CEnergyMeterPage::Snapshot CSinglePhaseMeterPage::TakeSnapshot() const {
  Snapshot s;
  s.read = &ReadSinglePhase;
  s.environment = m_bEnvironment != 0;
  // Either block or quantities is filled, not both; ReadSinglePhase looks at block first. The
  // block chosen here must be the one ShowReading decodes with, so both use the same test on
  // IsRatio().
  if (IsRatio() || m_bRegisterBlock) {
    s.block = IsRatio() ? &qmrenergy::kRatioMeterBlock : &qmrenergy::kSinglePhaseBlock;
    s.failureLog = m_Model.blockFailureLog;
  } else {
    s.quantities = Order();
    // The reduced page words each failed quantity; the others log one row for the reading.
    s.failureLog = m_Model.design == SinglePhaseDesign::Reduced ? nullptr : m_Model.blockFailureLog;
  }
  return s;
}

QString CSinglePhaseMeterPage::Text(int quantity, uint32_t code) const {
  SRules rules = Rules();
  // The reduced page takes the code as a signed number without range scaling: 0xFFFFFFFF is shown
  // as -1.
  if (m_Model.design == SinglePhaseDesign::Reduced) return MeasurementText(quantity, double(int32_t(code)));
  if (IsRatio()) {
    // Changes a local copy of the rules, so the page's other users of Rules() keep their
    // arithmetic.
    rules.scale.arithmetic = Arithmetic::Double;
    const double value = q::IsEnergy(quantity) ? EnergyFullScale(EnergyValue(code), rules.scale)
                                               : Measurement(quantity, code, rules.scale);
    if (!HasValue(value)) return QString();  // a range or ratio unread
    return QString::asprintf(q::IsEnergy(quantity) ? "%.3f" : "%.2f", value);
  }
  if (q::IsEnergy(quantity)) {
    // Also keeps the division below away from zero. Single precision holds 24 bits, so a count of
    // 16777217 is already 16777216 when it is divided.
    if (rules.energyDivisor <= 0) return QString();  // the precision unread
    // The value is held as a single-precision float, then divided in double precision.
    const double kwh = double(float(EnergyValue(code))) / double(rules.energyDivisor);
    // Whether the unit follows the number depends on the reading path, since the model has
    // separate flags for block and library reading.
    const bool unit = m_bRegisterBlock ? m_Model.blockKwh : m_Model.libraryKwh;
    return QString::asprintf("%.3f", kwh) + (unit ? QStringLiteral(" KWh") : QString());
  }
  const double value = Measurement(quantity, code, rules.scale);
  return quantity == q::kPowerFactor ? QString::asprintf("%.2f", value) : MeasurementText(quantity, value);
}

bool CSinglePhaseMeterPage::ShowReading(const Reading& r, CsvRow& row) {
  if (r.block) {
    const BlockLayout& layout = IsRatio() ? qmrenergy::kRatioMeterBlock : qmrenergy::kSinglePhaseBlock;
    // Walks the layout in the order from which Order() was built, so the fields line up with the
    // header.
    for (int i = 0; i < layout.size; ++i) {
      const BlockItem& item = layout.items[i];
      const auto text = [&](std::span<const uint8_t> b) {
        // A two-word item is joined from two neighbouring registers; any other is a single word.
        return Text(item.quantity, item.words() == 2 ? RegisterPair(b, item.first) : RegisterWord(b, item.first));
      };
      Put(ValueOf(item.quantity)->id, BlockValue(r, text), row);
    }
  } else {
    // A failed call empties its edit and its field.
    for (int quantity : Order()) {
      const auto text = [&](const SMeterReading::PhaseCodes& codes) { return Text(quantity, codes[0]); };
      Put(ValueOf(quantity)->id, ReadingValue(r, r.codes[size_t(quantity)], text), row);
    }
  }
  // Same flag as in BuildCsvHeader: if the two tests differed, the row and the header would have
  // different numbers of fields.
  if (m_bEnvironment) PutEnvironment(r, row);
  return true;
}

// Three routes: library readings and precision-list blocks go to the base's helpers, while ratio
// blocks are converted here in double precision with the page's own divisor.
void CSinglePhaseMeterPage::PutEnvironment(const Reading& r, CsvRow& row) {
  if (!r.block) return PutLibraryEnvironment(r, 0, row);
  const BlockLayout& layout = IsRatio() ? qmrenergy::kRatioMeterBlock : qmrenergy::kSinglePhaseBlock;
  if (!IsRatio()) return PutBlockEnvironment(r, layout, row);
  const double d = ScaleDivisor();
  const auto temperature = [&](std::span<const uint8_t> b) {
    // Two decimals without a unit, because on ratio pages the unit stands in its own label and in
    // the CSV title.
    return QString::asprintf("%.2f", Temperature(RegisterWord(b, layout.temperature), d, Arithmetic::Double));
  };
  const auto humidity = [&](std::span<const uint8_t> b) {
    return QString::asprintf("%.2f", Humidity(RegisterWord(b, layout.humidity), d, Arithmetic::Double));
  };
  Put(ids::kTemperature, BlockValue(r, temperature), row);
  Put(ids::kHumidity, BlockValue(r, humidity), row);
}
