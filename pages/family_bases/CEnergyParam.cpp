/*
 * Shows four 16-bit energy module settings for editing and writes each one to its own register.
 * The table kFields ties an edit control to a record member, a register and its texts, so building
 * the page, filling it and writing it all walk the same rows in the same order. The record behind
 * m_pRange is only pointed to: it supplies the values shown and is updated per value, after the
 * module has taken the write.
 */
#include "pages/family_bases/CEnergyParam.h"

#include "core/PortRegistry.h"
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <iterator>

struct CEnergyParam::Field {
  int edit;
  kiv::ReadValue<uint16_t> SEnergyRange::*value;
  int reg;
  const char* label;
  const char* unit;
  const char* failure;
};

namespace {

using Field = CEnergyParam::Field;
// Row order is both the layout order and the write order. The registers leave a gap at 258, so a
// single block write over the four would also cover that one.
constexpr Field kFields[] = {
    {CEnergyParam::IDC_VOLTAGE_RANGE, &SEnergyRange::wVoltageRange, 256, "电压量程", "V", "设置电压量程失败"},
    {CEnergyParam::IDC_CURRENT_RANGE, &SEnergyRange::wCurrentRange, 257, "电流量程", "A", "设置电流量程失败"},
    {CEnergyParam::IDC_CURRENT_RATIO, &SEnergyRange::wCurrentRatio, 259, "电流变比", "", "设置电流变比失败"},
    {CEnergyParam::IDC_VOLTAGE_RATIO, &SEnergyRange::wVoltageRatio, 260, "电压变比", "", "设置电压变比失败"},
};

}  // namespace

// The range check is left to ParseStoredValue through kOneRegister, so the narrowing cast loses
// nothing.
std::optional<uint16_t> CEnergyParam::ParseValue(const QString& text) {
  const std::optional<int64_t> v = kiv::ParseStoredValue(text, kiv::kOneRegister);
  if (!v) return std::nullopt;
  return uint16_t(*v);
}

CEnergyParam::CEnergyParam(uint32_t nDeviceType, CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
                           SEnergyRange* pRange, QWidget* parent)
    : QDialog(parent),
      m_nDeviceType(nDeviceType),
      m_pPort(pPort),
      m_strModel(strModel),
      m_nAddress(nAddress),
      m_pRange(pRange) {
  setWindowTitle(QStringLiteral("电量参数设置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  // Template 459.
  auto* grid = new QGridLayout(this);
  int row = 0;
  for (const Field& f : kFields) {
    kiv::form::labelledRow(grid, row++, QString::fromUtf8(f.label),
                           {kiv::form::edit(f.edit, this), new QLabel(QString::fromUtf8(f.unit), this)});
  }
  auto* combo = kiv::makeControl<QComboBox>(IDC_RESOLUTION, this);
  // The position in the list is the stored value: wResolution 2 selects the third text, 1/100 度.
  // Reordering the texts would change what a stored index shows.
  for (const char* text : {"0、1/10000 度", "1、1/1000 度", "2、1/100 度", "3、1/10 度", "4、1/1 度"})
    kiv::addComboItem(combo, QString::fromUtf8(text));
  // The loop has left row at 4, so the combo goes below the four fields and the button into row 5.
  kiv::form::labelledRow(grid, row, QStringLiteral("电度精度"), {combo});
  auto* set = kiv::makeControl<QPushButton>(IDC_SET, QStringLiteral("设置量程"), this);
  grid->addWidget(set, row + 1, 1);
  connect(set, &QPushButton::clicked, this, &CEnergyParam::OnBnClickedSet);
  // Comes last because the fill looks the controls up by their ids.
  OnInitDialog();
}

void CEnergyParam::OnInitDialog() {
  if (!m_pRange) return;
  for (const Field& f : kFields) ShowField(f);
  // The resolution is filled in here but is not part of kFields, so OnBnClickedSet leaves it out.
  kiv::ShowRead(this, IDC_RESOLUTION, m_pRange->wResolution.Map([](uint16_t index) { return int(index); }));
}

void CEnergyParam::ShowField(const Field& f) {
  // Map formats the number only when there is one; a value that was not read stays so and is shown
  // empty.
  kiv::ShowRead(this, f.edit, ((*m_pRange).*(f.value)).Map([](uint16_t v) { return QString::number(v); }));
}

void CEnergyParam::OnBnClickedSet() {
  if (!m_pRange) return;
  const int32_t h = m_pPort ? m_pPort->m_hDevice : -1;
  // Every value is checked before any is written: one refused text writes none of them.
  std::array<uint16_t, std::size(kFields)> values{};
  for (size_t i = 0; i < values.size(); ++i) {
    const std::optional<uint16_t> v = ParseValue(kiv::itemText(this, kFields[i].edit));
    if (!v) {
      kiv::RefuseStoredValue(this, kiv::kOneRegister);
      return;
    }
    values[i] = *v;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    const Field& f = kFields[i];
    const uint16_t v = values[i];
    // High byte first: 300 is 0x012C and goes out as 0x01, 0x2C.
    const uint8_t bytes[2] = {uint8_t(v >> 8), uint8_t(v & 0xFF)};
    // Each value is a write of one register. A failure neither undoes the earlier writes nor stops
    // the later ones, so the record is updated value by value.
    if (QMR8642K_WriteMultiRegs(h, m_nAddress, f.reg, 1, bytes)) {
      (*m_pRange).*(f.value) = kiv::ReadOf(v);
    } else {
      kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, QString::fromUtf8(f.failure));
      // Replaces the refused text with the record's value, so the page does not show a setting the
      // module did not take.
      ShowField(f);
    }
  }
}
