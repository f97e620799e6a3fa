#pragma once
// Base of the later three-phase meter pages: one model row says how the readings come (library
// calls, the short, long or line block), the variants and their boxes, when the ratios are read,
// the energy form, the power texts, the ratio controls, recording and the refusal texts. The
// variant, ranges, ratios and precision are read in one pass on a worker at page start; readings
// come from timer 1 through the meter base's armed worker, and are scaled only by what the module
// accepted.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"
#include "pages/energy_2/Models.h"

class CLaterMeterPage : public CEnergyMeterPage {
 public:
  const kiv::energy_2::SMeterModel& Model() const { return m_Model; }
  QString BuildCsvHeader() const override;
  void OnBnClickedSetRange() override;
  // The code of a library quantity's phase the last good call gave (not read before one).
  kiv::ReadValue<uint32_t> LibraryCode(int quantity, int phase) const {
    return m_Codes[size_t(quantity)].Map([phase](const Reading::PhaseCodes& codes) { return codes[size_t(phase)]; });
  }

 protected:
  CLaterMeterPage(const kiv::energy_2::SMeterModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  QString BlockItemText(const kiv::energy::BlockItem& item, int phase, std::span<const uint8_t> bytes) const override;
  int StopButtonId() const override { return m_Model.stopId; }
  kiv::energy::EnergyForm Form() const override;

  // The current range the module reports as the page keeps it.
  virtual int32_t CurrentRange(int32_t reported) const { return reported; }
  // The text of one code of a quantity (a phase's, or the three-phase total).
  QString CodeText(int quantity, uint32_t code, bool total) const;

 private:
  // The start pass's results as the page shows them (the variant, ranges, ratios, precision).
  void TakeStart(const kiv::energy::SStartRead& pass);
  void ApplyVariant(const kiv::energy::SStartRead& pass);
  void TakeRatio(const kiv::energy::SStartRead& pass, uint16_t reg, const kiv::energy_2::SRatioControls& controls);
  kiv::energy::SRatioGate Gate(kiv::energy_2::RatioRead read) const;
  bool RatioShown(const kiv::energy_2::SRatioControls& controls);

  const kiv::energy_2::SMeterModel& m_Model;
  std::array<kiv::ReadValue<Reading::PhaseCodes>, kiv::energy::q::kLineVoltage + 1> m_Codes{};
  kiv::energy::RepeatedStart m_StartPass;  // asked again while it left settings not read
};
