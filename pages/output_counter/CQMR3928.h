#pragma once
// Four analog outputs with a range each and one shared slope, four digital inputs with a safe-output
// enable each, and the device safe-communication time. The first reads (ranges, channels, slope,
// safe time, enables) run on a one-shot worker; timers 1 (read-back) and 2 (inputs) hand their
// reads to armed workers. Typed outputs are clamped to the range and written on every change.
#include "dialogs/analog/AoCodes.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/output_counter/Models.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>

class CDIFunctions;
class QSlider;

class CQMR3928 : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kChannels = 4;
  using Codes = std::array<int32_t, kChannels>;
  using Bytes = std::array<uint8_t, kChannels>;

  CQMR3928(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3928() override;

  void OnTimer(unsigned id) override;
  void OnCbnSelchangeRange(int ch);
  void OnCbnSelchangeSlope();
  void OnHScroll(int ch, int position);
  void OnEnChangeOutputValue(int ch);
  void OnBnClickedSetPowerOn(int ch) { SetStoredValue(ch, true); }
  void OnBnClickedSetSafe(int ch) { SetStoredValue(ch, false); }
  void OnBnClickedGetPowerOn(int ch) { GetStoredValue(ch, true); }
  void OnBnClickedGetSafe(int ch) { GetStoredValue(ch, false); }
  void OnBnClickedSetSafeTime();
  void OnBnClickedGetSafeTime();
  void OnBnClickedSafeOutputEnable(int ch);

  int32_t RangeCode(int ch) const { return m_Range[size_t(ch)].ValueOr(0); }
  const kiv::ReadValue<int32_t>& OutputCode(int ch) const { return m_Output[size_t(ch)]; }
  bool ReadBackPending() const { return !m_bReadBackGuard; }
  bool InputsPending() const { return !m_bInputGuard; }
  const kiv::ReadValue<Bytes>& InputStates() const { return m_InputStates; }
  kiv::ao::SliderPacer& Pacer(int ch) { return *m_pPacer[ch]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

 private:
  struct Job {
    int32_t hDevice;
    int address;
    CDIFunctions* di;
    CQMR8642K_RS485* port;
  };
  using Reads = std::array<kiv::ReadValue<int32_t>, kChannels>;
  struct FirstRead {
    Reads range, powerOn, safe, output;
    kiv::ReadValue<int32_t> slope, safeTime;
    kiv::ReadValue<Bytes> enables;
    bool complete = false;
  };
  // The output codes of one read-back round.
  using ReadBackRound = Reads;
  using InputRound = kiv::ReadValue<Bytes>;
  static FirstRead ReadFirst(const Job& job, kiv::WorkerCycle& cycle);
  static ReadBackRound ReadBack(const Job& job, kiv::WorkerCycle& cycle);
  static InputRound ReadInputs(const Job& job, kiv::WorkerCycle& cycle);
  void OnFirstRead(const FirstRead& read);
  void ShowChannel(int ch, const kiv::ReadValue<int32_t>& output);
  // The channel's range when its code was read and is one of the module's.
  const kiv::output_counter::S3928Range* ChannelRange(int ch) const;
  void ShowStored(int ch);
  void OnReadBack(const ReadBackRound& round);
  void ShowInputLamps(const kiv::ReadValue<Bytes>& states);
  void ShowSafeOutputEnable(const kiv::ReadValue<Bytes>& enables);
  void ShowSafeTime();
  Job Snapshot() const;

  QWidget* CreateOutput(QWidget* parent, int ch);
  QWidget* CreateStoredGroup(QWidget* parent, int ch, bool powerOn);
  QWidget* CreateInputs(QWidget* parent);
  QWidget* CreateOtherSettings(QWidget* parent);
  void Connect(int ch);

  QSlider* Slider(int ch);
  void ApplyRange(int ch);
  void MoveSlider(int ch, int position);
  void EnableWrites(int ch, bool known);
  void SetValueText(int ch, const QString& text);
  // A code's value text under the channel's range; not read while the range is not known.
  kiv::ReadText ValueText(int ch, int32_t code) const;
  bool WriteCode(int ch, int32_t code);
  void ShowHeldOutput(int ch);
  void SetStoredValue(int ch, bool powerOn);
  void GetStoredValue(int ch, bool powerOn);

  Reads m_Range;  // the range codes the module gave or took
  Reads m_PowerOn, m_Safe;  // the stored codes the module gave or took
  std::array<float, kChannels> m_fOutputValue{};
  std::array<int32_t, kChannels> m_nSliderPos{};
  std::array<bool, kChannels> m_bWriteSuppressed = {true, true, true, true};
  Reads m_Output;  // the output code the module gave or took
  kiv::ReadValue<int32_t> m_SafeTime;  // read or taken
  bool m_bSliderText = false;  // the slider is setting the value text: its pacer writes
  kiv::ReadValue<int> m_Slope;  // read or taken
  kiv::ReadValue<Bytes> m_InputStates;  // live: not read while its read fails
  kiv::ReadValue<Bytes> m_SafeOutEnables;  // not read: each box shows neither on nor off
  int m_bReadBackGuard = 1, m_bInputGuard = 1;
  std::array<kiv::ao::SliderPacer*, kChannels> m_pPacer{};
  kiv::PageWorker<Job, FirstRead> m_FirstRead;
  kiv::PageWorker<Job, ReadBackRound> m_ReadBack;
  kiv::PageWorker<Job, InputRound> m_Inputs;
};
