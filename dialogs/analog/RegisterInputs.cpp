/*
 * Reads a register-level input module through the QMR8642K calls and turns the replies into
 * channel records. ReadParamBlock makes the reads a plan asks for in a fixed order and returns a
 * block where an empty optional means failed or not asked; StoreParamBlock copies only the filled
 * ones, so earlier settings survive a failed pass. Measured data takes a second path:
 * ReadConvertedData fetches bytes, DecodeConvertedData assembles them, StoreConvertedData files
 * them in the records and ConvertedText prints from there. The read functions touch no record, so
 * they can run away from the thread that owns the records.
 */
#include "dialogs/analog/RegisterInputs.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/AOChannelData.h"
#include "pages/base/ChannelParams.h"
#include "platform/CodePage.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstring>

namespace kiv::register_ai::reg {

std::optional<uint32_t> AssembleWord32(const uint8_t* b, int order) {
  // Each byte is widened to uint32_t before its shift; as a promoted int, a top byte of 0x80 or
  // more would be shifted into the sign bit.
  auto be = [](uint8_t x3, uint8_t x2, uint8_t x1, uint8_t x0) {
    return uint32_t(x3) << 24 | uint32_t(x2) << 16 | uint32_t(x1) << 8 | x0;
  };
  // For wire bytes 12 34 56 78 the orders 0 to 3 give 0x12345678, 0x78563412, 0x34127856 and
  // 0x56781234.
  switch (order) {
    case 0: return be(b[0], b[1], b[2], b[3]);
    case 1: return be(b[3], b[2], b[1], b[0]);
    case 2: return be(b[1], b[0], b[3], b[2]);
    case 3: return be(b[2], b[3], b[0], b[1]);
    default: return std::nullopt;
  }
}

QString UnitText(const uint8_t* bytes, int count) {
  // The count has to bound the scan, because a text that fills all its bytes has no closing zero.
  int n = 0;
  while (n < count && bytes[n] != 0) ++n;
  return kiv::codepage::fromCp936(QByteArrayView(reinterpret_cast<const char*>(bytes), n)).trimmed();
}

namespace {
namespace register_inputs {

// Taking the library call as a pointer lets one body serve holding, input and discrete reads, with
// T deduced from the call. A zero return is a failure: its text goes to fail and the vector is
// dropped. A filled result therefore has exactly count elements, which StoreParamBlock relies on
// when it indexes by channel.
template <class T>
std::optional<std::vector<T>> ReadRun(int32_t (*call)(int32_t, int32_t, int32_t, int32_t, T*), const SParamPlan& p,
                                      int first, int count, const char* failure,
                                      const std::function<void(const QString&)>& fail) {
  std::vector<T> values(static_cast<size_t>(count));
  if (call(p.handle, p.address, first, count, values.data())) return values;
  fail(QString::fromUtf8(failure));
  return std::nullopt;
}

// The count is in values of T, not registers, so the float multiplier is also a run of one. A
// filled run is never empty here, which makes front() valid.
template <class T>
std::optional<T> ReadOne(int32_t (*call)(int32_t, int32_t, int32_t, int32_t, T*), const SParamPlan& p, int reg,
                         const char* failure, const std::function<void(const QString&)>& fail) {
  auto run = ReadRun(call, p, reg, 1, failure, fail);
  return run ? std::optional<T>(run->front()) : std::nullopt;
}

// The conversion settings and the limit blocks; false when a stop check ended the pass.
bool ReadConversion(const SParamPlan& p, SParamBlock& b, const std::function<void(const QString&)>& fail,
                    const std::function<bool()>& stopping) {
  // Every result is stored before the stop check behind it, so a stopped pass still carries what
  // it had read.
  b.convertMode = ReadOne(QMR8642K_ReadMultiRegsUInt16, p, kConvertMode, "读取换算使能失败", fail);
  if (stopping()) return false;
  b.dataType = ReadOne(QMR8642K_ReadMultiRegsUInt16, p, kDataType, "读取换算数据类型失败", fail);
  if (stopping()) return false;
  b.byteOrder = ReadOne(QMR8642K_ReadMultiRegsUInt16, p, kByteOrder, "读取字节顺序失败", fail);
  if (stopping()) return false;
  b.multiplier = ReadOne(QMR8642K_ReadMultiRegsFloat32, p, kMultiplier, "读取倍率系数失败", fail);
  if (stopping()) return false;
  // K and B are read at one of two places in the pass, as the plan says; the lambda keeps both
  // places identical, stop check included.
  const auto readKB = [&] {
    b.kb = ReadRun(QMR8642K_ReadMultiRegsFloat32, p, kKB, 2 * p.channels, "读取KB值失败", fail);
    return !stopping();
  };
  if (p.kb && !p.kbAfterLimits && !readKB()) return false;
  for (int first = 0; first < p.channels; first += kLimitChannelsPerBlock) {
    // Eight channels of four floats take 64 registers, which is the distance from 5457 to 5521.
    // Only these two starts exist, so the loop fits at most 16 channels.
    const int reg = first == 0 ? kLimits : kLimitsSecond;
    // With 12 channels the second block asks for 4 channels (16 floats) under exactLimits, and
    // otherwise for the full 8 (32 floats).
    const int channels = p.exactLimits ? std::min(kLimitChannelsPerBlock, p.channels - first) : kLimitChannelsPerBlock;
    // A failed block is pushed too, as an empty entry, so that the index stays channel / 8 for
    // StoreParamBlock.
    b.limitBlocks.push_back(
        ReadRun(QMR8642K_ReadMultiRegsFloat32, p, reg, channels * kLimitFloats, "读取上下限值失败", fail));
    if (stopping()) return false;
  }
  return !(p.kb && p.kbAfterLimits) || readKB();
}

std::optional<std::vector<QString>> ReadUnits(const SParamPlan& p, const std::function<void(const QString&)>& fail) {
  // The call counts registers of two bytes: 16 channels of 4 bytes are 64 bytes, asked for as 32
  // registers. The buffer must keep the full byte size.
  std::vector<uint8_t> bytes(static_cast<size_t>(p.channels * p.unitBytes));
  if (!QMR8642K_ReadInputRegs(p.handle, p.address, kUnits, p.channels * p.unitBytes / 2, bytes.data())) {
    fail(QStringLiteral("读取自定义单位失败"));
    return std::nullopt;
  }
  std::vector<QString> units;
  for (int k = 0; k < p.channels; ++k) units.push_back(UnitText(bytes.data() + k * p.unitBytes, p.unitBytes));
  return units;
}

// The outputs' block, each read after the first behind a stop check; false when one ended the pass.
bool ReadOutputs(const SParamPlan& p, SOutputBlock& o, const std::function<void(const QString&)>& fail,
                 const std::function<bool()>& stopping) {
  // Each row pairs a block field with its register and failure text, so a further output setting
  // needs only a row here.
  const struct {
    std::optional<std::vector<uint16_t>> SOutputBlock::*field;
    int reg;
    const char* failure;
  } reads[] = {{&SOutputBlock::ranges, kiv::ao::kRangeReg, "读取AO量程失败"},
               {&SOutputBlock::codes, kiv::ao::kOutputReg, "读取AO输出值失败"},
               {&SOutputBlock::safe, kiv::ao::kSafeReg, "读取AO安全值失败"},
               {&SOutputBlock::powerOn, kiv::ao::kPowerOnReg, "读取AO上电值失败"},
               {&SOutputBlock::rates, kiv::ao::kSlopeReg, "读取AO输出速率失败"}};
  for (const auto& r : reads) {
    // The rates must remain the last row, since this break would also drop whatever came after
    // them.
    if (r.field == &SOutputBlock::rates && !p.outputRates) break;
    if (&r != reads && stopping()) return false;
    o.*r.field = ReadRun(QMR8642K_ReadInputRegsUInt16, p, r.reg, p.outputs, r.failure, fail);
  }
  return !stopping();
}

// Alarm modes, upper and lower values and states; false when a stop check ended the pass.
bool ReadAlarms(const SParamPlan& p, SParamBlock& b, const std::function<void(const QString&)>& fail,
                const std::function<bool()>& stopping) {
  // The caller tests only the mode register, so a model that sets it has to give the other three
  // registers as well.
  const SAlarmRegisters& a = p.alarms;
  b.alarmModes = ReadRun(QMR8642K_ReadMultiRegsUInt16, p, a.mode, p.channels, "获取报警模式失败", fail);
  if (stopping()) return false;
  b.alarmUpper = ReadRun(QMR8642K_ReadMultiRegsUInt16, p, a.upper, p.channels, "获取上限报警值失败", fail);
  if (stopping()) return false;
  b.alarmLower = ReadRun(QMR8642K_ReadMultiRegsUInt16, p, a.lower, p.channels, "获取下限报警值失败", fail);
  if (stopping()) return false;
  b.alarmStates = ReadRun(QMR8642K_ReadDiscretes, p, a.states, p.channels, "读取AI报警状态失败", fail);
  return !stopping();
}

// The identity's firmware; the gated reads only from the gate on. A failed identity is a row and
// stops nothing: the gated reads go out (the module answers or refuses them).
void ReadFirmware(const SParamPlan& p, SParamBlock& b, const std::function<void(const QString&)>& fail) {
  // Without a gate, gated keeps its default of true and the plan alone decides on conversion and
  // units.
  if (!p.firmwareGate) return;
  _QMR8642K_DEVICE_INFO info{};
  if (QMR8642K_GetDeviceInfo(p.handle, p.address, &info)) b.firmware = uint16_t(info.nFirmwareVersion);
  else fail(QStringLiteral("获取设备信息失败"));
  // The gate itself is included: with a gate of 120, firmware 119 skips the conversion and unit
  // reads and 120 makes them.
  b.gated = !b.firmware || *b.firmware >= p.firmwareGate;
}

}  // namespace register_inputs
}  // namespace

// The safe time (by its named calls or the watchdog calls) or the watchdog word.
void ReadStartup(const SParamPlan& p, SParamBlock& b, const std::function<void(const QString&)>& fail) {
  using Startup = SParamPlan::Startup;
  // At most one of the two start-up fields is filled. A failure is reported and leaves it empty,
  // and the pass goes on.
  if (p.startup == Startup::NamedSafeTime || p.startup == Startup::WatchdogSafeTime) {
    int32_t time = 0;
    const bool read = p.startup == Startup::NamedSafeTime ? QMR8642K_GetDevSafeTime(p.handle, p.address, &time) != 0
                                                          : QMR8642K_WdgGetTime(p.handle, p.address, &time, 1, 2) != 0;
    if (read) b.startupSafeTime = time;
    else fail(QStringLiteral("读取安全通信时间失败"));
  } else if (p.startup == Startup::WatchdogWord) {
    uint16_t word = 0;
    if (QMR8642K_ReadMultiRegsUInt16(p.handle, p.address, p.watchdogRegister, 1, &word)) b.startupWatchdog = word;
    else fail(QStringLiteral("取得看门狗时间失败"));
  }
}

// Stop requests are noticed only between device calls. A block with stopped set is still a valid
// one, holding whatever was read up to then.
SParamBlock ReadParamBlock(const SParamPlan& p, const std::function<void(const QString&)>& fail,
                           const std::function<bool()>& stopping) {
  using namespace register_inputs;
  SParamBlock b;
  // Asks and records in one step, so the block can't be returned early without stopped being set.
  // The helpers get the plain stopping and report by returning false, after which stopped is set
  // by hand.
  auto stop = [&] { return b.stopped = stopping(); };
  ReadFirmware(p, b, fail);
  ReadStartup(p, b, fail);
  if (p.outputs > 0 && !ReadOutputs(p, b.outputs, fail, stopping)) {
    b.stopped = true;
    return b;
  }
  if (p.watchdogTime) {
    int32_t time = 0;
    if (QMR8642K_WdgGetTime(p.handle, p.address, &time, 1, 2)) b.safeTime = time;
    else fail(QStringLiteral("读取安全通信时间失败"));
  }
  if (p.lineResistance)
    b.lineResistance = ReadRun(QMR8642K_ReadMultiRegsUInt16, p, kLineResistance, p.channels, "获取线阻补偿失败", fail);
  b.ranges = ReadRun(QMR8642K_ReadInputRegsUInt16, p, p.rangeRegister, p.channels, "读取AI量程失败", fail);
  if (stop()) return b;
  // Has to come after ReadFirmware, which settles gated. The two places that read the units test
  // opposite values of unitsAfterRanges, so the units are read once at most.
  const bool units = p.units && b.gated;
  if (units && p.unitsAfterRanges) {
    b.units = ReadUnits(p, fail);
    if (stop()) return b;
  }
  if (p.codes) {
    b.codes = ReadRun(QMR8642K_ReadInputRegsUInt16, p, kData, p.channels, "读取AI数据失败", fail);
    if (stop()) return b;
  }
  if (p.enableMask) b.enableMask = ReadOne(QMR8642K_ReadInputRegsUInt16, p, kEnable, "读取AI通道使能失败", fail);
  if (p.conversion && b.gated && !ReadConversion(p, b, fail, stopping)) {
    b.stopped = true;
    return b;
  }
  if (units && !p.unitsAfterRanges) {
    b.units = ReadUnits(p, fail);
    if (stop()) return b;
  }
  if (p.alarms.mode && !ReadAlarms(p, b, fail, stopping)) b.stopped = true;
  return b;
}

// The filled vectors are indexed without a size check, so channels must not exceed the channel
// count of the plan that produced the block.
void StoreParamBlock(const SParamBlock& b, SAnalogChannelParam* records, int channels) {
  for (int k = 0; k < channels; ++k) {
    SAnalogChannelParam& r = records[k];
    if (b.ranges) kiv::known::Take<&SAnalogChannelParam::wRange>(r, (*b.ranges)[size_t(k)]);
    // Bit k stands for channel k: a mask of 0x0005 enables channels 0 and 2 and disables the rest.
    if (b.enableMask) r.bEnabled = uint8_t((*b.enableMask >> k) & 1);
    using R = SAnalogChannelParam;
    using kiv::known::Take;
    if (b.convertMode) Take<&R::wConvertMode>(r, *b.convertMode);
    if (b.dataType) Take<&R::wDataType>(r, *b.dataType);
    if (b.byteOrder) Take<&R::wByteOrder>(r, *b.byteOrder);
    if (b.multiplier) Take<&R::fMultiplier>(r, *b.multiplier);
    if (b.kb) {
      // K and B alternate in the run, so channel 3 takes elements 6 and 7.
      Take<&R::fK>(r, (*b.kb)[size_t(2 * k)]);
      Take<&R::fB>(r, (*b.kb)[size_t(2 * k + 1)]);
    }
    const size_t block = size_t(k / kLimitChannelsPerBlock);
    // The size test covers a pass that skipped the conversion or stopped before this block; the
    // second test covers a block whose read failed.
    if (block < b.limitBlocks.size() && b.limitBlocks[block]) {
      // Channel 10 lies in block 1 as its third channel, so its four limits start at float 8.
      const float* l = b.limitBlocks[block]->data() + (k % kLimitChannelsPerBlock) * kLimitFloats;
      Take<&R::fCodeLower>(r, l[0]);
      Take<&R::fCodeUpper>(r, l[1]);
      Take<&R::fDataLower>(r, l[2]);
      Take<&R::fDataUpper>(r, l[3]);
    }
    if (b.units) Take<&R::strUnit>(r, (*b.units)[size_t(k)]);
    // The compensation is a signed quantity in an unsigned word: 0xFFFF is handed on as -1.
    if (b.lineResistance) Take<&R::wLineResistance>(r, int16_t((*b.lineResistance)[size_t(k)]));
    if (b.alarmModes) {
      Take<&R::wAlarmMode>(r, (*b.alarmModes)[size_t(k)]);
      r.bTwoAlarm = 0;
    }
    if (b.alarmUpper) Take<&R::wAlarmUpVal>(r, (*b.alarmUpper)[size_t(k)]);
    if (b.alarmLower) Take<&R::wAlarmDownVal>(r, (*b.alarmLower)[size_t(k)]);
    if (b.alarmStates) r.byAlarmState = (*b.alarmStates)[size_t(k)];
  }
}

std::optional<SConvertedData> ReadConvertedData(int32_t handle, int32_t address, int first, int channels,
                                                uint16_t type, uint16_t order, bool& ok) {
  ok = true;
  if (type > kFloat) return std::nullopt;
  const bool wide = Is32Bit(type);
  std::vector<uint8_t> bytes(static_cast<size_t>(channels * (wide ? 4 : 2)));
  // The count is in registers, the buffer in bytes: 8 float channels need 16 registers and 32
  // bytes, 8 word channels need 8 and 16.
  if (!QMR8642K_ReadInputRegs(handle, address, first, channels * (wide ? 2 : 1), bytes.data())) {
    ok = false;
    return std::nullopt;
  }
  return DecodeConvertedData(bytes.data(), channels, type, order);
}

// Only one of the two vectors is filled, and the empty one tells StoreConvertedData which fields
// to leave alone.
SConvertedData DecodeConvertedData(const uint8_t* bytes, int channels, uint16_t type, uint16_t order) {
  SConvertedData data;
  for (int k = 0; k < channels; ++k) {
    // An unknown byte order still adds an empty entry, which keeps entry k matched to channel k.
    if (Is32Bit(type)) data.raw32.push_back(AssembleWord32(bytes + 4 * k, order));
    else data.words.push_back(uint16_t(bytes[2 * k] << 8 | bytes[2 * k + 1]));
  }
  return data;
}

namespace {
namespace register_inputs {

// The record fields of one value set: current, history maximum, history minimum.
struct SFields {
  uint16_t SAnalogChannelParam::*w;
  int16_t SAnalogChannelParam::*s;
  uint32_t SAnalogChannelParam::*dw;
  int32_t SAnalogChannelParam::*l;
  float SAnalogChannelParam::*f;
};
// The row order is the meaning of StoreConvertedData's set argument, so rows must not be moved.
constexpr SFields kSets[] = {
    {&SAnalogChannelParam::wCode, &SAnalogChannelParam::sCode, &SAnalogChannelParam::dwRaw, &SAnalogChannelParam::lRaw,
     &SAnalogChannelParam::fValue},
    {&SAnalogChannelParam::wHisMaxCode, &SAnalogChannelParam::sHisMaxCode, &SAnalogChannelParam::dwHisMaxRaw,
     &SAnalogChannelParam::lHisMaxRaw, &SAnalogChannelParam::fHisMax},
    {&SAnalogChannelParam::wHisMinCode, &SAnalogChannelParam::sHisMinCode, &SAnalogChannelParam::dwHisMinRaw,
     &SAnalogChannelParam::lHisMinRaw, &SAnalogChannelParam::fHisMin}};

}  // namespace register_inputs
}  // namespace

void StoreConvertedData(const SConvertedData& data, SAnalogChannelParam* records, int channels, int set) {
  using namespace register_inputs;
  // The set is used as an index unchecked; callers must pass 0, 1 or 2.
  const SFields& f = kSets[set];
  for (int k = 0; k < channels; ++k) {
    SAnalogChannelParam& r = records[k];
    if (size_t(k) < data.words.size()) {
      r.*f.w = data.words[size_t(k)];
      // Same bits, signed reading: 0xFFFE is 65534 in the word field and -2 here.
      r.*f.s = int16_t(r.*f.w);
    }
    if (size_t(k) < data.raw32.size() && data.raw32[size_t(k)]) {
      const uint32_t v = *data.raw32[size_t(k)];
      // All three readings are stored because the data type is not known here; ConvertedText picks
      // one later. The float takes the bits, not the number: 0x41200000 is 1092616192 as an
      // integer and 10.0 as a float.
      r.*f.dw = v;
      r.*f.l = int32_t(v);
      r.*f.f = std::bit_cast<float>(v);
    }
  }
}

// Prints the current values only, so the reading must have been stored with set 0 first. The type
// must be the one it was decoded with, or the text comes from a field that reading did not fill.
std::optional<QString> ConvertedText(const SAnalogChannelParam& r, uint16_t type, int decimals) {
  switch (type) {
    case kUInt16: return QString::asprintf("%u", unsigned(r.wCode));
    case kInt16: return QString::asprintf("%d", int(r.sCode));
    case kUInt32: return QString::asprintf("%u", unsigned(r.dwRaw));
    case kInt32: return QString::asprintf("%d", int(r.lRaw));
    case kFloat: return QString::asprintf("%.*f", decimals, double(r.fValue));
    default: return std::nullopt;
  }
}

}  // namespace kiv::register_ai::reg
