/*
 * Lays out a form of input parameters and then disables it as a whole, so no handlers are
 * connected and the device is not called. Disabling works on the widgets that exist at that
 * moment, which is why it ends CreateControls. OnInitDialog afterwards only hands the two state
 * pictures their images.
 */
#include "pages/later_series/CQMR3142_DI_Set.h"

#include "core/StatePictures.h"
#include "pages/later_series/CQMR3142_DO_Set.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
namespace qmr3142_di_set {

namespace form = kiv::form;
constexpr int kDIPanelEditW = 48;
}  // namespace qmr3142_di_set
}  // namespace

void CQMR3142_DI_Set::CreateControls(unsigned) {
  using namespace qmr3142_di_set;
  auto* grid = new QGridLayout(this);
  const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
  // r is the next free grid row; each labelledRow call takes one and moves it on.
  int r = 0;
  form::labelledRow(grid, r++, QStringLiteral("模式选择"), {kiv::makeControl<QComboBox>(1344, this)});
  form::labelledRow(grid, r++, QStringLiteral("锁存状态"),
                    {kiv::makeControl<kiv::StatePicture>(1352, this), form::button(1368, QStringLiteral("清除锁存"), this)});
  form::labelledRow(grid, r++, QString(),
                    {kiv::makeControl<QCheckBox>(1398, QStringLiteral("反向信号"), this),
                     kiv::makeControl<QCheckBox>(1399, QStringLiteral("过滤使能"), this)});
  form::labelledRow(grid, r++, QStringLiteral("低电平最小宽度"),
                    {form::edit(1349, this, kDIPanelEditW), form::button(1360, QStringLiteral("设置"), this), label("0.1ms")});
  form::labelledRow(grid, r++, QStringLiteral("高电平最小宽度"),
                    {form::edit(1761, this, kDIPanelEditW), form::button(1365, QStringLiteral("设置"), this)});
  form::labelledRow(grid, r++, QStringLiteral("计数/频率值"),
                    {form::edit(1762, this, kDIPanelEditW), form::button(2120, QStringLiteral("设置计数值"), this)});
  form::labelledRow(grid, r++, QStringLiteral("溢出"), {kiv::makeControl<kiv::StatePicture>(1353, this)});
  form::labelledRow(grid, r++, QString(),
                    {form::button(1361, QStringLiteral("开始读取"), this), form::button(1370, QStringLiteral("停止读取"), this)});
  grid->setColumnStretch(4, 1);
  // After the eight rows above, r is 8: the empty row below the last one takes the spare height
  // and keeps the form packed at the top.
  grid->setRowStretch(r, 1);
  // Called without exceptions, so each control with an id is disabled; the plain labels have none
  // and keep their normal look. A control added below this call would stay enabled.
  kiv::later_series::mixed::DisableControls(this);
}

// The latch and overflow pictures show no state: the module has neither.
bool CQMR3142_DI_Set::OnInitDialog() {
  kiv::StatePictures& p = Pictures();
  for (int id : {1352, 1353}) kiv::itemAs<kiv::StatePicture>(this, id)->setPictures(p.m_hbmDIOn, p.m_hbmDIOff, p.m_hbmDIUnknown);
  return false;
}
