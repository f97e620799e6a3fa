/*
 * Shows and switches the power-on and safe state of one relay. Values enter by two ways: SetStates
 * merges what the DO tab's passes read, and the click handlers store what Switched returns after
 * its write. Both ways end in OnStatesRefresh, which draws from m_PowerOn and m_Safe alone. The
 * remaining controls are laid out but disabled by DisableControls, which the DI panel uses too.
 */
#include "pages/later_series/CQMR3142_DO_Set.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/later_series/CQMR3142Model.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
namespace qmr3142_do_set {

using namespace kiv::later_series::mixed;
namespace form = kiv::form;
constexpr int kDOPanelEditW = 48;
}  // namespace qmr3142_do_set
}  // namespace

namespace kiv::later_series::mixed {
// Disables the controls that exist under the panel at the time of the call, nested ones included,
// except the ids given. It has to run after the controls are made.
void DisableControls(QWidget* panel, int except1, int except2, int except3, int except4) {
  for (QWidget* w : panel->findChildren<QWidget*>()) {
    const int id = kiv::controlId(w);
    // Id 0 marks a widget that is no numbered control, such as a label. Inner parts of a compound
    // widget need no handling of their own, since Qt disables children with their parent.
    if (id != 0 && id != except1 && id != except2 && id != except3 && id != except4) w->setEnabled(false);
  }
}
}  // namespace kiv::later_series::mixed

CQMR3142_DO_Set::CQMR3142_DO_Set(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
    : CBaseDlgClass(row, nComPort, nAddress), m_nChannel(nChannel) {}

void CQMR3142_DO_Set::CreateControls(unsigned) {
  using namespace qmr3142_do_set;
  auto* grid = new QGridLayout(this);
  const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
  int r = 0;
  form::labelledRow(grid, r++, QStringLiteral("DO上电输出状态"),
                    {form::valueEdit(IDC_POWER_ON_EDIT, this, kDOPanelEditW), kiv::makeControl<kiv::StatePicture>(IDC_POWER_ON, this)});
  form::labelledRow(grid, r++, QStringLiteral("DO安全输出状态"),
                    {form::valueEdit(IDC_SAFE_EDIT, this, kDOPanelEditW), kiv::makeControl<kiv::StatePicture>(IDC_SAFE, this)});
  auto* mode = kiv::makeControl<QComboBox>(IDC_MODE, this);
  form::labelledRow(grid, r++, QStringLiteral("输出方式"), {mode});
  form::labelledRow(grid, r++, QStringLiteral("延迟时间"), {form::edit(1350, this, kDOPanelEditW), form::button(1362, QStringLiteral("设置"), this)});
  form::labelledRow(grid, r++, QStringLiteral("高电平宽度"), {form::edit(1354, this, kDOPanelEditW), form::button(1366, QStringLiteral("设置"), this)});
  form::labelledRow(grid, r++, QStringLiteral("低电平宽度"), {form::edit(1355, this, kDOPanelEditW), form::button(1367, QStringLiteral("设置"), this)});
  form::labelledRow(grid, r++, QStringLiteral("脉冲个数"),
                    {form::edit(1356, this, kDOPanelEditW), form::button(1363, QStringLiteral("开始"), this),
                     form::button(1371, QStringLiteral("停止"), this), label("(0:连续输出; >0有限输出)")});
  // The null entry holds the place that "停止" has in the row above, so the two hints line up.
  form::labelledRow(grid, r++, QStringLiteral("追加个数"),
                    {form::edit(1357, this, kDOPanelEditW), form::button(1374, QStringLiteral("追加"), this),
                     nullptr, label("(0:无追加/停止)")});
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(r, 1);
  // The two pictures must stay enabled, as they are the buttons that switch the states; their
  // edits are kept readable beside them.
  DisableControls(this, IDC_POWER_ON_EDIT, IDC_POWER_ON, IDC_SAFE_EDIT, IDC_SAFE);
  kiv::onClicked(this, IDC_POWER_ON, [this] { OnBnClickedPowerOn(); });
  kiv::onClicked(this, IDC_SAFE, [this] { OnBnClickedSafe(); });
}

bool CQMR3142_DO_Set::OnInitDialog() {
  kiv::comboItem(this, IDC_MODE)->setCurrentIndex(0);
  kiv::StatePictures& p = Pictures();
  for (int id : {IDC_POWER_ON, IDC_SAFE}) kiv::itemAs<kiv::StatePicture>(this, id)->setPictures(p.m_hbmDOOn, p.m_hbmDOOff, p.m_hbmDOUnknown);
  // The panel looks up the port for itself, because Switched writes with this panel's own handle.
  FindPort();
  return false;
}

void CQMR3142_DO_Set::SetStates(const kiv::ReadValue<uint8_t>& powerOn, const kiv::ReadValue<uint8_t>& safe) {
  // Refreshed keeps the old value when the new one is not read. If power-on is known as 1 and a
  // pass brings only safe = 0, the panel ends with 1 and 0.
  m_PowerOn = m_PowerOn.Refreshed(powerOn);
  m_Safe = m_Safe.Refreshed(safe);
  OnStatesRefresh();
}

void CQMR3142_DO_Set::OnStatesRefresh() {
  const auto show = [this](int picture, int edit, const kiv::ReadValue<uint8_t>& state) {
    // Only 1 is drawn as on; the edit shows the byte itself. A state not read stays so in both
    // controls.
    kiv::ShowRead(this, picture, state.Map([](uint8_t s) { return s == 1; }));
    kiv::ShowRead(this, edit, state.Map([](uint8_t s) { return QString::number(s); }));
  };
  show(IDC_POWER_ON, IDC_POWER_ON_EDIT, m_PowerOn);
  show(IDC_SAFE, IDC_SAFE_EDIT, m_Safe);
}

// A state never read is not switched: its inverse is not known.
kiv::ReadValue<uint8_t> CQMR3142_DO_Set::Switched(const kiv::ReadValue<uint8_t>& state, int reg, const char* failure) {
  using namespace qmr3142_do_set;
  if (!state) return state;
  // The array covers all channels, but the call names m_nChannel as first and last, so only that
  // entry counts. For channel 2 with state 1, b[2] is 0, and an accepted write returns 0 as the
  // new state.
  Bytes b{};
  b[size_t(m_nChannel)] = state.Value() ? 0 : 1;
  if (QMR8642K_DO_SetValue_Addr(Handle(), m_nAddress, reg, b.data(), m_nChannel, m_nChannel)) return kiv::ReadOf(b[size_t(m_nChannel)]);
  Log(QString::fromUtf8(failure).arg(m_nChannel));
  // The old state goes back after a failed write, so the caller can assign the result without
  // checking it.
  return state;
}

void CQMR3142_DO_Set::OnBnClickedPowerOn() {
  using namespace qmr3142_do_set;
  // Stores the new state or, after a refusal, the same one again; the redraw is right in both
  // cases.
  m_PowerOn = Switched(m_PowerOn, regs::kDOPowerOn, "设置DO%1上电值状态失败");
  OnStatesRefresh();
}

void CQMR3142_DO_Set::OnBnClickedSafe() {
  using namespace qmr3142_do_set;
  // Works as the power-on handler does; only the field, the register and the failure text differ.
  m_Safe = Switched(m_Safe, regs::kDOSafe, "设置DO%1安全值状态失败");
  OnStatesRefresh();
}
