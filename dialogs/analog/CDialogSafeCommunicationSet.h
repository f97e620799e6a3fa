#pragma once
// The modal safe-communication dialog of a module: the time after which a module that hears no
// good command resets itself and, on models that have it, the mode (reset or safe outputs).
#include "dialogs/analog/ButtonRead.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class CQMR8642K_RS485;

class CDialogSafeCommunicationSet : public QDialog {
 public:
  enum {
    IDD = 290,
    IDC_TIME = 2044,
    IDC_MODE_LABEL = 2462,
    IDC_MODE = 2449,
    IDC_GET = 2042,
    IDC_SET = 2043,
  };
  struct Registers {
    int time;
    int mode;  // 0: the module has no mode setting
  };
  static Registers RegistersOf(uint32_t deviceType);

  CDialogSafeCommunicationSet(int nAddress, uint32_t nDeviceType, CQMR8642K_RS485* pPort, const QString& strModel,
                              QWidget* parent = nullptr);

  bool OnInitDialog();
  int DoModal();
  // 获取 (also at the start) reads on a worker; true while it runs.
  void OnBnClickedGet();
  bool IsReading() const { return m_Get.running(); }
  void OnBnClickedSet();
  void OnOK();

 private:
  struct GetJob {
    int32_t handle = -1;
    int address = 0;
    Registers regs{};
    bool mode = false;  // the mode is read too
  };
  struct Got {  // an empty field was not read
    std::optional<int32_t> time, mode;
  };
  static Got ReadSettings(const GetJob& job, kiv::WorkerCycle& cycle);
  void ShowSettings(const Got& got);
  void Log(const QString& text) const;
  int32_t Handle() const;

  int m_nAddress;
  uint32_t m_nDeviceType;
  CQMR8642K_RS485* m_pPort;
  QString m_strModel;
  Registers m_Regs;
  int32_t m_nTime = -1;  // the last time read or written; -1 none yet
  kiv::analog::ButtonRead<GetJob, Got> m_Get;
};
