#pragma once
// Base of the output pages polled on window timers: per channel a range, a slope, a slider with
// its value, the read-back, and the power-on and safe values; the watchdog group with heartbeat.
// The first reads run on a one-shot worker while the page shows its controls off; the read-back
// tick hands its reads to an armed worker and shows them when they arrive. Writes are the user's
// own: opening the page writes nothing. Each module is a row of Models.
#include "dialogs/analog/AoCodes.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/family_bases/OlderWatchdog.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/output_counter/Models.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>

class QSlider;

class CTimerAOPage : public CBaseDlgClass, public kiv::TimerHost {
 public:
  using Model = kiv::output_counter::STimerAOModel;
  CTimerAOPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CTimerAOPage() override;

  void OnTimer(unsigned id) override;
  kiv::Acquisitions GetAcquisitions() override { return {m_Watchdog.HeartbeatAcquisition()}; }
  void OnCbnSelchangeRange(int ch);
  void OnCbnSelchangeSlope(int ch);
  void OnHScroll(int ch, int position);
  // Writes the code of the channel's value text.
  void OnEnChangeOutputValue(int ch);
  void OnBnClickedSetPowerOn(int ch) { SetStoredValue(ch, true); }
  void OnBnClickedSetSafe(int ch) { SetStoredValue(ch, false); }

  const Model& AoModel() const { return m_Model; }
  // Outputs of the factory row (at most the page's own controls).
  int Channels() const;
  kiv::OlderWatchdog& Watchdog() { return m_Watchdog; }
  int32_t RangeCode(int ch) const { return m_Range[size_t(ch)].ValueOr(-1); }
  int32_t SlopeCode(int ch) const { return m_Slope[size_t(ch)].ValueOr(-1); }
  int32_t LastWrittenCode(int ch) const { return m_nLastCode[ch]; }
  bool ReadBackPending() const { return !m_bReadBackGuard; }
  kiv::ao::SliderPacer& Pacer(int ch) { return *m_pPacer[ch]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

 private:
  using Codes = std::array<int32_t, kiv::output_counter::kMaxAoChannels>;
  using Read = std::array<kiv::ReadValue<int32_t>, kiv::output_counter::kMaxAoChannels>;
  struct FirstReadJob {
    int32_t hDevice;
    int address;
    int channels;
    std::array<bool, kiv::output_counter::kMaxAoChannels> rangeAsked;  // a fixed range is not asked
    bool again = false;  // asks again for what the passes before could not read
  };
  struct FirstRead {
    Read powerOn, safe, range, slope;
    kiv::ReadValue<int32_t> status;
    bool complete = false;
    bool again = false;
    int reads = 0, failures = 0;
  };
  struct ReadBackJob {
    int32_t hDevice;
    int address;
    int channels;
  };
  // One read-back round: each channel's code, read or not.
  struct ReadBackRound {
    Read codes;
  };
  static FirstRead ReadFirst(const FirstReadJob& job, kiv::WorkerCycle& cycle);
  static ReadBackRound ReadBack(const ReadBackJob& job, kiv::WorkerCycle& cycle);
  void OnFirstRead(const FirstRead& read);
  // The values of a pass; one read before keeps it when a pass asking again could not read it.
  void TakeFirstRead(const FirstRead& read);
  // The first reads again while they could not all be made; true when a pass started.
  bool AskAgain();
  FirstReadJob FirstJob() const;
  void ShowChannel(int ch);
  // The power-on and safe edits: the codes the module holds under the channel's range.
  void ShowStored(int ch);
  void LogNotRead(const FirstRead& read);
  void OnReadBack(const ReadBackRound& round);

  QWidget* CreateChannel(QWidget* parent, int ch);
  QWidget* CreateStoredGroup(QWidget* parent, int ch, bool powerOn);
  kiv::output_counter::AoKind Kind(int ch) const { return m_Model.kinds[size_t(ch)]; }
  const kiv::output_counter::SAoChannelIds& Ids(int ch) const { return m_Model.ids[size_t(ch)]; }
  // The limits of the channel's range; not known for a code its kind's table does not have.
  kiv::ao::RangeLimits Limits(int ch) const;
  QString Format(double v) const;
  QSlider* Slider(int ch);
  void SetUpSlider(int ch);
  void EnableWrites(int ch, bool known);
  void ShowValue(int ch, float value);
  void WriteOutput(int ch);
  void ShowHeldOutput(int ch);
  void SetStoredValue(int ch, bool powerOn);

  const Model& m_Model;
  Codes m_nLastCode{};
  Read m_Range, m_PowerOn, m_Safe, m_Slope;  // read, or written and taken
  std::array<int32_t, kiv::output_counter::kMaxAoChannels> m_nSliderPos{};
  std::array<float, kiv::output_counter::kMaxAoChannels> m_fOutputValue{};
  std::array<kiv::ao::SliderPacer*, kiv::output_counter::kMaxAoChannels> m_pPacer{};
  // The output the module holds: its read-back or the write it accepted last.
  std::array<kiv::ReadValue<int32_t>, kiv::output_counter::kMaxAoChannels> m_Output{};
  int m_bReadBackGuard = 1;
  // The first reads left reads unmade (asked again once the module answers after it was lost: a
  // round or a pass that read nothing, or a failed read of a pass not asking again).
  bool m_bFirstShown = false;
  bool m_bFirstUnread = true;
  bool m_bModuleLost = false;
  kiv::OlderWatchdog m_Watchdog;
  kiv::PageWorker<FirstReadJob, FirstRead> m_FirstRead;
  kiv::PageWorker<ReadBackJob, ReadBackRound> m_ReadBack;
};
