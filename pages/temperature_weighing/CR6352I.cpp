/*
 * Shows a frequency-input module's two input limits, output range and measured frequency, and
 * writes the limits back. A one-shot worker reads the three parameters when the page opens; a
 * paced worker reads the frequency while acquisition runs and asks again for parameters the page
 * does not yet hold. Both work from a Snapshot and return values, and their handlers update the
 * members and controls. The atomic m_bAsking is shared with the running acquisition, and the limit
 * edits and buttons are locked until it stops.
 */
#include "pages/temperature_weighing/CR6352I.h"

#include "dialogs/analog/AoCodes.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
#include "platform/Clock.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {
namespace r6352i {

struct RangeRow {
  const char* text;
  uint16_t code;
};
constexpr RangeRow kOutputRanges[] = {{"0 ～ 20mA", 11}, {"-5 ～ 5V", 8}, {"-10 ～ 10V", 9}};
constexpr kiv::StoredRange kLimitRange = kiv::kOneRegister;  // each input-range limit: one holding register

// Pairs the value with the call's outcome, so a failed read comes back as not read and cannot be
// mistaken for a real 0.
kiv::ReadValue<uint16_t> ReadRegister(int32_t h, int address, int reg) {
  uint16_t v = 0;
  return kiv::FromCall(QMR8642K_ReadMultiRegsUInt16(h, address, reg, 1, &v), v);
}

// The output range's row; none for a code the list does not name.
int OutputRangeRow(uint16_t code) {
  for (int i = 0; i < int(std::size(kOutputRanges)); ++i)
    if (kOutputRanges[i].code == code) return i;
  return -1;
}

}  // namespace r6352i
}  // namespace

CR6352I::CR6352I(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CBaseDlgClass(row, nComPort, nAddress) {}

CR6352I::~CR6352I() = default;

void CR6352I::CreateControls(unsigned) {
  using namespace r6352i;
  QGroupBox* outer = kiv::form::outerGroup(this, QStringLiteral("R6352I（频率输入 )"));
  auto* grid = new QGridLayout(outer);
  auto hz = [outer] { return new QLabel(QStringLiteral("HZ"), outer); };
  auto* upper = kiv::form::edit(IDC_UPPER, outer, 60, Qt::AlignRight | Qt::AlignVCenter);
  auto* lower = kiv::form::edit(IDC_LOWER, outer, 60, Qt::AlignRight | Qt::AlignVCenter);
  auto* range = kiv::makeControl<QComboBox>(IDC_OUTPUT_RANGE, outer);
  for (const RangeRow& r : kOutputRanges) kiv::addComboItem(range, QString::fromUtf8(r.text), r.code);
  // No row is selected until the module's code has been read, so the first range is not taken for
  // the module's setting.
  kiv::setComboSelection(range, -1);
  range->setEnabled(false);  // shown only
  auto* frequency = kiv::form::valueEdit(IDC_FREQUENCY, outer, 60, Qt::AlignRight | Qt::AlignVCenter);
  kiv::form::labelledRow(grid, 0, QStringLiteral("输入量程上限"),
                         {upper, hz(), kiv::form::button(IDC_SET_UPPER, QStringLiteral("设置"), outer)});
  kiv::form::labelledRow(grid, 1, QStringLiteral("输入量程下限"),
                         {lower, hz(), kiv::form::button(IDC_SET_LOWER, QStringLiteral("设置"), outer)});
  kiv::form::labelledRow(grid, 2, QStringLiteral("AO输出量程"), {range});
  kiv::form::labelledRow(grid, 3, QStringLiteral("AI输入频率"), {frequency, hz()});
  auto* acquire = kiv::makeControl<kiv::form::Toggle>(IDC_ACQUIRE, QStringLiteral("开始采集"),
                                                       QStringLiteral("停止采集"), outer);
  grid->addWidget(acquire, 4, 2, 1, 2);
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(5, 1);

  kiv::onClicked(this, IDC_SET_UPPER, [this] { OnBnClickedSetUpper(); });
  kiv::onClicked(this, IDC_SET_LOWER, [this] { OnBnClickedSetLower(); });
  kiv::onClicked(this, IDC_ACQUIRE, [this] { OnBnClickedAcquire(); });
}

bool CR6352I::OnInitDialog() {
  using namespace r6352i;
  const bool portFound = CBaseDlgClass::OnInitDialog();
  // ReadParameters is static and takes the handle and address from the Snapshot, so the worker
  // does not reach into the page's members.
  m_pParamReader =
      std::make_unique<kiv::PageWorker<Snapshot, Parameters>>(this, kiv::WorkerMode::Once, &CR6352I::ReadParameters);
  m_pParamReader->onRow([this](const Parameters& p) {
    if (m_pParamReader->isStopping()) return;  // closing
    ShowParameters(p);
    kiv::EndReading(this);
  });

  // What the start-up could not read is asked again before each reading until the page holds it.
  m_pAcquisition = std::make_unique<kiv::PageWorker<Snapshot, Sample>>(
      this, kiv::WorkerMode::Paced,
      [](const Snapshot& s, kiv::WorkerCycle& cycle) {
        Sample r;
        // asking points to m_bAsking and is loaded in each cycle, so the three extra reads end
        // without a restart once the page holds the parameters.
        if (s.asking && s.asking->load()) r.params = ReadParameters(s, cycle);
        r.frequency = cycle.expect(ReadRegister(s.handle, s.address, kRegFrequency), QStringLiteral("读取AI输入频率失败"));
        return r;
      });
  m_pAcquisition->setInterval(kReadPeriodMs);
  m_pAcquisition->setPacing(kiv::Pacing::FromStart);
  m_pAcquisition->setFailurePause(kReadPeriodMs);
  m_pAcquisition->onRow([this](const Sample& r) {
    if (!r.params) return;
    ShowParameters(*r.params);
    // A single missing parameter keeps the flag set, and the next cycle reads all three again;
    // values already held are not lost by this.
    m_bAsking = !ParametersComplete();
  });
  m_pAcquisition->onResult([this](const Sample& r) {
    m_Frequency = r.frequency;
    OnShowData();  // a failed read: not read, not the last value
  });

  if (!portFound) return true;  // no port: nothing is read
  kiv::BeginReading(this);
  m_pParamReader->start({Handle(), m_nAddress, nullptr});
  return true;
}

CR6352I::Parameters CR6352I::ReadParameters(const Snapshot& s, kiv::WorkerCycle& cycle) {
  using namespace r6352i;
  Parameters p;
  // A failure is reported and the reads go on, so one refused register does not cost the other
  // two.
  auto read = [&](int reg, const char* failure) {
    kiv::ReadValue<uint16_t> v = ReadRegister(s.handle, s.address, reg);
    if (!v) cycle.fail(QString::fromUtf8(failure));
    return v;
  };
  p.upper = read(kRegUpper, "读取输入量程上限失败");
  p.lower = read(kRegLower, "读取输入量程下限失败");
  p.outputRange = read(kRegOutputRange, "读取AO输出量程失败");
  return p;
}

// A parameter held before keeps its value when a read again fails.
void CR6352I::ShowParameters(const Parameters& p) {
  using namespace r6352i;
  // A limit is taken only while none is held, so a late reading cannot overwrite one the user has
  // since set.
  if (!m_Upper) m_Upper = p.upper;
  if (!m_Lower) m_Lower = p.lower;
  ShowLimit(IDC_UPPER, m_Upper);
  ShowLimit(IDC_LOWER, m_Lower);
  m_OutputRange = m_OutputRange.Refreshed(p.outputRange);
  // The code is turned into a combo row: 8 gives row 1, and a code outside the list gives -1.
  kiv::ShowRead(this, IDC_OUTPUT_RANGE, m_OutputRange.Map(OutputRangeRow));
  m_bParametersShown = true;
}

// The typed number cut to an integer is written; a text that is no number, or a number the
// register cannot hold, is refused and the module's value stays in the edit.
// A limit never read shows nothing.
void CR6352I::ShowLimit(int editId, const kiv::ReadValue<uint16_t>& limit) {
  kiv::ShowRead(this, editId, limit.Map([](uint16_t v) { return QString::number(v); }));
}

void CR6352I::SetLimit(int editId, int reg, kiv::ReadValue<uint16_t>& held, const char* failure) {
  using namespace r6352i;
  const std::optional<double> typed = kiv::TypedNumber(kiv::itemText(this, editId));
  // Truncation is towards zero: 12.7 is written as 12. Text that is no number becomes -1 and takes
  // the same refusal path as a number out of range.
  const double whole = typed ? std::trunc(*typed) : -1;
  if (whole < kLimitRange.min || whole > kLimitRange.max) {
    kiv::RefuseStoredNumber(this, double(kLimitRange.min), double(kLimitRange.max));  // decimals are taken, cut
    ShowLimit(editId, held);
    return;
  }
  const int32_t value = int32_t(whole);
  if (!QMR8642K_WriteSingleReg(Handle(), m_nAddress, reg, value)) {
    Log(QString::fromUtf8(failure));
    ShowLimit(editId, held);  // refused: the module's limit again
    return;
  }
  // held is m_Upper or m_Lower itself, so a successful write also counts towards
  // ParametersComplete, even if the earlier read of that limit failed.
  held = kiv::ReadOf(uint16_t(value));
}

void CR6352I::OnBnClickedSetUpper() { SetLimit(IDC_UPPER, kRegUpper, m_Upper, "设置输入量程上限失败"); }
void CR6352I::OnBnClickedSetLower() { SetLimit(IDC_LOWER, kRegLower, m_Lower, "设置输入量程下限失败"); }

void CR6352I::EnableLimits(bool enable) {
  for (int id : {IDC_SET_UPPER, IDC_SET_LOWER, IDC_UPPER, IDC_LOWER}) kiv::enableItem(this, id, enable);
}

bool CR6352I::IsAcquiring() const { return m_pAcquisition && m_pAcquisition->isRunning(); }

void CR6352I::OnBnClickedAcquire() {
  kiv::form::Toggle* toggle = kiv::form::toggleItem(this, IDC_ACQUIRE);
  if (!toggle->isOn()) {
    toggle->setOn(true);
    EnableLimits(false);
    m_Frequency = {};  // nothing of an earlier run
    OnShowData();
    // Set before start, because the worker may load the flag in its first cycle.
    m_bAsking = !ParametersComplete();
    // The worker keeps the flag's address, so the flag has to outlive the run; m_bAsking is
    // declared before the workers and is therefore destroyed after them.
    m_pAcquisition->start({Handle(), m_nAddress, &m_bAsking});
  } else {
    m_pAcquisition->stop();
    toggle->setOn(false);
    EnableLimits(true);
  }
}

void CR6352I::OnShowData() {
  // The register counts tenths of a hertz, so 1234 shows as 123.4.
  kiv::ShowRead(this, IDC_FREQUENCY, m_Frequency.Map([](uint16_t v) { return QString::asprintf("%.1f", v / 10.0); }));
}
