#pragma once
// QMR-3518: four analog inputs and two analog outputs on raw registers, four digital inputs and
// four outputs through the library's state calls. The register-level input page (check box "AI")
// with the outputs on a second tab and three more reading switches, "DI", "AO" and "DO": each
// kind is read while its box is ticked and recorded into its own file. The digital states show
// as pictures (unknown until their side is read); a click on an output's picture switches it. The
// safe time goes with its mode.
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"
#include "pages/later_series/StartPassAgain.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CAOListDlg;
namespace kiv {
class StatePicture;
}

namespace kiv::later_series {

// The start-up reads of the digital side and the safe mode: what they read with, and what they
// read (a failed read: not read).
struct SDigitalStartPlan {
  int32_t handle = -1;
  int32_t address = 0;
};
using DigitalStates = std::array<int32_t, 4>;
struct SDigitalStart {
  kiv::ReadValue<int32_t> safeMode;
  kiv::ReadValue<DigitalStates> outputs, inputs, powerOn, safe;
};

}  // namespace kiv::later_series

class CQMR3518 : public CRegisterAIPage {
 public:
  static constexpr int kOutputs = 2, kDigital = 4;

  CQMR3518(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3518() override;

  void OnBnClickedReadDI();
  void OnBnClickedReadAO();
  void OnBnClickedReadDO();
  void OnDOClicked(int nChannel);

  CAOListDlg* AOList() const { return m_pAOList; }
  const SAOChannelData& Output(int ch) const { return m_AOChannel[size_t(ch)]; }
  const kiv::ReadText& OutputText(int ch) const { return m_strAOValues[size_t(ch)]; }
  const SDigitalChannelParam& DORecord(int ch) const { return m_DOChannel[size_t(ch)]; }
  // The digital states as last read (not read when that read failed) or switched.
  const kiv::ReadValue<kiv::later_series::DigitalStates>& DIStates() const { return m_DIStates; }
  const kiv::ReadValue<kiv::later_series::DigitalStates>& DOStates() const { return m_DOStates; }
  kiv::StatePicture* DIPicture(int ch) const;
  kiv::StatePicture* DOPicture(int ch) const;
  bool DigitalStartRead() const { return m_bDigitalRead; }
  // Readings of the other kinds applied so far (tests wait for the next one).
  int OtherReadings() const { return m_nOtherReadings; }
  QString OutputHeader() const;

  // ---- data model ----
  // The outputs' read-back: the codes as last read (not read while their read fails), their values
  // and texts over the outputs' ranges (not read while a code or its range is not).
  std::array<kiv::ReadValue<uint16_t>, kOutputs> m_wAOCodes;
  std::array<kiv::ReadValue<float>, kOutputs> m_fAOValues;
  std::array<kiv::ReadText, kOutputs> m_strAOValues;
  std::array<SAOChannelData, kOutputs> m_AOChannel{};
  std::array<SDigitalChannelParam, kDigital> m_DOChannel{};

 protected:
  bool OnInitDialog() override;
  void AddReadControls(QHBoxLayout* buttons, QWidget* parent) override;
  void AddSafeRows(QGridLayout* grid, int row, QWidget* parent) override;
  void AddPanels(QVBoxLayout* column, QWidget* parent) override;
  void AddTabs(QTabWidget* tab) override;
  void AddMoreCategories(CDlgParam& window) override;
  void CompleteParamRequest(kiv::param::OpenRequest& request) override;
  void TakeMoreParams(const kiv::register_ai::reg::SParamBlock& block) override;
  bool ReadsOutputs() const override { return m_bReadDI || m_bReadAO || m_bReadDO; }
  void FillSnapshot(kiv::register_ai::SDataSnapshot& snapshot) const override;
  void TakeOutputs(const kiv::register_ai::SDataReading& reading) override;
  void SafeTimeSet(const kiv::SafeTimeWrite& write) override;

 private:
  void TakeDigitalStart(const kiv::later_series::SDigitalStart& start);
  void AskAgain() override;
  kiv::later_series::SDigitalStartPlan DigitalPlan() const;
  // The start-up reads got every setting and state (kept from an earlier pass or read in this one).
  bool DigitalComplete() const;
  void TakeOutputCodes(const std::optional<std::vector<uint16_t>>& codes);
  // The outputs' states as read or switched, into their records too.
  void TakeDOStates(const kiv::ReadValue<kiv::later_series::DigitalStates>& states);
  void ShowPictures();
  // A reading switch changed: the controls, the kind's header (or an empty one), the worker.
  void SwitchKind(bool& flag, int boxId, int kind, const QString& header);
  void WriteRow(int kind, const CRecordRow& row);
  // A digital side's row: one field per channel, none while the side is not read.
  void WriteStates(int kind, const QDateTime& time, const kiv::ReadValue<kiv::later_series::DigitalStates>& states);

  using DigitalStartReader =
      kiv::PageWorker<kiv::later_series::SDigitalStartPlan, kiv::later_series::SDigitalStart>;

  bool m_bReadDI = false, m_bReadAO = false, m_bReadDO = false;
  bool m_bDigitalRead = false;
  kiv::later_series::StartPassAgain<kiv::later_series::SDigitalStartPlan, kiv::later_series::SDigitalStart>
      m_StartAgain;
  kiv::ReadValue<kiv::later_series::DigitalStates> m_DIStates, m_DOStates;  // the DO states go to m_DOChannel too
  kiv::ReadValue<int32_t> m_SafeMode;
  int m_nOtherReadings = 0;
  CAOListDlg* m_pAOList = nullptr;  // child of the tab
  std::unique_ptr<DigitalStartReader> m_pDigitalStart;
};
