/*
 * Describes two combined pages whose inputs a read thread refreshes, and the relay rows of the DI
 * and relay page. Entry i of an id list belongs to input or output i, so the lists of one record
 * must keep the same order. The output lists refer to the constant arrays below, whose static
 * storage keeps them valid for as long as the records are used.
 */
#include "pages/dio_older/OlderThreadModels.h"

namespace kiv::dio {

namespace {
namespace older_thread_models {

using thread_ids::Run;

// The numbering changes direction: labels fall in both halves, while descriptions and states fall
// in the first half and rise in the second. Output 4 thus has label 1531, description 1524 and
// state 1520, which a single Run could not produce.
constexpr int kOut3647Labels[] = {1547, 1546, 1545, 1544, 1531, 1530, 1529, 1528};
constexpr int kOut3647Descriptions[] = {1543, 1542, 1541, 1540, 1524, 1525, 1526, 1527};
constexpr int kOut3647States[] = {1539, 1538, 1537, 1536, 1520, 1521, 1522, 1523};
// Shared by three records: the relays take the first 3 ids (2316 to 2318) and the five-output page
// the first 5, so a change here reaches them all.
constexpr int kOut3647Switches[] = {2316, 2317, 2318, 2319, 2320, 2321, 2322, 2323};
// Labels and descriptions alternate: output 2 has label 1181 and description 1182.
constexpr int kOut3403Labels[] = {1177, 1179, 1181, 1183, 1185};
constexpr int kOut3403Descriptions[] = {1178, 1180, 1182, 1184, 1186};
constexpr int kOut3403States[] = {1223, 1224, 1225, 1226, 1227};
constexpr int kRelay3749Labels[] = {1151, 1152, 1153};
constexpr int kRelay3749Descriptions[] = {1147, 1148, 1149};
constexpr int kRelay3749States[] = {1143, 1144, 1145};
}  // namespace older_thread_models
}  // namespace

const OutputRows kRelays3749 = {.hexDigits = 2, .labelIds = older_thread_models::kRelay3749Labels,
                                .descriptionIds = older_thread_models::kRelay3749Descriptions, .stateIds = older_thread_models::kRelay3749States,
                                .switchIds = std::span(older_thread_models::kOut3647Switches).first(3), .labelFormat = "DO[%1]",
                                .description = "继电器输出", .descriptionWidth = 56, .maskBlocks = true};

// Run with step -1 counts down: descriptions go from 1491 for input 0 to 1484 for input 7, clear
// buttons from 1515 to 1508. The value ids wrap round, so 1492 belongs to the last input.
const SThreadDIDOModel kThread3647 = {
    .di = {.caption = "QMR-3647D(8路数字量输入,8路数字量输出)",
           .labelIds = older_thread_models::Run(1476, 8), .modeComboIds = older_thread_models::Run(1090, 8), .descriptionIds = older_thread_models::Run(1491, 8, -1),
           .valueIds = {1493, 1494, 1495, 1496, 1497, 1498, 1499, 1492},
           .lampIds = {2315, 2324, 2325, 2326, 2327, 2328, 2329, 2330}, .startIds = older_thread_models::Run(1500, 8),
           .clearIds = older_thread_models::Run(1515, 8, -1), .initValueIds = thread_ids::kInitValues, .setInitIds = thread_ids::kSetInits,
           .startLocksInitEdit = false, .modeChange = {.changeClearsLatch = true, .changeGreysLamp = true}},
    .out = {.hexDigits = 2, .labelIds = older_thread_models::kOut3647Labels, .descriptionIds = older_thread_models::kOut3647Descriptions,
            .stateIds = older_thread_models::kOut3647States, .switchIds = older_thread_models::kOut3647Switches, .labelFormat = "DO[%1]",
            .description = "数字量输出", .blockRows = 4, .descriptionWidth = 56, .plainMaskLabels = true}};

// Run with step 3 interleaves label, description and value: input 2 has 1135, 1136 and 1137.
// Starts(4) gives 1028, 1060, 1062, 1064 and Clears(4) gives 1089, 1029, 1061, 1063.
const SThreadDIDOModel kThread3403 = {
    .di = {.caption = "QMR-3403D(4路数字量输入,5路数字量输出)",
           .labelIds = older_thread_models::Run(1129, 4, 3), .modeComboIds = older_thread_models::Run(1090, 4), .descriptionIds = older_thread_models::Run(1130, 4, 3),
           .valueIds = older_thread_models::Run(1131, 4, 3), .lampIds = {2315, 2324, 2325, 2326}, .startIds = thread_ids::Starts(4),
           .clearIds = thread_ids::Clears(4), .initValueIds = thread_ids::kInitValues,
           .setInitIds = thread_ids::kSetInits, .startLocksInitEdit = false, .initReadBack = false,
           .modeChange = {.changeClearsLatch = true, .changeGreysLamp = true}},
    .out = {.hexDigits = 2, .labelIds = older_thread_models::kOut3403Labels, .descriptionIds = older_thread_models::kOut3403Descriptions,
            .stateIds = older_thread_models::kOut3403States, .switchIds = std::span(older_thread_models::kOut3647Switches).first(5), .labelFormat = "DO[%1]",
            .description = "数字量输出", .blockRows = 4, .descriptionWidth = 56, .plainMaskLabels = true},
    .autoRead = true, .inputPauseMs = 50, .outputPauseMs = 100};

}  // namespace kiv::dio
