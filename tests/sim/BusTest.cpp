// The simulator engine: bus files, framing, function codes, system block, behaviours, uploads.
#include <gtest/gtest.h>

#include <chrono>

#include "protocol/Crc.h"
#include "sim/Bus.h"
#include "sim/FaultSwitches.h"
#include "sim/ModuleBehaviour.h"

using namespace std::chrono_literals;

namespace {

// Takes the body by value, so the checksum goes onto a copy and the caller's bytes stay as they
// were. Requests and expected replies both pass through here, which lets the tests spell out
// address, function and data alone.
std::vector<uint8_t> frame(std::vector<uint8_t> body) {
  qmr::appendCrc(body);
  return body;
}

// The framed bytes sit in a named local because handle() takes a pointer and a length, so the
// buffer has to outlive the call. Timing comes back as values in the Reply (delay, perByte,
// end()).
sim::Bus::Reply send(sim::Bus& bus, std::vector<uint8_t> body) {
  auto f = frame(std::move(body));
  return bus.handle(f.data(), f.size());
}

// Serves holding registers 500..509 from a counter of its own that moves with simulated time.
class Ticker : public sim::ModuleBehaviour {
 public:
  // The whole range must lie inside 500..509. The sum is computed as int, so a start near 65535
  // cannot wrap round and pass. A read of 496..503 fails on its start and is left to the plain
  // registers.
  bool claims(sim::Table t, uint16_t start, uint16_t count) const override {
    return t == sim::Table::Holding && start >= 500 && start + count <= 510;
  }
  // Relies on claims() having accepted the range, so start - 500 is not negative. With ticks at
  // 25, registers 500 and 501 read 25 and 26. Returning 0 means the read succeeded.
  uint8_t readRegs(sim::SimModule&, sim::Table, uint16_t start, uint16_t count, uint16_t* out) override {
    for (uint16_t i = 0; i < count; ++i) out[i] = uint16_t(ticks + start - 500 + i);
    return 0;
  }
  // A nonzero result reaches the host as the exception code: a write to register 500 of module 2
  // is answered with 0x86, 3.
  uint8_t writeRegs(sim::SimModule&, uint16_t, uint16_t, const uint16_t*) override { return 3; }
  // Derives the counter from the absolute simulated time instead of adding to it, so being called
  // twice at one instant changes nothing. At 1250 ms it gives 125.
  void advance(sim::SimModule&, sim::SimTime now) override {
    ticks = uint16_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 10);
  }
  // Simulated time in steps of 10 ms, cut to 16 bits: it starts again from 0 after 65536 steps,
  // about 655 seconds.
  uint16_t ticks = 0;
};

// The first function decides from the module's configuration whether the behaviour applies; the
// second builds a fresh Ticker, so modules do not share a counter.
SIM_REGISTER_BEHAVIOUR(test_ticker, [](const sim::ModuleConfig& c) { return c.model == "TICKER"; },
                       [](const sim::ModuleConfig&) { return std::make_unique<Ticker>(); });

// Each module is there for particular tests: A is plain and has its identity spelt out, B gets the
// Ticker and no selectable format (255), and C uploads every 100 ms under registers 575..577. The
// tests rely on these addresses and numbers, so a change here reaches most of them.
const char* kBus =
    "; comment\n[Line]\nBaud=19200\nParity=E\nStopBits=1\n"
    "[A]\nAddress=1\nModel=QMR-3444\nDeviceType=0x237EBFA1\nSuffix=AH\nSeries=E\nFirmware=0x614\nAI=8\n"
    "[B]\nAddress=2\nModel=TICKER\nCommFormat=255\n"
    "[C]\nAddress=3\nModel=QMR-3672AC\nUploadControl=577\nUploadFirstFrom=575\nUploadCountFrom=576\nUploadPeriodMs=100\n";

}  // namespace

TEST(BusFile, ReadsLineAndModules) {
  std::string err;
  auto bus = sim::Bus::parse(kBus, &err);
  ASSERT_TRUE(bus) << err;
  EXPECT_EQ(bus->line.baud, 19200);
  EXPECT_EQ(bus->line.parity, 'E');
  // Parity E makes a character 11 bits long: start, eight data, parity and one stop bit.
  EXPECT_NEAR(bus->line.charSeconds(), 11.0 / 19200, 1e-9);
  auto* a = bus->module(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->identity.deviceType, 0x237EBFA1u);
  // The two suffix letters are packed as ASCII, first letter in the high byte: 'A' is 0x41 and 'H'
  // is 0x48.
  EXPECT_EQ(a->identity.modelSuffix, 0x4148);
  EXPECT_EQ(a->identity.seriesTag, 0x7365);
  EXPECT_EQ(a->identity.firmware, 0x614);
  EXPECT_EQ(a->config().aiChannels, 8);
  // The file spells this key "Model", so the lookup has to ignore case.
  EXPECT_EQ(a->config().key("MODEL"), "QMR-3444");
  // B names no suffix, which leaves two ASCII spaces.
  EXPECT_EQ(bus->module(2)->identity.modelSuffix, 0x2020);
  EXPECT_EQ(bus->module(2)->identity.baudIndex, 4) << "the line's speed by default";
  EXPECT_NE(bus->module(2)->behaviour<Ticker>(), nullptr);
  EXPECT_EQ(bus->module(1)->behaviour<Ticker>(), nullptr);
}

TEST(BusFile, RefusesBrokenFiles) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"Address=1\n", "key outside a section"},
      {"[A\nAddress=1\n", "unclosed section"},
      {"[A]\nAddress=0\n", "address 0"},
      {"[A]\nAddress=256\n", "address 256"},
      {"[A]\nAddress=1\n[B]\nAddress=1\n", "address twice"},
      {"[A]\nAddress=1\nSuffix=ABC\n", "suffix of three letters"},
      {"[A]\nAddress=1\nCommFormat=3\n", "format 3"},
      {"[A]\nAddress=1\nFirmware=0x1000\n", "firmware of four digits"},
      {"[A]\nAddress=x\n", "address not a number"},
      {"[Line]\nParity=M\n", "parity M"},
      {"[Line]\nBaudIndex=17\n", "baud index 17"},
      {"[A]\nAddress=1\nAI=999\n", "channel count"},
      {"[A]\nAddress=1\nSilent=2\n", "silent 2"},
      {"[A]\nAddress=1\nSlowMs=-1\n", "negative slow reply"},
      {"[A]\nAddress=1\nBadCrc=yes\n", "bad CRC not a number"},
  };
  for (auto& c : cases) {
    // Declared afresh for each case, so a message left by an earlier one cannot satisfy the check
    // below.
    std::string err;
    EXPECT_EQ(sim::Bus::parse(c.text, &err), nullptr) << c.why;
    EXPECT_FALSE(err.empty()) << c.why;
  }
  std::string err;
  EXPECT_EQ(sim::Bus::load("/nonexistent/bus.ini", &err), nullptr);
}

// Fault switches are read per module section, any case, and shape that module's replies only.
TEST(BusFile, FaultSwitchesPerModuleSection) {
  std::string err;
  auto bus = sim::Bus::parse("[Line]\nBaud=115200\n[A]\nAddress=1\nsilent=1\n"
                             "[B]\nAddress=2\nSlowMs=250\nBADCRC=1\n[C]\nAddress=3\nForeignAddress=9\n"
                             "[D]\nAddress=4\nException=0x04\n[E]\nAddress=5\n", &err);
  ASSERT_TRUE(bus) << err;
  // The leading 0 is a placeholder that the lambda below overwrites with the module's address.
  const std::vector<uint8_t> read = {0, 3, 0, 0, 0, 1};
  auto to = [&](uint8_t address) {
    auto f = read;
    f[0] = address;
    return send(*bus, f);
  };
  EXPECT_TRUE(to(1).bytes.empty()) << "silent";
  auto slow = to(2);
  EXPECT_EQ(slow.delay, 250ms);
  // Seven bytes: address, function, byte count, one register and the CRC. The size is asserted
  // first because the next check reads the data.
  ASSERT_EQ(slow.bytes.size(), 7u);
  EXPECT_FALSE(qmr::crcOk(slow.bytes.data(), slow.bytes.size()));
  // The CRC is valid for the substituted address 9, so a host can notice this fault by the address
  // alone.
  EXPECT_EQ(to(3).bytes, frame({9, 3, 2, 0, 0}));
  EXPECT_EQ(to(4).bytes, frame({4, 0x83, 4}));
  // The module without switches shows that its neighbours' faults do not leak into its replies.
  auto plain = to(5);
  EXPECT_EQ(plain.bytes, frame({5, 3, 2, 0, 0}));
  EXPECT_EQ(plain.delay, 0ms);
}

TEST(Engine, FunctionCodesAndExceptions) {
  auto bus = sim::Bus::parse(kBus, nullptr);
  auto r = send(*bus, {1, 6, 0, 10, 0x12, 0x34});
  EXPECT_EQ(r.bytes, frame({1, 6, 0, 10, 0x12, 0x34}));
  r = send(*bus, {1, 3, 0, 10, 0, 1});
  EXPECT_EQ(r.bytes, frame({1, 3, 2, 0x12, 0x34}));
  // Data bits run from the lowest upwards: 0xFF sets coils 3..10, then 0x02 leaves coil 11 clear
  // and sets coil 12.
  r = send(*bus, {1, 15, 0, 3, 0, 10, 2, 0xFF, 0x02});
  EXPECT_EQ(r.bytes, frame({1, 15, 0, 3, 0, 10}));
  r = send(*bus, {1, 1, 0, 0, 0, 16});
  // Coils 3..7 give 0xF8 in the first byte; coils 8..10 (0x07) and 12 (0x10) give 0x17 in the
  // second.
  EXPECT_EQ(r.bytes, frame({1, 1, 2, 0xF8, 0x17}));  // coils 3..10 and 12 set
  // Refused requests and their replies (without CRC; empty = no reply).
  const struct {
    // A wrong length is treated in two ways: functions 1 to 6 have a fixed length and get silence,
    // while 15 and 16 carry a byte count and get exception 3.
    std::vector<uint8_t> req, reply;
  } refused[] = {
      {{1, 3, 0, 0, 0, 126}, {1, 0x83, 3}},                    // more than 125 registers
      {{1, 3, 0xFF, 0xFF, 0, 2}, {1, 0x83, 2}},                // past the last register
      {{1, 5, 0, 1, 0x12, 0x34}, {1, 0x85, 3}},                // coil value not FF00/0000
      {{1, 16, 0, 0, 0, 2, 3, 0, 0, 0}, {1, 0x90, 3}},         // byte count does not fit
      {{1, 0x2B, 0x0E, 1, 0}, {1, 0xAB, 1}},                   // unknown function
      {{2, 16, 0x23, 0x28, 0, 1, 2, 0, 5}, {2, 16, 0x23, 0x28, 0, 1}},  // 9000 read-only: ignored
      {{2, 6, 1, 0xF4, 0, 1}, {2, 0x86, 3}},                   // the behaviour refuses its register 500
      // Bodies too short or too long for their function code.
      {{1, 1, 0, 0, 0}, {}},
      {{1, 2, 0, 0, 0, 1, 0}, {}},
      {{1, 3, 0, 0}, {}},
      {{1, 4, 0, 0, 0}, {}},
      {{1, 5, 0, 1}, {}},
      {{1, 6, 0, 1, 0, 2, 9}, {}},
      {{1, 15}, {1, 0x8F, 3}},
      {{1, 15, 0}, {1, 0x8F, 3}},
      {{1, 15, 0, 3}, {1, 0x8F, 3}},
      {{1, 15, 0, 3, 0, 10}, {1, 0x8F, 3}},                    // no byte count
      {{1, 15, 0, 3, 0, 10, 2, 0xFF}, {1, 0x8F, 3}},           // one data byte of two
      {{1, 16, 0}, {1, 0x90, 3}},
      {{1, 16, 0, 0}, {1, 0x90, 3}},
      {{1, 16, 0, 0, 0, 1}, {1, 0x90, 3}},                     // no byte count
      {{1, 16, 0, 0, 0, 1, 2, 0}, {1, 0x90, 3}},               // half a register
  };
  for (auto& c : refused) {
    SCOPED_TRACE(testing::PrintToString(c.req));
    r = send(*bus, c.req);
    // An empty expectation is compared as it stands, because frame() would turn it into two CRC
    // bytes.
    EXPECT_EQ(r.bytes, c.reply.empty() ? c.reply : frame(c.reply));
  }
  // No reply: bad CRC, nobody at the address, broadcast.
  auto f = frame({1, 3, 0, 0, 0, 1});
  f.back() ^= 1;
  EXPECT_TRUE(bus->handle(f.data(), f.size()).bytes.empty());
  EXPECT_TRUE(send(*bus, {9, 3, 0, 0, 0, 1}).bytes.empty());
  // Address 0 is carried out without an answer, so the effect has to be read from the modules'
  // registers below.
  EXPECT_TRUE(send(*bus, {0, 6, 0, 20, 0, 7}).bytes.empty());
  EXPECT_EQ(bus->module(1)->holding[20], 7);
  EXPECT_EQ(bus->module(3)->holding[20], 7);
}

TEST(Engine, AddressChangeTakesEffectAfterTheReply) {
  auto bus = sim::Bus::parse(kBus, nullptr);
  // Register 9005 takes the new address 44, 9006 the baud index 5 and 9007 the format 2.
  auto r = send(*bus, {1, 16, 0x23, 0x2D, 0, 3, 6, 0, 44, 0, 5, 0, 2});  // 9005..9007
  EXPECT_EQ(r.bytes, frame({1, 16, 0x23, 0x2D, 0, 3}));
  // The reply above still carries address 1, so the host can match it to its request; by now the
  // module has left that address.
  EXPECT_EQ(bus->module(1), nullptr);
  ASSERT_NE(bus->module(44), nullptr);
  EXPECT_EQ(bus->module(44)->identity.baudIndex, 5);
  EXPECT_EQ(bus->module(44)->identity.commFormat, 2);
  // Module 2 has no selectable format: all or nothing.
  r = send(*bus, {2, 16, 0x23, 0x2D, 0, 3, 6, 0, 45, 0, 5, 0, 1});
  // Address 45 and baud index 5 would be acceptable by themselves, but the format is refused, so
  // none of the three is applied and the module is still found at 2.
  EXPECT_EQ(r.bytes, frame({2, 0x90, 3}));
  EXPECT_NE(bus->module(2), nullptr);
}

TEST(Engine, BehaviourServesItsRangeInSimulatedTime) {
  auto clock = std::make_shared<sim::ManualClock>();
  auto bus = sim::Bus::parse(kBus, nullptr, clock);
  // Time moves by this call, not by waiting, so the counter values below are exact.
  clock->advance(250ms);
  auto r = send(*bus, {2, 3, 0x01, 0xF4, 0, 2});
  EXPECT_EQ(r.bytes, frame({2, 3, 4, 0, 25, 0, 26}));
  clock->advance(1s);
  r = send(*bus, {2, 3, 0x01, 0xF4, 0, 1});
  EXPECT_EQ(r.bytes, frame({2, 3, 2, 0, 125}));
  // The moment of the last request is kept in simulated time as well: 250 ms plus 1 s.
  EXPECT_EQ(bus->module(2)->lastHostFrame, 1250ms);
  // A range the behaviour does not claim whole goes to the plain registers.
  r = send(*bus, {2, 3, 0x01, 0xF0, 0, 8});
  // Registers 496..503 overlap the Ticker's range but begin below it. The full reply has 16 data
  // bytes and 5 of address, function, count and CRC.
  EXPECT_EQ(r.bytes.size(), 5u + 16u);
}

TEST(Engine, FaultSwitchesShapeTheReply) {
  auto bus = sim::Bus::parse(kBus, nullptr);
  // A reference to the module's live switches: a change applies from the next request. Assigning
  // {} between steps clears them all, so each step tests its own fault.
  auto& f = bus->module(1)->faults;
  f.slowMs = 40;
  auto r = send(*bus, {1, 3, 0, 0, 0, 1});
  EXPECT_EQ(r.delay, 40ms);
  f = {};
  f.foreignAddress = 9;
  r = send(*bus, {1, 3, 0, 0, 0, 1});
  EXPECT_EQ(r.bytes, frame({9, 3, 2, 0, 0}));
  f = {};
  f.shortBy = 2;
  // The usual seven bytes less the two cut off.
  EXPECT_EQ(send(*bus, {1, 3, 0, 0, 0, 1}).bytes.size(), 5u);
  f = {};
  f.badCrc = true;
  r = send(*bus, {1, 3, 0, 0, 0, 1});
  EXPECT_FALSE(qmr::crcOk(r.bytes.data(), r.bytes.size()));
  f = {};
  f.exception = 4;
  EXPECT_EQ(send(*bus, {1, 6, 0, 0, 0, 1}).bytes, frame({1, 0x86, 4}));
  EXPECT_EQ(bus->module(1)->holding[0], 0) << "an exception reply changes nothing";
  // One request refused by its function code and first register; the others are served.
  f = {};
  std::string error;
  // Switch names are matched in any case and values may be hexadecimal, as in a bus file.
  ASSERT_TRUE(sim::setFaultSwitch(f, "RefuseFunction", "3", &error)) << error;
  ASSERT_TRUE(sim::setFaultSwitch(f, "refuseregister", "0x10", &error)) << error;
  EXPECT_EQ(send(*bus, {1, 3, 0, 0x10, 0, 2}).bytes, frame({1, 0x83, 4}));
  // This read covers register 0x10 too but starts at 0x0F, and it is the first register that is
  // compared.
  EXPECT_EQ(send(*bus, {1, 3, 0, 0x0F, 0, 2}).bytes.size(), 5u + 4u) << "another first register";
  EXPECT_EQ(send(*bus, {1, 4, 0, 0x10, 0, 2}).bytes.size(), 5u + 4u) << "another function";
  EXPECT_EQ(send(*bus, {1, 6, 0, 0x10, 0, 7}).bytes, frame({1, 6, 0, 0x10, 0, 7}));
  // The refused register is still 0x10 from above, so now the write is refused and the 7 written
  // before must survive.
  f.refuseFunction = 6;
  EXPECT_EQ(send(*bus, {1, 6, 0, 0x10, 0, 9}).bytes, frame({1, 0x86, 4}));
  EXPECT_EQ(bus->module(1)->holding[0x10], 7) << "a refused write changes nothing";
  // One more than a 16-bit register address can hold; 256 is refused for a function code below for
  // the same reason, as that is one byte.
  EXPECT_FALSE(sim::setFaultSwitch(f, "RefuseRegister", "65536", &error));
  // One request left unanswered by its function code and first register, and not served.
  f = {};
  ASSERT_TRUE(sim::setFaultSwitch(f, "IgnoreFunction", "6", &error)) << error;
  ASSERT_TRUE(sim::setFaultSwitch(f, "ignoreregister", "0x10", &error)) << error;
  EXPECT_TRUE(send(*bus, {1, 6, 0, 0x10, 0, 9}).bytes.empty());
  EXPECT_EQ(bus->module(1)->holding[0x10], 7) << "an unanswered write changes nothing";
  EXPECT_EQ(send(*bus, {1, 6, 0, 0x11, 0, 9}).bytes, frame({1, 6, 0, 0x11, 0, 9})) << "another first register";
  EXPECT_EQ(send(*bus, {1, 3, 0, 0x10, 0, 1}).bytes.size(), 5u + 2u) << "another function";
  EXPECT_FALSE(sim::setFaultSwitch(f, "IgnoreFunction", "256", &error));
  // Every write refused, the reads served.
  f = {};
  ASSERT_TRUE(sim::setFaultSwitch(f, "RefuseWrites", "1", &error)) << error;
  // The four requests go through functions 6, 16, 5 and 15, so single and multiple writes of both
  // registers and coils are covered.
  EXPECT_EQ(send(*bus, {1, 6, 0, 0x10, 0, 9}).bytes, frame({1, 0x86, 4}));
  EXPECT_EQ(send(*bus, {1, 16, 0, 0x10, 0, 1, 2, 0, 9}).bytes, frame({1, 0x90, 4}));
  EXPECT_EQ(send(*bus, {1, 5, 0, 0, 0xFF, 0}).bytes, frame({1, 0x85, 4}));
  EXPECT_EQ(send(*bus, {1, 15, 0, 0, 0, 1, 1, 1}).bytes, frame({1, 0x8F, 4}));
  EXPECT_EQ(bus->module(1)->holding[0x10], 7) << "a refused write changes nothing";
  EXPECT_EQ(send(*bus, {1, 3, 0, 0x10, 0, 1}).bytes, frame({1, 3, 2, 0, 7}));
  // Pacing: the reply's first byte has arrived once the request, the silence before the reply and
  // that byte have crossed the line (3.5 characters of silence up to 19200 bps, 1.75 ms above), each
  // further byte one character later.
  f = {};
  bus->line.pacing = true;
  const auto seconds = [](sim::SimTime t) { return std::chrono::duration<double>(t).count(); };
  r = send(*bus, {1, 3, 0, 0, 0, 1});
  // Eight request bytes, one reply byte and 3.5 characters of silence make 12.5 characters of 11
  // bits, about 7.16 ms.
  EXPECT_NEAR(seconds(r.delay), (8 + 1 + 3.5) * 11.0 / 19200, 1e-6);
  EXPECT_NEAR(seconds(r.end()), (8 + 7 + 3.5) * 11.0 / 19200, 1e-6);
  // Both settings matter to the sums below: without parity a character is 10 bits, and above 19200
  // the silence is a fixed 1.75 ms.
  bus->line.baud = 115200;
  bus->line.parity = 'N';
  r = send(*bus, {1, 3, 0, 0, 0, 10});
  EXPECT_NEAR(seconds(r.delay), 9 * 10.0 / 115200 + 0.00175, 1e-6);
  EXPECT_NEAR(seconds(r.perByte), 10.0 / 115200, 1e-9);
  // Ten registers make a reply of 25 bytes; with the 8 of the request and the silence that ends
  // after about 4.61 ms.
  EXPECT_NEAR(seconds(r.end()), (8 + 25) * 10.0 / 115200 + 0.00175, 1e-6);
  f.slowMs = 40;
  // The slow reply adds to the line time and does not replace it: 40 + 0.78 + 1.75 ms, about 42.53
  // ms.
  EXPECT_NEAR(seconds(send(*bus, {1, 3, 0, 0, 0, 10}).delay), 0.040 + 9 * 10.0 / 115200 + 0.00175, 1e-6);
}

TEST(Engine, UploadFramesInSimulatedTime) {
  auto clock = std::make_shared<sim::ManualClock>();
  auto bus = sim::Bus::parse(kBus, nullptr, clock);
  auto* m = bus->module(3);
  m->input[100] = 0xABCD;  // registers no model map serves
  m->input[101] = 0x0102;
  send(*bus, {3, 16, 0x02, 0x3F, 0, 2, 4, 0, 100, 0, 2});  // 575/576: first 100, two registers
  EXPECT_TRUE(bus->dueUploads().empty()) << "off until the control register is set";
  send(*bus, {3, 6, 0x02, 0x41, 0, 1});                   // 577 := 1
  // Switching on sends nothing by itself; the first frame falls due one period later.
  EXPECT_TRUE(bus->dueUploads().empty());
  clock->advance(100ms);
  auto frames = bus->dueUploads();
  ASSERT_EQ(frames.size(), 1u);
  // An upload has the shape of a function 4 reply: address, function, byte count, then the
  // registers high byte first.
  EXPECT_EQ(frames[0], frame({3, 4, 4, 0xAB, 0xCD, 0x01, 0x02}));
  // Collecting a frame uses it up, so asking again at the same instant yields nothing until
  // another 100 ms have passed.
  EXPECT_TRUE(bus->dueUploads().empty());
  clock->advance(100ms);
  EXPECT_EQ(bus->dueUploads().size(), 1u);
}

TEST(Framer, SplitsAStreamByFunctionCode) {
  sim::RequestFramer fr;
  auto a = frame({1, 3, 0, 0, 0, 1});
  auto b = frame({2, 16, 0, 1, 0, 2, 4, 0, 1, 0, 2});
  std::vector<uint8_t> stream(a);
  stream.insert(stream.end(), b.begin(), b.end());
  std::vector<uint8_t> got;
  // The first frame is 8 bytes long, so 2 bytes of the second come with it: its address and
  // function, too few to know its length.
  fr.feed(stream.data(), 10);  // a and the start of b
  ASSERT_TRUE(fr.next(got));
  EXPECT_EQ(got, a);
  EXPECT_FALSE(fr.next(got));
  fr.feed(stream.data() + 10, stream.size() - 10);
  ASSERT_TRUE(fr.next(got));
  EXPECT_EQ(got, b);
  // A private frame "A5 addr len cmd ... 24" is taken by its length byte.
  const std::vector<uint8_t> priv{0xA5, 3, 7, 0xF1, 0, 0, 0x24};
  // The third byte, 7, counts the whole frame, from 0xA5 to the closing 0x24.
  fr.feed(priv.data(), priv.size());
  ASSERT_TRUE(fr.next(got));
  EXPECT_EQ(got, priv);
  // An unknown code waits for silence; then the rest is one frame.
  const std::vector<uint8_t> odd{1, 0x2B, 0x0E, 1, 0, 0x70, 0x77};
  fr.feed(odd.data(), odd.size());
  EXPECT_FALSE(fr.next(got));
  // The caller decides that the line has gone silent and then takes whatever is buffered, which
  // leaves the framer empty.
  ASSERT_TRUE(fr.takeRest(got));
  EXPECT_EQ(got, odd);
  EXPECT_TRUE(fr.empty());
}
