#pragma once
// The start-up reads of an energy meter page, run as one pass on a page worker so that no page
// sends from the UI thread while it is made and shown: ranges, identity suffix, the ratios (one
// register each, or both as a pair), the ranges as a register pair, the precision and the outputs.
// The page asks for what it reads and shows the pass when it arrives.
#include "pages/family_bases/CEnergyMeterPage.h"

#include <array>
#include <cstdint>
#include <span>

class CDOFunctions;

namespace kiv::energy {

// A ratio read only on one firmware version or one suffix word (0: no such condition).
struct SRatioGate {
  uint16_t firmware = 0;
  uint16_t suffix = 0;
};

struct SStartJob {
  int32_t handle = -1;
  int address = 0;
  bool ranges = false;      // GetInputRange
  bool identity = false;    // GetDeviceInfo's suffix word
  // Single ratio registers 259 and 260; with suffix rows given, the CT ratio is read only for a
  // variant whose row has ctRatio.
  bool ctRatio = false;
  bool ptRatio = false;
  std::span<const SSuffixRow> ctBySuffix{};
  // Given: both ratios are read only for a suffix one of these rows has.
  std::span<const SSuffixRow> ratiosForSuffixes{};
  SRatioGate ctGate{}, ptGate{};
  bool rangePair = false;   // holding 256..257 in one read
  bool ratioPair = false;   // holding 259..260 in one read
  bool precision = false;   // GetEnergyPerLSB
  bool precisionFirst = false;  // the precision before the ratios
  CDOFunctions* outputs = nullptr;  // two outputs (GetDeviceDO); null: none
};

struct SStartRead {
  bool rangesOk = false;
  int32_t voltage = 0, current = 0;
  bool identityOk = false;
  uint16_t suffix = 0;    // 0 when the query failed
  uint16_t firmware = 0;  // 0 when the query failed
  bool ctAsked = false, ptAsked = false;  // the ratio's read was sent (its gates were open)
  // The identity that opens the ratio's gates was not read: whether the ratio applies is unknown
  // (nothing was sent for it).
  bool ctUndecided = false, ptUndecided = false;
  bool ctOk = false, ptOk = false;
  uint16_t ct = 1, pt = 1;
  bool rangePairOk = false, ratioPairOk = false;
  std::array<uint16_t, 2> rangePair{}, ratioPair{};
  bool precisionOk = false;
  int32_t precision = -1;
  bool outputsOk = false;
  std::array<uint8_t, 2> outputs{};  // as read; both 0 when the read failed
};

// Two holding registers from `first` (high byte first each); false when the read failed. Any thread.
bool ReadRegisterPair(int32_t handle, int address, uint16_t first, std::array<uint16_t, 2>& into);

// Worker thread.
SStartRead ReadStart(const SStartJob& job, WorkerCycle& cycle);

using StartPass = PageWorker<SStartJob, SStartRead>;

}  // namespace kiv::energy
