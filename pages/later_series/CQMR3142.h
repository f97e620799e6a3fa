#pragma once
// Page of the QMR-3142 combination module (four AI, four AO, four DI, four relays): a tab control
// with the AI, AO, DI and DO tabs, the safe-communication time, and the one link between the tabs:
// the AI tab's alarm modes decide which relays the DO tab lets the user switch (the module drives
// DO[x] itself while AI[x] has an alarm mode). The safe time is read by a worker pass at page start; a
// Start of a tab asks again for what the page's first reads could not read.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/later_series/CQMR3142Model.h"

#include <memory>

class CQMR3142_AI;
class CQMR3142_AO;
class CQMR3142_DI;
class CQMR3142_DO;
class QTabWidget;

class CQMR3142 : public CBaseDlgClass {
 public:
  static constexpr int IDC_GROUP = 1463, IDC_TABS = 2195, IDC_SAFE_TIME = 1283, IDC_SET_SAFE_TIME = 1351;
  static constexpr int IDC_SAFE_MODE = 1344;  // shown disabled; never read or written
  enum Tab { kAITab = 0, kAOTab, kDITab, kDOTab };

  CQMR3142(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3142() override;

  bool DestroyWindow() override;
  // The AI, DI and DO tabs' acquisitions.
  kiv::Acquisitions GetAcquisitions() override;

  void OnBnClickedSetSafeTime();
  // The AI tab's alarm modes (re)read or written: the DO tab locks the outputs the module drives.
  void OnDioStates(const kiv::ReadValue<kiv::later_series::mixed::AlarmModes>& modes);

  // Null until the page is initialised with a port.
  CQMR3142_AI* AITab() const { return m_pAI; }
  CQMR3142_AO* AOTab() const { return m_pAO; }
  CQMR3142_DI* DITab() const { return m_pDI; }
  CQMR3142_DO* DOTab() const { return m_pDO; }
  QTabWidget* Tabs() const { return m_pTabs; }
  const kiv::ReadValue<int32_t>& SafeTime() const { return m_SafeTime; }
  const kiv::ReadValue<kiv::later_series::mixed::AlarmModes>& AlarmModes() const { return m_AlarmModes; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  void CreateTabs();
  void ReadSafeTime();
  static kiv::ReadValue<int32_t> SafeTimeRead(int32_t h, int a);
  void ShowSafeTime(const kiv::ReadValue<int32_t>& time);
  // A Start asks again for what the page's first reads could not read.
  void ReadUnread();

  QTabWidget* m_pTabs = nullptr;
  CQMR3142_AI* m_pAI = nullptr;  // children of the tab control
  CQMR3142_AO* m_pAO = nullptr;
  CQMR3142_DI* m_pDI = nullptr;
  CQMR3142_DO* m_pDO = nullptr;
  kiv::ReadValue<int32_t> m_SafeTime;  // a failed re-read keeps the time read before
  kiv::ReadValue<kiv::later_series::mixed::AlarmModes> m_AlarmModes;
  std::unique_ptr<kiv::FirstReads> m_pFirstReads;
  struct SafeJob {
    int32_t handle = -1;
    int address = 0;
  };
  kiv::PageWorker<SafeJob, kiv::ReadValue<int32_t>> m_SafeAgain;  // the safe time asked again
};
