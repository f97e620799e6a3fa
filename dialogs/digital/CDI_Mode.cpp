#include "dialogs/digital/CDI_Mode.h"

ComboCoding CDI_Mode::Coding() {
  // Code 0 is index 0 and code c index c - 1: a counter (1) shows "DI输入", a frequency (4) nothing.
  return {{"DI输入", "低到高锁存", "高到低锁存"}, [](int32_t code) { return code == 0 ? 0 : code - 1; },
          [](int index) -> std::optional<int32_t> { return index == 0 ? 0 : index + 1; }};
}

CDI_Mode::CDI_Mode(CBatchList& list, int nChannel)
    : CComboRow(list, nChannel, {"DI%1", IDC_MODE, IDC_CAPTION, "工作模式", "设置本通道"}, Coding()) {}
