// Line files: a [Line] of their own with the modules of another bus file, and the demo's lines,
// which together carry the demo bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "sim/Bus.h"

namespace {

namespace fs = std::filesystem;

class LineFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kiv-line-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    write("base.ini",
          "[Line]\nBaud=9600\nPacing=1\n"
          "[A]\nAddress=1\nModel=QMR-3444\nAI=8\n"
          "[B]\nAddress=5\nModel=QMR-3425\nDI=8\nDO=8\n"
          "[C]\nAddress=9\nModel=QMR-3469A\nBaudIndex=3\nDO=16\n");
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (m_dir / name).string();
    std::ofstream(path) << text;
    return path;
  }
  fs::path m_dir;
};

TEST_F(LineFile, TakesTheModulesOfItsAddressesAtItsOwnSpeed) {
  std::string err;
  auto bus = sim::Bus::load(write("line.ini", "[Line]\nBaud=115200\nPacing=1\nModulesOf=base.ini\nAddresses=1-4, 9\n"), &err);
  ASSERT_TRUE(bus) << err;
  EXPECT_EQ(bus->line.baud, 115200);
  EXPECT_TRUE(bus->line.pacing);
  ASSERT_EQ(bus->modules().size(), 2u);
  ASSERT_NE(bus->module(1), nullptr);
  EXPECT_EQ(bus->module(1)->identity.baudIndex, 7);  // the line's speed unless the module names one
  EXPECT_EQ(bus->module(1)->config().aiChannels, 8);
  EXPECT_EQ(bus->module(5), nullptr);
  ASSERT_NE(bus->module(9), nullptr);
  EXPECT_EQ(bus->module(9)->identity.baudIndex, 3);
  // Without Addresses every module comes.
  bus = sim::Bus::load(write("all.ini", "[Line]\nBaud=57600\nModulesOf=base.ini\n"), &err);
  ASSERT_TRUE(bus) << err;
  EXPECT_EQ(bus->modules().size(), 3u);
  // Numbered afresh: 5 and 9 become 20 and 21.
  bus = sim::Bus::load(write("renumbered.ini", "[Line]\nModulesOf=base.ini\nAddresses=5-9\nFirstAddress=20\n"), &err);
  ASSERT_TRUE(bus) << err;
  ASSERT_EQ(bus->modules().size(), 2u);
  ASSERT_NE(bus->module(20), nullptr);
  EXPECT_EQ(bus->module(20)->config().section, "B");
  ASSERT_NE(bus->module(21), nullptr);
  EXPECT_EQ(bus->module(21)->config().section, "C");
}

TEST_F(LineFile, RefusesWhatItCannotTakeNamingTheFileAndLine) {
  write("mid.ini", "[Line]\nBaud=9600\nModulesOf=base.ini\n");   // a line file itself
  write("loop.ini", "[Line]\nModulesOf=line.ini\n");              // names the line file back
  write("far.ini", "[Line]\nModulesOf=farther.ini\n");
  write("farther.ini", "[Line]\nModulesOf=./far.ini\n");           // a cycle the line file is not on
  write("wide.ini", "[A]\nAddress=300\nModel=QMR-3444\n");
  struct Case {
    const char* text;
    const char* why;
    const char* said;  // what the message holds
  } cases[] = {
      {"[Line]\nModulesOf=missing.ini\n", "no such file", "missing.ini"},
      {"[Line]\nModulesOf=line.ini\n", "itself", "line.ini line 2: "},
      {"[Line]\nModulesOf=./line.ini\n", "itself, spelt otherwise", "itself"},
      {"[Line]\nModulesOf=base.ini\nAddresses=1-x\n", "a broken range", "line.ini line 3: "},
      {"[Line]\nModulesOf=base.ini\nAddresses=9-1\n", "a range backwards", "Addresses=9-1"},
      {"[Line]\nModulesOf=base.ini\nAddresses=0-4\n", "address 0", "line.ini line 3: "},
      {"[Line]\nModulesOf=base.ini\nAddresses=1-4,250-256\n", "address 256", "within 1..255"},
      {"[Line]\nModulesOf=base.ini\nAddresses=\n", "no range at all", "Addresses"},
      {"[Line]\nModulesOf=base.ini\nFirstAddress=254\n", "no room for three modules", "line.ini line 3: "},
      {"[Line]\nModulesOf=wide.ini\n", "a module past 255 in the other file", "wide.ini line 2: [A]"},
      {"[Line]\nBaud=9600\n\nModulesOf=mid.ini\n", "a chain", "line.ini line 4: "},
      {"[Line]\nModulesOf=mid.ini\n", "a chain, named", "mid.ini -> base.ini"},
      {"[Line]\nModulesOf=loop.ini\n", "a cycle", "cycle"},
      {"[Line]\nModulesOf=far.ini\n", "a cycle further on", "cycle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string err;
    EXPECT_EQ(sim::Bus::load(write("line.ini", c.text), &err), nullptr);
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
  }
  std::string err;
  EXPECT_EQ(sim::Bus::parse("[Line]\nModulesOf=base.ini\n", &err), nullptr);  // no folder to look in
  EXPECT_EQ(sim::Bus::load(write("broken.ini", "[Line]\nBaud=9600\n[A\n"), &err), nullptr);
  EXPECT_NE(err.find("broken.ini line 3: "), std::string::npos) << err;
}

// A bus file is refused with its name, and the line where one is at fault: a file that serves no
// module is refused too, and a byte-order mark is only the start of the file.
TEST_F(LineFile, BusFilesThatServeNoModuleOrBreakAreRefusedNamingFileAndLine) {
  fs::create_directory(m_dir / "folder");
  write("badmodule.ini", "[A]\nAddress=1\nFirmware=0x1000\n");
  struct Case {
    const char* text;  // null: the folder is given as the bus
    const char* said;  // what the message holds; null: the bus loads
  } cases[] = {
      {"", "bus.ini has no section"},
      {"; a comment\n# another\n\n", "bus.ini has no section"},
      {nullptr, "folder is a folder"},
      {"[Line]\nModulesOf=folder\n", "folder is a folder"},
      {"[Line]\nBaud=9600\n", "bus.ini has no module"},
      {"[Line]\nModulesOf=base.ini\nAddresses=100-110\n", "base.ini has no module at Addresses=100-110"},
      {"[Line]\nBaud=9600\n[A]\nAddress=1\n[Notes]\nAI=8\n", "bus.ini line 5: [Notes] has no Address"},
      {"[Line]\rBaud=9600\r[A]\rAddress=1\r", nullptr},
      {"[Line]\r\nBaud=9600\r\n[A]\r\nAddress=1\r\n", nullptr},
      {"[Line]\rBaud=9600\r[A]\rAddress=1\rAI=999\r", "bus.ini line 5: [A] channel counts"},
      {"[Line]\nBaud=9600\n[A]\nAddress=1\nAI=999\n", "bus.ini line 5: [A] channel counts"},
      {"[A]\nAddress=1\n[B]\n; the same\nAddress=1\n", "bus.ini line 5: [B] address used twice"},
      {"[A]\nAddress=1\nSilent=2\n", "bus.ini line 3: [A] Silent"},
      {"[Line]\nParity=M\n[A]\nAddress=1\n", "bus.ini line 2: [Line] Parity"},
      {"[Line]\nModulesOf=badmodule.ini\n", "badmodule.ini line 3: [A] Firmware"},
      {"\xEF\xBB\xBF[Line]\nBaud=9600\n[A]\nAddress=1\n", nullptr},
      {"\xEF\xBB\xBF[A]\nAddress=x\n", "bus.ini line 2: [A] Address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "a folder");
    std::string err;
    const auto bus = sim::Bus::load(c.text ? write("bus.ini", c.text) : (m_dir / "folder").string(), &err);
    if (!c.said) {
      ASSERT_NE(bus, nullptr) << err;
      EXPECT_EQ(bus->line.baud, 9600);
      EXPECT_NE(bus->module(1), nullptr);
      continue;
    }
    EXPECT_EQ(bus, nullptr);
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
  }
  // A file past the bound is refused by its size, unread, and the message gives both sizes exactly:
  // one byte over is not rounded up to a figure that reads as far past it.
  const struct {
    size_t bytes;
    const char* said;  // null: read
  } sizes[] = {
      {4u << 20, nullptr},
      {(4u << 20) + 1, "big.ini is 4194305 bytes: a bus file is at most 4194304 bytes (4 MB)"},
      {5u << 20, "big.ini is 5242880 bytes: a bus file is at most 4194304 bytes (4 MB)"},
  };
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.bytes);
    std::string big = "[Line]\nBaud=9600\n[A]\nAddress=1\n";
    big.resize(s.bytes, ';');
    std::string err;
    const auto bus = sim::Bus::load(write("big.ini", big), &err);
    if (!s.said) {
      EXPECT_NE(bus, nullptr) << err;
      continue;
    }
    EXPECT_EQ(bus, nullptr);
    EXPECT_NE(err.find(s.said), std::string::npos) << err;
  }
}

// Every module of the demo bus is on exactly one demo line, numbered from 1 there, each line at
// 115200 and paced.
TEST(DemoLines, CarryTheDemoBusOnce) {
  const std::string sim = KIV_TEST_SOURCE_DIR "/sim/";
  std::string err;
  auto full = sim::Bus::load(sim + "demo-bus-full.ini", &err);
  ASSERT_TRUE(full) << err;
  std::map<std::string, int> lineOf;  // section -> line
  int lines = 0;
  for (int n = 1; fs::exists(sim + "demo-line-" + std::to_string(n) + ".ini"); ++n, ++lines) {
    auto line = sim::Bus::load(sim + "demo-line-" + std::to_string(n) + ".ini", &err);
    ASSERT_TRUE(line) << n << ": " << err;
    EXPECT_EQ(line->line.baud, 115200) << n;
    EXPECT_TRUE(line->line.pacing) << n;
    ASSERT_FALSE(line->modules().empty()) << n;
    int address = 0;
    for (sim::SimModule* m : line->modules()) {
      EXPECT_TRUE(lineOf.emplace(m->config().section, n).second) << m->config().section << " twice";
      EXPECT_EQ(m->identity.address, ++address) << m->config().section;
      EXPECT_EQ(m->identity.baudIndex, 7) << m->config().section;
    }
  }
  EXPECT_GT(lines, 1);
  for (sim::SimModule* m : full->modules())
    EXPECT_EQ(lineOf.count(m->config().section), 1u) << m->config().section << " is on no demo line";
  EXPECT_EQ(lineOf.size(), full->modules().size());
}

}  // namespace
