#pragma once
// The start-up reads of an energy meter page, run as one pass on a page worker so that no page
// sends from the UI thread while it is made and shown: ranges, identity suffix, the ratios (one
// register each, or both as a pair), the ranges as a register pair, the precision and the outputs.
// The page asks for what it reads and shows the pass when it arrives.
#include "pages/family_bases/CEnergyMeterPage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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
  // The identity an earlier pass read (not asked again): its suffix and firmware decide the gates.
  std::optional<std::array<uint16_t, 2>> knownIdentity{};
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
  uint16_t settingReg = 0;  // one holding register of the page's own, read last; 0: none
};

// The identity record's words that decide a page's variant and its ratios.
struct SIdentity {
  uint16_t suffix = 0;
  uint16_t firmware = 0;
};

// One start pass as the module answered it: each read as its call gave it (not read when the call
// failed or was not sent).
struct SStartRead {
  kiv::ReadValue<std::array<int32_t, 2>> ranges;  // voltage, current
  kiv::ReadValue<SIdentity> identity;
  bool ctAsked = false, ptAsked = false;  // the ratio's read was sent (its gates were open)
  // The identity that opens the ratio's gates was not read: whether the ratio applies is unknown
  // (nothing was sent for it).
  bool ctUndecided = false, ptUndecided = false;
  kiv::ReadValue<uint16_t> ct, pt;
  // The module answered the ratio's read with an exception: it has no such register, and its
  // readings scale by 1 (a read that failed otherwise scales nothing).
  bool ctLacking = false, ptLacking = false;
  kiv::ReadValue<std::array<uint16_t, 2>> rangePair, ratioPair;
  kiv::ReadValue<int32_t> precision;
  kiv::ReadValue<std::array<uint8_t, 2>> outputs;
  kiv::ReadValue<uint16_t> setting;

  // The identity's words; 0 when it was not read (a zeroed record names no variant).
  uint16_t Suffix() const { return identity.ValueOr({}).suffix; }
  uint16_t Firmware() const { return identity.ValueOr({}).firmware; }
};

// Two holding registers from `first` (high byte first each). Any thread.
kiv::ReadValue<std::array<uint16_t, 2>> ReadRegisterPair(int32_t handle, int address, uint16_t first);

// Worker thread.
SStartRead ReadStart(const SStartJob& job, WorkerCycle& cycle);

using StartPass = PageWorker<SStartJob, SStartRead>;

// When a page's settings pass that left something not read is asked again: by a Start (which goes
// on once that pass is shown), by a set, and at once after a pass asked again that read some of
// what was missing (its module answers again: each such pass reads more). The page runs and shows
// the passes; this keeps their count.
class PassRepeat {
 public:
  struct Hooks {
    std::function<void()> ask;       // one pass on the page's worker, in the page's reading state
    std::function<int()> known;      // how many of the pass's reads some pass has read
    std::function<bool()> complete;  // every read the pass asks for has been read
  };
  explicit PassRepeat(Hooks hooks) : m_Hooks(std::move(hooks)) {}

  // The first pass.
  void start();
  // Incomplete: asks again and runs `then` once that pass is shown (true). Complete, no pass shown
  // yet, or asked from inside a `then`: nothing (false). A pass under way runs `then` too.
  bool again(std::function<void()> then = {});
  bool pending() const { return m_bPending; }
  int passes() const { return m_nPasses; }
  // A pass has come: Taking() before the page takes it in (what was known then), Shown() once the
  // page has shown it and left its reading state.
  int Taking();
  void Shown(int before);

 private:
  void Ask();

  Hooks m_Hooks;
  bool m_bPending = false;
  bool m_bInThen = false;
  int m_nPasses = 0;
  std::function<void()> m_Then;
};

// A page's start pass that a failed start does not leave behind: run on the page's worker with
// one job and shown by the page; while anything it asked for was never read, the page's next Start
// or set asks again (a Start waits for that pass, then goes on; a pass asked again that read some of
// what was missing is asked again at once for the rest). A setting read before keeps its
// value when a re-read fails (the meter base's Show methods), and an identity read before is not
// asked again (PassRepeat). Made by the page with itself as owner.
class RepeatedStart {
 public:
  using Show = std::function<void(const SStartRead&)>;
  RepeatedStart(CEnergyMeterPage* page, Show show);
  ~RepeatedStart();
  RepeatedStart(const RepeatedStart&) = delete;
  RepeatedStart& operator=(const RepeatedStart&) = delete;

  // The first pass, in the page's reading state.
  void start(const SStartJob& job);
  // Everything the job asks for has been read by one pass or another.
  bool complete() const;
  // Incomplete: asks again and runs `then` once that pass is shown (true). Complete, or asked from
  // inside a `then`, or a pass under way: nothing (false; a pass under way runs `then` too).
  bool again(std::function<void()> then = {});
  bool isRunning() const { return m_Worker.isRunning(); }
  bool isStopping() const { return m_Worker.isStopping(); }
  int passes() const { return m_Repeat.passes(); }

 private:
  void Shown(const SStartRead& pass);
  void Ask();
  int Known() const;

  CEnergyMeterPage* m_pPage;
  Show m_Show;
  StartPass m_Worker;
  SStartJob m_Job;
  SStartRead m_Known;  // each read as the last pass that read it gave it; identity: the one read; a ratio lacked once stays lacked
  PassRepeat m_Repeat;
};

}  // namespace kiv::energy
