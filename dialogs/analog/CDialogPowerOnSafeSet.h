#pragma once
// The modal power-on and safe value window of an analog output module: one row per channel,
// the first half of the channels in the left column, the rest in the right one.
#include "dialogs/analog/ButtonRead.h"
#include "pages/base/ReadValue.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CQMR8642K_RS485;
class CDialogAOPowerOnSafeValue;

class CDialogPowerOnSafeSet : public QDialog {
 public:
  enum { IDD = 288 };
  static constexpr int kMaxChannels = 60;

  CDialogPowerOnSafeSet(int nAddress, uint32_t nDeviceType, int nChannels, CQMR8642K_RS485* pPort,
                        const QString& strModel, QWidget* parent = nullptr);
  ~CDialogPowerOnSafeSet() override;

  // Makes the rows, then reads every channel's range, power-on and safe codes on a worker: the
  // rows show them (their buttons waiting) once they came.
  bool OnInitDialog();
  int DoModal();
  bool IsReading() const { return m_Read.running(); }

  const std::vector<CDialogAOPowerOnSafeValue*>& Rows() const { return m_Rows; }
  // The rows' size, cut to the usable screen (a scroll bar beside them then), once they are made.
  QSize sizeHint() const override;

 private:
  using Codes = std::array<int32_t, kMaxChannels>;
  struct ReadJob {
    int32_t handle = -1;
    int address = 0;
    int channels = 0;
    uint32_t deviceType = 0;
  };
  struct Read {  // each one read of all channels: read together or not at all
    kiv::ReadValue<Codes> ranges, powerOn, safe;
  };
  static Read ReadChannels(const ReadJob& job, kiv::WorkerCycle& cycle);
  void ShowChannels(const Read& read);
  void Log(const QString& text) const;

  int m_nAddress;
  uint32_t m_nDeviceType;
  int m_nChannels;
  CQMR8642K_RS485* m_pPort;
  QString m_strModel;
  std::vector<CDialogAOPowerOnSafeValue*> m_Rows;
  QSize m_fitted;
  kiv::analog::ButtonRead<ReadJob, Read> m_Read;
};
