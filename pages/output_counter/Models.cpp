/*
 * Holds the constant tables that describe the output and counter modules, and the small
 * conversions the pages share. A page takes its model row for control ids and behaviour switches,
 * then looks up sliders, labels and ranges by range code; lookups by code or mode give null or -1
 * when no row matches. Further functions turn codes into values and back, build log names and
 * lines, and check typed numbers. Counter settings are packed into register bytes and unpacked
 * with the same offsets, so the two directions must change together.
 */
#include "pages/output_counter/Models.h"

#include "platform/DialogBuilder.h"
#include "pages/base/CSaveFile.h"
#include "pages/base/StoredValue.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kiv::output_counter {

namespace {
namespace models {

using kiv::ao::RangeEntry;

// Positions are millionths of the unit: 20000000 stands for 20 mA and 5000000 for 5 V. Rows are
// found by range code through SliderOf, so their order carries no meaning.
const SliderSetup kTimerAoSliders[] = {
    {.rangeCode = 11, .min = 0, .max = 20000000, .lineSize = 488, .pageSize = 0, .tickStep = 1000000, .tickFrom = 1000000,
     .labels = {"0mA", "10mA", "20mA"}},
    {.rangeCode = 12, .min = 4000000, .max = 20000000, .lineSize = 488, .pageSize = 0, .tickStep = 1000000,
     .tickFrom = 1000000, .labels = {"4mA", "12mA", "20mA"}},
    {.rangeCode = 14, .min = 0, .max = 10000000, .lineSize = 488, .pageSize = 0, .tickStep = 500000, .tickFrom = 500000,
     .labels = {"0V", "5V", "10V"}},
    {.rangeCode = 13, .min = 0, .max = 5000000, .lineSize = 244, .pageSize = 0, .tickStep = 250000, .tickFrom = 250000,
     .labels = {"0V", "2.5V", "5V"}},
};

// Has the same range code as the 0 to 10 V row above but a finer line step and a page step of
// 2000000, which is 2 V. It is kept out of that table because a lookup by code would return only
// the first match.
const SliderSetup kFixedVoltageSlider = {.rangeCode = 14, .min = 0, .max = 10000000, .lineSize = 244,
                                         .pageSize = 2000000, .tickStep = 500000, .tickFrom = 500000,
                                         .labels = {"0V", "5V", "10V"}};

// From index 1 on, each entry doubles the one before: index 4 is 1.0 mA/S here, while the voltage
// list below reaches 1.0 V/S at index 5. An index therefore has to be read against the list of its
// own kind.
const char* const kCurrentSlopes[] = {"Immediate",    "0.125 mA/S",   "0.25  mA/S",   "0.5  mA/S",
                                      "1.0  mA/S",    "2.0  mA/S",    "4.0  mA/S",    "8.0  mA/S",
                                      "16.0  mA/S",   "32.0  mA/S",   "64.0  mA/S",   "128.0  mA/S",
                                      "256.0  mA/S",  "512.0  mA/S",  "1024.0  mA/S", "2048.0  mA/S"};
const char* const kVoltageSlopes[] = {"Immediate", "0.0625 V/S", "0.125 V/S", "0.25 V/S", "0.5 V/S",  "1.0 V/S",
                                      "2.0 V/S",   "4.0 V/S",    "8.0 V/S",   "16.0 V/S", "32.0 V/S", "64.0 V/S",
                                      "128.0 V/S", "256.0 V/S",  "512.0 V/S", "1024.0 V/S"};

constexpr AoKind C = AoKind::Current, V = AoKind::Voltage;

// Each row describes a straight line: zeroCode is the code that gives minimum, and steps codes
// cover span. In the 0 to 20 mA row, code 2048 is 0 mA and 4095 is 20 mA. The 4 to 20 mA row keeps
// the span of 20, so both have the same slope, and starts at 2457, the code of 4 mA in the other
// row. The offset of 10000000 matches a slider whose position 0 is -10 V.
const S3928Range k3928Ranges[] = {
    {.code = 9, .name = "-10~+10V", .minimum = -10.005, .span = 20.01, .steps = 4096, .zeroCode = 0, .rounding = 0.5,
     .low = -10, .high = 10, .limitText = "-10~10", .unit = "V", .positionOffset = 10000000,
     .slider = {.rangeCode = 9, .min = 0, .max = 20000000, .lineSize = 488, .pageSize = 0, .tickStep = 1000000,
                .tickFrom = 1000000, .labels = {"-10V", "0V", "+10V"}}},
    {.code = 11, .name = "0～20mA", .minimum = 0, .span = 20, .steps = 2047, .zeroCode = 2048, .rounding = 0,
     .low = 0, .high = 20, .limitText = "0~20", .unit = "mA", .positionOffset = 0,
     .slider = {.rangeCode = 11, .min = 0, .max = 20000000, .lineSize = 488, .pageSize = 0, .tickStep = 1000000,
                .tickFrom = 1000000, .labels = {"0mA", "10mA", "20mA"}}},
    {.code = 12, .name = "4～20mA", .minimum = 4, .span = 20, .steps = 2047, .zeroCode = 2457, .rounding = 0,
     .low = 4, .high = 20, .limitText = "4~20", .unit = "mA", .positionOffset = 0,
     .slider = {.rangeCode = 12, .min = 4000000, .max = 20000000, .lineSize = 488, .pageSize = 0, .tickStep = 1000000,
                .tickFrom = 4000000, .labels = {"4mA", "12mA", "20mA"}}},
};

}  // namespace models
}  // namespace

const std::array<models::RangeEntry, 2> kCurrentRanges = {{{"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}}};
const std::array<models::RangeEntry, 2> kVoltageRanges = {{{"0 ～ 10V", 14}, {"0 ～ 5V", 13}}};
const models::RangeEntry kFixedVoltageRange = {"0～10V", 14};

const STimerAOModel kModel3631 = {
    .caption = "QMR-3631(4路模拟量输出模块)",
    .kinds = {models::C, models::V, models::C, models::V},
    .ids = {{{1233, 1237, 1218, 1219, 1221, 1241, 1245, 1249, 1253, 1223, 1263, {1225, 1226, 1227}},
             {1234, 1238, 1349, 1362, 1366, 1242, 1246, 1250, 1254, 1126, 1264, {1228, 1384, 1383}},
             {1235, 1239, 1350, 1220, 1222, 1243, 1247, 1251, 1255, 1127, 1265, {1385, 1387, 1386}},
             {1236, 1240, 1351, 1390, 1391, 1244, 1248, 1252, 1256, 1224, 1266, {1392, 1394, 1393}}}},
    .format = "%.3f",
    .voltageRangeFixed = false,
    .fixedVoltageSlider = nullptr,
    .watchdog = {.heartbeatMs = 1257, .hostIsOk = 1258, .timeoutMs = 1259, .startStop = 1260, .reset = 1261,
                 .readStatus = 0, .status = 1418},
};

// Fills two rows of control ids where kModel3631 fills four. The fixed voltage range goes with a
// slider setup of its own; the pointer refers to a static object and stays valid for the whole
// run.
const STimerAOModel kModel3357 = {
    .caption = "QMR-3357(2路模拟量输出模块)",
    .kinds = {models::C, models::V, models::C, models::V},
    .ids = {{{1283, 1284, 1348, 1360, 1361, 1396, 1397, 1398, 1399, 1125, 1400, {1379, 1380, 1381}},
             {1285, 1286, 1362, 1373, 1374, 1401, 1402, 1403, 1404, 1128, 1405, {1382, 1383, 1384}}}},
    .format = "%.2f",
    .voltageRangeFixed = true,
    .fixedVoltageSlider = &models::kFixedVoltageSlider,
    .watchdog = {.heartbeatMs = 1417, .hostIsOk = 1416, .timeoutMs = 1005, .startStop = 1028, .reset = 1029,
                 .readStatus = 0, .status = 1418},
};

// ---- the four-output pages with worker threads ----

namespace {
namespace models {

const RangeEntry k3353CRanges[] = {{"0～20mA", 11}, {"4～20mA", 12}, {"0 ～ 22mA", 128}};
const RangeEntry k3353VRanges[] = {{"-10V ～ 10V", 9}, {"- 5V ～ 5V", 8}, {"0V ～ 10V", 14}, {"0V ～ 5V", 13}};

struct RangeLabels {
  uint32_t code;
  std::array<const char*, 3> labels;
};
// Low, middle and high label for each range code, shared by the current and the voltage module. A
// range added to either list above needs a row here, or WorkerAOLabels returns null for it.
const RangeLabels kWorkerAOLabels[] = {
    {11, {"0mA", "10mA", "20mA"}}, {12, {"4mA", "12mA", "20mA"}}, {128, {"0mA", "11mA", "22mA"}},
    {9, {"-10V", "0V", "10V"}},    {8, {"-5V", "0V", "5V"}},      {14, {"0V", "5V", "10V"}},
    {13, {"0V", "2.5V", "5V"}},
};

}  // namespace models
}  // namespace

// One range and one slope serve the whole module, so only slot 0 has control ids and the page's
// SettingChannel maps each channel to 0. With actsWhileShownOnly set, the page's Acts is false
// while the page is hidden.
const SWorkerAOModel kModel3353C = {
    .caption = "QMR-3353C(4路模拟量输出模块)",
    .channelCaptions = {"通道0 (电流通道)", "通道1 (电流通道)", "通道2 (电流通道)", "通道3 (电流通道)"},
    .csvUnit = "mA",
    .ranges = models::k3353CRanges,
    .slopes = models::kCurrentSlopes,
    .valueIds = {2578, 2579, 1348, 1349},
    .labelIds = {{{1286, 1287, 1288}, {1294, 1296, 1295}, {1308, 1310, 1309}, {1325, 1225, 1226}}},
    .rangeIds = {1274, 0, 0, 0},
    .slopeIds = {1275, 0, 0, 0},
    .watchdog = {.heartbeatMs = 1338, .hostIsOk = 1340, .timeoutMs = 1339, .startStop = 1341, .reset = 1342,
                 .readStatus = 0, .status = 1343},
    .rangePerChannel = false,
    .writesOnChange = false,
    .actsWhileShownOnly = true,
    .autoReadSwitchesHeartbeat = false,
    .followButton = false,
    .channelInStoredLogs = true,
    .readBackFailure = "获取模拟量输出值失败",
    .writeFailure = "设置模拟量输出值失败",
};

// Here each channel has its own range and slope controls, so all four id slots are filled. Acts is
// true for this model even while the page is hidden.
const SWorkerAOModel kModel3353V = {
    .caption = "QMR-3353V(4路模拟量输出模块)",
    .channelCaptions = {"通道0", "通道1 ", "通道2", "通道3"},
    .csvUnit = "V",
    .ranges = models::k3353VRanges,
    .slopes = models::kVoltageSlopes,
    .valueIds = {1277, 1290, 1305, 1322},
    .labelIds = {{{1225, 1226, 1227}, {1228, 1384, 1383}, {1385, 1387, 1386}, {1392, 1394, 1393}}},
    .rangeIds = {1274, 1455, 1457, 1459},
    .slopeIds = {1275, 1456, 1458, 1460},
    .watchdog = {.heartbeatMs = 1338, .hostIsOk = 1340, .timeoutMs = 1339, .startStop = 1341, .reset = 1342,
                 .readStatus = 0, .status = 1418},
    .rangePerChannel = true,
    .writesOnChange = true,
    .actsWhileShownOnly = false,
    .autoReadSwitchesHeartbeat = true,
    .followButton = true,
    .channelInStoredLogs = false,
    .readBackFailure = "获取模拟量输出失败",
    .writeFailure = "设置AO输出值失败",
};

// Callers must handle null. An unread range, -1 from the page's RangeCode, converts to 4294967295
// and matches no row.
const std::array<const char*, 3>* WorkerAOLabels(uint32_t rangeCode) {
  using namespace models;
  for (const RangeLabels& r : kWorkerAOLabels)
    if (r.code == rangeCode) return &r.labels;
  return nullptr;
}

// ---- the output pages made of one output panel per channel ----

const SPanelAOModel kModel3201 = {.caption = "QMR-3201(6路模拟量输出)", .groupId = 2019, .compact = false};
const SPanelAOModel kModel3905 = {.caption = "QMR-3905(16路模拟量输出)", .groupId = 2461, .compact = true};
const SPanelAOModel kModel3981 = {.caption = "QMR-3981(8路模拟量输出)", .groupId = 2461, .compact = true};

// The result points into the caller's table, so the table must outlive it. With TimerAoSliders,
// code 13 finds the last row and code 9 gives null.
const SliderSetup* SliderOf(std::span<const SliderSetup> table, uint32_t rangeCode) {
  for (const SliderSetup& s : table)
    if (s.rangeCode == rangeCode) return &s;
  return nullptr;
}

// Any kind other than Current gets the voltage list. The span only views a static array, so
// callers may keep it.
std::span<const kiv::ao::RangeEntry> RangesOf(AoKind kind) {
  using namespace models;
  return kind == AoKind::Current ? std::span<const RangeEntry>(kCurrentRanges) : std::span<const RangeEntry>(kVoltageRanges);
}

std::span<const SliderSetup> TimerAoSliders() { return models::kTimerAoSliders; }

std::span<const char* const> SlopeItems(AoKind kind) {
  using namespace models;
  return kind == AoKind::Current ? std::span<const char* const>(kCurrentSlopes) : std::span<const char* const>(kVoltageSlopes);
}

std::span<const S3928Range> Ranges3928() { return models::k3928Ranges; }

const S3928Range* Range3928(uint32_t code) {
  using namespace models;
  for (const S3928Range& r : k3928Ranges)
    if (r.code == code) return &r;
  return nullptr;
}

// Gives the row's position in the Ranges3928 order, so code 11 gives 1. Taking a signed code lets
// an unread -1 fall through to the -1 result.
int Row3928(int32_t code) {
  using namespace models;
  for (size_t i = 0; i < std::size(k3928Ranges); ++i)
    if (int32_t(k3928Ranges[i].code) == code) return int(i);
  return -1;
}

// The code becomes a double before the subtraction, so codes below zeroCode work too. Nothing is
// clamped: in the 0 to 20 mA row, code 2047 gives about -0.0098 mA.
double ValueOf3928(const S3928Range& r, int64_t code) { return (double(code) - r.zeroCode) * r.span / r.steps + r.minimum; }

// The inverse line, cut towards zero after the row's rounding is added. In the -10 to +10 V row,
// 10 V gives 4094.98 + 0.5, so 4095; in the 0 to 20 mA row, whose rounding is 0, 10 mA gives
// 3071.5 and is cut to 3071. Keeping x within the row's low and high is the caller's task.
int32_t CodeOf3928(const S3928Range& r, double x) {
  return int32_t(std::trunc((x - r.minimum) * r.steps / r.span + r.zeroCode + r.rounding));
}

// The same texts as the first twelve entries of kCurrentSlopes, so an index means the same slope
// in both; this list ends at 128 mA/S.
const std::array<const char*, 12> kSlopeItems3928 = {"Immediate",  "0.125 mA/S", "0.25  mA/S", "0.5  mA/S",
                                                     "1.0  mA/S",  "2.0  mA/S",  "4.0  mA/S",  "8.0  mA/S",
                                                     "16.0  mA/S", "32.0  mA/S", "64.0  mA/S", "128.0  mA/S"};

// Both texts are passed to one arg call, which replaces the markers in a single pass, so a percent
// sign inside limitText is not taken for a marker.
QString RefusedValueText(bool powerOn, const QString& limitText) {
  return QStringLiteral("设置失败！\r\n请重新输入与当前量程匹配的%1，%2")
      .arg(powerOn ? QStringLiteral("上电值") : QStringLiteral("安全值"), limitText);
}

// The edit is focused and selected after the message, so the next typed text replaces the refused
// value. editId must name a line edit on the page, since the pointer is used unchecked.
void RefuseOutputValue(QWidget* page, int editId, bool powerOn, const QString& limitText) {
  kiv::messageBox(page, RefusedValueText(powerOn, limitText), QString(), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
  auto* edit = kiv::itemAs<QLineEdit>(page, editId);
  edit->setFocus();
  edit->selectAll();
}

// ---- the counter pages ----

QComboBox* CounterCombo(int id, QWidget* parent, const QStringList& items) {
  // An empty combo box selects its first item as soon as items are added. This happens before the
  // caller can connect to the returned box, so the caller's handlers do not see that change.
  auto* combo = kiv::makeControl<QComboBox>(id, parent);
  combo->addItems(items);
  return combo;
}

namespace {
namespace models {

// The index is the enable code, and 0 must stay the disabled entry because ManualDoAllowed tests
// for it.
const char* const kAlarmEnables0[] = {"禁止报警", "允许报警"};
const char* const kAlarmEnables1[] = {"禁止报警", "瞬间报警", "闭锁报警"};
}  // namespace models
}  // namespace

std::span<const char* const> AlarmEnableItems(int alarmMode) {
  using namespace models;
  if (alarmMode == 1) return kAlarmEnables1;
  return kAlarmEnables0;
}

// Manual switching of an output is allowed only while the alarm that drives it is disabled. In
// alarm mode 1 the first enable governs both outputs and the second is ignored: enables 0 and 2
// allow both there, but only the first output in other modes.
std::array<bool, 2> ManualDoAllowed(int alarmMode, int enable0, int enable1) {
  if (alarmMode == 1) return {enable0 == 0, enable0 == 0};
  return {enable0 == 0, enable1 == 0};
}

// Address, day and counter are part of the name, so a new day starts a new file. Address 3 and
// counter 2 give -03-, eight date digits and CNT2.Txt after the model part.
QString CounterLogName(const QString& model, int address, const QDate& date, int counter) {
  return CSaveFile::SafeFileNamePart(model) +
         QString::asprintf("-%02d-%02d%02d%02dCNT%d.Txt", address, date.year(), date.month(), date.day(), counter);
}

// The value follows the seconds without a separator: second 07 with value 42 ends in 0742. Seconds
// take two digits, so a reader can still split them. No line end is added.
QString CounterLogLine(const QDateTime& time, uint32_t value) {
  const QDate d = time.date();
  const QTime t = time.time();
  return QString::asprintf("%d-%02d-%02d:%02d-%02d-%02d%u", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                           t.second(), value);
}

// Each entry is a first register and a register count, in the order of the offsets used for
// packing. Index 3 gives 3, 11, 22-23 and 38-39. The blocks start at 0, 8, 16 and 32, so an index
// above 7 would run into the next block.
std::array<SCounterChannelWords::Group, 4> SCounterChannelWords::Groups(int counter) {
  const int c = CounterIndex(counter);
  return {{{c, 1}, {c + 8, 1}, {16 + 2 * c, 2}, {32 + 2 * c, 2}}};
}

namespace {
namespace models {

// Writes the high byte first and drops everything above 16 bits, so 0x12345 is stored as 23 45.
void PutWord(uint8_t* at, uint32_t word) {
  at[0] = uint8_t(word >> 8);
  at[1] = uint8_t(word);
}
uint32_t WordAt(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }
// Each word still has its high byte first, so 0x12345678 is stored as 56 78 12 34. PairAt undoes
// exactly this order.
void PutPair(uint8_t* at, uint32_t value) {  // low word first
  PutWord(at, value & 0xFFFF);
  PutWord(at + 2, value >> 16);
}
uint32_t PairAt(const uint8_t* at) { return WordAt(at + 2) << 16 | WordAt(at); }
}  // namespace models
}  // namespace

SCounterChannelWords PackCounterChannel(const SCounterChannelParam& p) {
  using namespace models;
  SCounterChannelWords w;
  uint8_t* b = w.bytes.data();
  const auto& at = SCounterChannelWords::kOffsets;
  // Mode sits in bit 0, gate time in bits 3 to 5 and the threshold switch in bit 7: mode 1, gate
  // time 5 and threshold 1 give 0xA9. The masks keep an oversized value out of its neighbours, so
  // gate time 9 becomes 1. The remaining bits are written as zero.
  PutWord(b + at[0], (p.nWorkMode & 1) | (p.nGateTime & 7) << 3 | (p.nThresholdUse & 1) << 7);
  // The filter takes the low four bits and overflow bit 11, so filter 3 with overflow 1 gives
  // 0x0803.
  PutWord(b + at[1], (p.nOverflow & 1) << 11 | (p.nInputFilter & 0xF));
  PutPair(b + at[2], p.nInitValue);
  PutPair(b + at[3], p.nMaxValue);
  return w;
}

// Mirrors the packing shifts and masks: 0xA9 gives mode 1, gate time 5 and threshold 1. Bits
// outside the known fields are dropped, so unpacking and packing again clears them.
SCounterChannelParam UnpackCounterChannel(const SCounterChannelWords& w) {
  using namespace models;
  const uint8_t* b = w.bytes.data();
  const auto& at = SCounterChannelWords::kOffsets;
  const uint32_t config = WordAt(b + at[0]), filter = WordAt(b + at[1]);
  SCounterChannelParam p;
  p.nWorkMode = config & 1;
  p.nGateTime = (config >> 3) & 7;
  p.nThresholdUse = (config >> 7) & 1;
  p.nInputFilter = filter & 0xF;
  p.nOverflow = (filter >> 11) & 1;
  p.nInitValue = PairAt(b + at[2]);
  p.nMaxValue = PairAt(b + at[3]);
  return p;
}

// A counter takes two registers, or four bytes, so index 2 starts at byte 8. The index is not
// checked against the array here.
uint32_t CountOf(const std::array<uint8_t, 2 * k3765CountRegisters>& bytes, int counter) {
  using namespace models;
  return PairAt(bytes.data() + 4 * CounterIndex(counter));
}

// Runs two checks in turn: the text must be an integer, then it must pass the stored-value check
// for a register pair. An empty result means the input was refused, so the caller must not write
// anything.
std::optional<uint32_t> CheckUnsignedItem(QWidget* dlg, int id) {
  const QString text = kiv::itemText(dlg, id);
  if (!kiv::TypedInteger(text)) {
    kiv::messageBox(dlg, QStringLiteral("请输入一个正整数。"), QStringLiteral("Kiv"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    return std::nullopt;
  }
  const std::optional<int64_t> value = kiv::CheckStoredValue(dlg, text, kiv::kRegisterPair);
  if (!value) return std::nullopt;
  // The check works on a 64-bit number, and narrowing to 32 bits comes only after it has passed.
  return uint32_t(*value);
}

// Indexes 0 to 3 place the point from the ones digit up to the thousands digit; index 4 means no
// decimal point.
const std::array<const char*, 5> kDecimalPointItems = {"小数点在个位", "小数点在十位", "小数点在百位", "小数点在千位",
                                                       "无小数点"};

// ---- the four-input, one-DI, one-DO page ----

namespace {
namespace models {

using kiv::one_template::ReadCall;
using kiv::one_template::SRangeItem;
using kiv::one_template::ValueFormat;

constexpr SRangeItem k3437Ranges[] = {
    {"0 ～ 5V", 13}, {"0 ～ 2.5V", 15}, {"1 ～ 5V", 130}, {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}};

// No mask combines the counter and frequency bits, which ReadInputSide depends on because both
// fill the same value. The rows are positional, so reordering the struct's members would change
// their meaning.
constexpr SDIModeRow kDIModes[] = {
    {1, false, true, SDIModeRow::ByFilter, false, nullptr, kReadFilter | kReadWidths, 0},
    {2, true, false, SDIModeRow::Off, false, "清除锁存", kReadLatch, kReadLatch},
    {3, true, false, SDIModeRow::Off, false, "清除锁存", kReadLatch, kReadLatch},
    {4, false, true, SDIModeRow::On, true, "清除计数值", kReadFilter | kReadWidths | kReadCounter,
     kReadCounter | kReadOverflow},
    {5, false, false, SDIModeRow::Off, true, nullptr, kReadFrequency, kReadFrequency},
};
// Modes 2 and 3 each carry one delay bit, never both, since ReadOutputSide keeps a single delay.
// Mode 1 has an empty mask and adds no reads to the three states.
constexpr SDOModeRow kDOModes[] = {
    {1, false, false, 0}, {2, true, false, kReadDelayLH}, {3, true, false, kReadDelayHL}, {4, false, true, kReadPulses}};
}  // namespace models
}  // namespace

// Template 240: no safe time, readings fail silently, 12-bit codes, range 15 capped at 2047.
const kiv::one_template::SOneTemplateModel kModel3437AI = {
    .caption = "",
    .ids = {.interval = 1349, .start = 1352, .stop = 1353, .safeTime = 0, .setSafeTime = 0, .aiFrame = 1745,
            .waveFrame = 1746, .recorderFrame = 1765, .caption = 1763},
    .read = models::ReadCall::AveragingInt, .format = models::ValueFormat::Three, .ranges = models::k3437Ranges,
    .readFailure = nullptr, .noPortBox = false, .intervalHint = false, .joinOnStop = true,
    .safeTime = false, .settingsFrame = 1764, .cappedRange = 15, .cappedCode = 2047, .panelReadsLater = true,
    .firstIntervalMs = 1000, .stopAlwaysEnabled = true};

// Null for a mode without a row, including 0, which the side structs use for no mode.
const SDIModeRow* DIModeRow(int mode) {
  using namespace models;
  for (const SDIModeRow& r : kDIModes)
    if (r.mode == mode) return &r;
  return nullptr;
}

const SDOModeRow* DOModeRow(int mode) {
  using namespace models;
  for (const SDOModeRow& r : kDOModes)
    if (r.mode == mode) return &r;
  return nullptr;
}

}  // namespace kiv::output_counter
