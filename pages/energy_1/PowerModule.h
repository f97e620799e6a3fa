#pragma once
// The seven-channel power modules: per channel a voltage, a current and the active power as
// 16-bit codes (input registers 0..20) and a forward and a reverse energy as 32-bit codes (21..48,
// low word first). What the AC and the DC module differ in is one row; codes become values and
// texts here, away from any widget.
#include <QString>

#include "pages/base/ReadValue.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kiv::power {

constexpr int kChannels = 7;
constexpr int kMeasurements = 21;  // voltages 0..6, currents 7..13, powers 14..20
constexpr int kEnergies = 14;      // forward 0..6, reverse 7..13
constexpr int kFirstEnergyReg = 21;
constexpr int kUploadFirstReg = 575, kUploadCountReg = 576, kUploadControlReg = 577;
constexpr int kSamplePeriodReg = 262;
constexpr int kClearAllReg = 264, kClearForwardReg = 265, kClearReverseReg = 266;
constexpr int kFrameBytes = 260;  // bytes of an upload frame that are decoded

struct SPowerModel {
  const char* caption;     // outer group box
  uint32_t waveCode;       // range record of the waveform
  bool signedDirect;       // direct mode takes the code's low 16 bits as signed
  bool milliampUnit;       // a current of 100 or more shows "mA"
  bool uploadRows;         // one CSV row per upload frame while recording
};
extern const SPowerModel k3672ACModel, k3672DCModel;

// The settings are what the module gave (a read, or a write it took); a quantity whose setting it
// has not given has no value and an empty text.
struct SConversion {
  kiv::ReadValue<int> voltageRange;
  kiv::ReadValue<int> currentRange;
  kiv::ReadValue<int> transform;  // 0 linear mapping, 1 direct
  int format = 0;                 // 0 engineering values, 1 raw codes
  bool Known(int m) const;        // the settings measurement m (or, past them, the energies) needs
  bool Direct() const { return transform.ValueOr(0) == 1; }
};

// Codes, values and texts of the 35 quantities; a code the module has not given has no value and
// no text.
struct SPowerValues {
  std::array<kiv::ReadValue<int32_t>, kMeasurements> codes{};
  std::array<kiv::ReadValue<uint32_t>, kEnergies> energies{};
  std::array<float, kMeasurements> values{};
  std::array<double, kEnergies> kwh{};
  std::array<kiv::ReadText, kMeasurements> texts;
  std::array<kiv::ReadText, kEnergies> energyTexts;
  void Forget() { *this = {}; }
};

// The full scale of measurement m (the power's is the product of both ranges); not read while a
// range it needs is not.
kiv::ReadValue<int64_t> RangeOf(const SConversion& c, int m);
// Converts every code into its value and text (raw format: values kept, texts the codes); a
// quantity whose code or settings are not known gets NaN and no text.
void Convert(const SPowerModel& model, const SConversion& c, SPowerValues& v);

// The registers of an upload frame: register first + j from byte 3 + 2j, as far as the frame's
// own byte count and the decoded bytes go. A frame from another address gives nothing.
struct SUploadWindow {
  int address = 0;
  int first = 0;
  int count = 0;
  bool has(int reg) const { return reg >= first && reg < first + count; }
};
// Codes of the frame's registers into v; false when the frame is not the module's.
bool DecodeUploadFrame(const std::vector<uint8_t>& frame, const SUploadWindow& w, SPowerValues& v);

// Parameter pass: what the module reported, each setting read or not by its own call.
struct SPowerParams {
  kiv::ReadValue<std::array<int32_t, kChannels>> enables;
  kiv::ReadValue<int> transform, voltageRange, currentRange;
  kiv::ReadValue<int32_t> safeTime, periodIndex;
  kiv::ReadValue<int> first, count;
};
struct SPowerJob {
  int32_t handle = -1;
  int address = 0;
};
struct SPowerReading {
  kiv::ReadValue<std::array<int32_t, kMeasurements>> codes;
  kiv::ReadValue<std::array<int32_t, kEnergies>> energies;  // asked once the codes were read
  // The reading stands with its measurements; energies not read leave only their values empty.
  bool Read() const { return codes.IsRead(); }
};

}  // namespace kiv::power
