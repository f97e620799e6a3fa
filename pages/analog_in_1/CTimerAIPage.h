#pragma once
// Base of the timer-polled analog input pages: window timer 1 reads every channel once per tick
// (the read runs on the page's worker, the tick's ready flag keeps ticks from overlapping), each
// checked channel shows its value as engineering text or raw code, and one CSV row per tick goes
// to the recorder panel. Each model page is a row of TimerAIModels plus the few hooks its Part
// changes: the conversion, the CSV field of a channel, what follows the shown values.
#include "pages/analog_in_1/TimerAIModels.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>
#include <memory>

class CSaveDataDlg_csv;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;

namespace kiv::analog_in_1 {

// What one read needs and what it brings back.
struct STickSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 1;
  bool readAlarm = false;  // the alarm output state before the values
  unsigned run = 0;        // the acquisition run that asked
};
struct STickResult {
  unsigned run = 0;
  bool ok = false;
  std::array<int32_t, kMaxChannels> raw{};
  bool alarmOk = false;
  int32_t alarmState = 0;
};

}  // namespace kiv::analog_in_1

class CTimerAIPage : public CBaseDlgClass, public kiv::TimerHost {
  Q_OBJECT

 public:
  using Model = kiv::analog_in_1::STimerAIModel;
  using Result = kiv::analog_in_1::STickResult;

  CTimerAIPage(const Model& model, int nComPort, int nAddress);
  ~CTimerAIPage() override;

  // Kills timer 1, drops a read still on its way, then the page base stops the worker.
  bool DestroyWindow() override;

  void OnCbnSelchangeInputType();
  void OnCbnSelchangeRange(int nChannel);
  void OnCbnSelchangeDisplayType();
  void OnBnClickedStart();
  void OnBnClickedStop();
  // One acquisition cycle; the timer id is not examined.
  void OnTimer(unsigned id) override;

  const Model& ModelRow() const { return m_Model; }
  int Channels() const { return m_Model.channels; }
  bool IsAcquiring() const { return m_bAcquiring; }
  int Interval() const { return m_nInterval; }
  int32_t InputType() const { return m_nInputType; }
  int32_t RangeCode(int nChannel) const;
  int32_t RawCode(int nChannel) const { return m_nRaw[size_t(nChannel)]; }
  float ChannelValue(int nChannel) const { return m_fValue[size_t(nChannel)]; }
  // Reads shown so far (tests wait for the next one).
  int ResultsShown() const { return m_nResultsShown; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

  // ---- model differences ----
  // Value and text of a channel's raw code for display type 0.
  virtual float FormatChannelValue(int nChannel, int32_t nRaw, QString& text);
  // The CSV header field of a checked channel.
  virtual QString ChannelHeaderField(int nChannel) const;
  // After every channel of a good read is shown, before its CSV row is written.
  virtual void AfterValuesShown() {}
  // A range combo's table (per-channel pages).
  std::span<const kiv::analog_in_1::SInputRangeItem> RangeTable(int nChannel) const;
  // Blocks beside the input group (display modules, waveform); column is the page's right column.
  virtual void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) {
    (void)outer;
    (void)column;
  }
  // Initialisation steps after the ranges are read and before the recorder is made.
  virtual void InitSideBlocks() {}
  // The tick's alarm output state (pages whose row reads it).
  virtual void ShowAlarmState(bool ok, int32_t state) {
    (void)ok;
    (void)state;
  }
  // A common input type was set (display modules read their limits again).
  virtual void AfterInputTypeChanged() {}

  // Places a panel into a frame control of the page (the recorder and waveform frames).
  void PlaceInFrame(QWidget* panel, int frameId);
  // Start's interval by the row's rule; a text that is no integer keeps the previous interval.
  void TakeInterval();
  void SetAcquiringControls(bool acquiring);
  bool ChannelChecked(int nChannel) const;

  const Model& m_Model;
  int32_t m_nInputType = 0;  // common pages: the range code of every channel
  std::array<int32_t, kiv::analog_in_1::kMaxChannels> m_nRange{};  // per-channel pages
  std::array<int32_t, kiv::analog_in_1::kMaxChannels> m_nRaw{};
  std::array<float, kiv::analog_in_1::kMaxChannels> m_fValue{};
  int m_nDisplayType = 0;
  int m_nInterval = 0;
  int m_bReady = 0;
  CSaveDataDlg_csv* m_pRecorder = nullptr;  // owned through the widget tree

 private:
  void BuildInputGroup(QGroupBox* outer, QVBoxLayout* column);
  void BuildChannelGrid(QWidget* group, QVBoxLayout* layout);
  void BuildSettings(QWidget* group, QGridLayout* grid);
  void InitRanges();
  void ShowResult(const Result& result);
  void ShowChannels(const Result& result, QString& row);

  using Reader = kiv::PageWorker<kiv::analog_in_1::STickSnapshot, Result>;
  std::unique_ptr<Reader> m_pReader;
  bool m_bAcquiring = false;
  unsigned m_nRun = 0;  // a new number at every Start and Stop: a late read of an old run is dropped
  int m_nResultsShown = 0;
};
