#pragma once
// Page of the QMR-339D: four analog inputs on the one-template page (averaging-meter read), and in
// the page itself four relays with picture switches, four digital inputs, each table polled every
// 500 ms while its "开始读取" is on, and the relays' power-on and safe values as hexadecimal masks.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/family_bases/OlderOutputs.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>

class CQMR339D : public COneTemplatePage, public kiv::TimerHost {
 public:
  static constexpr int kChannels = 4;
  using States = std::array<uint8_t, kiv::dio::kMaxOutputs>;

  CQMR339D(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR339D() override;

  // The polls end with the window.
  bool DestroyWindow() override;

  void OnBnClickedRelay(int nChannel);
  void OnBnClickedPollDI();
  void OnBnClickedPollDO();
  void OnBnClickedSetPowerOn();
  void OnBnClickedSetSafe();
  void OnTimer(unsigned id) override;

  uint8_t DOState(int ch) const { return m_Outputs.State(ch); }
  const kiv::ReadValue<States>& DIStates() const { return m_DI; }
  // Poll results shown so far (tests wait for the next one).
  int Polls() const { return m_nPolls; }

 protected:
  void CreateExtraControls(QWidget* outer, QHBoxLayout* row) override;
  // The relays and the inputs, then the safe time; the masks after the AI panel's own reads.
  StartStep StartReads() override;
  kiv::FirstReadsStep MoreFirstReads() const override;
  StartStep AgainReads() const override;

 private:
  // Kinds of poll (bits): the inputs, the relays.
  static constexpr unsigned kInputsPoll = 1, kOutputsPoll = 2;
  struct SPollJob {
    int32_t handle = -1;
    int32_t address = 0;
    unsigned kinds = 0;
  };
  struct SStart {
    kiv::ReadValue<States> outputs, inputs;
  };
  struct SPoll {
    unsigned kinds = 0;
    kiv::ReadValue<States> inputs, outputs;  // not read: failed, or not of the poll's kinds
  };
  static SPoll Poll(const SPollJob& job, kiv::WorkerCycle& cycle);
  void ShowStates(const SStart& s);
  void ShowMasks(const kiv::dio::ModuleMasks& masks);
  void ShowPoll(const SPoll& poll);
  void ShowInputs();
  void TogglePoll(int buttonId, unsigned timerId, unsigned kind);
  void SendPolls();
  void WriteMask(int editId, bool safe);

  kiv::dio::OutputMasks m_Masks;
  kiv::dio::OlderOutputs m_Outputs;
  kiv::ReadValue<States> m_DI;                // not read while the last read of the inputs failed
  kiv::ReadText m_PowerOnHeld, m_SafeHeld;    // the masks the module holds, as shown
  kiv::PageWorker<SPollJob, SPoll> m_Poller;
  int m_nPolls = 0;
  unsigned m_nWanted = 0;  // kinds whose tick came while a poll was under way
};
