#pragma once
// Page of the QMR-3349 digital input module: while reading is switched on, window timer 1 reads
// input 0 every 300 ms and shows "开" or "关"; a failed read empties the state edit and is logged.
// The read runs on the page's worker; the tick's flag keeps ticks from overlapping.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "platform/Timers.h"

#include <cstdint>
#include <memory>

namespace kiv::analog_in_2 {
struct SInputSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  unsigned run = 0;
};
struct SInputResult {
  unsigned run = 0;
  kiv::ReadValue<uint8_t> state;  // not read when the read failed
};
}  // namespace kiv::analog_in_2

class CQMR3349 : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kState = 1349;
  static constexpr int kRead = 1106;
  static constexpr unsigned kReadTimer = 1;
  static constexpr unsigned kReadPeriodMs = 300;

  CQMR3349(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3349() override;

  // Kills timer 1; the page base then stops the worker.
  bool DestroyWindow() override;
  void OnTimer(unsigned id) override;
  void OnBnClickedRead();

  bool IsReading() const { return m_bSwitchedOn; }
  // Reads shown so far (tests wait for the next one).
  int ResultsShown() const { return m_nResultsShown; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  void ShowResult(const kiv::analog_in_2::SInputResult& result);

  using Reader = kiv::PageWorker<kiv::analog_in_2::SInputSnapshot, kiv::analog_in_2::SInputResult>;
  std::unique_ptr<Reader> m_pReader;
  int m_bReading = 0;          // 1 while reading is on and no read is on its way
  bool m_bSwitchedOn = false;  // the button's state
  unsigned m_nRun = 0;         // a new number at every switch: a late read of an old run is dropped
  int m_nResultsShown = 0;
};
