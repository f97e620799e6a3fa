#pragma once
// Page of the QMR-3647N module (8 inputs, 8 outputs): the per-channel DO page body and the
// per-channel DI page body side by side. The DO side owns the safe-communication settings and
// the "自动读取" box, which also starts and stops the DI side's poller.
#include "pages/base/CBaseDlgClass.h"

class CNewerDIPage;
class CNewerDOPage;

class CQMR3647N : public CBaseDlgClass {
  Q_OBJECT

 public:
  CQMR3647N(int nComPort, int nAddress);

  bool DestroyWindow() override;

  // Null until the page is initialised with a port.
  CNewerDIPage* DISide() const { return m_pDI; }
  CNewerDOPage* DOSide() const { return m_pDO; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  QWidget* m_pSides = nullptr;
  CNewerDIPage* m_pDI = nullptr;
  CNewerDOPage* m_pDO = nullptr;
};
