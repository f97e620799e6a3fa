#include "dialogs/digital/DOChannelModels.h"

namespace kiv::digital {

namespace {
constexpr const char* kContactState = "常开触点输出状态";
constexpr const char* kDOState = "DO状态";
constexpr std::array<int, kDOValues> kDIDOKinds = {0, 1, 3, 4, 5, 6, 7};
}  // namespace

// clang-format off
const SDOChannelPageModel kDOPage3806C {.className = "CQMR3806C_DO",  .model = "QMR-3806C",  .templateId = 421, .channels = 16, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kContactState, .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3876AA{.className = "CQMR3876AA_DO", .model = "QMR-3876AA", .templateId = 364, .channels = 8,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kContactState, .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3876BA{.className = "CQMR3876BA_DO", .model = "QMR-3876BA", .templateId = 370, .channels = 8,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kDOState,      .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3876CA{.className = "CQMR3876CA_DO", .model = "QMR-3876CA", .templateId = 410, .channels = 8,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kContactState, .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3876CG{.className = "CQMR3876CG_DO", .model = "QMR-3876CG", .templateId = 515, .channels = 8,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kContactState, .showsPulseAtStart = false};
// DO sides of the DI/DO module pages.
const SDOChannelPageModel kDOPage3647N{.className = "CQMR3647N_DO", .model = "QMR-3647N", .templateId = 111, .channels = 8,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kDOState,      .showsPulseAtStart = false,
                                      .showsState = true, .ids = &kDIDOPageIds, .decimalWidths = true, .kinds = kDIDOKinds};
const SDOChannelPageModel kDOPage3647MB{.className = "CQMR3647MB_DO", .model = "QMR-3647MB", .templateId = 152, .channels = 8, .modeBase = 0, .timeUnit = "ms",   .hasFrequency = true,  .stateLabel = kDOState,      .showsPulseAtStart = false,
                                       .showsState = true, .ids = &kDIDOPageIds, .decimalWidths = true, .kinds = kDIDOKinds};
const SDOChannelPageModel kDOPage3679A {.className = "CQMR3679A_DO",  .model = "QMR-3679A",  .templateId = 358, .channels = 2,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kContactState, .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3679B {.className = "CQMR3679B_DO",  .model = "QMR-3679B",  .templateId = 373, .channels = 2,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kDOState,      .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3681A {.className = "CQMR3681A_DO",  .model = "QMR-3681A",  .templateId = 347, .channels = 4,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kDOState,      .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3681B {.className = "CQMR3681B_DO",  .model = "QMR-3681B",  .templateId = 349, .channels = 4,  .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = kDOState,      .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3469A {.className = "CDialogDO_3469A", .model = "QMR-3469A", .templateId = 318, .channels = 16, .modeBase = 1, .timeUnit = "0.1ms", .hasFrequency = false, .stateLabel = kDOState,      .showsPulseAtStart = true};
const SDOChannelPageModel kDOPage3469B {.className = "CDialogDO_3469B", .model = "QMR-3469B", .templateId = 342, .channels = 16, .modeBase = 1, .timeUnit = "0.1ms", .hasFrequency = false, .stateLabel = kDOState,      .showsPulseAtStart = true};
// clang-format on

std::span<const SDOChannelPageModel* const> DOChannelPageModels() {
  static const SDOChannelPageModel* const rows[] = {&kDOPage3806C, &kDOPage3876AA, &kDOPage3876BA, &kDOPage3876CA,
                                                    &kDOPage3876CG, &kDOPage3679A, &kDOPage3679B, &kDOPage3681A,
                                                    &kDOPage3681B, &kDOPage3469A, &kDOPage3469B};
  return rows;
}

}  // namespace kiv::digital
