#pragma once
// QMR-3908C1: eight current inputs with the sample rate and the calibration dialog ("数据校准"),
// which first ends acquisition; a new press replaces an open dialog, and the page's end lets a
// calibration step under way finish.
#include "pages/family_bases/CCalibratel_AI.h"
#include "pages/temperature_weighing/CSamplingAIPage.h"

#include <QPointer>

class CQMR3908C1 : public CSamplingAIPage {
 public:
  static constexpr int IDC_CALIBRATE = 1358;

  CQMR3908C1(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3908C1() override;

  void OnBnClickedCalibrate();
  bool DestroyWindow() override;
  CCalibratel_AI* Calibration() const { return m_pCalibDlg; }

 protected:
  void CreateExtraControls(QWidget* outer, QHBoxLayout* row) override;

 private:
  QPointer<CCalibratel_AI> m_pCalibDlg;  // modeless, a child of the page
};
