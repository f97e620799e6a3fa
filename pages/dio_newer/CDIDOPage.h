#pragma once
// Base of the per-channel DI/DO pages: the per-channel DI page body and the per-channel DO page
// body side by side in one group box. The DO side owns the safe-communication settings and the
// "自动读取" box, which also starts and stops the DI side's poller. The page logs the start and
// the end of the sides' parameter passes as one reading. Each model page is a row of DIDOModels.
#include "pages/base/CBaseDlgClass.h"
#include "pages/dio_newer/DIDOModels.h"

class CNewerDIPage;
class CNewerDOPage;
class QVBoxLayout;

class CDIDOPage : public CBaseDlgClass {
 public:
  CDIDOPage(const kiv::dio_newer::SDIDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);

  bool DestroyWindow() override;

  const kiv::dio_newer::SDIDOModel& Model() const { return m_Model; }
  // Null until the page is initialised with a port.
  CNewerDIPage* DISide() const { return m_pDI; }
  CNewerDOPage* DOSide() const { return m_pDO; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

  // Model differences: what goes above the sides, and what is joined to the sides once made.
  virtual void AddAboveSides(QWidget* /*outer*/, QVBoxLayout* /*column*/) {}
  virtual void SidesMade() {}

 private:
  void AddLegend(QVBoxLayout* column);
  void OnAutoRead(bool on);
  void OnPassStarted();
  void OnPassEnded(bool cut);

  const kiv::dio_newer::SDIDOModel& m_Model;
  QWidget* m_pOuter = nullptr;
  CNewerDIPage* m_pDI = nullptr;
  CNewerDOPage* m_pDO = nullptr;
  int m_nPassesRunning = 0;
  bool m_bClosing = false;
};
