/*
 * Pairs a DI side with a DO side for each of the two joined pages; the rows hold addresses, not
 * copies.
 */
#include "pages/dio_newer/DIDOModels.h"

namespace kiv::dio_newer {

// clang-format off
const SDIDOModel kModel3647N {.caption = "QMR-3647N(8路数字量输入,8路数字量输出)",  .diSide = &kDISide3647N,  .doSide = &kDOSide3647N,  .autoReadFinishesReaders = false};
const SDIDOModel kModel3647MB{.caption = "QMR-3647MB(8路数字量输入,8路数字量输出)", .diSide = &kDISide3647MB, .doSide = &kDOSide3647MB, .autoReadFinishesReaders = true};
// clang-format on

}  // namespace kiv::dio_newer
