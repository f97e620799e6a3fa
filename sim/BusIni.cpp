// Reads a bus file: [Line] settings, then one section per module (any section with an Address), whose
// keys may set its fault switches (sim/FaultSwitches.h). A line file's [Line] may take the modules of
// another bus file beside it: ModulesOf=FILE, Addresses=1-16,60-65 (all when not given), and number
// them afresh from FirstAddress=N on.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "protocol/SystemRegisters.h"
#include "sim/Bus.h"
#include "sim/FaultSwitches.h"

namespace sim {
namespace {
namespace bus_ini {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

struct Section {
  std::string name;
  std::map<std::string, std::string> keys;  // lower-case names
  std::map<std::string, int> lineOf;        // each key's line in its file
  int line = 0;                             // of its [name]
  std::string file;                         // the file it was read from; empty for a text
};

// "FILE line N: [name] " of a section's key (of the section when the key is not there), for the
// messages about it.
std::string place(const Section& s, const char* key) {
  auto it = s.lineOf.find(key);
  return (s.file.empty() ? std::string() : s.file + " ") + "line " +
         std::to_string(it != s.lineOf.end() ? it->second : s.line) + ": [" + s.name + "] ";
}

bool number(const std::string& v, long& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  out = std::strtol(v.c_str(), &end, 0);
  return end && *end == 0;
}


// The sections of a bus file's text, in file order; false (and why) when the text is not an INI file.
bool readSections(const std::string& text, std::vector<Section>& sections, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // A byte-order mark is no part of the first line; CR LF, LF and a lone CR all end a line.
  std::string lines = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == '\r') {
      if (i + 1 < lines.size() && lines[i + 1] == '\n') lines.erase(i, 1);
      else lines[i] = '\n';
    }
  std::istringstream in(lines);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[') {
      if (t.back() != ']') return fail("line " + std::to_string(lineNo) + ": unclosed section");
      sections.push_back({trim(t.substr(1, t.size() - 2)), {}, {}, lineNo, {}});
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos || sections.empty())
      return fail("line " + std::to_string(lineNo) + ": expected key=value inside a section");
    std::string value = trim(t.substr(eq + 1));
    size_t semi = value.find(" ;");
    if (semi != std::string::npos) value = trim(value.substr(0, semi));
    const std::string key = lower(trim(t.substr(0, eq)));
    sections.back().keys[key] = value;
    sections.back().lineOf[key] = lineNo;
  }
  return true;
}

bool isLineSection(const Section& s) { return lower(s.name) == "line" || lower(s.name) == "bus"; }

const Section* lineSection(const std::vector<Section>& sections, const char* key) {
  for (const Section& s : sections)
    if (isLineSection(s) && s.keys.count(key)) return &s;
  return nullptr;
}

const std::string* lineKey(const std::vector<Section>& sections, const char* key) {
  const Section* s = lineSection(sections, key);
  return s ? &s->keys.at(key) : nullptr;
}

// "FILE line N: " of a [Line] key, for the messages about it.
std::string keyPlace(const std::string& file, const std::vector<Section>& sections, const char* key) {
  const Section* s = lineSection(sections, key);
  return file + " line " + std::to_string(s ? s->lineOf.at(key) : 0) + ": ";
}

using Ranges = std::vector<std::pair<long, long>>;

// "1-16,60-65,70" as ranges of module addresses (1..255); false for a malformed list.
bool parseRanges(const std::string& text, Ranges& ranges) {
  std::stringstream list(text);
  std::string part;
  while (std::getline(list, part, ',')) {
    part = trim(part);
    const size_t dash = part.find('-');
    long lo = 0, hi = 0;
    if (!number(trim(part.substr(0, dash)), lo) ||
        !number(dash == std::string::npos ? trim(part) : trim(part.substr(dash + 1)), hi) || lo > hi || lo < 1 ||
        hi > 255)
      return false;
    ranges.emplace_back(lo, hi);
  }
  return !ranges.empty();
}

bool inRanges(const Ranges& ranges, long address) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const auto& r) { return address >= r.first && address <= r.second; });
}

// The file a line file's ModulesOf names: beside the line file.
std::string besides(const std::string& path, const std::string& name) {
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

// One name for one file, however it is spelt ("./a.ini", "dir/../a.ini", a link).
std::string sameFileName(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

// The bus of a file's sections: the line, then its modules.
std::unique_ptr<Bus> build(std::vector<Section>& sections, std::string* error, std::shared_ptr<Clock> clock) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Bus> {
    if (error) *error = why;
    return nullptr;
  };
  auto bus = std::make_unique<Bus>(std::move(clock));
  // The line first, so that modules take its speed as their default baud index.
  std::stable_partition(sections.begin(), sections.end(), isLineSection);
  for (auto& s : sections) {
    auto get = [&](const char* k) {
      auto it = s.keys.find(k);
      return it == s.keys.end() ? std::string() : it->second;
    };
    auto getInt = [&](const char* k, long def, long lo, long hi, long& out) {
      std::string v = get(k);
      if (v.empty()) {
        out = def;
        return true;
      }
      return number(v, out) && out >= lo && out <= hi;
    };
    long v = 0;
    if (isLineSection(s)) {
      if (!get("baudindex").empty()) {
        if (!getInt("baudindex", 3, 0, 16, v)) return fail(place(s, "baudindex") + "BaudIndex must be 0..16");
        bus->line.baud = qmr::kBaudRates[v];
      }
      if (!getInt("baud", bus->line.baud, 50, 4000000, v)) return fail(place(s, "baud") + "bad Baud");
      bus->line.baud = int(v);
      if (!getInt("databits", 8, 5, 8, v)) return fail(place(s, "databits") + "DataBits must be 5..8");
      bus->line.dataBits = int(v);
      if (!getInt("stopbits", 1, 1, 2, v)) return fail(place(s, "stopbits") + "StopBits must be 1 or 2");
      bus->line.stopBits = int(v);
      std::string p = lower(get("parity"));
      if (p.empty() || p == "n" || p == "none" || p == "0") bus->line.parity = 'N';
      else if (p == "e" || p == "even" || p == "1") bus->line.parity = 'E';
      else if (p == "o" || p == "odd" || p == "2") bus->line.parity = 'O';
      else return fail(place(s, "parity") + "Parity must be N, E or O");
      if (!getInt("pacing", 0, 0, 1, v)) return fail(place(s, "pacing") + "Pacing must be 0 or 1");
      bus->line.pacing = v != 0;
      continue;
    }
    if (get("address").empty())
      return fail(place(s, "address") + "has no Address: a section other than [Line] is a module and needs one");
    ModuleConfig c;
    c.section = s.name;
    c.keys = s.keys;
    if (!getInt("address", 1, 1, 255, v)) return fail(place(s, "address") + "Address must be 1..255");
    c.identity.address = uint8_t(v);
    for (auto* m : bus->modules())
      if (m->identity.address == c.identity.address) return fail(place(s, "address") + "address used twice");
    c.model = get("model");
    if (!getInt("devicetype", 0, 0, 0xFFFFFFFFL, v)) return fail(place(s, "devicetype") + "bad DeviceType");
    c.identity.deviceType = uint32_t(v);
    std::string suffix = get("suffix");
    if (suffix.size() > 2) return fail(place(s, "suffix") + "Suffix has at most two letters");
    suffix.resize(2, ' ');
    c.identity.modelSuffix = uint16_t(uint8_t(suffix[0]) << 8 | uint8_t(suffix[1]));
    std::string series = get("series");
    if (!series.empty() && series != "E") return fail(place(s, "series") + "Series is E or empty");
    c.identity.seriesTag = series == "E" ? 0x7365 : 0;
    if (!getInt("seriestag", c.identity.seriesTag, 0, 0xFFFF, v)) return fail(place(s, "seriestag") + "bad SeriesTag");
    c.identity.seriesTag = uint16_t(v);
    if (!getInt("firmware", 0x100, 0, 0xFFF, v)) return fail(place(s, "firmware") + "Firmware is three hex digits");
    c.identity.firmware = uint16_t(v);
    long lineIndex = 3;
    for (int i = 0; i < qmr::kBaudCount; ++i)
      if (qmr::kBaudRates[i] == bus->line.baud) lineIndex = i;
    if (!getInt("baudindex", lineIndex, 0, 16, v)) return fail(place(s, "baudindex") + "BaudIndex must be 0..16");
    c.identity.baudIndex = uint8_t(v);
    if (!getInt("commformat", 0, 0, 255, v) || (v > 2 && v != 255))
      return fail(place(s, "commformat") + "CommFormat must be 0..2 or 255");
    c.identity.commFormat = uint8_t(v);
    struct { const char* key; int* field; } counts[] = {
        {"ai", &c.aiChannels}, {"ao", &c.aoChannels}, {"di", &c.diChannels},
        {"do", &c.doChannels}, {"counters", &c.counterChannels}};
    for (auto& k : counts) {
      if (!getInt(k.key, 0, 0, 256, v)) return fail(place(s, k.key) + "channel counts are 0..256");
      *k.field = int(v);
    }
    std::stringstream names(get("behaviours"));
    std::string name;
    while (std::getline(names, name, ','))
      if (!trim(name).empty()) c.behaviours.push_back(trim(name));
    Faults faults;
    std::string why;
    for (const auto& [key, value] : s.keys)
      if (isFaultSwitch(key) && !setFaultSwitch(faults, key, value, &why)) return fail(place(s, key.c_str()) + why);
    bus->add(std::move(c)).faults = std::move(faults);
  }
  return bus;
}

std::atomic<uint64_t> g_filesLoaded{0};

}  // namespace bus_ini
}  // namespace

std::unique_ptr<Bus> Bus::parse(const std::string& text, std::string* error, std::shared_ptr<Clock> clock) {
  using namespace bus_ini;
  std::vector<Section> sections;
  if (!readSections(text, sections, error)) return nullptr;
  if (lineKey(sections, "modulesof")) {
    if (error) *error = "[Line] ModulesOf names a file beside a bus file: load the file";
    return nullptr;
  }
  return build(sections, error, std::move(clock));
}


uint64_t Bus::filesLoaded() { return bus_ini::g_filesLoaded; }

namespace {
namespace bus_ini {

// Reads one bus file's sections; an error names the file. A folder, or a file with no section
// (empty, or comments only), is no bus file.
bool readFile(const std::string& file, std::vector<Section>& sections, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return fail(file + " is a folder, not a bus file");
  // A bus file is a few kilobytes: anything far past that is not one, and is not read into memory.
  constexpr uintmax_t kMostBytes = 4u << 20;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMostBytes)
    return fail(file + " is " + std::to_string(size) + " bytes: a bus file is at most " + std::to_string(kMostBytes) +
                " bytes (4 MB)");
  std::ifstream f(file, std::ios::binary);
  if (!f) return fail("cannot read " + file);
  std::stringstream ss;
  ss << f.rdbuf();
  if (!readSections(ss.str(), sections, error)) return fail(file + " " + (error ? *error : std::string()));
  if (sections.empty()) return fail(file + " has no section: a bus file holds [Line] and a section per module");
  for (Section& s : sections) s.file = file;
  return true;
}

// A line file's ModulesOf must name a bus file with modules of its own: a line file there would
// give an empty bus (its modules are never read), and line files naming each other a cycle.
// Returns the message, or nothing when `from` is a bus file.
std::optional<std::string> chainOf(const std::string& path, const std::vector<Section>& sections,
                                   const std::string& from, const std::vector<Section>& modules) {
  if (!lineKey(modules, "modulesof")) return std::nullopt;
  std::vector<std::string> chain = {path, *lineKey(sections, "modulesof")};  // as the files spell them
  std::vector<std::string> seen = {sameFileName(path), sameFileName(from)};
  std::vector<Section> current = modules;
  std::string file = from;
  bool cycle = false;
  while (const std::string* name = lineKey(current, "modulesof")) {
    file = besides(file, *name);
    chain.push_back(*name);
    const std::string same = sameFileName(file);
    if (std::find(seen.begin(), seen.end(), same) != seen.end()) {
      cycle = true;
      break;
    }
    seen.push_back(same);
    std::vector<Section> further;
    if (!readFile(file, further, nullptr)) break;
    current = std::move(further);
  }
  std::string links;
  for (const std::string& f : chain) links += (links.empty() ? "" : " -> ") + f;
  const std::string place = keyPlace(path, sections, "modulesof");
  if (cycle) return place + "[Line] ModulesOf forms a cycle of line files (" + links + ")";
  return place + "[Line] ModulesOf names a line file, whose modules come from another file (" + links +
         "): name the bus file that holds the modules";
}

}  // namespace bus_ini
}  // namespace

std::unique_ptr<Bus> Bus::load(const std::string& path, std::string* error, std::shared_ptr<Clock> clock) {
  using namespace bus_ini;
  ++g_filesLoaded;
  auto fail = [&](const std::string& why) -> std::unique_ptr<Bus> {
    if (error) *error = why;
    return nullptr;
  };
  std::vector<Section> sections;
  if (!readFile(path, sections, error)) return nullptr;
  // A line file: its own [Line], the modules of another bus file beside it (those of Addresses).
  if (const std::string* from = lineKey(sections, "modulesof")) {
    const std::string file = besides(path, *from);
    if (sameFileName(file) == sameFileName(path))
      return fail(keyPlace(path, sections, "modulesof") + "[Line] ModulesOf names the file itself");
    Ranges ranges;
    const std::string* addresses = lineKey(sections, "addresses");
    if (addresses && !parseRanges(*addresses, ranges))
      return fail(keyPlace(path, sections, "addresses") + "[Line] Addresses=" + *addresses +
                  " is not a list of address ranges within 1..255 (as 1-16,60-65)");
    std::vector<Section> modules;
    if (!readFile(file, modules, error)) return nullptr;
    if (std::optional<std::string> chain = chainOf(path, sections, file, modules)) return fail(*chain);
    std::vector<std::pair<long, Section>> taken;
    for (Section& m : modules) {
      long address = 0;
      auto it = m.keys.find("address");
      if (isLineSection(m) || it == m.keys.end()) continue;
      if (!number(it->second, address) || address < 1 || address > 255)
        return fail(place(m, "address") + "Address must be 1..255");
      if (addresses && !inRanges(ranges, address)) continue;
      taken.emplace_back(address, std::move(m));
    }
    if (taken.empty())
      return fail(file + " has no module" + (addresses ? " at Addresses=" + *addresses : std::string()) +
                  ": a module is a section with an Address");
    // FirstAddress=N: the modules taken answer at N, N+1, ... in the order of their addresses.
    long next = 0;
    const std::string* first = lineKey(sections, "firstaddress");
    if (first && (!number(*first, next) || next < 1 || next + long(taken.size()) > 256))
      return fail(keyPlace(path, sections, "firstaddress") + "[Line] FirstAddress leaves no room for the modules");
    std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [address, m] : taken) {
      if (first) m.keys["address"] = std::to_string(next++);
      sections.push_back(std::move(m));
    }
  }
  std::unique_ptr<Bus> bus = build(sections, error, std::move(clock));
  if (bus && bus->modules().empty()) return fail(path + " has no module: a module is a section with an Address");
  return bus;
}

}  // namespace sim
