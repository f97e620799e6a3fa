#include "pages/energy_2/CQMR3210N.h"

#include "pages/base/CSaveDataDlg_csv.h"

CQMR3210N::CQMR3210N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CLaterMeterPage(kiv::energy_2::kModel3210N, row, nComPort, nAddress),
      m_Reader(this, kiv::WorkerMode::Paced, &kiv::energy::ReadMeter) {
  m_Reader.setInterval(kYieldMs);
  m_Reader.setPacing(kiv::Pacing::AfterEnd);  // back to back, 1 ms apart; a failed read is its time-out long
  m_Reader.onRow([this](const Reading& r) { DeliverReading(r); });
}

CQMR3210N::~CQMR3210N() = default;

// Recording ends before the reader, so no row follows the page's end.
bool CQMR3210N::DestroyWindow() {
  if (m_pRecorder) m_pRecorder->StopRecording();
  return CLaterMeterPage::DestroyWindow();
}

CEnergyMeterPage::Snapshot CQMR3210N::TakeSnapshot() const {
  Snapshot s = CLaterMeterPage::TakeSnapshot();  // 52 registers, 54 with the environment
  s.failureLog = "读取数据失败";
  return s;
}

void CQMR3210N::StartReading() {
  Snapshot s = TakeSnapshot();
  s.handle = Handle();
  s.address = m_nAddress;
  s.run = CurrentRun();
  m_Reader.start(s);
}

void CQMR3210N::StopReading() { m_Reader.stop(); }  // returns once the read under way has ended
