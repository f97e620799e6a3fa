#pragma once
// Page of the energy module with four digital inputs and four outputs (QMR-3452N, and the NT
// variant with temperature and humidity): tabs "DI" and "DO" with the live lists over the page's
// channel records and "Energy" with the measured values. One worker pass at start reads the
// ranges and ratios, the safe-communication settings, the identity and every channel parameter;
// then the data worker reads what the "数据读取" boxes select (energy values, DI, DO), at the
// interval of edit 1282, and records each kind in its own CSV file. "参数配置" opens the parameter
// dialog of the tab in view.
#include "pages/base/CBaseDlgClass.h"
#include "pages/family_bases/CEnergyParam.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/SafeCommSetting.h"
#include "dialogs/digital/ChannelReads.h"
#include "pages/energy_1/CQMR3452N_Energy.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CDIListDlg;
class CDOListDlg;
class CSaveDataDlg_csv;
class QTabWidget;

class CQMR3452N : public CBaseDlgClass {
 public:
  enum {
    IDD = 458,
    IDC_CAPTION = 1463,
    IDC_TABS = 2540,
    IDC_READ_ENERGY = 2576,
    IDC_READ_DO = 2577,
    IDC_READ_DI = 2685,
    IDC_INTERVAL = 1282,
    IDC_SAFE_MODE = 2449,
    IDC_RECORDER_FRAME = 1726,
  };
  static constexpr int kChannels = 4;
  static constexpr int kEnergyKind = 1, kDIKind = 4, kDOKind = 8;  // the recorder's data kinds
  enum Tab { kDITab = 0, kDOTab = 1, kEnergyTab = 2 };

  CQMR3452N(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3452N() override;

  // A "数据读取" box: reading and recording of its kind on or off.
  void OnBnClickedReadBox(int kind);
  void ReadParamsAgain();
  static int IdOfBox(int kind);
  void OnBnClickedSetSafeComm();
  // The parameter dialog of the tab in view, after the parameter pass has ended.
  void OnOpenParamConfig();
  // One CSV row of a kind (1 energy, 4 DI, 8 DO); any other kind writes nothing.
  void OnPageSaveRow(int kind);
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  kiv::Acquisitions GetAcquisitions() override;

  QString EnergyHeader() const;
  QString DOHeader() const;
  QString DIHeader() const;

  bool ParamsRead() const { return m_bParamsRead; }
  // The NT variant, as the module told it (not told: the plain one).
  bool IsNT() const { return m_NT.ValueOr(false); }
  const kiv::ReadValue<int32_t>& SafeTime() const { return m_SafeTime; }
  const kiv::ReadValue<int32_t>& SafeMode() const { return m_SafeMode; }
  bool IsReading() const { return m_DataReader.isArmed(); }
  int Passes() const { return m_nPasses; }
  int LastTable() const { return m_nLastTable; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  CDIListDlg* DIList() const { return m_pDIList; }
  CDOListDlg* DOList() const { return m_pDOList; }
  CQMR3452N_Energy* EnergyTab() const { return m_pEnergy; }
  SDIChannelData& DIRecord(int ch) { return m_DI[size_t(ch)]; }
  SDigitalChannelParam& DORecord(int ch) { return m_DO[size_t(ch)]; }
  const SEnergyRange& Range() const { return m_Range; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  // What the UI keeps current for the data worker: the boxes (kinds) and the channels' needs.
  struct Shared {
    std::atomic<unsigned> boxes{0};
    std::atomic<unsigned> needs{0};
  };
  struct Job {
    int32_t hDevice;
    int address;
    bool nt;
    std::shared_ptr<Shared> shared;
  };
  struct ParamReading {
    std::array<kiv::ReadValue<uint16_t>, 5> range;  // 256..260
    kiv::SafeCommValues safeComm;
    kiv::ReadValue<bool> nt;  // the identity's suffix names the NT variant
    kiv::digital::SChannelParams channels;
  };
  struct DataReading {
    unsigned boxes = 0;
    kiv::digital::SChannelPoll channels;
    kiv::energy_1::S3452NCodes codes;
  };

  void SaveRow(int kind, const DataReading& r);
  QWidget* CreateReadBoxes(QWidget* parent);
  void CreateTabs();
  static ParamReading ReadParams(const Job& job, kiv::WorkerCycle& cycle);
  void OnParamsRead(const ParamReading& r);
  static DataReading ReadData(const Job& job, kiv::WorkerCycle& cycle);
  void OnDataRead(const DataReading& r);
  void ArmDataReader();
  void ShowSafeComm();
  void FollowInterval();
  Tab CurrentTab() const;

  kiv::ReadValue<bool> m_NT;  // the variant (NT or not) as the module told it
  bool m_bParamsRead = false;  // a whole parameter pass was taken: the data reader may run
  kiv::ReadValue<int32_t> m_SafeTime, m_SafeMode;  // as the module gave or took them
  int m_nPasses = 0;
  int m_nLastTable = 0;
  SEnergyRange m_Range;  // each value with its read flag: one not read scales nothing
  std::array<SDIChannelData, kChannels> m_DI{};
  std::array<SDigitalChannelParam, kChannels> m_DO{};
  std::shared_ptr<Shared> m_pShared = std::make_shared<Shared>();
  QTabWidget* m_pTabs = nullptr;
  CDIListDlg* m_pDIList = nullptr;  // children of the tabs
  CDOListDlg* m_pDOList = nullptr;
  CQMR3452N_Energy* m_pEnergy = nullptr;
  CSaveDataDlg_csv* m_pRecorder = nullptr;
  kiv::PageWorker<Job, ParamReading> m_ParamReader;
  kiv::PageWorker<Job, DataReading> m_DataReader;
};
