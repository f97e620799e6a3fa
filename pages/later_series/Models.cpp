/*
 * Constant tables that set up shared page code for single modules: texts, control ids, range lists
 * and the dialog class a page makes per channel. No logic runs here; a page is handed its row and
 * behaves by the row's fields. The id lists in the unnamed namespaces have static storage, so a
 * row that refers to one stays valid for the whole run. Including the header matters for linkage
 * too: a namespace-scope const is internal to its file unless an extern declaration, as there,
 * comes first.
 */
#include "pages/later_series/Models.h"

#include "dialogs/digital/CDialogDO_3469A.h"
#include "dialogs/digital/CDialogDO_3469B.h"
#include "dialogs/digital/CQMR3679A_DO.h"
#include "dialogs/digital/CQMR3679B_DO.h"
#include "dialogs/digital/CQMR3681A_DO.h"
#include "dialogs/digital/CQMR3681B_DO.h"

namespace kiv::later_series {

namespace {
namespace models {

using namespace kiv::digital;

constexpr const char* kStates = "输出状态";
// Tells the user that the state shown is the normally open contact's and that the normally closed
// one is its opposite: shown on, the normally closed contact is open. Set row by row, not by
// suffix: 3679A, 3681A and 3549A carry it, 3469A does not.
constexpr const char* kContactNote = "DO输出状态为常开触点输出状态,继电器常闭触点状态与常开触点状态相反。";
}  // namespace models
}  // namespace

// clang-format off
const kiv::digital::SNewerDOModel kModel3469A{.caption = "QMR-3469A(16路数字量输出)", .lampLabel = models::kStates, .note = nullptr,      .channelPage = &kiv::digital::kDOPage3469A, .makeChannelPage = &kiv::digital::MakeChannelPage<CDialogDO_3469A>, .calls = &kiv::digital::kAddressedCalls, .maskUpperCase = false};
// channelPage and makeChannelPage must be of the same board, since one describes the channel page
// and the other makes its class. The two 3469 rows name their call set; the rows below leave
// .calls out and so get the struct's default.
const kiv::digital::SNewerDOModel kModel3469B{.caption = "QMR-3469B(16路数字量输出)", .lampLabel = models::kStates, .note = nullptr,      .channelPage = &kiv::digital::kDOPage3469B, .makeChannelPage = &kiv::digital::MakeChannelPage<CDialogDO_3469B>, .calls = &kiv::digital::kAddressedCalls, .maskUpperCase = false};
// The two 3679 rows set their own first lamp id, 2555 here and 2575 for the B model; the rows that
// leave firstLamp out take the struct's default.
const kiv::digital::SNewerDOModel kModel3679A{.caption = "QMR-3679A(2路数字量输出)",  .lampLabel = models::kStates, .note = models::kContactNote, .channelPage = &kiv::digital::kDOPage3679A, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3679A_DO>, .firstLamp = 2555, .maskUpperCase = false, .hexNote = true};
const kiv::digital::SNewerDOModel kModel3679B{.caption = "QMR-3679B(2路数字量输出)",  .lampLabel = models::kStates, .note = nullptr,      .channelPage = &kiv::digital::kDOPage3679B, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3679B_DO>, .firstLamp = 2575, .maskUpperCase = false, .hexNote = true};
const kiv::digital::SNewerDOModel kModel3681A{.caption = "QMR-3681A(4路数字量输出)",  .lampLabel = models::kStates, .note = models::kContactNote, .channelPage = &kiv::digital::kDOPage3681A, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3681A_DO>, .maskUpperCase = false};
const kiv::digital::SNewerDOModel kModel3681B{.caption = "QMR-3681B(4路数字量输出)",  .lampLabel = models::kStates, .note = nullptr,      .channelPage = &kiv::digital::kDOPage3681B, .makeChannelPage = &kiv::digital::MakeChannelPage<CQMR3681B_DO>, .maskUpperCase = false};
// clang-format on

const SListTabModel kModel3549A{.caption = "QMR-3549A(16路DO输出,16路DI输入)", .note = models::kContactNote};
const SListTabModel kModel3549B{.caption = "QMR-3549B(16路DO输出,16路DI输入)", .note = nullptr};
const SListTabModel kModel3549C{.caption = "QMR-3549C(16路DO输出,16路DI输入)", .note = nullptr};

namespace {
namespace models {

// Four parallel lists with the channel as index, so they must keep the same length and order.
// Channel 3, for example, has label 1183, description 1184, state 1226 and switch 1371; because of
// the gap in the switch ids, 1367 + channel is right only for channels 0 to 2.
constexpr int kRelayLabels[] = {1177, 1179, 1181, 1183, 1185, 1187, 1189, 1191};
constexpr int kRelayDescriptions[] = {1178, 1180, 1182, 1184, 1186, 1188, 1190, 1192};
constexpr int kRelayStates[] = {1223, 1224, 1225, 1226, 1227, 1228, 1229, 1230};
constexpr int kRelaySwitches[] = {1367, 1368, 1369, 1371, 1372, 1373, 1374, 1375};  // 1370 is not used
// Suffix, two texts and a flag for each variant; the flag is true for the DY entry alone.
constexpr kiv::RelayVariant kRelayVariants[] = {
    {kiv::kDYSuffix, "QMR-3312DY", "QMR-3312DY (8路继电器输出)", true},
    {0, "QMR-3312D", "QMR-3312D (8路继电器输出)", false},
};
}  // namespace models
}  // namespace

// %1 in the label format is Qt's placeholder for an inserted value. The note here is a text of its
// own, so a change to kContactNote does not reach this page.
const kiv::dio::OutputRows kRelays3312 = {
    .hexDigits = 2, .labelIds = models::kRelayLabels, .descriptionIds = models::kRelayDescriptions,
    .stateIds = models::kRelayStates, .switchIds = models::kRelaySwitches, .labelFormat = "DO[%1]",
    .description = "继电器常开触点状态", .note = "注释:继电器常闭触点状态与常开触点状态相反"};
// A span does not own its elements; it stays valid because the array above is static. Its length
// follows the array, so a new variant needs no count changed.
const std::span<const kiv::RelayVariant> kVariants3312 = models::kRelayVariants;

const kiv::tc_input::STcInputModel kModelE3721N = {.ranges = kiv::tc_input::kThermocoupleRanges,
                                                   .adcRate = true};

namespace {
namespace models {

// The number beside a text does not follow from its place in the list: the second entry has 130,
// the third 15. Keep each pair together when adding or moving ranges.
constexpr kiv::one_template::SRangeItem kRanges339D[] = {
    {"0 ~ 5V", 13}, {"1 ~ 5V", 130}, {"0 ~ 2.5V", 15}, {"0 ~ 20mA", 11}, {"4 ~ 20mA", 12}};
constexpr int kRelayLabels339D[] = {2067, 2068, 2069, 2070};
constexpr int kRelayDescriptions339D[] = {2071, 2072, 2073, 2074};
constexpr int kRelayStates339D[] = {2075, 2076, 2077, 2078};
constexpr int kRelaySwitches339D[] = {2196, 2197, 2198, 2199};
}  // namespace models
}  // namespace

// Designated initialisers must stay in the order in which the struct declares its fields, or the
// row does not compile. caption and shownCaption hold the same text in two literals, so a new
// wording has to go into both.
const kiv::one_template::SOneTemplateModel kModel339D{
    .caption = "QMR339D(4路模拟量输入,4路数字量输入,4路继电器输出)",
    .shownCaption = "QMR339D(4路模拟量输入,4路数字量输入,4路继电器输出)",
    .ids = {2095, 2094, 2093, 2111, 2110, 2090, 2091, 2092, 2089}, .waveRawMax = 4095,
    .fullScale = 4095, .read = kiv::one_template::ReadCall::AveragingInt,
    .format = kiv::one_template::ValueFormat::TwoForCurrent, .ranges = models::kRanges339D, .curveFollowsChannel = true,
    .lockEnableAll = true,
    .intervalHint = false, .startPassOnWorker = true};
// hexDigits is set by hand and does not follow from the number of relays: four relays have 4 here,
// the eight of kRelays3312 have 2.
const kiv::dio::OutputRows kRelays339D = {
    .hexDigits = 4, .labelIds = models::kRelayLabels339D, .descriptionIds = models::kRelayDescriptions339D,
    .stateIds = models::kRelayStates339D, .switchIds = models::kRelaySwitches339D, .labelFormat = "DO[%1]",
    .description = "继电器输出", .switchHeading = ""};

}  // namespace kiv::later_series
