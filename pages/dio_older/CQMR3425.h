#pragma once
// Page of the eight-input first-series DI module: per-channel input mode, state, counter or latch,
// counter start/stop/clear and initial values, and a read thread that refreshes every channel.

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"

#include <array>
#include <cstdint>

class CDIFunctions;

class CQMR3425 : public CBaseDlgClass {
  Q_OBJECT

 public:
  static constexpr int kChannels = 8;
  static constexpr unsigned kTemplate = 164;

  // Control ids per channel (the template's columns).
  static constexpr std::array<int, kChannels> kLabelIds = {1129, 1132, 1135, 1138, 1141, 1144, 1147, 1150};
  static constexpr std::array<int, kChannels> kModeComboIds = {1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097};
  static constexpr std::array<int, kChannels> kDescriptionIds = {1130, 1133, 1136, 1139, 1142, 1145, 1148, 1151};
  static constexpr std::array<int, kChannels> kValueIds = {1131, 1134, 1137, 1140, 1143, 1146, 1149, 1152};
  static constexpr std::array<int, kChannels> kLampIds = {2310, 2311, 2312, 2313, 2314, 2315, 2316, 2317};
  static constexpr std::array<int, kChannels> kStartIds = {1028, 1060, 1062, 1064, 1066, 1068, 1070, 1072};
  static constexpr std::array<int, kChannels> kClearIds = {1089, 1029, 1061, 1063, 1065, 1067, 1069, 1071};
  static constexpr std::array<int, kChannels> kInitValueIds = {1378, 1350, 1363, 1364, 1381, 1356, 1365, 1366};
  static constexpr std::array<int, kChannels> kSetInitIds = {1372, 1373, 1379, 1354, 1374, 1375, 1355, 1380};
  static constexpr int kOuterGroupId = 1293;
  static constexpr int kInitHeadingId = 1734;
  static constexpr int kReadButtonId = 1106;

  // Pauses of the read cycle: between the two latch reads and after each display update.
  struct ReadTiming {
    int latchGapMs = 1;
    int cyclePauseMs = 1000;
  };
  // One read cycle's values; a block whose read failed is marked and keeps nothing.
  struct DiReading {
    std::array<uint8_t, kChannels> inputs{};
    std::array<uint32_t, kChannels> counters{};
    std::array<uint8_t, kChannels> falling{}, rising{};
    bool inputsRead = false, countersRead = false, fallingRead = false, risingRead = false;
  };

  CQMR3425(int nComPort, int nAddress);
  ~CQMR3425() override;

  void OnBnClickedRead();
  void OnBnClickedStartCount(int ch);
  void OnBnClickedClear(int ch);
  void OnCbnSelchangeInputMode(int ch);
  void OnBnClickedSetInitValue(int ch);
  // A cycle's values arrived: kept where read, then shown by the channels' modes.
  void OnPageRefresh(const DiReading& reading);

  bool IsReading() const { return m_Reader.isRunning(); }
  int ModeCode(int ch) const { return m_nModeCode[ch]; }
  int CountingStarted(int ch) const { return m_bCountingStarted[ch]; }
  ReadTiming m_Timing;  // set before reading starts (tests shorten the pause)

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  struct ReadJob {  // what the read cycle needs, taken on the UI thread when reading starts
    int32_t hDevice;
    CDIFunctions* di;  // the port's DI functions
    int address;
    int latchGapMs;
  };

  void ApplyModeControls(int mode, int ch);
  void ShowStoredCount(int ch);
  void SetDescription(int ch, int code);
  static DiReading ReadCycle(const ReadJob& job, kiv::WorkerCycle& cycle);

  std::array<int32_t, kChannels> m_nModeCode{};
  std::array<int32_t, kChannels> m_bCountingStarted{};
  std::array<int32_t, kChannels> m_nStoredCount{};
  std::array<uint8_t, kChannels> m_InputStates{};
  std::array<uint32_t, kChannels> m_CounterValues{};
  std::array<uint8_t, kChannels> m_FallingLatch{};
  std::array<uint8_t, kChannels> m_RisingLatch{};
  kiv::PageWorker<ReadJob, DiReading> m_Reader;
};
