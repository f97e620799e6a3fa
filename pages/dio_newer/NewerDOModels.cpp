/*
 * Holds one constant row per DO page or DO side: its texts, the data of its channel page and the
 * function that makes that page. The function is an instance of MakeChannelPage for the model's
 * own class, which is why the sub-page headers are included here. Five rows serve standalone pages
 * and two serve the DO half of a DI/DO page. Fields a row leaves out take the struct's defaults,
 * and those it names must follow the struct's order of declaration.
 */
#include "pages/dio_newer/NewerDOModels.h"

#include "dialogs/digital/CQMR3647MB_DO.h"
#include "dialogs/digital/CQMR3647N_DO.h"
#include "dialogs/digital/CQMR3806C_DO.h"
#include "dialogs/digital/CQMR3876AA_DO.h"
#include "dialogs/digital/CQMR3876BA_DO.h"
#include "dialogs/digital/CQMR3876CA_DO.h"
#include "dialogs/digital/CQMR3876CG_DO.h"

namespace kiv::dio_newer {

namespace {
namespace newer_do_models {

using namespace kiv::digital;

// Names the normally open contact, since a relay's normally closed contact has the opposite state;
// the rows with this label also carry kContactNote.
constexpr const char* kContactState = "常开触点输出状态";
// Tells the user that clicking an icon opens its settings; the line break splits the note over two
// lines. Both DO sides use it.
constexpr const char* kClickNote = "注:点击图标\n可进行设置";
constexpr const char* kContactNote = "注释：DO输出状态为常开触点输出状态,继电器常闭触点状态与常开触点状态相反。";
}  // namespace newer_do_models
}  // namespace

// clang-format off
const SNewerDOModel kModel3806C {.caption = "QMR-3806C(16路数字量输出)",  .lampLabel = newer_do_models::kContactState, .note = newer_do_models::kContactNote, .channelPage = &kiv::digital::kDOPage3806C,  .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3806C_DO>};
// The channel data and the class in the factory are named separately, so a new or copied row has
// to change both to the same model.
const SNewerDOModel kModel3876AA{.caption = "QMR-3876AA(8路数字量输出)", .lampLabel = newer_do_models::kContactState, .note = newer_do_models::kContactNote, .channelPage = &kiv::digital::kDOPage3876AA, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3876AA_DO>};
// Uses the plain output label and no note, unlike the other standalone pages, which speak of relay
// contacts.
const SNewerDOModel kModel3876BA{.caption = "QMR-3876BA(8路数字量输出)", .lampLabel = "输出状态",    .note = nullptr,      .channelPage = &kiv::digital::kDOPage3876BA, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3876BA_DO>};
const SNewerDOModel kModel3876CA{.caption = "QMR-3876CA(8路数字量输出)", .lampLabel = newer_do_models::kContactState, .note = newer_do_models::kContactNote, .channelPage = &kiv::digital::kDOPage3876CA, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3876CA_DO>};
const SNewerDOModel kModel3876CG{.caption = "QMR-3876CG(8路数字量输出)", .lampLabel = newer_do_models::kContactState, .note = newer_do_models::kContactNote, .channelPage = &kiv::digital::kDOPage3876CG, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3876CG_DO>};
// DO sides of the DI/DO pages.
const SNewerDOModel kDOSide3647N{.caption = "DO",                         .lampLabel = "输出状态",    .note = newer_do_models::kClickNote,   .channelPage = &kiv::digital::kDOPage3647N, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3647N_DO>,
                                  .rereadAfterApply = true,
                                  .safeTimeCaption = "安全通信时间*", .safeTimeHint = "（禁用:0 使能范围:5~65535）",
                                  .safeTimeHintAfterUnit = true, .autoReadId = 1406};
// The hint tells the user that with automatic reading ticked the page keeps reading states and
// parameters after its initial load, and otherwise stops.
const SNewerDOModel kDOSide3647MB{.caption = "DO",                         .lampLabel = "输出状态",    .note = newer_do_models::kClickNote,   .channelPage = &kiv::digital::kDOPage3647MB, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3647MB_DO>,
                                  .autoReadHint = "当勾选自动读取后，界面在初始化加载后会一直读取状态及参数，否则停止读取",
                                  .anyNonzeroSwitches = true, .refillAfterFailedApply = true};
// clang-format on

}  // namespace kiv::dio_newer
