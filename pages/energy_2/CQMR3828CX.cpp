#include "pages/energy_2/CQMR3828CX.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/DigitEdit.h"
#include "platform/Form.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QWidget>
#include <QLabel>
#include <QLineEdit>

namespace dm = kiv::energy_2::demand;
namespace mids = kiv::energy::ids;

namespace kiv::energy_2 {

// Demand: 3 x V x I x (2 x code / D - 1), "%0.2f W", or by the kilo rule "%0.4f KW" (the same unit
// on all three, as the module's documentation gives them); unbalance: code / D x 100 percent.
void ReadDemandAndUnbalance(const SReaderJob& job, const kiv::energy::SRules& rules, SReaderCycle& c,
                            kiv::WorkerCycle& cycle) {
  // A refused read is the cycle's failure row (once) and its values not read.
  const auto failed = [&] {
    if (!cycle.failed()) cycle.fail(QStringLiteral("读取数据失败"));
  };
  using Words = std::array<uint8_t, 2 * std::max(dm::kDemandCount, dm::kUnbalanceCount)>;
  Words bytes{};
  const int64_t demandRead = QMR8642K_ReadInputRegs(job.handle, job.address, dm::kDemandReg, dm::kDemandCount, bytes.data());
  const kiv::ReadValue<Words> demand = kiv::FromCall(demandRead && rules.scale.PowerKnown(), bytes);  // a power with its ranges
  if (!demandRead) failed();
  const bool kilo = KiloRanges(rules.scale.voltageRange * rules.scale.currentRange);
  for (int i = 0; i < dm::kDemandCount; ++i) {
    const auto text = [&](const Words& words) {
      const float value = float(kiv::energy::Measurement(qmrenergy::kActivePower, kiv::energy::RegisterWord(words, i), rules.scale, true));
      return kilo ? QString::asprintf("%0.4f KW", double(value / 1000.0f)) : QString::asprintf("%0.2f W", double(value));
    };
    c.Show(dm::kDemands[i], c.Value(demand, text));
  }
  if (cycle.stopping()) return;
  bytes = {};
  const int64_t unbalanceRead = QMR8642K_ReadInputRegs(job.handle, job.address, dm::kUnbalanceReg, dm::kUnbalanceCount, bytes.data());
  const kiv::ReadValue<Words> unbalance = kiv::FromCall(unbalanceRead, bytes);
  if (!unbalance && !cycle.stopping()) failed();
  for (int i = 0; i < dm::kUnbalanceCount; ++i) {
    const auto text = [i](const Words& words) {
      return QString::asprintf("%0.2f %%", double(float(kiv::energy::RegisterWord(words, i) / kiv::energy::kD65535 * 100.0)));
    };
    c.Show(dm::kUnbalances[i], c.Value(unbalance, text));
  }
}

}  // namespace kiv::energy_2

CQMR3828CX::CQMR3828CX(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CReaderMeterPage(kiv::energy_2::kModel3828CX, row, nComPort, nAddress) {}

// The demand and unbalance groups between the values and the CSV panel's frame, hidden until the
// module has told its suffix.
void CQMR3828CX::CreateControls(unsigned nIDTemplate) {
  CReaderMeterPage::CreateControls(nIDTemplate);
  QWidget* outer = kiv::item(this, mids::kTitle);
  namespace form = kiv::form;
  auto* demand = m_pDemand = new QWidget(outer);
  auto* d = new QGridLayout(demand);
  const char* captions[3] = {"有功需量", "无功需量", "视在需量"};
  const int labels[3] = {1727, 1728, 1729};
  for (int i = 0; i < 3; ++i) {
    d->addWidget(kiv::makeControl<QLabel>(labels[i], QString::fromUtf8(captions[i]), demand), 0, i * 2);
    d->addWidget(form::valueEdit(dm::kDemands[i], demand, 70), 0, i * 2 + 1);
  }
  d->addWidget(kiv::makeControl<QLabel>(1733, QStringLiteral("需量周期"), demand), 1, 0);
  auto* period = new QHBoxLayout;
  period->addWidget(form::digitsOnly(form::edit(dm::kPeriod, demand, 30)));
  period->addWidget(kiv::makeControl<QLabel>(1734, QStringLiteral("(min) "), demand));
  period->addWidget(form::button(dm::kSetPeriod, QStringLiteral("设置"), demand));
  period->addStretch(1);
  d->addLayout(period, 1, 1, 1, 5);

  auto* unbalance = m_pUnbalance = new QWidget(outer);
  auto* u = new QGridLayout(unbalance);
  u->addWidget(kiv::makeControl<QLabel>(1731, QStringLiteral("电流不平衡度"), unbalance), 0, 0);
  u->addWidget(form::valueEdit(dm::kUnbalances[0], unbalance, 70), 0, 1);
  u->addWidget(kiv::makeControl<QLabel>(1732, QStringLiteral("电压不平衡度"), unbalance), 1, 0);
  u->addWidget(form::valueEdit(dm::kUnbalances[1], unbalance, 70), 1, 1);

  auto* line = new QHBoxLayout;
  line->addWidget(demand);
  line->addWidget(unbalance);
  line->addStretch(1);
  auto* layout = static_cast<QBoxLayout*>(outer->layout());
  layout->insertLayout(layout->indexOf(kiv::item(this, mids::kRecorderFrame)), line);
  OnClick(dm::kSetPeriod, &CQMR3828CX::OnBnClickedSetDemandPeriod);
  ShowGroups(false);
}

void CQMR3828CX::ShowGroups(bool show) {
  m_pDemand->setVisible(show);
  m_pUnbalance->setVisible(show);
}

// Register 260 is this model's demand period: read at start on the CX suffix only.
void CQMR3828CX::ExtendStartJob(kiv::energy::SStartJob& job) const {
  job.ptRatio = true;
  job.ptGate = {.suffix = dm::kSuffix};
}

// The period edit stays empty until the module has told its period; one told before stays when a
// re-read fails.
void CQMR3828CX::TakeStartExtras(const kiv::energy::SStartRead& pass) {
  m_bDemand = pass.Suffix() == dm::kSuffix;
  ShowGroups(m_bDemand);
  if (!m_bDemand) return;
  KeepSetting(pass.pt, m_DemandPeriod, dm::kPeriod);
}

// 1..30 minutes, written as {0, period}; a text outside the range is refused and nothing is written.
// A refused write puts the edit back on the period the module holds (empty when never told).
void CQMR3828CX::OnBnClickedSetDemandPeriod() {
  const auto period = kiv::CheckStoredItem(this, dm::kPeriod, {dm::kPeriodMin, dm::kPeriodMax});
  if (!period) return;
  const uint8_t bytes[2] = {0, uint8_t(*period)};
  if (!QMR8642K_WriteMultiRegs(Handle(), m_nAddress, dm::kPeriodReg, 1, bytes)) {
    kiv::ShowRead(this, dm::kPeriod, SettingText(m_DemandPeriod));
    ReportSettingFailure(QStringLiteral("设置需量周期失败!"));
    return;
  }
  m_DemandPeriod = kiv::ReadOf(uint16_t(*period));
}
