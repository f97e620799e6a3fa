#include "dialogs/digital/CDO_LockDouble.h"

namespace {
namespace do_lock_double {

ComboCoding coding() {
  return {{"从机模式", "主机模式"}, [](int32_t mode) { return int(uint16_t(mode)); },
          [](int index) -> std::optional<int32_t> { return index; }};
}
}  // namespace do_lock_double
}  // namespace

// The group box is captioned "DO" without the channel.
CDO_LockDouble::CDO_LockDouble(CBatchList& list, int nChannel)
    : CComboRow(list, nChannel, {"DO", IDC_MODE, IDC_CAPTION, "主从模式", "设置"}, do_lock_double::coding()) {}
