#include "pages/dio_older/CounterStart.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QLineEdit>

#include <climits>

namespace kiv::dio {

namespace {
namespace counter_start {

// The count edit of a stopped counter holds its initial value: written, the count cleared, started.
// Every step is tested: an initial value the module refused is not stored, a refused start does
// not show the counter running (the log texts are the model's).
bool StartWithInitial(const SCounterChannel& c, int32_t initial, bool checked) {
  CBaseDlgClass* page = c.page;
  const int32_t h = page->Handle();
  if (!QMR8642K_SetCNTDI(h, page->m_nAddress, initial, c.ch)) {
    page->Log(QStringLiteral("设置计数初始值失败"));
    return false;
  }
  c.storedCount = kiv::ReadOf(initial);
  if (!QMR8642K_ClearCNTVal(h, page->m_nAddress, c.ch)) {
    page->Log(checked ? QStringLiteral("清除计数值失败") : QStringLiteral("设置计数初始值失败"));
    return false;
  }
  if (!QMR8642K_StartDeviceDI(h, page->m_nAddress, c.ch)) {
    page->Log(checked ? QStringLiteral("启动计数失败") : QStringLiteral("开始计数器失败"));
    return false;
  }
  return true;
}

}  // namespace counter_start
}  // namespace

std::optional<int32_t> TypedInitialCount(CBaseDlgClass* page, int editId) {
  // Typed signed or unsigned: "-5" is written as the 32 bits of -5.
  constexpr kiv::StoredRange kSignedOrUnsigned{INT32_MIN, kiv::kRegisterPair.max};
  const std::optional<int64_t> v = kiv::CheckStoredItem(page, editId, kSignedOrUnsigned);
  if (!v) return std::nullopt;
  return int32_t(uint32_t(*v));
}

void ToggleCount(const SCounterChannel& c, const SCountStart& rules) {
  using namespace counter_start;
  CBaseDlgClass* page = c.page;
  const int32_t h = page->Handle();
  kiv::form::Toggle* start = kiv::form::toggleItem(page, c.startId);
  auto* value = kiv::itemAs<QLineEdit>(page, c.valueId);
  if (start->isOn()) {
    if (rules.lockedEditId) kiv::enableItem(page, rules.lockedEditId, true);
    if (!QMR8642K_StopDeviceDI(h, page->m_nAddress, c.ch)) {
      page->Log(QStringLiteral("停止计数器失败"));
      return;
    }
    start->setOn(false);
    if (rules.editFollowsStart) value->setReadOnly(false);  // the last count stays for the next initial value
    if (rules.takesInitial) c.countingStarted = 0;          // the live count is no longer shown
    return;
  }
  std::optional<int32_t> initial;
  if (rules.takesInitial && !(initial = TypedInitialCount(page, c.valueId))) return;
  if (rules.lockedEditId) kiv::enableItem(page, rules.lockedEditId, false);
  if (rules.takesInitial) {
    if (!StartWithInitial(c, *initial, rules.eachStepChecked)) return;
  } else {
    if (!QMR8642K_StartDeviceDI(h, page->m_nAddress, c.ch)) {
      page->Log(QStringLiteral("开始计数器失败"));
      return;
    }
  }
  start->setOn(true);
  if (rules.editFollowsStart) value->setReadOnly(true);
  c.countingStarted = 1;
}

}  // namespace kiv::dio
