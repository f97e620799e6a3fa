#pragma once
// Page of the QMR-3289 module and its AH and BH variants: the timer page with a waveform panel,
// a grounding mode (differential: four channels and two ranges; single-ended: eight and six), range
// combos that write at once, "跟随通道0量程", unit labels, its own conversion (the BH variant over
// 4096 steps) and channel boxes that switch waveform channels and give the recorder a new header.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/base/ReadValue.h"
#include "pages/family_bases/CTimerAIPage.h"
#include "pages/base/CDialogWaveForm.h"

#include <array>
#include <memory>

namespace kiv::analog_in_1 {
struct SFollowJob {
  int32_t handle = -1;
  int32_t address = 0;
  int32_t code = 0;
};
struct SFollowResult {
  // Per channel: the code the module took (not read: refused or not sent).
  std::array<kiv::ReadValue<int32_t>, 8> taken{};
};
}  // namespace kiv::analog_in_1

class CQMR3289 : public CTimerAIPage {
 public:
  CQMR3289(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3289() override;

  void OnCbnSelchangeRange(int nChannel) override;
  void OnCbnSelchangeDisplayType() override;
  void OnBnClickedFollowChannel0();
  void OnCbnSelchangeGrounding();
  void OnBnClickedSetGrounding();
  void OnBnClickedChannel(int nChannel);

  int GroundMode() const { return m_nGroundMode; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }
  // The follow pass writing channel 0's range to every channel (tests wait for its end).
  bool IsFollowing() const;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  void AddBlockColumns(int firstChannel, std::vector<kiv::form::Column>& columns) override;
  void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) override;
  kiv::FirstReadsShow ReadRanges(int32_t h, int address, const kiv::analog_in_1::STimerVariant* variant,
                                 int channels, kiv::WorkerCycle& cycle) override;
  kiv::FirstReadsShow RereadRanges(int32_t h, int address, const kiv::analog_in_1::STimerVariant* variant,
                                   int channels, kiv::WorkerCycle& cycle) override;
  void AfterRangesKnown() override;
  SideReread SideBlocksReread() override;
  void InitSideBlocks() override;
  kiv::ReadText FormatChannelValue(int nChannel, int32_t code, int32_t nRaw, float& value) override;
  QString ChannelRowField(int nChannel, const QString& text) const override;
  void AfterValuesShown() override;
  void GiveStartHeader(const QString& header) override;
  void BeforeTimerStarts() override;

 private:
  // The first two ranges (differential) or all six in every range combo, channels 4..7 shown or not.
  void FillRangeCombos();
  // Any thread: the module's grounding mode.
  static kiv::ReadValue<int32_t> ReadGrounding(int32_t h, int address);
  // The grounding combo on the mode the module holds, and the range combos laid out by it.
  void ShowHeldGrounding();
  void ShowUnits();
  void StoreSelectedRanges();
  // A channel's combo on the range the module holds (no selection when not read or not offered).
  void ShowHeldRange(int nChannel);
  void TakeFollow(const kiv::analog_in_1::SFollowResult& r);
  // A range combo's selected code; not read without a selection.
  kiv::ReadValue<int32_t> SelectedRange(int nChannel) const;
  void WaveRangeStep();

  using Follower = kiv::PageWorker<kiv::analog_in_1::SFollowJob, kiv::analog_in_1::SFollowResult>;
  std::unique_ptr<Follower> m_pFollower;
  int32_t m_nGroundMode = 0;  // 0 differential, 1 single-ended
  kiv::ReadValue<int32_t> m_GroundHeld;  // the mode the module holds, read or taken by a write
  SWaveRange m_WaveRange;     // posted to the waveform panel by address
  CDialogWaveForm* m_pWaveForm = nullptr;  // owned through the widget tree
};
