#pragma once
// QMR-3481 thermocouple inputs (and, by the device type the module reports, the QMR-3721N with a
// millivolt range first and range combos free while acquiring): burnout states as "8888.8",
// ambient temperature and cold-junction calibration.
#include "pages/analog_in_2/CAveragingAIPage.h"

class CQMR3481 : public CAveragingAIPage {
 public:
  CQMR3481(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnBnClickedReadEnvTemp();
  void OnBnClickedCalibrateTemp();

 protected:
  CQMR3481(const AveragingModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  StartStep StartReads() override;
  void ChooseVariant() override;
  void CreateExtraControls(QWidget* outer, QHBoxLayout* row) override;
  void LockChannelControls(bool locked) override;

 private:
  void TakeIdentityOf(const kiv::ReadValue<kiv::one_template::SIdentity>& identity);
};
