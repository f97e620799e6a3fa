#pragma once
// QMR-3342+: two inputs as the QMR-3342 and the ambient temperature and humidity, read after each
// good reading as floats or as signed tenths (the read type, which takes effect from the next
// reading); shown in their edits and recorded in two more CSV columns. A failed read keeps the
// value before (the float form) or converts the register before again (the integer form).
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/temperature_weighing/PollingAIModels.h"

#include <atomic>
#include <memory>

class CQMR3342Plus : public COneTemplatePage {
 public:
  static constexpr int IDC_READ_TYPE = 1344, IDC_TEMPERATURE = 1210, IDC_HUMIDITY = 1211;

  CQMR3342Plus(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  // Ambient reads of the worker: the read type set on the UI thread.
  struct SAmbient {
    std::atomic<bool> floatRead{false};
  };

 protected:
  void CreateExtraControls(QWidget* outer, QHBoxLayout* row) override;
  ReadWorker::Step ReadStep() const override;
  void OnPageShowData(const Reading& r) override;
  void AddColumns(QString& header) const override;
  void AddRowFields(CRecordRow& row, const Reading& r) const override;

 private:
  std::shared_ptr<SAmbient> m_pAmbient = std::make_shared<SAmbient>();
};
