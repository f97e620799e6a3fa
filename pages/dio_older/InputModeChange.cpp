#include "pages/dio_older/InputModeChange.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadForm.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>

namespace kiv::dio {

namespace {
namespace input_mode_change {

void ShowChosenMode(const SModeChannel& c, int code, const SModeChangeRules& rules) {
  if (c.descriptionId) kiv::setItemText(c.page, c.descriptionId, DiModeText(code));
  if (IsCounterMode(code) && rules.changeShowsCount)
    kiv::ShowRead(c.page, c.valueId, CountText(c.storedCount));
}

// The written mode started on the module: a latch started (and cleared), a counter cleared. False
// when the count could not be cleared.
bool StartChosenMode(const SModeChannel& c, int code, const SModeChangeRules& rules) {
  CBaseDlgClass* page = c.page;
  const int32_t h = page->Handle();
  const QString mark = QString::fromUtf8(rules.modeFailureMark);
  if (IsLatchMode(code)) {
    if (!QMR8642K_StartLatch(h, page->m_nAddress, c.ch)) page->Log(QStringLiteral("启动锁存失败") + mark);
    if (rules.changeClearsLatch && !QMR8642K_ClearLatchStatus(h, page->m_nAddress, c.ch))
      page->Log(QStringLiteral("清除锁存失败") + mark);
  } else if (IsCounterMode(code) && rules.counterClearsOnEntry && !QMR8642K_ClearCNTVal(h, page->m_nAddress, c.ch)) {
    page->Log(QStringLiteral("清除计数值失败"));
    return false;
  }
  return true;
}

}  // namespace input_mode_change
}  // namespace

void ChangeInputMode(const SModeChannel& c, const SModeChangeRules& rules, IModeChangeSteps& steps) {
  using namespace input_mode_change;
  CBaseDlgClass* page = c.page;
  const int32_t h = page->Handle();
  const int ch = c.ch;
  QComboBox* combo = kiv::comboItem(page, c.comboId);
  const kiv::ReadValue<int32_t> oldCode = c.modeCode;
  const int code = kiv::comboSelection(combo);
  if (code < 0 || code >= kDiModeCount) return;
  c.modeCode = kiv::ReadOf(code);
  const QString mark = QString::fromUtf8(rules.modeFailureMark);
  // The counting flag stays: back in a counter mode the count shows again. A counter the module
  // did not stop still reads 停止计数.
  if (ModeIs(oldCode, IsCounterMode)) {
    if (QMR8642K_StopDeviceDI(h, page->m_nAddress, ch))
      kiv::form::toggleItem(page, c.startId)->setOn(false);
    else
      page->Log(QStringLiteral("停止计数器失败") + mark);
  }
  if (rules.leavingStopsLatch && !IsLatchMode(code) && !QMR8642K_StopLatch(h, page->m_nAddress, ch))
    page->Log(QStringLiteral("停止锁存失败") + mark);
  const DiModeRow& row = DiModeTable()[code];
  if (!QMR8642K_SetModeDI(h, page->m_nAddress, row.libMode, row.edge, ch)) {
    page->Log(QString::fromUtf8(row.setFailure) + mark);
    c.modeCode = oldCode;  // the module keeps its mode, so the row shows it
    kiv::ShowRead(combo, oldCode);
    return;
  }
  ShowChosenMode(c, code, rules);
  steps.ShowModeControls(ch, code);
  steps.AfterModeWritten(ch, code);
  const bool started = StartChosenMode(c, code, rules);
  if (rules.changeGreysLamp && started)
    kiv::ShowRead(page, c.lampId, kiv::ReadValue<bool>());  // not read in the new mode yet
  steps.AfterModeChange(ch);
}

}  // namespace kiv::dio
