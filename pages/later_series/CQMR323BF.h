#pragma once
// Page of the QMR-323BF counter module: eight counter inputs, single-phase or pair by pair
// two-phase, each a counter or a frequency meter with its limits and initial value; upper and
// lower limit alarms edited for the even channels; the front display's channel; four outputs and
// the eight input states. Window timers keep their numbers and periods: 2 (500 ms, the page's
// whole life) the outputs, 3 (50 ms, counter reading on) the counts, 1 (50 ms, input reading on)
// the inputs; each tick hands its read to its armed worker and is skipped while that read is under
// way. The counts go to one CSV file, a row per count read. A value never read shows nothing (an
// empty edit or caption, a combo without selection, the unknown lamp) and is never written back:
// the controls that would write it stay disabled until it is read, and while the start-up reads
// have not all been read, each output tick reads the rest of them first.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>
#include <memory>

class CSaveDataDlg_csv;
class QGridLayout;

namespace kiv::later_series::counter {

constexpr int kChannels = 8;
constexpr int kPairs = kChannels / 2;
constexpr int kOutputs = 4;
constexpr int kDIRegister = 0;   // input states: discrete inputs from here
constexpr int kDORegister = 16;  // output states: coils from here

// The counter mode word: bit b of the word is index b's combo box (0 first item, 1 second).
enum ModeBit { kWorkBit = 0, kDirectionBit = 1, kOverflowBit = 2, kPhaseBit = 3 };
struct CounterMode {
  uint16_t word = 0;
  int bit(ModeBit b) const { return (word >> b) & 1; }
  CounterMode with(ModeBit b, int value) const {
    return {uint16_t(value ? word | (1u << b) : word & ~(1u << b))};
  }
  bool frequencyMeter() const { return bit(kWorkBit) != 0; }  // else a counter
  bool singlePhase() const { return bit(kPhaseBit) != 0; }    // else the pair is one two-phase counter
};

namespace ids {
constexpr std::array<int, kPairs> kInputMode = {1344, 1345, 1346, 1347};
constexpr std::array<int, kChannels> kWorkMode = {1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097};
constexpr std::array<int, kChannels> kDirection = {1348, 1349, 1350, 1351, 1352, 1353, 1354, 1355};
constexpr std::array<int, kChannels> kOverflow = {1358, 1359, 1360, 1361, 1362, 1363, 1364, 1365};
constexpr std::array<int, kChannels> kMinimum = {1978, 1979, 1980, 1981, 1990, 1991, 1992, 1993};
constexpr std::array<int, kChannels> kMaximum = {1998, 1999, 2000, 2001, 2002, 2003, 2004, 2005};
constexpr std::array<int, kChannels> kInitial = {2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013};
constexpr std::array<int, kChannels> kSetLimits = {1357, 1366, 1370, 1372, 1377, 1378, 1379, 1380};
constexpr std::array<int, kChannels> kCurrent = {1974, 1975, 1976, 1977, 1986, 1987, 1988, 1989};
constexpr std::array<int, kChannels> kReset = {1982, 1983, 1984, 1985, 1994, 1995, 1996, 1997};
constexpr std::array<int, kChannels> kStartStop = {2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029};
constexpr std::array<int, kChannels> kInputLamp = {1220, 1221, 1222, 1223, 1225, 1226, 1227, 1228};
constexpr std::array<int, kOutputs> kOutput = {1224, 1229, 1230, 1231};
constexpr int kStartCounterRead = 2118, kStopCounterRead = 2119;
constexpr int kStartInputRead = 2167, kStopInputRead = 2168;
constexpr int kAlarmGroup = 1195, kAlarmChannel = 1382, kUpperAlarm = 1374, kLowerAlarm = 1375;
constexpr int kUpperAlarmEnable = 1376, kLowerAlarmEnable = 1381, kAlarmMode = 1383, kSetAlarm = 2169;
constexpr int kDisplayChannel = 1384, kRecorderFrame = 2192;
}  // namespace ids

}  // namespace kiv::later_series::counter

class CQMR323BF : public CBaseDlgClass, public kiv::TimerHost {
 public:
  using CounterMode = kiv::later_series::counter::CounterMode;
  static constexpr int kChannels = kiv::later_series::counter::kChannels;
  static constexpr int kOutputs = kiv::later_series::counter::kOutputs;
  enum Timer : unsigned { kInputTimer = 1, kOutputTimer = 2, kCountTimer = 3 };
  static constexpr unsigned kOutputMs = 500, kReadMs = 50;
  using Bytes = std::array<uint8_t, kChannels>;
  using Values = std::array<int32_t, kChannels>;
  using OutputStates = std::array<uint8_t, kOutputs>;

  CQMR323BF(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR323BF() override;

  void OnTimer(unsigned id) override;
  void OnCbnSelchangeInputMode(int pair);
  void OnCbnSelchangeModeBit(int ch, kiv::later_series::counter::ModeBit bit);
  void OnBnClickedSetLimits(int ch);
  void OnBnClickedResetCount(int ch);
  void OnBnClickedStartStopCount(int ch);
  void OnBnClickedStartCounterRead();
  void OnBnClickedStopCounterRead();
  void OnBnClickedStartInputRead();
  void OnBnClickedStopInputRead();
  void OnCbnSelchangeAlarmChannel();
  void OnCbnSelchangeAlarmByte(int which);  // 0 upper enable, 1 lower enable, 2 alarm mode
  void OnBnClickedSetAlarmValues();
  void OnCbnSelchangeDisplayChannel();
  void OnBnClickedOutput(int j);

  static QString CsvHeader();
  bool StartupShown() const { return m_bStarted; }
  // Every start-up read and mode word has been read.
  bool StartupComplete() const;
  // The channel's mode word as read or written (the module's).
  const kiv::ReadValue<CounterMode>& Mode(int ch) const { return m_Mode[size_t(ch)]; }
  int AlarmChannel() const;
  kiv::ReadValue<uint8_t> Output(int j) const { return m_Outputs.Map([j](const OutputStates& o) { return o[size_t(j)]; }); }
  int CountReads() const { return m_nCountReads; }  // count reads shown
  int InputReads() const { return m_nInputReads; }
  bool ReadPending(unsigned timer) const;
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

 private:
  struct Startup;
  struct TickJob {  // taken on the UI thread at the tick
    unsigned timer;
    int32_t hDevice;
    int address;
    int fromStep = -1;  // the start-up reads from this step on first (none: -1), then the mode words
    int fromMode = 0;
  };
  struct TickReading {
    unsigned timer = 0;
    kiv::ReadValue<Values> counts;  // the count timer's
    kiv::ReadValue<Bytes> states;   // inputs, or outputs 0..3
    std::shared_ptr<const Startup> startup;  // the start-up reads of this tick
  };
  using Reader = kiv::PageWorker<TickJob, TickReading>;

  QGridLayout* CreateChannelGrid(QWidget* parent);
  QWidget* CreateAlarmGroup(QWidget* parent);
  QWidget* CreateReadGroup(QWidget* parent);
  void ConnectChannelControls();
  static Startup ReadAtStart(const TickJob& job, kiv::WorkerCycle& cycle);
  void ShowStartup(const Startup& s);
  void ShowLimits(int ch);
  void ShowRunning(int ch);
  void ShowMode(int ch);
  void ShowCurrentAndLamps();
  void UpdateResetButton(int ch);
  static TickReading ReadTick(const TickJob& job, kiv::WorkerCycle& cycle);
  void OnTickRead(const TickReading& r);
  void OnPageShowData(bool record);
  QString CurrentText(int ch) const;
  // The layout rule of pair k (two-phase: one counter in row 2k); forced: a switch to two-phase
  // also makes row 2k a counter.
  void ApplyPairLayout(int pair, bool forced = false);
  void ApplyRowLayout(int ch);
  void ShowAlarmChannel(int c);
  void ShowDisplayChannel();
  bool WriteMode(int ch);
  // A channel's word read as a frequency meter (a word not read: a counter's layout).
  bool FrequencyMeter(int ch) const;
  bool WriteFlags(int which, const Bytes& bytes);
  void ShowOutputs();

  std::array<kiv::ReadValue<CounterMode>, kChannels> m_Mode;
  using Channels = std::array<kiv::ReadValue<int32_t>, kChannels>;
  Channels m_Max, m_Min, m_Init;  // read, or written and taken
  kiv::ReadValue<OutputStates> m_Outputs;
  kiv::ReadValue<Bytes> m_Running;
  std::array<kiv::ReadValue<Bytes>, 3> m_AlarmBytes;  // upper enable, lower enable, alarm mode
  kiv::ReadValue<Values> m_UpperAlarm, m_LowerAlarm;
  kiv::ReadValue<int> m_Display;  // the display channel read or taken
  int m_bCounterReading = 0, m_bInputReading = 0;
  kiv::ReadValue<Bytes> m_InputStates;  // live: not read while the last read failed
  kiv::ReadValue<Values> m_Counts;      // live, as the inputs
  bool m_bStarted = false;
  int m_nStartStep = 0;  // the first start-up read not read yet
  int m_nModesRead = 0;  // the mode words read in channel order
  int m_nCountReads = 0;
  int m_nInputReads = 0;
  CSaveDataDlg_csv* m_pRecorder = nullptr;  // a child of the recorder frame
  std::array<std::unique_ptr<Reader>, 4> m_Readers;  // by timer id (1..3)
};
