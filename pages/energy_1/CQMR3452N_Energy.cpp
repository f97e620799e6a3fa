/*
 * Builds the energy tab and turns the raw codes of one worker pass into displayed values. The
 * table k3452NValues drives it: one index names the same quantity in the codes, in m_Values, in
 * ValueText and in the edits. TakeCodes scales the codes by the page's ranges and ratios, keeps
 * the results in m_Values and then has OnValuesRead show them. The buttons write to the module,
 * open the calibration dialog or emit a signal for the page to answer.
 */
#include "pages/energy_1/CQMR3452N_Energy.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadForm.h"
#include "pages/family_bases/CCalibratel_Energy.h"
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/CEnergyParam.h"
#include "pages/family_bases/EnergyRules.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace form = kiv::form;

namespace kiv::energy_1 {

// The row order is a contract: codes are matched to rows by index, and CreateControls lays out
// rows 0 to 4 as measurements and 5 to 8 as energies and power factor. A row inserted in the
// middle shifts both. Temperature and humidity carry no unit text because unit labels stand beside
// their edits.
const S3452NValue k3452NValues[k3452NValueCount] = {
    {"电流", 1401, 0, qmrenergy::kCurrent, " A", "读取电流有效值失败", false},
    {"电压", 1400, 3, qmrenergy::kPhaseVoltage, " V", "读取电压有效值失败", false},
    {"有功功率", 1451, 9, qmrenergy::kActivePower, " W", "读取有功功率失败", false},
    {"无功功率", 1450, 12, qmrenergy::kReactivePower, " VAR", "读取无功功率失败", false},
    {"视在功率", 1452, 15, qmrenergy::kApparentPower, " VI", "读取视在功率失败", false},
    {"有功电度", 1219, 18, qmrenergy::kForwardActiveEnergy, " kwh", "读取正向有功电度失败", false},
    {"无功电度", 1220, 24, qmrenergy::kForwardReactiveEnergy, " kwh", "读取正向无功电度失败", false},
    {"视在电度", 2687, 30, qmrenergy::kThirdEnergy, " kwh", "读取正向视在电度失败", false},
    {"功率因数", 1453, 36, qmrenergy::kPowerFactor, "", "读取功率因数失败", false},
    {"温度", 1211, 52, kTemperatureValue, "", "读取温度失败", true},
    {"湿度", 1212, 53, kHumidityValue, "", "读取湿度失败", true},
};

}  // namespace kiv::energy_1

#include <limits>

using namespace kiv::energy_1;

namespace {

constexpr int kClearEnergyReg = 264;
constexpr int kEnergyEditIds[] = {1219, 1220, 2687};

// The value of one code by the energy rules (full-scale energies with both ratios).
float ValueOfCode(const S3452NValue& v, uint32_t code, const kiv::energy::SScale& scale) {
  using namespace kiv::energy;
  // The two environment kinds are numbers of this tab (100 and 101), not energy-call quantities,
  // so they are sorted out before IsEnergy or Measurement sees them.
  if (v.quantity == kTemperatureValue) return float(Temperature(code));
  if (v.quantity == kHumidityValue) return float(Humidity(code));
  if (qmrenergy::IsEnergy(v.quantity)) return float(EnergyFullScale(EnergyValue(code), scale));
  return float(Measurement(v.quantity, code, scale));
}

}  // namespace

CQMR3452N_Energy::CQMR3452N_Energy(CBaseDlgClass& page, bool nt, QWidget* parent)
    : QWidget(parent), m_Page(page), m_bNT(nt) {
  // The controls must exist first: SetNT and the click connections below find them by id.
  CreateControls();
  SetNT(nt);
  kiv::onClicked(this, IDC_CLEAR_ENERGY, [this] { OnBnClickedClearEnergy(); });
  kiv::onClicked(this, IDC_CALIBRATE, [this] { OnBnClickedCalibrate(); });
  kiv::onClicked(this, IDC_PARAM_CONFIG, [this] { emit openParamConfig(); });
}

// Callable again after construction, since the page learns the variant later than it builds the
// tab. It changes visibility and the filter in OnValuesRead, not the kept values.
void CQMR3452N_Energy::SetNT(bool nt) {
  m_bNT = nt;
  for (int id : {int(IDC_TEMPERATURE), int(IDC_HUMIDITY), int(IDC_TEMPERATURE_LABEL), int(IDC_HUMIDITY_LABEL),
                 int(IDC_TEMPERATURE_UNIT), int(IDC_HUMIDITY_UNIT), int(IDC_ENV_GROUP)})
    kiv::showItem(this, id, m_bNT);
}

// Two columns of values (measurements; energies and power factor), the environment group under
// them, then the three buttons.
void CQMR3452N_Energy::CreateControls() {
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int i = 0; i < 9; ++i) {
    const S3452NValue& v = k3452NValues[i];
    // Each value takes a caption column and an edit column: i = 4 lands in row 4, columns 0 and 1,
    // while i = 5 starts the right half at row 0, columns 2 and 3.
    const int row = i < 5 ? i : i - 5, column = i < 5 ? 0 : 2;
    grid->addWidget(new QLabel(QString::fromUtf8(v.caption), this), row, column);
    grid->addWidget(form::valueEdit(v.id, this, 80), row, column + 1);
  }
  auto* env = kiv::makeControl<QGroupBox>(IDC_ENV_GROUP, QString::fromUtf8(kiv::energy::kEnvironmentGroupTitle), this);
  auto* envGrid = new QGridLayout(env);
  const struct {
    int label, edit, unit;
    const char *caption, *unitText;
  } envRows[] = {{IDC_TEMPERATURE_LABEL, IDC_TEMPERATURE, IDC_TEMPERATURE_UNIT, "温度", "℃"},
                 {IDC_HUMIDITY_LABEL, IDC_HUMIDITY, IDC_HUMIDITY_UNIT, "湿度", "%R"}};
  int row = 0;
  for (const auto& r : envRows) {
    envGrid->addWidget(kiv::makeControl<QLabel>(r.label, QString::fromUtf8(r.caption), env), row, 0);
    envGrid->addWidget(form::valueEdit(r.edit, env, 60), row, 1);
    envGrid->addWidget(kiv::makeControl<QLabel>(r.unit, QString::fromUtf8(r.unitText), env), row++, 2);
  }
  grid->addWidget(env, 5, 0, 1, 2, Qt::AlignLeft);
  grid->setColumnMinimumWidth(2, 60);
  grid->setColumnStretch(4, 1);
  column->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(form::button(IDC_CLEAR_ENERGY, QStringLiteral("清除电度值"), this));
  buttons->addWidget(form::button(IDC_CALIBRATE, QStringLiteral("数据校准"), this));
  buttons->addWidget(form::button(IDC_PARAM_CONFIG, QStringLiteral("参数配置"), this));
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addStretch(1);
}

// A value whose read failed in this pass, or that a range or ratio never read scales, is not
// read: its edit and its field are empty.
void CQMR3452N_Energy::TakeCodes(const S3452NCodes& codes, const SEnergyRange& range) {
  // An unread range or ratio is passed on as kUnread rather than as 0, so that the scaling can
  // tell a missing factor from a real one.
  const auto given = [](const kiv::ReadValue<uint16_t>& v) {
    return v.IsRead() ? int64_t(v.Value()) : kiv::energy::kUnread;
  };
  const kiv::energy::SScale scale{.voltageRange = given(range.wVoltageRange),
                                  .currentRange = given(range.wCurrentRange),
                                  .ctRatio = given(range.wCurrentRatio),
                                  .ptRatio = given(range.wVoltageRatio)};
  for (int i = 0; i < k3452NValueCount; ++i)
    m_Values[size_t(i)] = codes[size_t(i)].Map([&](uint32_t code) {
      const float value = ValueOfCode(k3452NValues[i], code, scale);
      // A code that was read can still have no value when a factor it needs is missing; it is then
      // kept as unread instead of as a number.
      return kiv::energy::HasValue(value) ? kiv::ReadOf(value) : kiv::ReadValue<float>();
    });
  OnValuesRead();
}

// Two decimals and the row's unit, so a current of 1.5 gives "1.50 A".
kiv::ReadText CQMR3452N_Energy::ValueText(int index) const {
  return m_Values[size_t(index)].Map([index](float value) {
    return QString::asprintf("%.2f", double(value)) + QString::fromUtf8(k3452NValues[index].unit);
  });
}

// On the plain variant the two NT rows are skipped, so their hidden edits are not touched.
void CQMR3452N_Energy::OnValuesRead() {
  for (int i = 0; i < k3452NValueCount; ++i)
    if (m_bNT || !k3452NValues[i].ntOnly) kiv::ShowRead(this, k3452NValues[i].id, ValueText(i));
}

// A refused write leaves the edits as they were. After an accepted one just the three edits are
// emptied; m_Values keeps the last pass until the next TakeCodes.
void CQMR3452N_Energy::OnBnClickedClearEnergy() {
  if (!QMR8642K_WriteSingleReg(m_Page.Handle(), m_Page.m_nAddress, kClearEnergyReg, 1)) {
    m_Page.Log(QStringLiteral("清除电度值失败"));
    return;
  }
  for (int id : kEnergyEditIds) kiv::ShowRead(this, id, kiv::ReadText());
}

void CQMR3452N_Energy::OnBnClickedCalibrate() {
  // The dialog is modal and lives on the stack, so this call returns once it is closed. It gets
  // the page's own port and address.
  CCalibratel_Energy dlg(m_Page.m_pPort, m_Page.m_nAddress, m_Page.m_strModel, this);
  dlg.exec();
}
