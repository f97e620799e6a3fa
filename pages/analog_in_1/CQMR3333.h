#pragma once
// Page of the QMR-3333F (twelve voltage inputs sharing one input type; the R suffix only changes
// the caption): a parameter pass reads the input type and the identity once, then Start runs a
// paced worker that reads the twelve raw codes. Every reading gives a waveform sample and, while
// recording, a CSV row; the display refreshes at most every 200 ms while the page is shown. The
// channel boxes are locked while acquiring, so the rows match the header.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CSaveDataDlg_csv;

namespace kiv::analog_in_1::qmr3333 {

constexpr int kChannels = 12;
template <class T>
using Channels = std::array<T, kChannels>;

namespace ids {
constexpr int kCaption = 1463, kFirstEnable = 1262, kFirstValue = 1133, kInputType = 1325, kDisplayType = 1009;
constexpr int kInterval = 1282, kStart = 1125, kStop = 1127, kWaveShow = 1398, kWaveFrame = 2203;
constexpr int kRecorderFrame = 1749;
}  // namespace ids

struct SParamSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
};
struct SParamResult {
  kiv::ReadValue<int32_t> inputType;
  uint16_t suffix = 0;  // the caption's; 0 when not read (the default caption)
};
struct SAcquireSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  // Set while the page lacks the module's input type: each reading asks for it first.
  std::shared_ptr<const std::atomic<bool>> inputTypeUnknown{};
};
struct SAcquireResult {
  kiv::ReadValue<Channels<int32_t>> codes;
  kiv::ReadValue<int32_t> inputType;  // read again at this reading (not asked: not read)
};

}  // namespace kiv::analog_in_1::qmr3333

class CQMR3333 : public CBaseDlgClass {
 public:
  template <class T>
  using Channels = kiv::analog_in_1::qmr3333::Channels<T>;

  CQMR3333(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3333() override;

  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnCbnSelchangeInputType();
  void OnCbnSelchangeDisplayType();
  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  LRESULT OnPageParamsRead();
  LRESULT OnPageShowData();
  LRESULT OnPageSaveRow();

  bool ParamsRead() const { return m_bParamsRead; }
  bool IsRunning() const { return m_bRunning != 0; }
  int ReadingsTaken() const { return m_nReadings; }
  int ReadingsShown() const { return m_nShown; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveDlg; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }

  // ---- data model ----
  int m_nDisplayType = 0;  // 0 engineering units, 1 raw code
  Channels<int32_t> m_nCodes{};
  Channels<float> m_fValues{};
  Channels<kiv::ReadText> m_Values;  // not read while the reading failed or the input type is not known
  int m_bRunning = 0;
  kiv::ReadValue<int32_t> m_InputType;  // the module's, read or written
  bool InputTypeKnown() const { return m_InputType.IsRead(); }
  SWaveRange m_WaveRange;
  int m_nInterval = 0;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  using ParamReader = kiv::PageWorker<kiv::analog_in_1::qmr3333::SParamSnapshot, kiv::analog_in_1::qmr3333::SParamResult>;
  using Acquirer = kiv::PageWorker<kiv::analog_in_1::qmr3333::SAcquireSnapshot, kiv::analog_in_1::qmr3333::SAcquireResult>;

  void BuildSettings(QWidget* group, class QGridLayout* grid);
  void ConnectControls();
  void CreatePanels();
  void TakeParams(const kiv::analog_in_1::qmr3333::SParamResult& r);
  void TakeReading(const kiv::analog_in_1::qmr3333::SAcquireResult& r);
  void UpdateWaveRange();
  // The combo on the type the module holds; no row while it is not known.
  void ShowInputType();
  void SetAcquiring(bool bAcquiring);

  CDialogWaveForm* m_pWaveForm = nullptr;  // owned through the widget tree
  CSaveDataDlg_csv* m_pSaveDlg = nullptr;  // owned through the widget tree
  std::unique_ptr<ParamReader> m_pInitThread;
  std::unique_ptr<Acquirer> m_pAcquireThread;
  Channels<bool> m_bTicked{};  // the channel boxes as Start found them
  CRecordColumns m_RecordColumns;
  // Set while the input type is not known: the acquisition asks for it again at each reading.
  std::shared_ptr<std::atomic<bool>> m_pInputTypeUnknown = std::make_shared<std::atomic<bool>>(true);
  // A type read or written; the acquisition's ask-again mark follows what is known.
  void TakeInputType(const kiv::ReadValue<int32_t>& type);
  bool m_bParamsRead = false;  // the start-up read has been shown
  int m_nReadings = 0;
  int m_nShown = 0;
};
