// The simulator's request side, driven with any bytes from a host: the byte stream goes through the
// request framer as the simulated line and the terminal server feed it, every frame it yields to
// the bus (a module of each kind), and active uploads are pumped.
// Input: which modules are on the bus (a bit each), then pieces of { flags, two-byte length, bytes }. Flags bit 0: append the piece's CRC (so any
// function code and data reach the modules); bit 1: silence after it (the framer's rest is taken);
// bits 2-7: milliseconds the simulated clock moves on.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "protocol/Crc.h"
#include "sim/Bus.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using kivfuzz::FuzzInput;

constexpr size_t kMaxRtuFrame = 256;

// One module of each kind of behaviour (E series without formats, digital in/out, analog in,
// counters, energy, bus sensors, a register-level older model) and one that uploads from registers
// the host sets. The bus is made anew per input with the modules the input names: each module's
// register tables take time to set up.
const char* const kModules[] = {
    "[DO E]\nAddress=2\nModel=QMR-3469A\nDeviceType=0x3469\nSuffix=A\nSeries=E\nCommFormat=255\nDO=16\n",
    "[DIO]\nAddress=3\nModel=QMR-3647C\nDeviceType=0x3647\nSuffix=C\nDI=8\nDO=8\n",
    "[AI]\nAddress=5\nModel=QMR-3874\nDeviceType=0x3874\nFirmware=0x614\nAI=8\n"
    "AIWave0=sine:32768:20000:5000:150\nAIWave1=ramp:0:65535:10000\n",
    "[Counter]\nAddress=7\nModel=QMR-323BF\nDeviceType=0x323B\nSuffix=F\nCounters=8\nCntHz0=25\n",
    "[Energy]\nAddress=9\nModel=QMR-3828N\nDeviceType=0x3828\nSuffix=N\nPhases=3\nCurrent0=4.5\nPF=0.92\n",
    "[Sensors]\nAddress=10\nModel=QMR-3222N\nDeviceType=0x3222\nSuffix=N\nSensors=4\n",
    "[Older relay]\nAddress=14\nModel=QMR-3604D\nDeviceType=0x3604\nSuffix=D\nDO=16\n",
    "[Upload]\nAddress=200\nModel=QMR-3958\nDeviceType=0x3958\nDI=16\nUploadControl=4000\n"
    "UploadFirstFrom=4001\nUploadCountFrom=4002\nUploadPeriodMs=1\n",
};

// Bit i of `mask` puts module i of the table on the bus.
std::string busText(uint8_t mask) {
  std::string text = "[Line]\nBaud=9600\n";
  for (size_t i = 0; i < std::size(kModules); ++i)
    if (mask & (1u << i)) text += kModules[i];
  return text;
}

void serve(sim::Bus& bus, const std::vector<uint8_t>& frame) {
  const sim::Bus::Reply reply = bus.handle(frame.data(), frame.size());
  KIV_FUZZ_CHECK(reply.bytes.size() <= kMaxRtuFrame);
  KIV_FUZZ_CHECK(reply.delay.count() >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto clock = std::make_shared<sim::ManualClock>();
  std::string error;
  // A fresh bus per input, so no input depends on what an earlier one changed.
  FuzzInput in(data, size);
  std::unique_ptr<sim::Bus> bus = sim::Bus::parse(busText(in.byte()), &error, clock);
  KIV_FUZZ_CHECK(bus);
  sim::RequestFramer framer;
  std::vector<uint8_t> frame;
  while (!in.empty()) {
    const uint8_t flags = in.byte();
    std::vector<uint8_t> bytes = in.piece();
    if (flags & 1) qmr::appendCrc(bytes);
    framer.feed(bytes.data(), bytes.size());
    while (framer.next(frame)) serve(*bus, frame);
    if (flags & 2)
      while (framer.takeRest(frame)) serve(*bus, frame);
    clock->advance(std::chrono::milliseconds(flags >> 2));
    for (const auto& upload : bus->dueUploads()) {
      KIV_FUZZ_CHECK(upload.size() >= 5 && upload.size() <= kMaxRtuFrame);
      KIV_FUZZ_CHECK(upload[2] == upload.size() - 5);
      KIV_FUZZ_CHECK(qmr::crcOk(upload.data(), upload.size()));
    }
  }
  while (framer.takeRest(frame)) serve(*bus, frame);
  return 0;
}
