#pragma once
// The DIO tab's reads of the module's input and output side, made on the tab's workers: plain
// values in, plain values out; a read that fails leaves its item empty and reports its text.
#include "pages/base/ReadValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kiv::output_counter::dio3437 {

using Fail = std::function<void(const QString&)>;

struct SInputSide {
  int mode = 0;  // the mode the reads were chosen by (0: none)
  std::optional<uint8_t> state, reverse, filter, latch, overflow;
  std::optional<int32_t> lowWidth, highWidth;
  std::optional<uint32_t> value;  // counter value, or ten times the frequency
};
struct SOutputSide {
  int mode = 0;
  std::optional<uint8_t> state, powerOn, safe;
  std::optional<int32_t> delay, highWidth, lowWidth, pulseCount, pulseAdd;
};

// What a worker reads: a side when its mode is given (the input side's reads as a DIORead mask).
struct SSideRead {
  int32_t handle = -1;
  int32_t address = 0;
  int diMode = 0;  // 0: not the input side
  unsigned diReads = 0;
  bool reverse = false;  // the inversion flag too
  int doMode = 0;        // 0: not the output side
};
struct SSides {
  std::optional<SInputSide> in;
  std::optional<SOutputSide> out;
};

// The state, then (with reverse) the inversion flag, then the reads of the mask.
SInputSide ReadInputSide(int32_t h, int32_t a, int mode, unsigned reads, bool reverse, const Fail& fail);
// The output, power-on and safe states, then the reads of the mode's row.
SOutputSide ReadOutputSide(int32_t h, int32_t a, int mode, const Fail& fail);
SSides ReadSides(const SSideRead& s, const Fail& fail);
// The modes at initialisation.
ReadValue<int> ReadDIMode(int32_t h, int32_t a, const Fail& fail);
ReadValue<int> ReadDOMode(int32_t h, int32_t a, const Fail& fail);

}  // namespace kiv::output_counter::dio3437
