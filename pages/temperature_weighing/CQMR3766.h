#pragma once
// Page of the QMR-3766: six inputs for voltage, current, RTD or thermocouple on the timer page,
// each with its own range written at once, module-owned channel enables, break states on the
// temperature ranges, the module's test parameters (supply frequency, filter, cold junction,
// measuring mode) and the safe-communication time. It has a recorder and no waveform.
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadValue.h"
#include "pages/family_bases/CTimerAIPage.h"
#include "pages/temperature_weighing/TimerPageModels.h"

#include <array>

class CQMR3766 : public CTimerAIPage {
 public:
  CQMR3766(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTimerAIPage(kiv::temperature_weighing::kModel3766, row, nComPort, nAddress) {}

  void OnCbnSelchangeRange(int nChannel) override;
  void OnBnClickedFollowAI0Range();
  void OnBnClickedChannelEnable(int nChannel);
  void OnBnClickedReadEnvTemp();
  void OnEnKillfocusColdFixedValue();
  void OnEnKillfocusFilterConstant();
  void OnBnClickedApplyTestParams();
  void OnBnClickedSetSafeTime();

  const kiv::ReadValue<STestParams>& TestParams() const { return m_TestParams; }
  // A channel counts as enabled while the enables are not read.
  uint8_t Enable(int nChannel) const { return EnableRead(nChannel).ValueOr(true) ? 1 : 0; }
  kiv::ReadValue<bool> EnableRead(int nChannel) const {
    return m_Enables.Map([nChannel](const auto& e) { return e[size_t(nChannel)] != 0; });
  }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) override;
  kiv::ReadText FormatChannelValue(int nChannel, int32_t code, int32_t nRaw, float& value) override;
  bool TickReadsBreaks() const override;
  kiv::FirstReadsShow ReadRanges(int32_t h, int address, const kiv::timer_ai::STimerVariant* variant, int channels,
                                 kiv::WorkerCycle& cycle) override;
  kiv::FirstReadsShow RereadRanges(int32_t h, int address, const kiv::timer_ai::STimerVariant* variant, int channels,
                                   kiv::WorkerCycle& cycle) override;
  kiv::FirstReadsShow ReadSideBlocks(int32_t h, int address) override;
  // Worker thread: one read each; logFailure: its refusal is a row (the start-up's).
  kiv::FirstReadsShow ReadTestParams(int32_t h, int address, bool logFailure);
  kiv::FirstReadsShow ReadRangeCodes(int32_t h, int address);
  kiv::FirstReadsShow ReadEnables(int32_t h, int address, bool logFailure);
  kiv::FirstReadsShow ReadSafeTime(int32_t h, int address, bool logFailure);

 private:
  static constexpr int kChannels = kiv::temperature_weighing::q3766::kChannels;
  // One edit of the test parameters against its limits: out of range, the limit's text and a log row.
  void CheckTestParam(int id, int min, int max, const char* logText);
  // The module's test parameters into the controls; onlyUnset: only a combo without a selection
  // or an empty edit (what the user entered stays).
  void ShowTestParams(bool onlyUnset = false);
  // The test parameters read on the UI thread before 应用 writes them; false when unread.
  bool ReadTestParamsBeforeWrite();
  // The channel's box and value by its enable.
  void ShowEnable(int nChannel);
  // The module's enables read on the UI thread before a box writes them all; false when unread.
  bool ReadEnablesBeforeWrite();

  kiv::ReadValue<std::array<uint8_t, kChannels>> m_Enables;  // read, or written
  kiv::ReadValue<STestParams> m_TestParams;  // read, or written by 应用
  kiv::ReadValue<int32_t> m_SafeTime;        // read, or written
};
