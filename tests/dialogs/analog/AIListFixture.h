// The live AI list and the AI lists of the parameter window against two simulated register-level
// AI modules (ranges at 136 and at 200), with the records, formats and enable word a page keeps.
#pragma once

#include "core/DataUnit.h"
#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/AIListTypes.h"
#include "dialogs/analog/AIParamLists.h"
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/CAIBatchList.h"
#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/CAIList.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ParamCategories.h"
#include "platform/DialogBuilder.h"
#include "sim/ModuleBehaviour.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <array>
#include <memory>
#include <vector>

namespace ailist {

// Bus addresses of the two simulated modules; the tests pass them wherever an address is asked
// for.
constexpr int k3518 = 1, k339D = 2;
constexpr uint32_t kCode3518 = 0xB93A41D1, kCode339DK = 0x239D;
// Matches the AI=8 given to both modules in SetUp. The record arrays are sized by kListChannels
// instead.
constexpr int kChannels = 8;

using kiv::test::FailWritesAt;

// A frame the host sent: write or read, first register.
struct Call {
  bool write = false;
  int reg = 0;
  // Lets a test compare a whole Sent() result with an expected list of calls.
  bool operator==(const Call&) const = default;
};
inline void PrintTo(const Call& c, std::ostream* os) { *os << (c.write ? "write " : "read ") << c.reg; }

inline const std::vector<SRangeTableEntry>& Ranges() {
  // Static, because the lists receive pointers into this vector, which must stay valid after the
  // call returns. Order matters: tests choose ranges by index, so index 1 must remain 4~20mA with
  // code 12. The unnamed entry with code 255 stays last because MakeList leaves it out by passing
  // size - 1.
  static const std::vector<SRangeTableEntry> r = {{"0~5V", 13, 0, 5, 0.1f, "V"},
                                                  {"4~20mA", 12, 4, 20, 0.1f, "mA"},
                                                  {"0~10V", 14, 0, 10, 0.1f, "V"},
                                                  {"", 255, 0, 0, 0.1f, ""}};
  return r;
}

class AIListTest : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    // Filled before the base SetUp runs, so both modules are described by the time the port is set
    // up.
    m_modules = {{k3518, kCode3518, nullptr, "AI=8\n"}, {k339D, kCode339DK, nullptr, "AI=8\n"}};
    SimulatedPort::SetUp();
    m_host = std::make_unique<CBaseDlgClass>();
    m_host->SetContext(Context());
    m_host->m_nComPort = kCom;
    m_host->Create(0, nullptr);
    for (int ch = 0; ch < kiv::analog::kListChannels; ++ch) {
      SAnalogChannelParam& p = m_params[size_t(ch)];
      p.fFullScale = 65535;
      p.wRange = 13;
      p.bEnabled = 1;
      p.dwKnown = ~0u;  // alarm values, factors and limits as the page read them
      m_formats[size_t(ch)].nChannel = ch;
    }
  }
  void TearDown() override {
    // The lists go first, since they were given pointers to the records, the formats and the port.
    // The host follows, and the port is taken down last.
    m_widgets.clear();
    m_host.reset();
    SimulatedPort::TearDown();
  }

  // Module-wide flags on every record.
  template <class F>
  void ForEachRecord(F&& f) {
    for (SAnalogChannelParam& p : m_params) f(p);
  }

  // A list whose page has read every channel's range, enable, alarm state and values (read), or
  // nothing yet.
  CAIList* MakeList(const QString& model = "QMR-3518", int address = k3518, int channels = kChannels,
                    bool read = true) {
    // The count passed is 3, without the closing range entry, while Args passes all 4. The list
    // gets m_host and is not put in m_widgets, so it is not released by clearing that vector.
    auto* list = new CAIList(0, m_port, model, address, channels, m_params.data(), Ranges().data(),
                             int(Ranges().size()) - 1, &m_mask, m_formats.data(), m_host.get());
    // Covers all kListChannels records, even when fewer channels are asked for. Only the range's
    // known bit changes here; the other bits stay as the test left them.
    for (int ch = 0; ch < kiv::analog::kListChannels; ++ch) {
      SAnalogChannelParam& p = m_params[size_t(ch)];
      if (read) kiv::known::Mark<&SAnalogChannelParam::wRange>(p);
      else kiv::known::Forget<&SAnalogChannelParam::wRange>(p);
      list->m_AlarmStates[size_t(ch)] = read ? kiv::ReadOf(p.byAlarmState != 0) : kiv::ReadValue<bool>();
    }
    for (auto& sets : list->m_Raw) sets.fill(read ? kiv::ReadOf(uint32_t(0)) : kiv::ReadValue<uint32_t>());
    // Marking the word as read keeps its current value, or takes 0 if it was unread. Making an
    // unread list drops the value, so a later read list starts again from 0. All of this is set
    // before Create, so the list finds it in place when it is created.
    m_mask = read ? kiv::ReadOf(m_mask.ValueOr(0)) : kiv::ReadValue<uint32_t>();
    list->Create(CAIList::IDD, m_host.get());
    return list;
  }
  // Everything here points into the fixture or the range table and nothing is copied. If live is
  // given, its m_pRows must stay alive and must not be resized while the batch list uses the
  // pointer.
  SAIListArgs Args(const QString& model = "QMR-3518", int address = k3518, CAIList* live = nullptr) {
    return {.pPort = m_port,
            .strModel = model,
            .nAddress = address,
            .nChannels = kChannels,
            .pParams = m_params.data(),
            .pRanges = Ranges().data(),
            .nRanges = int(Ranges().size()),
            .pLiveRows = live ? live->m_pRows.data() : nullptr,
            .pFormats = m_formats.data()};
  }
  template <class List, class... Extra>
  List* MakeBatch(const SAIListArgs& args, Extra... extra) {
    auto* list = new List(args, extra...);
    list->Create(List::IDD, nullptr);
    // Created without a parent, so m_widgets owns the list. The returned pointer dangles once a
    // test clears m_widgets.
    m_widgets.emplace_back(list);
    return list;
  }
  void FailWrites(int address, int first, int count) {
    // The row-set test calls this with 0, 0 before the part in which writes must go through again.
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { m.attach(std::make_unique<FailWritesAt>(first, count)); });
  }
  uint16_t Holding(int address, int reg) {
    return WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      // Read straight from the module rather than through the port, so it shows what the module
      // holds, not what a list believes. If readRegs stores nothing, the result is 0.
      uint16_t v = 0;
      m.readRegs(sim::Table::Holding, uint16_t(reg), 1, &v);
      return v;
    });
  }
  void SetHolding(int address, int reg, uint16_t v) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.writeRegs(uint16_t(reg), 1, &v); });
  }
  // Frames sent since the last call, by function and first register.
  std::vector<Call> Sent() {
    std::vector<Call> calls;
    for (const QByteArray& f : SentFrames()) {
      // Shorter frames have no complete register number in bytes 2 and 3.
      if (f.size() < 4) continue;
      const int fc = uint8_t(f[1]);
      // Function codes 5, 6, 15 and 16 are the Modbus writes; others count as reads. The register
      // is big-endian: 0x02 0x0A gives 2 * 256 + 10 = 522. The uint8_t casts keep bytes above 127
      // positive, as in register 136 (0x88). The module address in byte 0 is dropped, so frames to
      // both modules look alike.
      calls.push_back({fc == 5 || fc == 6 || fc == 15 || fc == 16, (uint8_t(f[2]) << 8) | uint8_t(f[3])});
    }
    return calls;
  }
  static bool RunWorker(CBatchList* list, int button) {
    // False if the click fails or the list is still busy when the wait gives up, so a test can
    // assert on one result.
    return kiv::test::click(list, button) && kiv::test::waitUntil([list] { return !list->IsBusy(); });
  }

  // The records the parameter window's lists edit besides the AI records.
  struct ListRecords {
    explicit ListRecords(bool read = true) {
      // The arrays are already zeroed when this body runs, so an unread record has value 0 and no
      // known bits. The AO records are the same either way.
      for (SDigitalChannelParam& d : dos) d.dwKnown = read ? ~0u : 0u;
      for (SDIChannelData& i : dis) i.dwKnown = read ? ~0u : 0u;
    }
    std::array<SDigitalChannelParam, kChannels> dos{};
    std::array<SDIChannelData, kChannels> dis{};
    std::array<SAOChannelData, kChannels> aos{};
  };
  // Every list of the parameter window's two list tables on the QMR-3518 (the AO list with two
  // ranges of its own), made in turn: visit(className, list) for each batch list; the list goes
  // after the visit.
  template <class Visit>
  void ForEachParamList(ListRecords& r, Visit&& visit) {
    static const SRangeEntry kAoRanges[] = {{"0 ～ 5V", 13}, {"0 ～ 20mA", 11}};
    const kiv::param::ListArgs ai{.port = m_port,
                                  .model = "QMR-3518",
                                  .address = k3518,
                                  .channels = 2,
                                  .deviceType = kCode3518,
                                  .doRecords = r.dos.data(),
                                  .diRecords = r.dis.data(),
                                  .aiRecords = m_params.data(),
                                  .rangeTable = Ranges().data(),
                                  .rangeCount = int(Ranges().size()),
                                  .formats = m_formats.data()};
    // Copied from the AI arguments, then given its own records and ranges, so port, address and
    // channel count stay the same for both.
    kiv::param::ListArgs ao = ai;
    ao.aoRecords = r.aos.data();
    ao.rangeTable = kAoRanges;
    ao.rangeCount = 2;
    for (const kiv::param::ListMakerTable& table :
         {kiv::dialogs_digital::ParamListMakers(), kiv::dialogs_analog::ParamListMakers()}) {
      for (const kiv::param::ListMakerEntry& entry : table) {
        // QByteArray compares the characters; comparing the two pointers would not be reliable.
        const bool aoList = QByteArray(entry.className) == "CAOParamList";
        std::unique_ptr<QWidget> made(entry.make(aoList ? ao : ai, nullptr));
        // A widget that is not a CBatchList is skipped, yet still destroyed at the end of the
        // iteration.
        if (auto* list = qobject_cast<CBatchList*>(made.get())) visit(entry.className, list);
      }
    }
  }

  std::unique_ptr<CBaseDlgClass> m_host;
  // Shared by every list a test makes, so an edit stored through one list is seen by the next. A
  // fixed array keeps the pointers handed out valid.
  std::array<SAnalogChannelParam, kiv::analog::kListChannels> m_params{};
  std::array<SChannelFormat, kiv::analog::kListChannels> m_formats{};
  kiv::ReadValue<uint32_t> m_mask = kiv::ReadOf(uint32_t(0));  // the enable word
  std::vector<std::unique_ptr<QWidget>> m_widgets;
};

}  // namespace ailist
