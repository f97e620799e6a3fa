/*
 * Shows and edits one counter's settings, with the owner page's record as the data behind the
 * controls. The owner and the counter number must be set before OnInitDialog, which fills the
 * controls and can be run again after a new read. A change of work mode goes into the record at
 * once, while the other edits stay in the controls until the submit. The submit checks both
 * numbers, builds a changed copy of the record and hands it to the page. While the record is
 * unread, nothing can be changed or submitted.
 */
#include "pages/output_counter/CPropertyPage3765CH.h"

#include "pages/base/ReadForm.h"
#include "pages/output_counter/CQMR3765.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace property_page3765ch {

namespace ids65 = kiv::output_counter::ids3765;
namespace oc = kiv::output_counter;
namespace form = kiv::form;

constexpr int k3765PageEditWidth = 60;  // dialog units

// The row index is the filter code itself, so the list has to run from 0 without gaps. Code 10
// gives "0a" in two hex digits, shown as "0AH".
QStringList FilterItems() {
  QStringList items;
  for (int code = 0; code < 16; ++code) items << QStringLiteral("%1H").arg(code, 2, 16, QLatin1Char('0')).toUpper();
  return items;
}

}  // namespace property_page3765ch
}  // namespace

// Only builds the controls: m_pOwner is still null here, so no value can be filled in. The order
// of the combo items matters, since their indexes are turned into the record's codes.
CPropertyPage3765CH::CPropertyPage3765CH(QWidget* parent) : QWidget(parent) {
  using namespace property_page3765ch;
  kiv::markDialogRoot(this);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  form::labelledRow(grid, 0, QStringLiteral("工作模式"), {oc::CounterCombo(ids65::kWorkMode, this, {"计数", "频率"})});
  form::labelledRow(grid, 1, QStringLiteral("定长时间"),
                    {oc::CounterCombo(ids65::kGateTime, this, {"0.5秒", "1.0秒", "1.5秒", "2.0秒", "2.5秒", "3.0秒"})});
  form::labelledRow(grid, 2, QStringLiteral("门限使能"), {oc::CounterCombo(ids65::kThreshold, this, {"使用门限", "不使用"})});
  form::labelledRow(grid, 3, QStringLiteral("输入滤波"), {oc::CounterCombo(ids65::kFilter, this, FilterItems())});
  form::labelledRow(grid, 4, QStringLiteral("溢出控制"), {oc::CounterCombo(ids65::kOverflow, this, {"溢出停止", "溢出复位"})});
  form::labelledRow(grid, 5, QStringLiteral("初始值"), {form::edit(ids65::kInitValue, this, k3765PageEditWidth)});
  form::labelledRow(grid, 6, QStringLiteral("最大值"), {form::edit(ids65::kMaxValue, this, k3765PageEditWidth)});
  layout->addLayout(grid);
  layout->addWidget(form::button(ids65::kApply, QStringLiteral("提交设置"), this), 0, Qt::AlignRight);
  layout->addStretch(1);
  // QComboBox::activated comes from the user's choice only, so filling the combo in OnInitDialog
  // does not run the handler and write back into the record.
  connect(kiv::comboItem(this, ids65::kWorkMode), &QComboBox::activated, this, [this] { OnCbnSelchangeWorkMode(); });
  kiv::onClicked(this, ids65::kApply, [this] { OnBnClickedApply(); });
}

void CPropertyPage3765CH::OnInitDialog() {
  using namespace property_page3765ch;
  using Param = oc::SCounterChannelParam;
  // Set even when the record is not read yet: it says that the tab was filled once, not that it
  // shows values.
  m_bInitialized = true;
  const kiv::ReadValue<Param>& p = m_pOwner->ChannelParam(m_nCounter);
  kiv::enableItem(this, ids65::kApply, p.IsRead());  // nothing shown as read, nothing submitted
  // Turns a field into a combo row by subtracting the code of the first row. Map keeps an unread
  // record unread, so no row is worked out from missing data. Gate time codes start at 1: code 3
  // gives row 2, "1.5秒", and code 0 gives -1.
  const auto row = [&p](uint32_t Param::*field, int first) { return p.Map([=](const Param& q) { return int(q.*field) - first; }); };
  kiv::ShowRead(this, ids65::kWorkMode, row(&Param::nWorkMode, 0));
  kiv::ShowRead(this, ids65::kGateTime, row(&Param::nGateTime, 1));  // 0: no selection
  kiv::ShowRead(this, ids65::kThreshold, row(&Param::nThresholdUse, 0));
  kiv::ShowRead(this, ids65::kFilter, row(&Param::nInputFilter, 0));
  kiv::ShowRead(this, ids65::kOverflow, row(&Param::nOverflow, 0));
  const auto number = [&p](uint32_t Param::*field) { return p.Map([=](const Param& q) { return QString::number(q.*field); }); };
  kiv::ShowRead(this, ids65::kInitValue, number(&Param::nInitValue));
  kiv::ShowRead(this, ids65::kMaxValue, number(&Param::nMaxValue));
  // For an unread record the two kept numbers and the enabling of the controls stay as they were.
  if (!p) return;
  m_nInitValue = p.Value().nInitValue;
  m_nMaxValue = p.Value().nMaxValue;
  EnableForMode(p.Value().nWorkMode);
}

void CPropertyPage3765CH::EnableForMode(uint32_t workMode) {
  using namespace property_page3765ch;
  // 1 is the second row of the work mode combo; any other value is treated as counting. Gate time
  // is open for frequency only, overflow and the two limits for counting only; threshold and
  // filter are left alone. A disabled control keeps its content, and the submit still sends it.
  const bool frequency = workMode == 1;
  kiv::enableItem(this, ids65::kGateTime, frequency);
  for (int id : {ids65::kOverflow, ids65::kInitValue, ids65::kMaxValue}) kiv::enableItem(this, id, !frequency);
}

// The selection goes into the owner's record at once; nothing is written to the module.
void CPropertyPage3765CH::OnCbnSelchangeWorkMode() {
  using namespace property_page3765ch;
  if (!m_pOwner->ParamRead(m_nCounter)) return;
  const int mode = kiv::comboItem(this, ids65::kWorkMode)->currentIndex();
  // With the record changed here, filling the tab from it again shows the chosen mode and not the
  // former one.
  m_pOwner->EditChannelParam(m_nCounter, [mode](oc::SCounterChannelParam& p) { p.nWorkMode = uint32_t(mode); });
  EnableForMode(uint32_t(mode));
}

// A value that is not an unsigned 32-bit integer is refused (its box), keeps its previous value,
// and nothing is written.
void CPropertyPage3765CH::OnBnClickedApply() {
  using namespace property_page3765ch;
  if (!m_pOwner->ParamRead(m_nCounter)) return;  // the button is disabled
  // Both boxes are checked before either member is set. With "100" as the initial value and "abc"
  // as the maximum, the second check returns and m_nInitValue keeps its former value too.
  const std::optional<uint32_t> init = oc::CheckUnsignedItem(this, ids65::kInitValue);
  if (!init) return;
  const std::optional<uint32_t> max = oc::CheckUnsignedItem(this, ids65::kMaxValue);
  if (!max) return;
  m_nInitValue = *init;
  m_nMaxValue = *max;
  // Starts from a copy of the record, so a field without a control on this tab is passed on
  // unchanged. The record itself is not touched here.
  oc::SCounterChannelParam p = m_pOwner->ChannelParam(m_nCounter).Value();
  p.nWorkMode = uint32_t(kiv::comboItem(this, ids65::kWorkMode)->currentIndex());
  // Undoes the shift made when filling: row 2 becomes code 3. With no row selected the index is -1
  // and the code 0, so a gate time read as 0 goes back as 0.
  p.nGateTime = uint32_t(kiv::comboItem(this, ids65::kGateTime)->currentIndex() + 1);
  p.nThresholdUse = uint32_t(kiv::comboItem(this, ids65::kThreshold)->currentIndex());
  p.nInputFilter = uint32_t(kiv::comboItem(this, ids65::kFilter)->currentIndex());
  p.nOverflow = uint32_t(kiv::comboItem(this, ids65::kOverflow)->currentIndex());
  p.nInitValue = m_nInitValue;
  p.nMaxValue = m_nMaxValue;
  m_pOwner->ApplyChannel(m_nCounter, p);
}
