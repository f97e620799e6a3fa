#pragma once
// QMR-344E: eight analog inputs and two analog outputs on raw registers. The register-level
// input page (check box "AI") with the outputs on a second tab and their own reading switch
// "AO": the parameter pass reads the outputs' settings first, each reading while "AO" is on
// brings their codes, and they are recorded into their own file.
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/base/ReadValue.h"

#include <array>

class CAOListDlg;

class CQMR344E : public CRegisterAIPage {
 public:
  static constexpr int kOutputs = 2;

  CQMR344E(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR344E() override;

  void OnBnClickedReadAO();

  CAOListDlg* AOList() const { return m_pAOList; }
  const SAOChannelData& Output(int ch) const { return m_AOChannel[size_t(ch)]; }
  const kiv::ReadText& OutputText(int ch) const { return m_strAOValues[size_t(ch)]; }
  const kiv::ReadValue<float>& OutputValue(int ch) const { return m_fAOValues[size_t(ch)]; }
  // Output readings applied so far (tests wait for the next one).
  int OutputReadings() const { return m_nOutputReadings; }
  QString OutputHeader() const;

  // ---- data model ----
  // The outputs' read-back: the codes as last read (not read while their read fails), their values
  // and texts over the outputs' ranges (not read while a code or its range is not).
  std::array<kiv::ReadValue<uint16_t>, kOutputs> m_wAOCodes;
  std::array<kiv::ReadValue<float>, kOutputs> m_fAOValues;
  std::array<kiv::ReadText, kOutputs> m_strAOValues;
  std::array<SAOChannelData, kOutputs> m_AOChannel{};

 protected:
  bool OnInitDialog() override;
  void AddReadControls(QHBoxLayout* buttons, QWidget* parent) override;
  void AddTabs(QTabWidget* tab) override;
  void AddMoreCategories(CDlgParam& window) override;
  void TakeMoreParams(const kiv::register_ai::reg::SParamBlock& block) override;
  bool ReadsOutputs() const override { return m_bReadAO; }
  void TakeOutputs(const kiv::register_ai::SDataReading& reading) override;
  void EnableMoreControls(bool held) override;

 private:
  void OnPageSaveOutputs();

  bool m_bReadAO = false;
  int m_nOutputReadings = 0;
  CAOListDlg* m_pAOList = nullptr;  // child of the tab
};
