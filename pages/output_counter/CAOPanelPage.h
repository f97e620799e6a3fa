#pragma once
// Base of the output pages made of one output panel per channel (the full panel in one column, or
// compact panels in two), with the power-on/safe value window and the safe-communication window.
// The panels are made once the page has its port; their first reads (range and output code of
// every channel) run on a one-shot worker and are shown on the window's thread. Each module is a
// row of Models.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/output_counter/Models.h"

#include <vector>

class CDialogDA;
class QBoxLayout;
class QGridLayout;

class CAOPanelPage : public CBaseDlgClass {
 public:
  using Model = kiv::output_counter::SPanelAOModel;
  CAOPanelPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CAOPanelPage() override;

  void OnBnClickedPowerOnSafe();
  void OnBnClickedSafeCommTime();

  const Model& PanelModel() const { return m_Model; }
  int Channels() const { return int(m_Panels.size()); }
  // The type the module reports (from the factory row): the settings windows pick their registers by it.
  uint32_t DeviceType() const;
  CDialogDA* Panel(int ch) const { return m_Panels[size_t(ch)]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;
  // The page's own controls in the button row under the panels (base: none).
  virtual void AddControls(QBoxLayout* row, QWidget* parent);
  // After the first reads are shown (base: nothing).
  virtual void AfterFirstReads() {}
  const Model& m_Model;

 private:
  void CreatePanels();

  QGridLayout* m_pPanelGrid = nullptr;
  std::vector<CDialogDA*> m_Panels;
  kiv::FirstReads m_FirstReads;
};
