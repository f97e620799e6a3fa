#pragma once
// The four-input, one-DI, one-DO module's page: a frame around a tab control with the "AI" tab
// (acquisition, waveform, recorder) and the "DIO" tab (the input's and the output's settings and
// states). Both tabs are made once when the port is found; their first reads are one pass on the
// page's worker, after which the DIO tab's output poller runs for the page's life. What the pass
// could not read is asked again when that poller finds the module answering after it was lost.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"

class CEnTabCtrl;
class CQMR3437AI;
class CQMR3437DIO;

class CQMR3437 : public CBaseDlgClass {
 public:
  CQMR3437(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3437() override;

  // Destroys the AI tab, then the DIO tab (each stops and joins its workers), then the page.
  bool DestroyWindow() override;
  // The AI tab's acquisition.
  kiv::Acquisitions GetAcquisitions() override;

  // TCN_SELCHANGE: the chosen tab shows, the other hides.
  void OnTcnSelchangeTab(int index);

  CEnTabCtrl* Tabs() const { return m_pTabs; }
  CQMR3437AI* AITab() const { return m_pAI; }
  CQMR3437DIO* DIOTab() const { return m_pDIO; }
  int CurrentTab() const { return m_nCurrentTab; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  // The first reads of the AI tab (ai) and the DIO tab (dio) as one pass.
  void StartFirstReads(bool ai, bool dio);
  // The pass again for the tabs it left something unread on (the AI tab: while it does not acquire).
  void AskAgain();

  CEnTabCtrl* m_pTabs = nullptr;
  CQMR3437AI* m_pAI = nullptr;  // children of the tab control; none until initialisation
  CQMR3437DIO* m_pDIO = nullptr;
  int m_nCurrentTab = 0;
  kiv::FirstReads m_FirstReads;
};
