/*
 * Builds a three-phase meter page, fills its settings from a start-up pass and turns each long
 * register block into shown values and one CSV row. OnInitDialog starts the pass, whose result
 * arrives in OnStartRead. TakeSnapshot then names what a reading fetches and ShowReading places
 * it, in the column order that BuildCsvHeader has to share.
 */
#include "pages/energy_1/CQMR3176N.h"

#include "pages/base/WindowFailure.h"
#include "pages/base/ReadingState.h"
#include "pages/energy_1/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QWidget>

using namespace kiv::energy;
using namespace kiv::energy_1;

CQMR3176N::CQMR3176N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress), m_StartPass(this, [this](const kiv::energy::SStartRead& pass) { OnStartRead(pass); }) {
  m_bEnvironment = 1;  // page start decides
}

void CQMR3176N::CreateControls(unsigned) {
  BuildMeterTemplate({.title = "QMR-3176N(电量模块)", .setRangeText = "设置", .ptRatio = true, .ctVisible = true,
                      .rows = k3176NRows, .totals = k3176NTotals, .environment = kEnvironmentRows, .clearAll = true});
  kiv::enableItem(this, ids::kPrecision, false);  // shown, never set on this page
}

bool CQMR3176N::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  kiv::enableItem(this, StopButtonId(), false);
  // The matching EndReading is in OnStartRead, so the reading state lasts until the pass delivers
  // its result.
  kiv::BeginReading(this);
  m_StartPass.start({.handle = Handle(), .address = m_nAddress, .ranges = true, .identity = true, .ctRatio = true,
                     .ptRatio = true, .precision = true, .precisionFirst = true});
  return true;
}

void CQMR3176N::OnStartRead(const SStartRead& pass) {
  TakeStartRanges(pass);
  TakeIdentity(pass);
  ApplySuffix(pass.Suffix(), k3176NSuffixes);
  TakeStartPrecision(pass);
  ShowRatioRead(pass.ct, qmrenergy::kCtRatioReg, ids::kCtRatio, ids::kCtLabel);
  // Tests the value the page holds rather than pass.ct. Hiding the edit also keeps
  // OnBnClickedSetRange from writing this ratio.
  if (!m_Range.wCurrentRatio.IsRead())  // never given
    for (int id : {ids::kCtRatio, ids::kCtLabel}) kiv::showItem(this, id, false);
  ShowRatioRead(pass.pt, qmrenergy::kPtRatioReg, ids::kPtRatio, ids::kPtLabel);  // failed: stays hidden
  LogStartRatios(pass);
  MakeRecorder();
  kiv::EndReading(this);
}

QString CQMR3176N::BuildCsvHeader() const {
  std::vector<const char*> titles(std::begin(kTotalTitles), std::end(kTotalTitles));
  // ShowReading adds the matching fields by m_bEnvironment, so that flag and this model name have
  // to agree, or the columns after them shift.
  if (m_strModel == QLatin1String("QMR-3176NT")) titles.insert(titles.end(), std::begin(kEnvironmentTitles), std::end(kEnvironmentTitles));
  return kiv::energy::BuildCsvHeader({.phaseTitles = kLongPhaseTitles, .afterPhaseA = titles});
}

CEnergyMeterPage::Snapshot CQMR3176N::TakeSnapshot() const {
  Snapshot s;
  // ShowReading decodes with this same block; changing one alone would apply the wrong layout.
  s.block = &kLongBlock;
  s.environment = m_bEnvironment != 0;
  s.failureLog = "读取数据失败!";
  return s;
}

bool CQMR3176N::ShowReading(const Reading& r, CsvRow& row) {
  for (int p = 0; p < kPhases; ++p) {
    PutBlockPhase(r, kLongBlock, p, k3176NRows, row);
    // Totals and environment go in once, which gives the header's order: phase A, totals,
    // environment, phase B, phase C.
    if (p != 0) continue;
    PutBlockTotals(r, kLongBlock, k3176NTotals, row);
    if (m_bEnvironment) PutBlockEnvironment(r, kLongBlock, row);
  }
  return true;
}

// Ranges, then the ratios whose edits are shown; each takes effect only once the module took it.
// Every typed value is checked first: one past its register refuses the whole set.
void CQMR3176N::OnBnClickedSetRange() {
  const bool ct = !kiv::item(this, ids::kCtRatio)->isHidden(), pt = !kiv::item(this, ids::kPtRatio)->isHidden();
  uint16_t voltage = 0, current = 0, ctRatio = 0, ptRatio = 0;
  if (!TakeRegisterValue(ids::kVoltageRange, voltage) ||
      !TakeRegisterValue(ids::kCurrentRange, current) ||
      (ct && !TakeRegisterValue(ids::kCtRatio, ctRatio)) ||
      (pt && !TakeRegisterValue(ids::kPtRatio, ptRatio)))
    return;
  // The writes do not depend on each other: after a failed one shows its box, the next is still
  // sent.
  if (!WriteRanges(voltage, current)) kiv::WindowFailureBox(this, QStringLiteral("设置量程失败，请重试"));
  if (ct && !WriteRatio(qmrenergy::kCtRatioReg, ctRatio)) kiv::WindowFailureBox(this, QStringLiteral("设置电流变比失败!"));
  if (pt && !WriteRatio(qmrenergy::kPtRatioReg, ptRatio)) kiv::WindowFailureBox(this, QStringLiteral("设置电压变比失败!"));
  AskStartAgain();
}
