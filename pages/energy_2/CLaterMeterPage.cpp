#include "pages/energy_2/CLaterMeterPage.h"

#include "pages/base/ReadForm.h"
#include "pages/base/WindowFailure.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QWidget>

#include <vector>

// Names of the meter services (no using-directive: the folder's sources compile in batches).
namespace q = qmrenergy;
using kiv::energy::BlockItem;
using kiv::energy::BlockLayout;
using kiv::energy::CsvRow;
using kiv::energy::EnergyForm;
using kiv::energy::kEnvironmentTitles;
using kiv::energy::kLibraryOrder;
using kiv::energy::kLongBlock;
using kiv::energy::kPhases;
using kiv::energy::kShortBlock;
using kiv::energy::SPhaseRow;
using kiv::energy::SRatioGate;
using kiv::energy::SRules;
using kiv::energy::SStartRead;
using kiv::energy::SSuffixRow;
using kiv::energy::Titles;
using kiv::energy_2::MeterRead;
using kiv::energy_2::PowerText;
using kiv::energy_2::RatioRead;
using kiv::energy_2::SMeterModel;
using kiv::energy_2::SRatioControls;
namespace mids = kiv::energy::ids;

namespace {

// Gives a control of the usual template the number this model's template uses.
void Renumber(QWidget* page, int from, int to) {
  if (from != to) kiv::setControlId(kiv::item(page, from), to);
}

bool IsPower(int quantity) {
  return quantity == q::kActivePower || quantity == q::kReactivePower || quantity == q::kApparentPower;
}

}  // namespace

CLaterMeterPage::CLaterMeterPage(const SMeterModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress), m_Model(model), m_StartPass(this, [this](const kiv::energy::SStartRead& pass) { TakeStart(pass); }) {
  m_bEnvironment = !model.environment.empty() ? 1 : 0;  // page start decides
}

// ---- controls ----

void CLaterMeterPage::CreateControls(unsigned) {
  BuildMeterTemplate({.title = m_Model.title, .setRangeText = "设置量程", .ptRatio = true, .ctVisible = m_Model.ctShown,
                      .rows = m_Model.rows, .totals = m_Model.totalsShown.empty() ? m_Model.totals : m_Model.totalsShown,
                      .environment = m_Model.environment,
                      .clearAll = m_Model.clearAll,
                      .environmentFramed = false});  // the templates give the four sensor controls no group
  Renumber(this, mids::kCtRatio, m_Model.ct.edit);
  Renumber(this, mids::kCtLabel, m_Model.ct.label);
  Renumber(this, mids::kPtRatio, m_Model.pt.edit);
  Renumber(this, mids::kPtLabel, m_Model.pt.label);
  kiv::enableItem(this, mids::kPrecision, m_Model.precisionAtStart);
  ShowEnvironmentGroup(false);  // until the variant is known
}

// ---- page start ----

SRatioGate CLaterMeterPage::Gate(RatioRead read) const {
  switch (read) {
    case RatioRead::OnFirmware: return {.firmware = m_Model.firmware};
    case RatioRead::OnVariant: return {.suffix = m_Model.variants.front().suffix};
    case RatioRead::Always: break;
  }
  return {};
}

// Identity, ranges, ratios and precision are read on the page's worker; the page stays off until
// they are shown.
bool CLaterMeterPage::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  kiv::enableItem(this, StopButtonId(), false);
  kiv::BeginReading(this);
  m_StartPass.start({.handle = Handle(), .address = m_nAddress, .ranges = true, .identity = true, .ctRatio = true,
                     .ptRatio = true, .ctGate = Gate(m_Model.ctRead), .ptGate = Gate(m_Model.ptRead),
                     .precision = true, .precisionFirst = m_Model.precisionFirst});
  return true;
}

// Each refused read is a row; a pass asked again keeps what an earlier one read.
void CLaterMeterPage::TakeStart(const SStartRead& pass) {
  ShowRanges(pass.ranges.Map([this](std::array<int32_t, 2> ranges) {
    ranges[1] = CurrentRange(ranges[1]);
    return ranges;
  }));
  if (!pass.ranges) Log(QStringLiteral("获取量程失败"));
  TakeIdentity(pass, !m_Model.identityFailedBox);  // a box is its own row
  ApplyVariant(pass);
  TakeRatio(pass, q::kCtRatioReg, m_Model.ct);
  TakeRatio(pass, q::kPtRatioReg, m_Model.pt);
  LogStartRatios(pass);
  TakeStartPrecision(pass);
  if (m_Model.recorder) MakeRecorder();
  kiv::EndReading(this);
}

void CLaterMeterPage::ApplyVariant(const SStartRead& pass) {
  if (!pass.identity && m_Firmware) return;  // the variant an earlier pass read stays
  if (!pass.identity && m_Model.identityFailedBox) kiv::WindowFailureBox(this, QString::fromUtf8(m_Model.identityFailedBox));
  const bool keepsEnvironment = m_Model.environmentWithoutVariant;
  if (!ApplySuffix(pass.Suffix(), m_Model.variants, !keepsEnvironment)) {
    if (m_Model.otherVariant) {
      SSuffixRow other = *m_Model.otherVariant;
      other.suffix = pass.Suffix();
      ApplySuffix(pass.Suffix(), {&other, 1});
    } else {
      m_bEnvironment = keepsEnvironment ? 1 : 0;
      if (m_Model.mismatchBox) kiv::appMessageBox(this, QString::fromUtf8(m_Model.mismatchBox));
    }
  }
  ShowEnvironmentGroup(m_bEnvironment != 0);
}

// A ratio the page did not ask for counts as 1; one whose read failed scales nothing. The edit of
// either is empty and its controls keep what the template shows.
void CLaterMeterPage::TakeRatio(const SStartRead& pass, uint16_t reg, const SRatioControls& controls) {
  if (!TakeStartRatio(pass, reg, controls.edit, controls.label)) kiv::ShowRead(this, controls.edit, kiv::ReadText());
}

// ---- readings ----

EnergyForm CLaterMeterPage::Form() const {
  if (m_Model.firmware != 0 && !m_Firmware) return EnergyForm::Unknown;
  if (m_Model.firmware != 0 && m_Firmware.Value() == m_Model.firmware) return EnergyForm::FullScale;
  return m_Model.energy;
}

QString CLaterMeterPage::BuildCsvHeader() const {
  const bool environment = m_bEnvironment != 0;
  if (m_Model.read == MeterRead::LongBlock) {
    std::vector<const char*> afterA(m_Model.totalTitles.begin(), m_Model.totalTitles.end());
    if (environment) afterA.insert(afterA.end(), std::begin(kEnvironmentTitles), std::end(kEnvironmentTitles));
    return kiv::energy::BuildCsvHeader({.phaseTitles = m_Model.phaseTitles, .afterPhaseA = afterA});
  }
  // The fields follow the environment flag, so a row always has its header's fields.
  return kiv::energy::BuildCsvHeader(
      {.phaseTitles = m_Model.phaseTitles, .afterEachPhase = environment ? Titles(kEnvironmentTitles) : Titles()});
}

CEnergyMeterPage::Snapshot CLaterMeterPage::TakeSnapshot() const {
  Snapshot s;
  s.environment = m_bEnvironment != 0;
  if (m_Model.read == MeterRead::Library)
    s.quantities = kLibraryOrder;
  else
    s.block = m_Model.read == MeterRead::LongBlock ? &kLongBlock : &kShortBlock;
  return s;  // a failed reading is the family's row, its values not read
}

QString CLaterMeterPage::CodeText(int quantity, uint32_t code, bool total) const {
  const SRules rules = Rules();
  if (IsPower(quantity) && m_Model.power != PowerText::Plain) {
    const int64_t ranges = RangeProduct(m_Range);  // ratios not included
    return kiv::energy_2::KiloPowerText(quantity, kiv::energy::Measurement(quantity, code, rules.scale, total), ranges,
                                        m_Model.power == PowerText::KiloTwice);
  }
  QString text = kiv::energy::QuantityText(quantity, code, rules, total);
  if (q::IsEnergy(quantity) && rules.form == EnergyForm::FullScale && m_Model.kwhUnit && !text.isEmpty())
    text += QStringLiteral("Kwh");
  return text;
}

QString CLaterMeterPage::BlockItemText(const BlockItem& item, int phase, std::span<const uint8_t> bytes) const {
  const int reg = item.reg(phase);
  return CodeText(item.quantity, item.words() == 2 ? kiv::energy::RegisterPair(bytes, reg) : kiv::energy::RegisterWord(bytes, reg), item.total);
}

// Per phase its values; the long block's totals (and environment) after phase A, the others'
// environment after every phase.
bool CLaterMeterPage::ShowReading(const Reading& r, CsvRow& row) {
  const bool library = m_Model.read == MeterRead::Library;
  if (library)
    for (int quantity : kLibraryOrder)
      m_Codes[size_t(quantity)] = m_Codes[size_t(quantity)].Refreshed(r.codes[size_t(quantity)]);
  const BlockLayout* block = m_Model.read == MeterRead::LongBlock ? &kLongBlock : &kShortBlock;
  const bool environmentEachPhase = m_Model.read != MeterRead::LongBlock;
  for (int p = 0; p < kPhases; ++p) {
    if (library) {
      for (int quantity : kLibraryOrder)
        if (const SPhaseRow* ids = kiv::energy::FindPhaseRow(m_Model.rows, quantity)) {
          const auto text = [&](const Reading::PhaseCodes& codes) { return CodeText(quantity, codes[size_t(p)], false); };
          Put(ids->ids[size_t(p)], ReadingValue(r, r.codes[size_t(quantity)], text), row);
        }
    } else {
      PutBlockPhase(r, *block, p, m_Model.rows, row);
    }
    if (p == 0 && !library && !m_Model.totals.empty()) PutBlockTotals(r, *block, m_Model.totals, row);
    if (!m_bEnvironment || (!environmentEachPhase && p != 0)) continue;
    if (library)
      PutLibraryEnvironment(r, p, row);
    else
      PutBlockEnvironment(r, *block, row);
  }
  return m_Model.recorder;
}

// ---- settings ----

bool CLaterMeterPage::RatioShown(const SRatioControls& controls) {
  const QWidget* edit = kiv::item(this, controls.edit);
  return edit && !edit->isHidden();
}

// The ranges (where the page writes them), then each ratio whose edit is shown. Every typed value
// is checked first: one past its register refuses the whole set. A value scales the readings
// only once the module took it.
void CLaterMeterPage::OnBnClickedSetRange() {
  const bool ranges = m_Model.rangeRefused != nullptr;
  const bool ct = RatioShown(m_Model.ct), pt = RatioShown(m_Model.pt);
  uint16_t voltage = 0, current = 0, ctRatio = 0, ptRatio = 0;
  if ((ranges && (!TakeRegisterValue(mids::kVoltageRange, voltage) || !TakeRegisterValue(mids::kCurrentRange, current))) ||
      (ct && !TakeRegisterValue(m_Model.ct.edit, ctRatio)) || (pt && !TakeRegisterValue(m_Model.pt.edit, ptRatio)))
    return;
  // A model without a refusal text of its own logs the refusal without a box.
  if (ranges && !WriteRanges(voltage, current)) ReportRefused(m_Model.rangeRefused, "设置量程失败");
  if (ct && !WriteRatio(q::kCtRatioReg, ctRatio)) ReportRefused(m_Model.ctRefused, "设置电流变比失败");
  if (pt && !WriteRatio(q::kPtRatioReg, ptRatio)) ReportRefused(m_Model.ptRefused, "设置电压变比失败");
  AskStartAgain();  // a ratio never read shows its edit once it is
}
