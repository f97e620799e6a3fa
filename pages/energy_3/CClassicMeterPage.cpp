#include "pages/energy_3/CClassicMeterPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace kiv::energy;
using namespace kiv::energy_3;

namespace {

// A transformer ratio: 0 would zero every value it scales, so 1 is the least.
constexpr kiv::StoredRange kRatioRange{1, 65535};

// The single-precision number of a register pair; a pattern that is no number shows "--".
QString FloatEnergyText(uint32_t code, int decimals) {
  float value = 0;
  std::memcpy(&value, &code, sizeof value);
  if (!std::isfinite(value)) return QStringLiteral("--");
  return QString::asprintf("%.*f", decimals, double(value));
}

}  // namespace

CClassicMeterPage::CClassicMeterPage(const SClassicModel& model, const kiv::pages::PageRow& row, int nComPort,
                                     int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress), m_model(model) {
  if (model.modelText) m_strModel = QString::fromUtf8(model.modelText);
}

void CClassicMeterPage::CreateControls(unsigned) {
  BuildMeterTemplate({.title = m_model.title, .setRangeText = "设置量程", .ptRatio = m_model.ptRatio,
                      .ctVisible = m_model.ctRatio && !m_model.ratiosWithSuffix, .rows = m_model.rows,
                      .totals = m_model.totals, .environment = m_model.environment, .clearAll = !m_model.totals.empty(),
                      .lineTitle = m_model.lineTitle, .singlePhase = m_model.single, .ptEdit = m_model.ptEdit,
                      .ptLabel = m_model.ptLabel, .environmentFramed = false});  // the sensor controls have no group
  kiv::setItemText(this, ids::kCtLabel, QString::fromUtf8(m_model.ctLabel));
  kiv::enableItem(this, ids::kPrecision, m_model.precisionBeforeStart);
  ShowEnvironmentGroup(false);  // until the identity says so
}

// Ranges, identity, precision and the ratios are read on the page's worker; the page stays off
// until they are shown.
bool CClassicMeterPage::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  kiv::enableItem(this, StopButtonId(), false);
  m_pStart = std::make_unique<kiv::energy::RepeatedStart>(this, [this](const SStartRead& r) { TakeStart(r); });
  m_pStart->start({.handle = Handle(), .address = m_nAddress, .ranges = true, .identity = m_model.readsIdentity,
                   .ctRatio = m_model.ctRatio, .ptRatio = m_model.ptRatio,
                   .ratiosForSuffixes = m_model.ratiosWithSuffix ? m_model.suffixes : std::span<const SSuffixRow>{},
                   .precision = m_model.readsPrecision, .precisionFirst = true});
  return true;
}

// Each refused read is a row; a pass asked again keeps what an earlier one read.
void CClassicMeterPage::TakeStart(const SStartRead& r) {
  TakeStartRanges(r);
  if (!r.identity && m_model.readsIdentity) Log(QStringLiteral("获取设备信息失败"));
  if (m_model.readsIdentity && (r.identity || !m_Firmware)) {  // an identity read before stays
    const QString model = m_strModel;
    m_Firmware = r.identity.Map([](const kiv::energy::SIdentity& id) { return id.firmware; });
    m_bVariant = ApplySuffix(r.Suffix(), m_model.suffixes) != nullptr;
    if (m_model.captionOnly) m_strModel = model;  // the CSV file names keep the model text
    ShowEnvironmentGroup(m_bEnvironment != 0);
  }
  if (m_model.readsPrecision) TakeStartPrecision(r);
  LogStartRatios(r);
  m_bCt = m_bCt || r.ct;
  TakeStartRatio(r, qmrenergy::kCtRatioReg, ids::kCtRatio, ids::kCtLabel);
  if (m_model.ctRatio && !r.ct && !m_model.ratiosWithSuffix) m_bCt = true;  // its edit, empty, can be set
  TakeStartRatio(r, qmrenergy::kPtRatioReg, m_model.ptEdit, m_model.ptLabel);
  MakeRecorder();
  kiv::EndReading(this);
}

QString CClassicMeterPage::BuildCsvHeader() const {
  if (!m_model.single.empty()) {
    QString header = PadCsvField(QStringLiteral("Time"));
    for (const char* title : m_model.phaseTitles) header += PadCsvField(QString::fromUtf8(title));
    return header;
  }
  std::vector<const char*> afterA(m_model.totalTitles.begin(), m_model.totalTitles.end());
  if (m_model.environmentModel && m_strModel == QLatin1String(m_model.environmentModel))
    afterA.insert(afterA.end(), m_model.environmentTitles.begin(), m_model.environmentTitles.end());
  return kiv::energy::BuildCsvHeader({.phaseTitles = m_model.phaseTitles, .afterPhaseA = afterA});
}

CEnergyMeterPage::Snapshot CClassicMeterPage::TakeSnapshot() const {
  Snapshot s;
  s.block = m_model.block;
  s.environment = m_bEnvironment != 0;
  s.failureLog = "读取数据失败";  // a run of failed readings is one row
  return s;
}

bool CClassicMeterPage::ShowReading(const Reading& r, CsvRow& row) {
  const BlockLayout& block = *m_model.block;
  if (!m_model.single.empty()) {
    for (const SValueRow& value : m_model.single)
      if (const BlockItem* item = block.find(value.quantity))
        Put(value.id, BlockValue(r, [&](std::span<const uint8_t> b) { return BlockItemText(*item, 0, b); }), row);
    return true;
  }
  for (int p = 0; p < kPhases; ++p) {
    PutBlockPhase(r, block, p, m_model.rows, row);
    if (p != 0 || !m_model.recordTotals) continue;
    PutBlockTotals(r, block, m_model.totals, row);
    if (m_bEnvironment) PutBlockEnvironment(r, block, row);
  }
  if (!m_model.recordTotals && !m_model.totals.empty()) {
    CsvRow shownOnly{QDateTime()};
    PutBlockTotals(r, block, m_model.totals, shownOnly);
  }
  return true;
}

bool CClassicMeterPage::TakeStartSettings() {
  m_nEnergyDecimals = PrecisionRow().Map([](int index) { return 4 - index; }).ValueOr(5);
  return true;
}

void CClassicMeterPage::ReportSettingFailure(const QString& text) {
  if (m_model.logsSettings)
    SendOperationLog(text);
  else
    CEnergyMeterPage::ReportSettingFailure(text);
}

QString CClassicMeterPage::EnergyItemText(uint32_t code) const {
  if (m_model.energy == EnergyCoding::FullScaleOnFirmware && !m_Firmware) return QString();  // coding not known
  const bool counted = m_model.energy == EnergyCoding::FullScale ||
                       (m_model.energy == EnergyCoding::FullScaleOnFirmware && m_Firmware.ValueOr(0) == m_model.countsFirmware);
  return counted ? FullScaleEnergyText(code, Rules().scale) : FloatEnergyText(code, m_nEnergyDecimals);
}

QString CClassicMeterPage::BlockItemText(const BlockItem& item, int phase, std::span<const uint8_t> bytes) const {
  if (!qmrenergy::IsEnergy(item.quantity)) return CEnergyMeterPage::BlockItemText(item, phase, bytes);
  return EnergyItemText(RegisterPair(bytes, item.reg(phase)));
}

// Every typed value is checked first; then the ranges and each ratio are sent on their own, and
// the page scales with a value only once the module took it.
void CClassicMeterPage::OnBnClickedSetRange() {
  const bool writePt = HasPt() && (m_model.energy != EnergyCoding::FullScaleOnFirmware || m_Firmware.ValueOr(0) == m_model.countsFirmware);
  uint16_t voltage = 0, current = 0, ct = 0, pt = 0;
  auto takeRatio = [this](int id, uint16_t& value) {
    const auto v = kiv::CheckStoredItem(this, id, kRatioRange);
    if (v) value = uint16_t(*v);
    return v.has_value();
  };
  if (!TakeRegisterValue(ids::kVoltageRange, voltage) || !TakeRegisterValue(ids::kCurrentRange, current) ||
      (m_bCt && !takeRatio(ids::kCtRatio, ct)) || (writePt && !takeRatio(m_model.ptEdit, pt)))
    return;
  // A model without a refusal text of its own logs the refusal without a box.
  if (!WriteRanges(voltage, current)) ReportRefused(m_model.rangeRefused, "设置量程失败");
  if (m_bCt && !WriteRatio(qmrenergy::kCtRatioReg, ct)) ReportRefused(m_model.ctRefused, "设置电流变比失败");
  if (writePt && !WriteRatio(qmrenergy::kPtRatioReg, pt)) ReportRefused(m_model.ptRefused, "设置电压变比失败");
  AskStartAgain();
}
