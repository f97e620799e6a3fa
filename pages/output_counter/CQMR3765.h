#pragma once
// Four counters addressed by raw registers: each counter's settings on a tab of its own, the
// counts polled on window timer 1 at a user-set interval, the LED channel, four outputs, and the
// save-to-flash, restart and clear commands. The first reads (settings, LED channel, outputs) run
// on a one-shot worker; each tick hands the count read to an armed worker and is skipped while
// the read before is still under way.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/output_counter/Models.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>

class CPropertyPage3765CH;
class QTabWidget;

class CQMR3765 : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kCounters = kiv::output_counter::k3765Counters;
  using Param = kiv::output_counter::SCounterChannelParam;
  using CountBytes = std::array<uint8_t, 2 * kiv::output_counter::k3765CountRegisters>;

  CQMR3765(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3765() override;

  // One counter's settings from the module into `param` (each group asked, a failed one not
  // stopping the others); 1 when all four reads went through. Any thread.
  static int ReadChannelParams(int32_t hDevice, int address, int counter, Param& param);
  // A counter's record to the module, stopping at the first refusal; 1 when all four went through.
  int WriteChannelParams(int counter, const Param& param);
  // Submits a counter's record: taken when the module took it all, else read again (its tab shows
  // what the module holds, or nothing when that read fails too).
  void ApplyChannel(int counter, const Param& param);
  void OnTimer(unsigned id) override;
  void OnBnClickedStartRead();
  void OnCbnSelchangeLedChannel();
  void OnBnClickedSaveFlash();
  void OnBnClickedRestart();
  void OnBnClickedClearCounts();
  void ToggleDO(int output);

  // The counter's settings as read (a counter not read shows nothing and submits nothing).
  const kiv::ReadValue<Param>& ChannelParam(int counter) const {
    return m_Params[size_t(kiv::output_counter::CounterIndex(counter))];
  }
  bool ParamRead(int counter) const { return ChannelParam(counter).IsRead(); }
  // A tab's change to a counter's record read before, unwritten; a record not read stays so.
  template <class F>
  void EditChannelParam(int counter, F&& edit) {
    kiv::ReadValue<Param>& p = m_Params[size_t(kiv::output_counter::CounterIndex(counter))];
    p = p.Map([&](Param q) {
      edit(q);
      return q;
    });
  }
  bool DoKnown() const { return m_DoStates.IsRead(); }
  CPropertyPage3765CH* ChannelPage(int counter) const { return m_pPages[counter]; }
  QTabWidget* Sheet() const { return m_pSheet; }
  uint8_t DoState(int output) const { return m_DoStates.ValueOr({})[size_t(output)]; }
  unsigned RefreshInterval() const { return m_nRefreshInterval; }
  kiv::Acquisitions GetAcquisitions() override;
  // A count read handed to the worker and not yet shown.
  bool ReadPending() const { return m_Poller.isRequestPending(); }
  bool IsPollReady() const { return m_bPollReady; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

 private:
  struct CountJob {
    int32_t hDevice;
    int address;
  };
  struct Counts {
    bool read = false;
    CountBytes bytes{};
  };
  static Counts ReadCounts(const CountJob& job, kiv::WorkerCycle& cycle);
  void OnCounts(const Counts& counts);
  struct FirstRead {
    std::array<kiv::ReadValue<Param>, kCounters> params{};
    kiv::ReadValue<int> led;
    kiv::ReadValue<std::array<uint8_t, kCounters>> outputs;
    bool again = false;
    int reads = 0, failures = 0;
  };
  void ShowFirstReads(const FirstRead& r);
  // The first reads on the worker; again: only what the passes before could not read.
  void StartFirstReads(bool again);
  bool FirstReadsMissing() const;
  QWidget* CreateSheet(QWidget* parent);
  QWidget* CreateOutputs(QWidget* parent);
  QWidget* CreateCounts(QWidget* parent);
  void ShowDo(int output);
  // One command register: 1 when the module took the value.
  bool WriteCommand(int reg, uint16_t value);

  std::array<kiv::ReadValue<Param>, kCounters> m_Params{};
  using DoStates = std::array<uint8_t, kCounters>;
  kiv::ReadValue<DoStates> m_DoStates;  // read or taken; the four go out in one write
  bool m_bFirstShown = false;  // the first reads have been shown
  bool m_bAskAgain = false;    // a Start came while they ran
  // Lost: a count read or a pass that read nothing, or a failed read of the first pass; the next
  // count read that answers asks again for what is missing.
  bool m_bModuleLost = false;
  kiv::ReadValue<int> m_Led;  // the LED counter (its combo row) read or taken
  std::array<CPropertyPage3765CH*, kCounters> m_pPages{};
  QTabWidget* m_pSheet = nullptr;
  unsigned m_nRefreshInterval = kiv::output_counter::k3765DefaultIntervalMs;
  bool m_bPollReady = false;
  kiv::FirstReads m_FirstReads;
  kiv::PageWorker<CountJob, Counts> m_Poller;
};
