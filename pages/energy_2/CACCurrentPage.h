#pragma once
// Base of the AC current input pages. A Once worker reads the module's parameters (safe time,
// current range, transform mode) between BeginReading and EndReading; Start runs a Paced worker
// at the read interval that reads the current codes (and the frequencies), converts them by the
// range and transform mode the module took, feeds the waveform and, while recording, one CSV row
// per good cycle; the edits follow at most every 100 ms while the page is shown. The model
// differences are the fields of SCurrentModel; the page with outputs adds its controls by hooks.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/energy_2/ACCurrentReads.h"
#include "pages/family_bases/EnergyStartPass.h"

#include <memory>

class CSaveDataDlg_csv;
class QGridLayout;
class QVBoxLayout;

class CACCurrentPage : public CBaseDlgClass {
 public:
  using Model = kiv::energy_2::SCurrentModel;
  using Params = kiv::energy_2::SParams;
  using Reading = kiv::energy_2::SReading;
  // Control states of SetControlState.
  enum { kInitial = 0, kParamsRead = 1, kAcquiring = 2, kStopped = 3 };

  CACCurrentPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CACCurrentPage() override;

  bool DestroyWindow() override;

  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  void OnBnClickedSetRange();
  void OnCbnSelchangeTransformMode();
  void OnCbnSelchangeDisplayFormat();
  void OnCbnSelchangeAcquisitionOption();

  const Model& ModelRow() const { return m_Model; }
  // Current inputs of the factory row (at most the page's own edits).
  int Channels() const;
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveData; }
  const kiv::ReadValue<int>& CurrentRange() const { return m_Range; }
  const kiv::ReadValue<int>& TransformMode() const { return m_TransformMode; }
  const kiv::ReadValue<int32_t>& SafeTime() const { return m_SafeTime; }
  bool IsRunning() const { return m_bRunning != 0; }
  // Good cycles taken and display updates made so far (tests wait for the next one).
  int Readings() const { return m_nReadings; }
  int Displays() const { return m_nDisplays; }
  const kiv::PageWorkerBase* Acquirer() const { return m_pAcquirer.get(); }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  CDialogWaveForm* ChannelWave() const override { return m_pWaveForm; }

  // Hooks of the page with outputs.
  virtual void CreateExtraControls(QWidget* /*outer*/, QVBoxLayout* /*column*/) {}
  virtual void OnExtraParams(const Params& /*p*/) {}
  virtual void OnExtraReading(const Reading& /*r*/) {}
  virtual void ShowExtra() {}
  virtual void OnRangeTaken(int /*range*/) {}
  virtual void OnAcquiring(bool /*on*/) {}
  virtual int RecorderLeftInset() const { return 5; }
  virtual void OnBnClickedSetSafeTime();

  void SetControlState(int state);
  void ConfigureWaveform();
  void ShowRange();      // the range, or nothing while unread
  void ShowTransform();  // the transform mode's item, or none while unread
  void ShowOption();     // the acquisition option's item, or none while unread
  kiv::SafeTimeRow SafeTimeRowOf() const;
  kiv::energy_2::SConversion Conversion() const;
  int DisplayFormat() const;

  const Model& m_Model;
  // As the module gave them (or took a written one).
  kiv::ReadValue<int> m_Range, m_TransformMode;
  kiv::ReadValue<int32_t> m_SafeTime;  // read, or as the module holds it after a write
  // Start: a text that is not an integer brings the box and the interval before stays.
  static constexpr kiv::SIntervalRule kIntervalRule{kiv::IntervalText::BoxKeeps, kiv::energy_2::kDefaultReadIntervalMs};
  int m_nReadInterval = kIntervalRule.firstMs;
  int m_bRunning = 0;
  SWaveRange m_WaveRange;
  kiv::ReadValue<kiv::energy_2::SCurrents> m_Last;  // the last cycle's codes, values and texts
  CDialogWaveForm* m_pWaveForm = nullptr;  // children of the page
  CSaveDataDlg_csv* m_pSaveData = nullptr;

 private:
  using ParamWorker = kiv::PageWorker<kiv::energy_2::SParamSnapshot, Params>;
  using ReadWorker = kiv::PageWorker<kiv::energy_2::SReadSnapshot, Reading>;

  void BuildChannels(QWidget* parent, QGridLayout* grid);
  void BuildSettings(QWidget* parent, QGridLayout* grid);
  void PlacePanels();
  void OnPageParamsRead(const Params& p);
  // While the module has not given every setting, Start (which goes on once the pass is shown) and
  // a set ask for the parameters again (PassRepeat); not while acquiring. Whether a Start waits.
  bool AskParamsAgain(bool thenStart);
  void StartParamPass();
  void MergeParams(const Params& p);
  int ParamsKnown() const;
  bool ParamsComplete() const;
  void OnReading(const Reading& r);
  void OnPageShowData();
  void ShowCurrents();  // the last cycle's texts, or not read
  void OnPageSaveRow(const kiv::energy_2::SCurrents& c);
  QString CsvHeader() const;
  void ShowUnits(bool engineering);

  std::shared_ptr<kiv::energy_2::ConversionFeed> m_pFeed = std::make_shared<kiv::energy_2::ConversionFeed>();
  std::unique_ptr<ParamWorker> m_pParamReader;
  std::unique_ptr<ReadWorker> m_pAcquirer;
  Params m_KnownParams;  // each setting as the last pass that read it gave it
  kiv::energy::PassRepeat m_ParamPasses;
  int m_nReadings = 0;
  int m_nDisplays = 0;
};
