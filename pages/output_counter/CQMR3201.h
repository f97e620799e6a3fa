#pragma once
// Six full output panels in one column; the six output codes read back on a paced worker while
// "自动读取" is ticked, shown only while the page is visible.
#include "pages/base/PageWorker.h"
#include "pages/output_counter/CAOPanelPage.h"

#include <array>
#include <cstdint>

class CQMR3201 : public CAOPanelPage {
 public:
  static constexpr int kChannels = 6;
  using Codes = std::array<int32_t, kChannels>;

  CQMR3201(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3201() override;
  kiv::Acquisitions GetAcquisitions() override;

  void OnBnClickedAutoRead();
  // The codes last read (kept through a failed read).
  const Codes& ReadCodes() const { return m_nCodes; }
  // Read-back cycles made since the page opened, shown or not.
  int Cycles() const { return m_nCycles; }
  bool ReadBackRunning() const { return m_ReadBack.isRunning() && !m_ReadBack.isStopping(); }
  int Period() const { return m_nPeriod; }

 protected:
  void AddControls(QBoxLayout* row, QWidget* parent) override;
  void AfterFirstReads() override;

 private:
  struct Job {
    int32_t hDevice;
    int address;
  };
  struct Round {
    Codes codes{};
    bool read = false;
  };
  static Round ReadBack(const Job& job, kiv::WorkerCycle& cycle);
  void StartReadBack();
  void OnValuesRead(const Round& round);

  int m_nPeriod = kiv::output_counter::kPanelReadBackMs;
  Codes m_nCodes{};
  int m_nCycles = 0;
  kiv::PageWorker<Job, Round> m_ReadBack;
};
