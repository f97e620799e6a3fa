#pragma once
// The AO tab of the QMR-3142 page: per output the value (typed or by slider, written on "设置" and
// read back), the output range, the safe value and the power-on value, all 12-bit codes over the
// channel's range. A worker pass reads every setting at start, after a range write and on
// "获取所有设置"; writes run on the UI thread. A typed value outside its range is refused.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/later_series/CQMR3142Model.h"

#include <array>
#include <optional>

class QSlider;

class CQMR3142_AO : public CBaseDlgClass {
 public:
  static constexpr std::array<int, 4> IDC_SLIDER = {2389, 2390, 2391, 2392};
  static constexpr std::array<int, 4> IDC_SCALE_MIN = {2404, 2407, 2410, 2411};
  static constexpr std::array<int, 4> IDC_SCALE_MID = {2405, 2408, 2412, 2414};
  static constexpr std::array<int, 4> IDC_SCALE_MAX = {2406, 2409, 2413, 2415};
  static constexpr std::array<int, 4> IDC_OUTPUT = {2385, 2386, 2387, 2388};
  static constexpr std::array<int, 4> IDC_SET_OUTPUT = {2398, 2399, 2400, 2401};
  static constexpr std::array<int, 4> IDC_READ_BACK = {2371, 2372, 2373, 2374};
  static constexpr std::array<int, 4> IDC_DO_READ_BACK = {2420, 2421, 2422, 2423};
  static constexpr std::array<int, 4> IDC_RANGE = {1334, 1335, 1336, 1337};
  static constexpr std::array<int, 4> IDC_SAFE = {1575, 1576, 1577, 1578};
  static constexpr std::array<int, 4> IDC_SET_SAFE = {2375, 2376, 2377, 2378};
  static constexpr std::array<int, 4> IDC_POWER_ON = {1579, 1583, 1584, 1585};
  static constexpr std::array<int, 4> IDC_SET_POWER_ON = {2380, 2381, 2382, 2383};
  static constexpr std::array<int, 4> IDC_RATE = {1327, 1328, 1329, 1333};
  static constexpr int IDC_FOLLOW_RANGE = 2365, IDC_SET_RANGES = 2393, IDC_FOLLOW_SAFE = 2379, IDC_SET_ALL_SAFE = 2395;
  static constexpr int IDC_FOLLOW_POWER_ON = 2384, IDC_SET_ALL_POWER_ON = 2397, IDC_GET_ALL = 2424;
  static constexpr int IDC_FOLLOW_RATE = 2370, IDC_SET_RATES = 2394;

  CQMR3142_AO(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3142_AO() override;

  void OnBnClickedGetAll();
  // The parameter read again while a channel's setting is not known and no read runs.
  void ReadUnread();
  void OnBnClickedSetRanges();
  void OnBnClickedSetOutput(int ch);
  void OnBnClickedReadBack(int ch);
  void OnBnClickedSetSafe(int ch);
  void OnBnClickedSetAllSafe();
  void OnBnClickedSetPowerOn(int ch);
  void OnBnClickedSetAllPowerOn();
  void OnHScroll(int ch, int position);

  int ReadsShown() const { return m_nReadsShown; }
  bool IsReading() const { return m_Reader.isRunning(); }
  const kiv::ReadValue<int32_t>& RangeCode(int ch) const { return m_Range[size_t(ch)]; }
  const kiv::ReadValue<int32_t>& OutputCode(int ch) const { return m_Output[size_t(ch)]; }
  QSlider* Slider(int ch) const;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  using Codes = kiv::later_series::mixed::Codes;
  using Channels = std::array<kiv::ReadValue<int32_t>, kiv::later_series::mixed::kChannels>;  // read or written
  struct Job {
    int32_t handle = -1;
    int address = 0;
  };
  struct Reading {
    kiv::ReadValue<Codes> range, output, powerOn, safe;
    bool complete = false;  // not ended by a stop
  };
  // One kind of stored code: its register, calls, edits, texts.
  struct Stored {
    int reg;
    int32_t (*set)(int32_t, int32_t, int32_t, const int32_t*, int32_t, int32_t);
    int32_t (*get)(int32_t, int32_t, int32_t, int32_t*, int32_t, int32_t);
    const std::array<int, 4>& edits;
    Channels CQMR3142_AO::*codes;
    const char* refusal;
    const char* failure;     // "%1": the channel
    const char* allFailure;
    const char* readBackFailure;
  };
  static const Stored kSafeValues, kPowerOnValues;

  QWidget* CreateChannelRows(QWidget* parent);
  static Reading ReadParams(const Job& job, kiv::WorkerCycle& cycle);
  void OnParamsRead(const Reading& r);
  void ShowChannel(int ch);
  // A code as the channel's range shows it; not read while the range or the code is not.
  kiv::ReadText Text(int ch, const kiv::ReadValue<int32_t>& code) const;
  kiv::ReadText Text(int ch, int32_t code) const { return Text(ch, kiv::ReadOf(code)); }
  // The code of a typed value of a channel; nothing (after the box) outside its range.
  std::optional<int32_t> TypedCode(int ch, int editId, const char* refusal);
  void SetStored(const Stored& s, int first, int last);

  Channels m_Range, m_Output, m_Safe, m_PowerOn;
  int m_nReadsShown = 0;
  kiv::PageWorker<Job, Reading> m_Reader;
};
