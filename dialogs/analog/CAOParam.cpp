#include "dialogs/analog/CAOParam.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/CAOParamList.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/SlopeRateTables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
namespace ao_param {

using namespace kiv::ao;

constexpr int kValueW = 44, kComboW = 64, kUnitW = 12;  // dialog units
// Grid columns: heading (row 0 only), control, and the unit static beside a value edit.
struct Column {
  int headingId;
  const char* heading;
  int id;
  int unitId;  // 0: none
};
constexpr Column kColumns[] = {
    {2673, "量程", CAOParam::IDC_RANGE, 0},
    {2680, "输出斜率", CAOParam::IDC_SLOPE, 0},
    {2681, "上电值原始值", CAOParam::IDC_POWER_SHOWN, 1267},
    {2682, "上电值设定值", CAOParam::IDC_POWER, 1268},
    {2683, "安全值原始值", CAOParam::IDC_SAFE_SHOWN, 1269},
    {2684, "安全值设定值", CAOParam::IDC_SAFE, 1270},
};
QString Text2(const RangeLimits& r, int64_t code) { return CodeText(r, code, "%.2f"); }

}  // namespace ao_param
}  // namespace

CAOParam::CAOParam(CAOParamList& list, int nChannel) : CBatchRow(list, nChannel), m_aoList(list) {
  using namespace ao_param;
  QGridLayout* grid = Frame(QStringLiteral("AO%1").arg(nChannel), QString());
  int column = 0;
  for (const Column& c : kColumns) {
    if (nChannel == 0) grid->addWidget(kiv::makeControl<QLabel>(c.headingId, QString::fromUtf8(c.heading), m_pBox), 0, column, 1, c.unitId ? 2 : 1);
    QWidget* w = c.id == IDC_RANGE || c.id == IDC_SLOPE ? static_cast<QWidget*>(kiv::makeControl<QComboBox>(c.id, m_pBox))
                 : c.id == IDC_POWER || c.id == IDC_SAFE ? kiv::form::edit(c.id, m_pBox, kValueW)
                                                          : kiv::form::valueEdit(c.id, m_pBox, kValueW);
    if (qobject_cast<QComboBox*>(w)) w->setMinimumWidth(kiv::dluX(font(), kComboW));
    grid->addWidget(w, 1, column++);
    if (!c.unitId) continue;
    auto* unit = kiv::makeControl<QLabel>(c.unitId, m_pBox);
    unit->setMinimumWidth(kiv::dluX(font(), kUnitW));  // the columns of all rows line up
    grid->addWidget(unit, 1, column++);
  }
  m_pSet = kiv::form::button(IDC_SET, QStringLiteral("设置"), m_pBox);
  grid->addWidget(m_pSet, 1, column);
  grid->setColumnStretch(8, 0);
  grid->setColumnStretch(column + 1, 1);
  m_pRange = kiv::comboItem(this, IDC_RANGE);
  m_pSlope = kiv::comboItem(this, IDC_SLOPE);
  for (const SRangeEntry& e : list.Ranges()) kiv::addComboItem(m_pRange, e.strName, e.nCode);
  // The slope of this model is neither read nor written.
  m_pSlope->setEnabled(list.HasSlope());
  connect(m_pRange, &QComboBox::activated, this, [this] { OnCbnSelchangeRange(); });
  connect(m_pSet, &QPushButton::clicked, this, [this] { OnBnClickedSet(); });
  const SAOChannelData& r = list.Record(nChannel);
  FillSlope(LimitsOf(r.wRange), r.wSlope);
  ShowRecordValues(r);
}

void CAOParam::EnableSet(bool enable) { m_pSet->setEnabled(enable); }

uint16_t CAOParam::SelectedRange() const {
  const int row = m_pRange->currentIndex();
  return row >= 0 ? uint16_t(m_pRange->itemData(row).toInt()) : m_aoList.Record(m_nChannel).wRange;
}

void CAOParam::SelectRange(uint16_t code) { m_pRange->setCurrentIndex(m_pRange->findData(int(code))); }

void CAOParam::ShowPair(int shownId, int editId, int64_t shownCode, int64_t editCode,
                        const kiv::ao::RangeLimits& r) {
  using namespace ao_param;
  kiv::setItemText(this, shownId, Text2(r, shownCode));
  kiv::setItemText(this, editId, Text2(r, editCode));
}

void CAOParam::ShowUnits(const kiv::ao::RangeLimits& r) {
  for (int id : {1267, 1268, 1269, 1270}) kiv::setItemText(this, id, r.unit);
}

void CAOParam::FillSlope(const kiv::ao::RangeLimits& r, int index) {
  using namespace ao_param;
  // The volt labels for a volt range, the milliampere ones for any other.
  const QString* labels = r.unit == QLatin1String("V") ? g_SlopeRateNamesV : g_SlopeRateNamesMA;
  m_pSlope->clear();
  for (int i = 0; i < 16; ++i) m_pSlope->addItem(labels[i]);
  m_pSlope->setCurrentIndex(index < 16 ? index : -1);
}

void CAOParam::ShowRecordValues(const SAOChannelData& record) {
  using namespace ao_param;
  const RangeLimits r = LimitsOf(record.wRange);
  SelectRange(record.wRange);
  m_pSlope->setCurrentIndex(record.wSlope < m_pSlope->count() ? record.wSlope : -1);
  ShowPair(IDC_SAFE_SHOWN, IDC_SAFE, record.wSafe, record.wSafe, r);
  ShowPair(IDC_POWER_SHOWN, IDC_POWER, record.wPowerOn, record.wPowerOn, r);
  ShowUnits(r);
}

void CAOParam::ShowValues() {
  using namespace ao_param;
  const SAOChannelData& record = m_aoList.Record(m_nChannel);
  FillSlope(LimitsOf(record.wRange), record.wSlope);
  ShowRecordValues(record);
  m_aoList.NotifyLive(m_nChannel);
}

void CAOParam::OnCbnSelchangeRange() {
  using namespace ao_param;
  const SAOChannelData& record = m_aoList.Record(m_nChannel);
  const uint16_t code = SelectedRange();
  const RangeLimits r = LimitsOf(code);
  // A new range proposes its minimum (code 0) to set.
  const bool changed = code != record.wRange;
  ShowPair(IDC_SAFE_SHOWN, IDC_SAFE, record.wSafe, changed ? 0 : record.wSafe, r);
  ShowPair(IDC_POWER_SHOWN, IDC_POWER, record.wPowerOn, changed ? 0 : record.wPowerOn, r);
  ShowUnits(r);
  FillSlope(r, record.wSlope);
}

std::optional<int32_t> CAOParam::TypedCode(int editId, const kiv::ao::RangeLimits& r, const char* refusal) const {
  using namespace ao_param;
  // A text that is not a number is outside every range; a range the table does not know has no
  // limits to convert with.
  const std::optional<double> v = kiv::TypedNumber(kiv::itemText(const_cast<CAOParam*>(this), editId));
  if (v && r.known && *v <= r.max && *v >= r.min) return CodeOfValue(r, *v);
  kiv::appMessageBox(const_cast<CAOParam*>(this), QString::fromUtf8(refusal));
  return std::nullopt;
}

SAOChannelData CAOParam::ReadRowValues() const {
  using namespace ao_param;
  SAOChannelData v = m_aoList.Record(m_nChannel);
  v.wRange = SelectedRange();
  const RangeLimits r = LimitsOf(v.wRange);
  if (const auto safe = TypedCode(IDC_SAFE, r, "安全值超出量程范围")) v.wSafe = uint16_t(*safe);
  if (const auto power = TypedCode(IDC_POWER, r, "上电值超出量程范围")) v.wPowerOn = uint16_t(*power);
  if (m_pSlope->currentIndex() >= 0) v.wSlope = uint16_t(m_pSlope->currentIndex());
  return v;
}

bool CAOParam::Write(int reg, int32_t value, const char* failure) const {
  if (QMR8642K_WriteOutPutReg(m_aoList.Handle(), m_aoList.m_nAddress, reg + m_nChannel, value)) return true;
  m_aoList.Log(QString::fromUtf8(failure));
  return false;
}

void CAOParam::OnBnClickedSet() {
  using namespace ao_param;
  SAOChannelData& record = m_aoList.Record(m_nChannel);
  // No range chosen and none read: there is nothing to write.
  if (m_pRange->currentIndex() < 0 && !record.bRangeRead) return;
  const uint16_t range = SelectedRange();
  if (Write(kRangeReg, range, "设置AO量程失败")) {
    uint16_t output = 0;
    if (QMR8642K_ReadInputRegsUInt16(m_aoList.Handle(), m_aoList.m_nAddress, kOutputReg + m_nChannel, 1, &output)) {
      record.wOutput = output;
      record.bOutputRead = true;
    } else {
      m_aoList.Log(QStringLiteral("读取AO输出值失败"));
    }
    record.wRange = range;
    record.bRangeRead = true;
    const RangeLimits r = LimitsOf(range);
    struct Value {
      int editId, shownId, reg;
      uint16_t SAOChannelData::*field;
      bool SAOChannelData::*known;
      const char *refusal, *failure;
    };
    const Value values[] = {
        {IDC_SAFE, IDC_SAFE_SHOWN, kSafeReg, &SAOChannelData::wSafe, &SAOChannelData::bSafeRead, "安全值超出量程范围",
         "设置安全值失败"},
        {IDC_POWER, IDC_POWER_SHOWN, kPowerOnReg, &SAOChannelData::wPowerOn, &SAOChannelData::bPowerOnRead,
         "上电值超出量程范围", "设置上电值失败"},
    };
    for (const Value& v : values) {
      const std::optional<int32_t> code = TypedCode(v.editId, r, v.refusal);
      if (!code) {
        kiv::setItemText(this, v.editId, Text2(r, record.*v.field));
        continue;
      }
      if (!Write(v.reg, *code, v.failure)) continue;
      record.*v.field = uint16_t(*code);
      record.*v.known = true;
      kiv::setItemText(this, v.shownId, kiv::itemText(this, v.editId));
    }
    const int slope = m_pSlope->currentIndex();
    if (m_aoList.HasSlope() && slope >= 0 && Write(kSlopeReg, slope, "设置输出斜率失败")) {
      record.wSlope = uint16_t(slope);
      record.bSlopeRead = true;
    }
  }
  m_aoList.NotifyLive(m_nChannel);
}
