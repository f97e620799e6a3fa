#include "dialogs/analog/CAOParam.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/CAOParamList.h"
#include "pages/base/ReadForm.h"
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
using Code = kiv::ReadValue<uint16_t>;
QString Text2(const RangeLimits& r, int64_t code) { return CodeText(r, code, "%.2f"); }
// A code the module gave over the range it gave: not read while either is not.
kiv::ReadText CodeRead(const Code& range, const Code& code) {
  return kiv::Combine([](uint16_t r, uint16_t c) { return Text2(LimitsOf(r), c); }, range, code);
}
kiv::ReadText UnitRead(const Code& range) { return range.Map([](uint16_t r) { return LimitsOf(r).unit; }); }
constexpr int kShownUnits[] = {1267, 1269}, kSetUnits[] = {1268, 1270};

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
  ShowValues(false);
}

void CAOParam::EnableSet(bool enable) { m_pSet->setEnabled(enable); }

std::optional<uint16_t> CAOParam::SelectedRange() const {
  const int row = m_pRange->currentIndex();
  if (row >= 0) return uint16_t(m_pRange->itemData(row).toInt());
  return m_aoList.Record(m_nChannel).wRange.Optional();
}

// The module's stored values, over the module's range.
void CAOParam::ShowShown(const SAOChannelData& held) {
  using namespace ao_param;
  kiv::ShowRead(this, IDC_SAFE_SHOWN, CodeRead(held.wRange, held.wSafe));
  kiv::ShowRead(this, IDC_POWER_SHOWN, CodeRead(held.wRange, held.wPowerOn));
  for (int id : kShownUnits) kiv::ShowRead(this, id, UnitRead(held.wRange));
}

// The labels of the unit's slopes; the entry chosen stays.
void CAOParam::FillSlope(const QString& unit) {
  using namespace ao_param;
  // The volt labels for a volt range, the milliampere ones for any other.
  const QString* labels = unit == QLatin1String("V") ? g_SlopeRateNamesV : g_SlopeRateNamesMA;
  const int index = m_pSlope->currentIndex();
  m_pSlope->clear();
  for (int i = 0; i < 16; ++i) m_pSlope->addItem(labels[i]);
  m_pSlope->setCurrentIndex(index);
}

void CAOParam::ShowRecordValues(const SAOChannelData& record) {
  using namespace ao_param;
  kiv::ShowRead(m_pRange, record.wRange.Map([this](uint16_t code) { return m_pRange->findData(int(code)); }));
  kiv::ShowRead(m_pSlope, record.wSlope.Map([](uint16_t slope) { return int(slope); }));
  ShowEntries(record);
  ShowShown(m_aoList.Record(m_nChannel));
}

void CAOParam::ShowEntries(const SAOChannelData& record) {
  using namespace ao_param;
  kiv::ShowRead(this, IDC_SAFE, CodeRead(record.wRange, record.wSafe));
  kiv::ShowRead(this, IDC_POWER, CodeRead(record.wRange, record.wPowerOn));
  for (int id : kSetUnits) kiv::ShowRead(this, id, UnitRead(record.wRange));
}

void CAOParam::ShowValues(bool notify) {
  using namespace ao_param;
  const SAOChannelData& record = m_aoList.Record(m_nChannel);
  FillSlope(UnitRead(record.wRange).ValueOr(QString()));
  ShowRecordValues(record);
  if (notify) m_aoList.NotifyLive(m_nChannel);
}

void CAOParam::OnCbnSelchangeRange() {
  using namespace ao_param;
  const SAOChannelData& record = m_aoList.Record(m_nChannel);
  const std::optional<uint16_t> code = SelectedRange();
  if (!code) return;
  const RangeLimits r = LimitsOf(*code);
  FillSlope(r.unit);
  // The module's own range: its stored values. A new one proposes its minimum (code 0) to set;
  // the stored values stay over the module's range.
  if (record.wRange == kiv::ReadOf(*code)) {
    ShowEntries(record);
    return;
  }
  for (int id : {IDC_SAFE, IDC_POWER}) kiv::setItemText(this, id, Text2(r, 0));
  for (int id : kSetUnits) kiv::setItemText(this, id, r.unit);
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

std::optional<uint16_t> CAOParam::EntryCode(int editId, std::optional<uint16_t> range,
                                            const kiv::ReadValue<uint16_t>& held, const char* refusal) const {
  const std::optional<uint16_t>& kept = held.Optional();
  if (!range || kiv::itemText(const_cast<CAOParam*>(this), editId).isEmpty()) return kept;
  if (const auto code = TypedCode(editId, kiv::ao::LimitsOf(*range), refusal)) return uint16_t(*code);
  return kept;
}

CAOParam::Entry CAOParam::RowEntry() const {
  using namespace ao_param;
  const SAOChannelData& held = m_aoList.Record(m_nChannel);
  Entry e;
  e.range = SelectedRange();
  e.safe = EntryCode(IDC_SAFE, e.range, held.wSafe, "安全值超出量程范围");
  e.powerOn = EntryCode(IDC_POWER, e.range, held.wPowerOn, "上电值超出量程范围");
  if (m_pSlope->currentIndex() >= 0) e.slope = uint16_t(m_pSlope->currentIndex());
  return e;
}

bool CAOParam::Write(int reg, int32_t value, const char* failure) const {
  if (QMR8642K_WriteOutPutReg(m_aoList.Handle(), m_aoList.m_nAddress, reg + m_nChannel, value)) return true;
  m_aoList.Log(QString::fromUtf8(failure));
  return false;
}

// Writes the range, reads the output back, then the typed safe and power-on values and the
// slope; a field with nothing to write (never given, nothing entered) is said and skipped. A
// refused write puts its field back on what the module holds (nothing when it never gave it).
void CAOParam::OnBnClickedSet() {
  using namespace ao_param;
  SAOChannelData& record = m_aoList.Record(m_nChannel);
  const std::optional<uint16_t> range = SelectedRange();
  if (!range) {
    m_aoList.SayNotSet({m_aoList.NotSetText("量程", {m_nChannel})});
    return;
  }
  if (!Write(kRangeReg, *range, "设置AO量程失败")) {
    ShowValues();  // the module's range, with the values and slope labels under it
    return;
  }
  record.wRange = kiv::ReadOf(*range);
  // The output under the range now: not read when its read-back fails.
  uint16_t output = 0;
  record.wOutput = kiv::FromCall(
      QMR8642K_ReadInputRegsUInt16(m_aoList.Handle(), m_aoList.m_nAddress, kOutputReg + m_nChannel, 1, &output), output);
  if (!record.wOutput) m_aoList.Log(QStringLiteral("读取AO输出值失败"));
  QStringList notSet = SetStoredValues(record, LimitsOf(*range));
  const int slope = m_pSlope->currentIndex();
  if (m_aoList.HasSlope() && slope < 0) notSet << m_aoList.NotSetText("输出斜率", {m_nChannel});
  if (m_aoList.HasSlope() && slope >= 0) {
    if (Write(kSlopeReg, slope, "设置输出斜率失败"))
      record.wSlope = kiv::ReadOf(uint16_t(slope));
    else
      kiv::ShowRead(m_pSlope, record.wSlope.Map([](uint16_t s) { return int(s); }));
  }
  ShowShown(record);
  m_aoList.SayNotSet(notSet);
  m_aoList.NotifyLive(m_nChannel);
}

// The typed safe and power-on values under the range just written; the names of those with
// nothing to write.
QStringList CAOParam::SetStoredValues(SAOChannelData& record, const kiv::ao::RangeLimits& r) {
  using namespace ao_param;
  struct Value {
    int editId, reg;
    Code SAOChannelData::*field;
    const char *name, *refusal, *failure;
  };
  const Value values[] = {
      {IDC_SAFE, kSafeReg, &SAOChannelData::wSafe, "安全值", "安全值超出量程范围", "设置安全值失败"},
      {IDC_POWER, kPowerOnReg, &SAOChannelData::wPowerOn, "上电值", "上电值超出量程范围", "设置上电值失败"},
  };
  QStringList notSet;
  for (const Value& v : values) {
    if (kiv::itemText(this, v.editId).isEmpty()) {
      notSet << m_aoList.NotSetText(v.name, {m_nChannel});
      continue;
    }
    const std::optional<int32_t> code = TypedCode(v.editId, r, v.refusal);
    if (code && Write(v.reg, *code, v.failure)) {
      record.*v.field = kiv::ReadOf(uint16_t(*code));
      continue;
    }
    // Refused by the range or by the module: the module's value again.
    kiv::ShowRead(this, v.editId, CodeRead(record.wRange, record.*v.field));
  }
  return notSet;
}
