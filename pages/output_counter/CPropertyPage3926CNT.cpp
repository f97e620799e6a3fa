/*
 * Lays out one counter's settings tab and passes the user's actions on to the owner page. The tab
 * reads, checks and stores no setting itself; each handler just calls the page with this tab's
 * counter number, and the page does the work. The tabs use the same control ids except for the
 * submit button, so an id identifies a control only within its own tab.
 */
#include "pages/output_counter/CPropertyPage3926CNT.h"

#include "pages/output_counter/CQMR3926.h"
#include "pages/output_counter/Models.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace property_page3926cnt {

namespace ids26 = kiv::output_counter::ids3926;
namespace form = kiv::form;

// Dialog units scale with the font, so these widths become pixels only where a control is made.
constexpr int kCntEditWidth = 52;  // dialog units
constexpr int kCntComboWidth = 50;

// Sets a minimum, not a fixed width: a combo can still grow for a longer item or a wider layout.
QComboBox* CntCombo(int id, QWidget* parent, const QStringList& items) {
  QComboBox* combo = kiv::output_counter::CounterCombo(id, parent, items);
  combo->setMinimumWidth(kiv::dluX(parent->font(), kCntComboWidth));
  return combo;
}

}  // namespace property_page3926cnt
}  // namespace

// counter indexes the list of submit button ids and has to lie within it. The owner is kept as a
// plain pointer and used by every handler, so it must be valid for as long as the tab can be
// operated.
CPropertyPage3926CNT::CPropertyPage3926CNT(CQMR3926* owner, int counter, QWidget* parent)
    : QWidget(parent), m_pOwner(owner), m_nCounter(counter) {
  using namespace property_page3926cnt;
  kiv::markDialogRoot(this);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(CreateCountGroup());
  layout->addWidget(CreateFilterGroups());
  auto* apply = new QVBoxLayout;
  apply->addStretch(1);
  // The caption shows the counter number as it is, with nothing added: counter 0 reads "计数器0提交设置".
  apply->addWidget(form::button(ids26::kApplyCounter[size_t(counter)],
                                QStringLiteral("计数器%1提交设置").arg(counter), this));
  layout->addLayout(apply);
  layout->addStretch(1);
  kiv::onClicked(this, ids26::kApplyCounter[size_t(counter)], [this] { OnBnClickedApply(); });
  // The two combos are looked up by id, so these connections must come after CreateCountGroup has
  // made them. activated reports the user's choices only; a selection set by code does not call
  // the page.
  connect(kiv::comboItem(this, ids26::kWorkMode), &QComboBox::activated, this, [this] { OnCbnSelchangeWorkMode(); });
  connect(kiv::comboItem(this, ids26::kSignalMode), &QComboBox::activated, this, [this] { OnCbnSelchangeSignalMode(); });
}

// A combo's index is the item's place in its list, for example 2 for "忽略" in the gate row.
// Reordering or inserting items changes what an index stands for to the code that reads it.
QWidget* CPropertyPage3926CNT::CreateCountGroup() {
  using namespace property_page3926cnt;
  auto* group = new QGroupBox(QStringLiteral("计数参数"), this);
  auto* grid = new QGridLayout(group);
  form::labelledRow(grid, 0, QStringLiteral("工作模式"), {CntCombo(ids26::kWorkMode, group, {"计数", "频率"})});
  form::labelledRow(grid, 1, QStringLiteral("计数器\n门槛设置"), {CntCombo(ids26::kGateLevel, group, {"低电平", "高电平", "忽略"})});
  form::labelledRow(grid, 2, QStringLiteral("频率\n建立时间"), {CntCombo(ids26::kBuildTime, group, {"0.1秒/次", "1秒/次"})});
  form::labelledRow(grid, 3, QStringLiteral("信号模式"), {CntCombo(ids26::kSignalMode, group, {"非隔离", "隔离"})});
  form::labelledRow(grid, 4, QStringLiteral("初始值"), {form::edit(ids26::kInitValue, group, kCntEditWidth)});
  form::labelledRow(grid, 5, QStringLiteral("最大值"), {form::edit(ids26::kMaxValue, group, kCntEditWidth)});
  return group;
}

// Puts the trigger and filter groups into one column widget, so the constructor can place them
// beside the counting group as a single item.
QWidget* CPropertyPage3926CNT::CreateFilterGroups() {
  using namespace property_page3926cnt;
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  // Without this the column's own margins would set its groups lower and further in than the
  // counting group next to it.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* trigger = new QGroupBox(QStringLiteral("触发电平"), column);
  auto* tgrid = new QGridLayout(trigger);
  form::labelledRow(tgrid, 0, QStringLiteral("高触发"), {form::edit(ids26::kHighTrigger, trigger, kCntEditWidth), new QLabel(QStringLiteral("mV"), trigger)});
  form::labelledRow(tgrid, 1, QStringLiteral("低触发"), {form::edit(ids26::kLowTrigger, trigger, kCntEditWidth), new QLabel(QStringLiteral("mV"), trigger)});
  layout->addWidget(trigger);
  auto* filter = new QGroupBox(QStringLiteral("滤波参数"), column);
  auto* flayout = new QVBoxLayout(filter);
  // The two pulse widths have a box of their own inside the filter group; the check box is added
  // to the outer group, below that box.
  auto* widths = new QGroupBox(QStringLiteral("最小脉冲宽度"), filter);
  auto* wgrid = new QGridLayout(widths);
  form::labelledRow(wgrid, 0, QStringLiteral("高电平"), {form::edit(ids26::kHighWidth, widths, kCntEditWidth)});
  form::labelledRow(wgrid, 1, QStringLiteral("低电平"), {form::edit(ids26::kLowWidth, widths, kCntEditWidth)});
  flayout->addWidget(widths);
  flayout->addWidget(kiv::makeControl<QCheckBox>(ids26::kFilter, QStringLiteral("滤波"), filter));
  layout->addWidget(filter);
  layout->addStretch(1);
  return column;
}

// The counter number tells the page which tab the action came from, as all the tabs call the same
// page methods.
void CPropertyPage3926CNT::OnCbnSelchangeWorkMode() { m_pOwner->OnWorkModeChanged(m_nCounter); }
void CPropertyPage3926CNT::OnCbnSelchangeSignalMode() { m_pOwner->OnSignalModeChanged(m_nCounter); }
void CPropertyPage3926CNT::OnBnClickedApply() { m_pOwner->ApplyCounter(m_nCounter); }
