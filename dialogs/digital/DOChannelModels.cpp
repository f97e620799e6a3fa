/*
 * Defines the constant rows that describe how each DO channel sub-page differs, and hands out the
 * stand-alone ones as a list of pointers. A row names only what departs from the defaults in
 * SDOChannelPageModel, so changing a default there also changes the rows that leave that field
 * out. The extern declarations in the header give these const objects external linkage; without
 * them each would be local to this source. A new stand-alone sub-page needs a declaration, a row
 * here and an entry in DOChannelPageModels().
 */
#include "dialogs/digital/DOChannelModels.h"

namespace kiv::digital {

namespace {
namespace do_channel_models {

constexpr const char* kContactState = "常开触点输出状态";
constexpr const char* kDOState = "DO状态";
// Indexed by DOValue. It parts from the default kinds only in the last two places: PulseCount is 6
// instead of 7 and AppendCount is 7 instead of 8. Kind 7 therefore means the append count on the
// DI/DO forms but the pulse count elsewhere, and must be decoded through the page's own row.
constexpr std::array<int, kDOValues> kDIDOKinds = {0, 1, 3, 4, 5, 6, 7};
}  // namespace do_channel_models
}  // namespace

// clang-format off
const SDOChannelPageModel kDOPage3806C {.className = "CQMR3806C_DO",  .templateId = 421, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kContactState, .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3876AA{.className = "CQMR3876AA_DO", .templateId = 364, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kContactState, .showsPulseAtStart = false};
// Apart from class and template, this row differs from its 3876 neighbours only in the caption
// beside the state icon.
const SDOChannelPageModel kDOPage3876BA{.className = "CQMR3876BA_DO", .templateId = 370, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kDOState,      .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3876CA{.className = "CQMR3876CA_DO", .templateId = 410, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kContactState, .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3876CG{.className = "CQMR3876CG_DO", .templateId = 515, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kContactState, .showsPulseAtStart = false};
// DO sides of the DI/DO module pages.
const SDOChannelPageModel kDOPage3647N{.className = "CQMR3647N_DO", .templateId = 111, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kDOState,      .showsPulseAtStart = false,
                                      .showsState = true, .ids = &kDIDOPageIds, .decimalWidths = true, .kinds = do_channel_models::kDIDOKinds,
                                      .unknownModeKeepsRows = true, .clickNote = false, .legend = false};
// Matches kDOPage3647N except for class, template and the two flags at the end, which show the
// heading before any mode is known and add the separator lines.
const SDOChannelPageModel kDOPage3647MB{.className = "CQMR3647MB_DO", .templateId = 152, .modeBase = 0, .timeUnit = "ms",   .hasFrequency = true,  .stateLabel = do_channel_models::kDOState,      .showsPulseAtStart = false,
                                       .showsState = true, .ids = &kDIDOPageIds, .decimalWidths = true, .kinds = do_channel_models::kDIDOKinds,
                                       .unknownModeKeepsRows = true, .clickNote = false, .legend = false,
                                       .showsHeadingAtStart = true, .separatorLines = true};
const SDOChannelPageModel kDOPage3679A {.className = "CQMR3679A_DO",  .templateId = 358, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kContactState, .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3679B {.className = "CQMR3679B_DO",  .templateId = 373, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kDOState,      .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3681A {.className = "CQMR3681A_DO",  .templateId = 347, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kDOState,      .showsPulseAtStart = false};
const SDOChannelPageModel kDOPage3681B {.className = "CQMR3681B_DO",  .templateId = 349, .modeBase = 0, .timeUnit = "ms",    .hasFrequency = true,  .stateLabel = do_channel_models::kDOState,      .showsPulseAtStart = false};
// With modeBase 1 the module's modes are the combo row plus one, so pulse output, combo row 3, is
// mode 4 here and mode 3 on the pages with base 0. The time unit is also finer: a delay of 25
// means 2.5 ms, not 25 ms.
const SDOChannelPageModel kDOPage3469A {.className = "CDialogDO_3469A", .templateId = 318, .modeBase = 1, .timeUnit = "0.1ms", .hasFrequency = false, .stateLabel = do_channel_models::kDOState,      .showsPulseAtStart = true};
const SDOChannelPageModel kDOPage3469B {.className = "CDialogDO_3469B", .templateId = 342, .modeBase = 1, .timeUnit = "0.1ms", .hasFrequency = false, .stateLabel = do_channel_models::kDOState,      .showsPulseAtStart = true};
// clang-format on

std::span<const SDOChannelPageModel* const> DOChannelPageModels() {
  // Static because the returned span only points at this array and must stay valid after the call.
  // The two DI/DO rows are left out on purpose; code walking the list does not meet them.
  static const SDOChannelPageModel* const rows[] = {&kDOPage3806C, &kDOPage3876AA, &kDOPage3876BA, &kDOPage3876CA,
                                                    &kDOPage3876CG, &kDOPage3679A, &kDOPage3679B, &kDOPage3681A,
                                                    &kDOPage3681B, &kDOPage3469A, &kDOPage3469B};
  return rows;
}

}  // namespace kiv::digital
