/*
 * Holds one constant record per output module, from which a page takes its texts, control ids and
 * mask width. The index into an id table is the output number counted from 0, so the label,
 * description, state and switch tables must keep the same order. The records are const yet visible
 * to other sources because the header included here declares them extern first.
 */
#include "pages/dio_older/OlderDOModels.h"

namespace kiv::dio {

namespace {
namespace older_do_models {

// Sixteen rows in two blocks of eight: ids run on in the first block, every other id in the second.
constexpr std::array<int, kMaxOutputs> kLabels16 = {1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026,
                                                    1086, 1088, 1090, 1092, 1094, 1096, 1098, 1100};
// In the second block these odd ids interleave with the even label ids: output 8 has label 1086
// and description 1087.
constexpr std::array<int, kMaxOutputs> kDescriptions16 = {1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034,
                                                          1087, 1089, 1091, 1093, 1095, 1097, 1099, 1101};
constexpr std::array<int, kMaxOutputs> kStates16 = {1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042,
                                                    1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109};
// 1370 is not used.
constexpr std::array<int, kMaxOutputs> kSwitches16 = {1367, 1368, 1369, 1371, 1372, 1373, 1374, 1375,
                                                      1376, 1377, 1378, 1379, 1380, 1381, 1382, 1383};
}  // namespace older_do_models
}  // namespace

// Four hex digits carry 16 mask bits, one per output. Of the four records, this one alone sets
// hasSafeTime.
const SOlderDOModel kModel3401 = {
    .caption = "QMR-3401D(16路隔离集电极开路输出)", .captionId = ids::kCaption,
    .labelFormat = "DO%1", .description = "数字量输出", .hexDigits = 4, .labelIds = older_do_models::kLabels16,
    .descriptionIds = older_do_models::kDescriptions16, .stateIds = older_do_models::kStates16, .switchIds = older_do_models::kSwitches16, .hasSafeTime = true,
    .statusReadFailure = "读取看门狗状态失败"};

const SOlderDOModel kModel3604 = {
    .caption = "QMR-3604D(16路开关量)", .labelFormat = "OUT%1",
    .description = "开关量输出", .hexDigits = 4, .labelIds = older_do_models::kLabels16, .descriptionIds = older_do_models::kDescriptions16,
    .stateIds = older_do_models::kStates16, .switchIds = older_do_models::kSwitches16, .statusReadFailure = "读取看门狗状态失败"};

// Only seven ids are given per table; the remaining array entries become 0 and stand for no
// output, so loops must stop at the module's channel count. Two hex digits leave the eighth mask
// bit without an output.
const SOlderDOModel kModel3186 = {
    .caption = "QMR-3186D(7路继电器输出)", .labelFormat = "DO[%1]",
    .description = "继电器输出", .hexDigits = 2,
    .labelIds = {1055, 1056, 1057, 1058, 1059, 1060, 1061},
    .descriptionIds = {1062, 1063, 1064, 1065, 1066, 1067, 1068},
    .stateIds = {1069, 1070, 1071, 1072, 1073, 1074, 1075},
    .switchIds = {1367, 1368, 1369, 1371, 1372, 1373, 1374},
    .statusReadFailure = "取得看门狗状态失败", .startupTripModel = "QMR-3186"};

// The ids equal the first eight of the 16-output tables but are written out, so a change there has
// to be repeated here.
const SOlderDOModel kModel3876 = {
    .caption = "QMR-3876D(8路继电器输出)", .captionId = ids::kCaption,
    .labelFormat = "DO[%1]", .description = "继电器常开触点状态", .hexDigits = 2,
    .labelIds = {1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026},
    .descriptionIds = {1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034},
    .stateIds = {1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042},
    .switchIds = {1367, 1368, 1369, 1371, 1372, 1373, 1374, 1375},
    .statusReadFailure = "取得看门狗状态失败", .note = "注释:继电器常闭触点状态与常开触点状态相反"};

}  // namespace kiv::dio
