#pragma once
// The output pages as data: the two timer-polled output modules as rows (channel kinds, number
// format, fixed voltage range, control numbers), the slider set-up of each output range, and the
// control numbers and range placements of the four-output, four-input module; the counter pages'
// control numbers, timers and register packing.
#include "dialogs/analog/CDialogDA.h"
#include "dialogs/analog/OneTemplateModel.h"
#include "pages/family_bases/OlderWatchdog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class QComboBox;
class QDate;
class QDateTime;
class QWidget;

namespace kiv::output_counter {

constexpr int kMaxAoChannels = 4;
constexpr int kPositionScale = 1000000;  // slider positions per unit (1 = 1 nA or 1 uV)

// Slider of one output range: positions, steps, ticks and the minimum, middle and maximum labels.
struct SliderSetup {
  uint32_t rangeCode;
  int min, max;
  int lineSize;
  int pageSize;  // 0: none given, a fifth of the range
  int tickStep;
  int tickFrom;
  std::array<const char*, 3> labels;
};
// The set-up of a range code, or null for a code without one.
const SliderSetup* SliderOf(std::span<const SliderSetup> table, uint32_t rangeCode);

// ---- the timer-polled output pages ----

enum class AoKind { Current, Voltage };

struct SAoChannelIds {
  int slider, value, readBack, range, slope;
  int powerOnShown, powerOnSet, safeShown, safeSet;
  int setPowerOn, setSafe;
  std::array<int, 3> labels;
};

// The output count comes from the factory row the page is made with.
struct STimerAOModel {
  const char* caption;  // outer group box 1291
  std::array<AoKind, kMaxAoChannels> kinds;
  std::array<SAoChannelIds, kMaxAoChannels> ids;
  const char* format;            // every value text
  bool voltageRangeFixed;        // the voltage channel is 0~10 V: never read or written
  const SliderSetup* fixedVoltageSlider;  // its slider (null: by range)
  kiv::WatchdogControls watchdog;
};

extern const STimerAOModel kModel3631;
extern const STimerAOModel kModel3357;

// Range rows of the combos: current channels, voltage channels, the fixed voltage range.
extern const std::array<kiv::ao::RangeEntry, 2> kCurrentRanges;
extern const std::array<kiv::ao::RangeEntry, 2> kVoltageRanges;
extern const kiv::ao::RangeEntry kFixedVoltageRange;
std::span<const kiv::ao::RangeEntry> RangesOf(AoKind kind);
// Sliders by range of these pages.
std::span<const SliderSetup> TimerAoSliders();
// Slope combo items by kind (the index is the module's slope code).
std::span<const char* const> SlopeItems(AoKind kind);

// Window timers: read-back, heartbeat, watchdog status.
constexpr unsigned kReadBackTimer = 1;
constexpr unsigned kHeartbeatTimer = 2;
constexpr unsigned kStatusTimer = 3;
constexpr unsigned kReadBackMs = 1000;

// ---- the four-output, four-input page ----

namespace ids3928 {
constexpr int kCaption = 1291;
constexpr int kSlope = 1668;
constexpr int kSafeTime = 1354;
constexpr int kSetSafeTime = 1352;
constexpr int kGetSafeTime = 1353;
constexpr std::array<int, 4> kOutputGroups = {1344, 1345, 1346, 1347};
constexpr std::array<int, 4> kRange = {1611, 1612, 1613, 1614};
constexpr std::array<int, 4> kSlider = {1635, 1636, 1637, 1638};
constexpr std::array<int, 4> kValue = {1639, 1640, 1641, 1642};
constexpr std::array<int, 4> kReadBack = {1643, 1644, 1645, 1646};
constexpr std::array<int, 4> kPowerOnShown = {1647, 1648, 1649, 1650};
constexpr std::array<int, 4> kPowerOnSet = {1651, 1652, 1653, 1654};
constexpr std::array<int, 4> kSafeShown = {1655, 1656, 1657, 1658};
constexpr std::array<int, 4> kSafeSet = {1659, 1660, 1661, 1662};
constexpr std::array<int, 4> kSetPowerOn = {1619, 1620, 1621, 1622};
constexpr std::array<int, 4> kGetPowerOn = {1623, 1624, 1625, 1626};
constexpr std::array<int, 4> kSetSafe = {1627, 1628, 1629, 1630};
constexpr std::array<int, 4> kGetSafe = {1631, 1632, 1633, 1634};
constexpr std::array<std::array<int, 3>, 4> kLabels = {{{1286, 1287, 1288}, {1294, 1296, 1295}, {1308, 1310, 1309}, {1325, 1225, 1226}}};
constexpr std::array<std::array<int, 6>, 4> kUnits = {{{1667, 1673, 1674, 1675, 1676, 1677},
                                                       {1678, 1679, 1680, 1681, 1682, 1683},
                                                       {1684, 1685, 1686, 1687, 1688, 1689},
                                                       {1690, 1691, 1692, 1693, 1694, 1695}}};
constexpr std::array<int, 4> kInputGroups = {1348, 1349, 1350, 1351};
constexpr std::array<int, 4> kLamp = {2310, 2311, 2312, 2313};
constexpr std::array<int, 4> kSafeEnable = {1398, 1399, 1400, 1401};
}  // namespace ids3928

// One range of the four-output module: its codes placed as value = (code - zeroCode) * span /
// steps + minimum; code = trunc((x - minimum) * steps / span + zeroCode + rounding).
struct S3928Range {
  uint32_t code;
  const char* name;  // combo item
  double minimum, span, steps, zeroCode, rounding;
  double low, high;        // the values a user may set
  const char* limitText;   // "4~20" in the refusal box
  const char* unit;
  int positionOffset;      // slider position = x * 1e6 + offset
  SliderSetup slider;
};
std::span<const S3928Range> Ranges3928();
const S3928Range* Range3928(uint32_t code);
// The combo row of a range code, or -1.
int Row3928(int32_t code);
double ValueOf3928(const S3928Range& r, int64_t code);
int32_t CodeOf3928(const S3928Range& r, double x);
extern const std::array<const char*, 12> kSlopeItems3928;

constexpr unsigned k3928ReadBackTimer = 1, k3928InputTimer = 2;
constexpr unsigned k3928ReadBackMs = 2000, k3928InputMs = 1500;

// ---- the four-output pages with worker threads ----

namespace idsWorkerAO {
constexpr int kCaption = 1291;
constexpr int kRecorderFrame = 1749;
constexpr int kAutoRead = 1398;
constexpr int kFollowChannel0 = 2365;
constexpr std::array<int, 4> kSlider = {1276, 1285, 1304, 1321};
constexpr std::array<int, 4> kReadBack = {1278, 1292, 1306, 1323};
constexpr std::array<int, 4> kPowerOnShown = {1279, 1297, 1311, 1328};
constexpr std::array<int, 4> kPowerOnSet = {1280, 1298, 1312, 1329};
constexpr std::array<int, 4> kSafeShown = {1282, 1299, 1313, 1330};
constexpr std::array<int, 4> kSafeSet = {1283, 1300, 1314, 1331};
constexpr std::array<int, 4> kSetPowerOn = {1281, 1301, 1315, 1332};
constexpr std::array<int, 4> kSetSafe = {1284, 1302, 1316, 1333};
}  // namespace idsWorkerAO

// What differs between the current and the voltage module of the worker-thread output pages.
struct SWorkerAOModel {
  const char* caption;  // outer group box 1291
  std::array<const char*, 4> channelCaptions;
  const char* csvUnit;  // "AI%d(<unit>)" in the CSV header
  std::span<const kiv::ao::RangeEntry> ranges;  // combo rows: the index is the row
  std::span<const char* const> slopes;          // the index is the slope code
  std::array<int, 4> valueIds;
  std::array<std::array<int, 3>, 4> labelIds;   // slider minimum, middle, maximum
  std::array<int, 4> rangeIds, slopeIds;        // one module-wide pair: only [0]
  kiv::WatchdogControls watchdog;
  bool rangePerChannel;      // else one range and slope for the module, written with channel 0; a
                             // range change rewrites each output under the new range
  bool writesOnChange;       // the value edit writes at every change (else on Enter, clamped)
  bool actsWhileShownOnly;   // the handlers act only while the page is shown
  bool autoReadSwitchesHeartbeat;  // the auto-read box also starts and stops the heartbeat timer
  bool followButton;         // "跟随0通道量程"
  bool channelInStoredLogs;  // "设置%d通道上电值成功" (else "设置上电值成功")
  const char* readBackFailure;
  const char* writeFailure;
};
extern const SWorkerAOModel kModel3353C;
extern const SWorkerAOModel kModel3353V;
// Slider labels of a range code of these pages; null for a code without them.
const std::array<const char*, 3>* WorkerAOLabels(uint32_t rangeCode);

constexpr unsigned kHeartbeatTimer0 = 0;  // the heartbeat of the worker-thread output pages
constexpr unsigned kUnusedStatusTimer = 9;  // their read-back worker polls the status
constexpr int kWorkerReadBackMs = 1000;
constexpr int kFollowRangeRegister = 272;   // ranges of the four voltage outputs

// ---- the output pages made of one output panel per channel ----

namespace idsPanelAO {
constexpr int kPowerOnSafe = 1351;
constexpr int kSafeComm = 1352;
constexpr int kAutoRead = 1398;
constexpr int kPeriod = 1282;
constexpr int kRangeFollow = 2365;
constexpr int kValueFollow = 2366;
}  // namespace idsPanelAO

// The output count and the device type (by which the settings windows pick their registers) come
// from the factory row the page is made with.
struct SPanelAOModel {
  const char* caption;
  int groupId;
  bool compact;          // compact panels in two columns, with the two follow buttons
};
extern const SPanelAOModel kModel3201;
extern const SPanelAOModel kModel3905;
extern const SPanelAOModel kModel3981;
constexpr int kPanelReadBackMs = 1000;
constexpr int kPanelShowThrottleMs = 100;

// "设置失败！\r\n请重新输入与当前量程匹配的上电值，0~20" (safe: "安全值").
QString RefusedValueText(bool powerOn, const QString& limitText);
// The refusal: the box, then the focus on the edit with its whole text selected.
void RefuseOutputValue(QWidget* page, int editId, bool powerOn, const QString& limitText);


// ---- the two-counter page ----

// A numbered drop-down list with its rows (the counter pages' combos).
QComboBox* CounterCombo(int id, QWidget* parent, const QStringList& items);

namespace ids3926 {
constexpr int kCaption = 1291;
constexpr int kTab = 2195;
constexpr std::array<int, 2> kValue = {1369, 1376};
constexpr std::array<int, 2> kStart = {1351, 1370};
constexpr std::array<int, 2> kClear = {1352, 1372};
constexpr std::array<int, 2> kSaveLog = {1354, 1371};
constexpr int kLedChannel = 1395;
constexpr int kOutputValue = 1359, kOutput = 1360;  // hidden, no function
constexpr int kAlarmMode = 1361;
constexpr int kEnable0 = 1367, kValue0Label = 1454, kValue0 = 1362, kUpperUpperLabel = 1386, kUpperUpper = 1366;
constexpr int kCounter1Group = 1382, kEnable1Label = 1385, kEnable1 = 1368, kValue1Label = 1383, kValue1 = 1364;
constexpr int kApplyAlarm = 1353;
constexpr std::array<int, 2> kDo = {1378, 1384};
constexpr std::array<int, 2> kLamp = {1011, 1012};
// The counter pages on the tabs.
constexpr int kWorkMode = 1350, kGateLevel = 1371, kBuildTime = 1379, kSignalMode = 1394;
constexpr int kInitValue = 1395, kMaxValue = 1396, kHighTrigger = 1356, kLowTrigger = 1377;
constexpr int kHighWidth = 1355, kLowWidth = 1373, kFilter = 1397;
constexpr std::array<int, 2> kApplyCounter = {1351, 1402};
}  // namespace ids3926

// Window timers of the two-counter page: value (counting), frequency, alarm poll per counter; lamps.
constexpr std::array<unsigned, 2> k3926ValueTimer = {0, 1}, k3926FreqTimer = {2, 3}, k3926AlarmTimer = {4, 5};
constexpr unsigned k3926LampTimer = 6;
constexpr unsigned k3926PollMs = 500, k3926LampMs = 4000;
constexpr int k3926PolledTimers = 6;  // timers 0..5 read the module

// Fields of the counter status record.
namespace cnt {
constexpr int kWorkMode = 0, kBuildTime = 1, kSignalMode = 2, kFilterEnable = 4, kHighWidth = 5, kLowWidth = 6;
constexpr int kHighTrigger = 7, kLowTrigger = 8, kGateLevel = 9, kMaxValue = 10, kInitValue = 11;
constexpr int kAlarmMode = 13, kEnable0 = 14, kEnable1 = 15, kValue0 = 16, kValue1 = 17, kUpperUpper = 18;
}  // namespace cnt

// The enable items of the alarm mode (the index is the code).
std::span<const char* const> AlarmEnableItems(int alarmMode);
// Which DO buttons the user may switch: in mode 0 each output while its counter's alarm is off,
// in mode 1 both while counter 0's alarm is off.
std::array<bool, 2> ManualDoAllowed(int alarmMode, int enable0, int enable1);
// "QMR-3926-01-20240506CNT0.Txt" (the model text made safe for a file name).
QString CounterLogName(const QString& model, int address, const QDate& date, int counter);
// "2024-05-06:13-04-05" directly followed by the value.
QString CounterLogLine(const QDateTime& time, uint32_t value);

// ---- the four-counter page on raw registers ----

namespace ids3765 {
constexpr int kCaption = 1291;
constexpr int kSheetFrame = 1569;
constexpr std::array<int, 4> kDo = {2316, 2317, 2318, 2319};
constexpr int kLedChannel = 1395;
constexpr std::array<int, 4> kCount = {1369, 1376, 1370, 1371};  // counters 0..3
constexpr int kInterval = 1573, kStartRead = 1572, kClearCounts = 2194, kSaveFlash = 1574, kRestart = 1575;
// The channel pages.
constexpr int kWorkMode = 1350, kGateTime = 1379, kThreshold = 1352, kFilter = 1353, kOverflow = 1354;
constexpr int kInitValue = 1571, kMaxValue = 1396, kApply = 1570;
}  // namespace ids3765

constexpr int k3765Counters = 4;
constexpr unsigned k3765PollTimer = 1;
constexpr unsigned k3765DefaultIntervalMs = 1000;
// Holding registers of the module's commands and of its LED channel; input registers of the counts.
constexpr int k3765LedRegister = 59, k3765SaveFlash = 499, k3765Restart = 513, k3765ClearCounts = 514;
constexpr uint16_t k3765ClearAll = 0x000F;  // one bit per counter
constexpr int k3765CountRegisters = 8;

struct SCounterChannelParam {
  uint32_t nWorkMode = 0;      // 0 counting, 1 frequency
  uint32_t nGateTime = 0;      // 1..6 = 0.5 s .. 3.0 s
  uint32_t nThresholdUse = 0;  // 0 used, 1 not used
  uint32_t nInputFilter = 0;   // 0..15
  uint32_t nOverflow = 0;      // 0 stop, 1 reset
  uint32_t nInitValue = 0;
  uint32_t nMaxValue = 0;
};

// One counter's settings as the module holds them: four register groups, each register high byte
// first, written and read in this order.
struct SCounterChannelWords {
  struct Group {
    int first;  // holding register
    int count;  // registers
  };
  std::array<uint8_t, 12> bytes{};  // the groups' bytes one after the other
  static std::array<Group, 4> Groups(int counter);
  static constexpr std::array<int, 4> kOffsets = {0, 2, 4, 8};  // of each group in bytes
};
// The one pair of functions that packs and unpacks the registers (only each field's low bits
// are used: 1, 3, 1, 4 and 1 bits; 32-bit values low word first).
SCounterChannelWords PackCounterChannel(const SCounterChannelParam& p);
SCounterChannelParam UnpackCounterChannel(const SCounterChannelWords& w);
// A counter index outside 0..3 is taken as 0.
inline int CounterIndex(int counter) { return counter >= 0 && counter < k3765Counters ? counter : 0; }
// The count of counter c from input registers 0..7 (bytes high first).
uint32_t CountOf(const std::array<uint8_t, 2 * k3765CountRegisters>& bytes, int counter);

// An unsigned 32-bit value typed by the user, read as the stored-value check reads it: the box
// "请输入一个正整数。" for a text that is no number, the range box for a number outside 32 bits
// (a negative one too); nothing after a refusal.
std::optional<uint32_t> CheckUnsignedItem(QWidget* dlg, int id);

// ---- the seven-segment display page ----

namespace ids3870 {
constexpr int kCaption = 1463;
constexpr int kDecimalPoint = 1089;
constexpr int kData = 1349, kReadData = 1351, kDisplayData = 1352;
constexpr int kSymbols = 1350, kReadSymbols = 1353, kDisplaySymbols = 1354;
constexpr int kMixedData = 1355, kMixedSymbols = 1358, kReadMixed = 1356, kDisplayMixed = 1357;
}  // namespace ids3870
// The decimal-point combo: the index is the position.
extern const std::array<const char*, 5> kDecimalPointItems;
// ---- the four-input, one-DI, one-DO page: its tab host, the AI tab and the DIO tab ----

namespace ids3437 {
constexpr int kFrame = 1762, kTabs = 1758;  // the host
// The DIO tab: input side, then output side.
constexpr int kDIMode = 1344, kDIState = 1351, kLatch = 1352, kClear = 1368, kReverse = 1398, kFilter = 1399;
constexpr int kDILowWidth = 1349, kSetDILowWidth = 1360, kDIHighWidth = 1761, kSetDIHighWidth = 1365;
constexpr int kCount = 1762, kSetCount = 2120, kOverflow = 1353, kStartRead = 1361, kStopRead = 1370;
constexpr int kLegendRed = 1372, kLegendGreen = 1373;
constexpr int kDOMode = 1345, kDOState = 1358, kToggleOutput = 1369, kPowerOn = 1359, kTogglePowerOn = 1375;
constexpr int kSafe = 1364, kDelay = 1350, kSetDelay = 1362;
constexpr int kDOHighWidth = 1354, kSetDOHighWidth = 1366, kDOLowWidth = 1355, kSetDOLowWidth = 1367;
constexpr int kPulseCount = 1356, kStartPulses = 1363, kStopPulses = 1371, kPulseAdd = 1357, kAddPulses = 1374;
}  // namespace ids3437

extern const kiv::one_template::SOneTemplateModel kModel3437AI;
constexpr int k3437AITemplate = 240, k3437DIOTemplate = 259;
constexpr int k3437DOPollMs = 200;  // the output side, for the tab's life
constexpr int k3437DIPollMs = 20;   // the input side, between "开始读取" and "停止读取"

// What one read of a side of the DIO tab takes besides the states.
enum DIORead : unsigned {
  kReadFilter = 1, kReadWidths = 2, kReadLatch = 4, kReadCounter = 8, kReadOverflow = 16, kReadFrequency = 32,
  kReadDelayLH = 64, kReadDelayHL = 128, kReadPulses = 256,
};

// An input mode: its lamps, the controls it switches on and what is read in it.
struct SDIModeRow {
  int mode;                 // 1..5, the combo row + 1
  bool latchLamp;           // the latch lamp shows the latch flag (else grey)
  bool filterBox;           // "过滤使能" on
  enum Widths { Off, ByFilter, On } widths;  // the width edits (and their buttons at initialisation)
  bool countEdit;           // "计数/频率值" on
  const char* clearText;    // "清除锁存" / "清除计数值" (null: the button is hidden)
  unsigned reads;           // at initialisation and after a mode change
  unsigned polls;           // by the input poller, after the state
};
// An output mode: the delay or the pulse controls, and what is read in it.
struct SDOModeRow {
  int mode;  // 1..4
  bool delay;
  bool pulses;
  unsigned reads;  // at initialisation, by the output reader and the output poller
};
// The row of a mode, or null for a mode the module does not have.
const SDIModeRow* DIModeRow(int mode);
const SDOModeRow* DOModeRow(int mode);

// ---- the PWM output module: raw holding registers, outputs in groups of four ----

namespace ids3394 {
constexpr int kCaption = 1463, kList = 2783;
constexpr int kChannel = 1015, kStartStop = 1584, kCopyStart = 2290;
constexpr int kDuty = 2785, kSetDuty = 2786, kCopyDuty = 2291;
constexpr int kGroup = 1345, kFrequency = 1363, kSetFrequency = 2640, kCopyFrequency = 2289;
constexpr int kLevel = 2787, kSetLevel = 2198, kCopyLevel = 2782;
constexpr int kExport = 1404, kImport = 1405;
}  // namespace ids3394

namespace pwm {
constexpr int kMaxChannels = 64;  // 16 groups; a module reporting more is served as this many
constexpr int kCountRegister = 8331;
// Group g's block of 13 registers: duties 0..3, power-on level 4, frequency 5/6 (32 bits, low-order
// register first), start states 8..11.
constexpr int GroupRegister(int g) { return 8089 + 13 * g; }
constexpr int DutyRegister(int c) { return GroupRegister(c / 4) + c % 4; }
constexpr int StartRegister(int c) { return GroupRegister(c / 4) + 8 + c % 4; }
constexpr int LevelRegister(int g) { return GroupRegister(g) + 4; }
constexpr int FrequencyRegister(int g) { return GroupRegister(g) + 5; }
}  // namespace pwm

}  // namespace kiv::output_counter
