// The QMR-3574 page's table and temperature reads, one request per call.
#include "pages/temperature_weighing/CQMR3574.h"

#include "devicelib/QMR8642K_32.h"

#include <algorithm>
#include <vector>

namespace {
namespace qmr3574_requests {

constexpr int kMaxRegsPerRequest = 125;  // a read request's most registers
// The module's holding registers: 128 records of 8 registers, then a code per sensor number.
constexpr int kTableRegister = 16000, kRecordRegs = 8, kTempsRegister = 17200;

// Registers [first, first + count) of the holding table, one request per block; `came` marks each
// register read. True when every block came.
bool ReadBlocks(int32_t h, int address, int first, int count, std::vector<uint16_t>& words, std::vector<char>& came,
                kiv::WorkerCycle& cycle) {
  words.assign(size_t(count), 0);
  came.assign(size_t(count), 0);
  bool all = true;
  for (int at = 0; at < count && !cycle.stopping(); at += kMaxRegsPerRequest) {
    const int n = std::min(kMaxRegsPerRequest, count - at);
    if (QMR8642K_ReadMultiRegsUInt16(h, address, first + at, n, words.data() + at) == 0) {
      all = false;
      continue;
    }
    std::fill_n(came.begin() + at, n, 1);
  }
  return all && !cycle.stopping();
}

}  // namespace qmr3574_requests
}  // namespace

bool CQMR3574::ReadTableByRequests(int32_t h, int address, Params& p, kiv::WorkerCycle& cycle) {
  using namespace qmr3574_requests;
  constexpr int kRegs = kRecordRegs;
  std::vector<uint16_t> words;
  std::vector<char> came;
  const bool all = ReadBlocks(h, address, kTableRegister, kSensors * kRegs, words, came, cycle);
  for (int r = 0; r < kSensors; ++r) {
    const auto from = came.begin() + r * kRegs;
    p.read[size_t(r)] = std::all_of(from, from + kRegs, [](char c) { return c != 0; });
    if (!p.read[size_t(r)]) continue;
    for (int k = 0; k < kRegs; ++k) {  // each register low byte first
      const uint16_t w = words[size_t(r * kRegs + k)];
      p.records[size_t(r)].b[2 * k] = uint8_t(w);
      p.records[size_t(r)].b[2 * k + 1] = uint8_t(w >> 8);
    }
  }
  return all;
}

bool CQMR3574::ReadTempsByRequests(int32_t h, int address, Temps& t, kiv::WorkerCycle& cycle) {
  using namespace qmr3574_requests;
  std::vector<uint16_t> words;
  std::vector<char> came;
  const bool all = ReadBlocks(h, address, kTempsRegister, kSensors, words, came, cycle);
  for (int n = 0; n < kSensors; ++n) {
    t.read[size_t(n)] = came[size_t(n)] != 0;
    t.codes[size_t(n)] = words[size_t(n)];
  }
  return all;
}
