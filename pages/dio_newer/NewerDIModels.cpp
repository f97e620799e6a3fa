/*
 * Describes the DI pages and their channel sub-pages as constant rows. Each page row points to its
 * channel row, whose kinds array maps a DIValue to that form's own message kind. The array is
 * positional, so its entries must stay in the order of the enum.
 */
#include "pages/dio_newer/NewerDIModels.h"

namespace kiv::dio_newer {

// clang-format off
//                                                                                        Mode State Rev Filt Low High Init Cnt Ovf Latch Freq
const SDIChannelModel kDIChannel3958N{.className = "CQMR3958N_DI", .templateId = 122, .hasFilter = true,  .baseTooltip = false, .kinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                       .hasLegend = true};
// With no filter or width rows the numbers close up: CountInit is kind 3 here but 6 in the other
// forms, and Frequency is 7 instead of 10. Kind numbers therefore cannot be shared between forms.
const SDIChannelModel kDIChannel3647N{.className = "CQMR3647N_DI", .templateId = 147, .hasFilter = false, .baseTooltip = true,  .kinds = {0, 1, 2, kNoKind, kNoKind, kNoKind, 3, 4, 5, 6, 7}};
const SDIChannelModel kDIChannel3647MB{.className = "CQMR3647MB_DI", .templateId = 151, .hasFilter = true,  .baseTooltip = false, .kinds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                       .widthUnit = "ms", .separatorLines = true};

// This input page stands alone, so ownSettings keeps its default of true.
const SNewerDIModel kModel3958N{.caption = "QMR3958N(16路数字量输入)", .channelPage = &kDIChannel3958N,
                                .pollPauseMs = 500, .clearCountFailure = "清除计数值失败!",
                                .readerOverflowFailure = "获取计数器溢出状态失败!"};
const SNewerDIModel kDISide3647N{.caption = "DI", .channelPage = &kDIChannel3647N,
                                .pollPauseMs = 100, .clearCountFailure = "清除计数器失败!",
                                .readerOverflowFailure = "获取计数器溢出标志失败!", .ownSettings = false};
const SNewerDIModel kDISide3647MB{.caption = "DI", .channelPage = &kDIChannel3647MB,
                                 .pollPauseMs = 100, .clearCountFailure = "清除计数值失败!",
                                 .readerOverflowFailure = "获取计数器溢出状态失败!", .ownSettings = false, .readsClearedCount = true};
// clang-format on

}  // namespace kiv::dio_newer
