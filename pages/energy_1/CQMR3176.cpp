#include "pages/energy_1/CQMR3176.h"

#include "pages/base/WindowFailure.h"
#include "pages/base/ReadingState.h"
#include "pages/energy_1/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

using namespace kiv::energy;
using namespace kiv::energy_1;

CQMR3176::CQMR3176(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress), m_StartPass(this, [this](const kiv::energy::SStartRead& pass) { OnStartRead(pass); }) {
  m_bEnvironment = 1;  // page start decides
}

void CQMR3176::CreateControls(unsigned) {
  BuildMeterTemplate({.title = "QMR-3176(电量模块)", .setRangeText = "设置量程", .ptRatio = false, .ctVisible = false,
                      .rows = k3176Rows, .totals = {}, .environment = kEnvironmentRows, .clearAll = false,
                      .environmentFramed = false});  // the template gives the sensor controls no group
}

bool CQMR3176::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  FixRatio(qmrenergy::kPtRatioReg);  // never read
  kiv::enableItem(this, StopButtonId(), false);
  kiv::BeginReading(this);
  m_StartPass.start({.handle = Handle(), .address = m_nAddress, .ranges = true, .identity = true, .ctRatio = true,
                     .ctBySuffix = k3176Suffixes, .precision = true});
  return true;
}

void CQMR3176::OnStartRead(const SStartRead& pass) {
  TakeStartRanges(pass);
  TakeIdentity(pass);
  const SSuffixRow* variant = ApplySuffix(pass.Suffix(), k3176Suffixes);
  m_bRegisterBlock = variant && variant->registerBlock ? 1 : 0;
  TakeStartRatio(pass, qmrenergy::kCtRatioReg, ids::kCtRatio, ids::kCtLabel);  // failed: stays hidden
  LogStartRatios(pass);
  TakeStartPrecision(pass);
  MakeRecorder();
  kiv::EndReading(this);
}

QString CQMR3176::BuildCsvHeader() const {
  const bool environment = m_strModel == QLatin1String("QMR-3176T") || m_strModel == QLatin1String("QMR-3176AT");
  return kiv::energy::BuildCsvHeader({.phaseTitles = m_bRegisterBlock ? Titles(kThreePhaseTitles) : Titles(kLibraryTitles),
                                      .afterEachPhase = environment ? Titles(kEnvironmentTitles) : Titles()});
}

CEnergyMeterPage::Snapshot CQMR3176::TakeSnapshot() const {
  Snapshot s;
  s.environment = m_bEnvironment != 0;
  if (m_bRegisterBlock)
    s.block = &kShortBlock;
  else
    s.quantities = kLibraryOrder;
  return s;
}

bool CQMR3176::ShowReading(const Reading& r, CsvRow& row) {
  for (int p = 0; p < kPhases; ++p) {
    if (m_bRegisterBlock) {
      PutBlockPhase(r, kShortBlock, p, k3176Rows, row);
      if (m_bEnvironment) PutBlockEnvironment(r, kShortBlock, row);
    } else {
      PutLibraryPhase(r, kLibraryOrder, p, k3176Rows, row);
      if (m_bEnvironment) PutLibraryEnvironment(r, p, row);
    }
  }
  return true;
}

// The ranges, then on the A and AT models the CT ratio, even when the ranges were not written.
// Every typed value is checked first: one past its register refuses the whole set.
void CQMR3176::OnBnClickedSetRange() {
  // A CT ratio never read has no edit to type in: the ranges go alone, and the ratio is asked again.
  const QWidget* ctEdit = kiv::item(this, ids::kCtRatio);
  const bool ct = m_bRegisterBlock && ctEdit && !ctEdit->isHidden();
  uint16_t voltage = 0, current = 0, ratio = 0;
  if (!TakeRegisterValue(ids::kVoltageRange, voltage) ||
      !TakeRegisterValue(ids::kCurrentRange, current) ||
      (ct && !TakeRegisterValue(ids::kCtRatio, ratio)))
    return;
  if (!WriteRanges(voltage, current)) kiv::WindowFailureBox(this, QStringLiteral("设置失败!"));
  if (ct && !WriteRatio(qmrenergy::kCtRatioReg, ratio)) kiv::WindowFailureBox(this, QStringLiteral("设置失败!"));
  AskStartAgain();
}
