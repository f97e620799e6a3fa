#pragma once
// The small analog input pages built on one template: a read-interval edit with start and stop,
// the safe-communication time, and three panels in frame boxes (AI channels, waveform, recorder).
// One row per model (the families' Models tables); the page base is COneTemplatePage.h. The model
// text, the factory code (the device type given to the AI panel) and the channel count are the
// page's factory row's.
#include <cstdint>
#include <span>

namespace kiv::one_template {

constexpr int kMaxOneTemplateChannels = 16;
constexpr int kDefaultReadIntervalMs = 1000;  // the interval edit's first text
constexpr int kDisplayThrottleMs = 100;       // at most one display update per 100 ms

// Numbered controls of a template.
struct SOneTemplateIds {
  int interval;     // read interval in ms
  int start;
  int stop;
  int safeTime;     // safe-communication time in 0.1 s
  int setSafeTime;
  int aiFrame;      // frame of the AI channel panel
  int waveFrame;    // frame of the waveform panel
  int recorderFrame;
  int caption;      // outer box with the caption
};
constexpr SOneTemplateIds kIds8 = {1282, 1584, 1585, 1283, 1351, 1748, 1746, 1749, 1751};

// How the module's codes are read: QMR8642K_ReadDeviceAD_WORD; ReadDeviceAD_WORD_Addr at input
// register 0; QMR8642K_AMM_AD_ReadWORD into 32-bit elements, converted as integer codes (AveragingInt)
// or by the averaging-meter panel's rules for the page's device type (Meter).
enum class ReadCall { Word, WordAtRegister0, AveragingInt, Meter };

// Text of an engineering or user-scaled value: "%0.2f" for the current ranges (codes 11 and 12)
// else "%0.3f"; "%0.4f" for the voltage ranges of the second table (8, 9, 10, 72, 73, 74, 21, 85, 69,
// 5) else "%0.3f"; or one precision for every range.
enum class ValueFormat { TwoForCurrent, FourForVolts, Four, Three, Two, One };

struct SRangeItem {
  const char* name;
  int32_t code;
};

// The identity read at start: a module reporting `suffix` gets `caption` and, from firmware
// `firmware` on, the range table `ranges` (empty: the row's). A failed read shows `failureBox`
// (null: nothing) and keeps the row's table.
struct SIdentityRow {
  int32_t suffix = 0;  // 0: no identity read
  const char* caption = nullptr;
  const char* failureBox = nullptr;
  int32_t firmware = 0;
  std::span<const SRangeItem> ranges = {};
};

struct SOneTemplateModel {
  const char* caption = "";          // template text of the outer box
  const char* shownCaption = nullptr;  // set at initialisation; null keeps the template's
  SOneTemplateIds ids = kIds8;
  int waveRawMax = 4095;
  int fullScale = 4096;              // full scale given to the conversion
  ReadCall read = ReadCall::Word;
  ValueFormat format = ValueFormat::TwoForCurrent;
  std::span<const SRangeItem> ranges = {};
  const char* readFailure = "数据读取失败!";  // null: this text too (a failed reading is always a row)
  bool noPortBox = true;             // no port: "未找到设备信息，操作无效。"
  bool logSafeTimeSetSuccess = false;
  bool curveFollowsChannel = false;  // WM_CHANNEL_SHOW switches the channel's curve
  bool columnsByChannelShown = false;  // CSV columns: channels the AI panel reported switched on
  bool columnsByEnable = false;        // CSV columns: the AI panel's enables, not its check boxes
  bool lockEnableAll = false;        // acquiring also locks the panel's "enable all" box
  const char* intervalUnit = "mS";
  const char* safeTimeRange = "范围:5~65535\n不使能:0";
  bool intervalHint = true;          // "读数间隔需大于理论值"
  bool joinOnStop = false;           // Stop waits for the reading in progress before it unlocks
  bool headerRangeText = false;      // CSV column "AI<n>(<unit>)(<range text>)"
  bool safeTime = true;              // the safe-communication time row (read at initialisation)
  int settingsFrame = 0;             // a numbered frame around the interval row (0: none)
  bool rowFrames = false;            // the interval row and the safe-time row each in a frame of its own
  // In this range a code above cappedCode is taken as cappedCode before anything sees it (-1: none).
  int32_t cappedRange = -1;
  int32_t cappedCode = 0;
  // The AI panel's first reads are left to the page's maker (PanelFirstReads, on its worker).
  bool panelReadsLater = false;
  // The start-up reads (identity, safe time, a model's own, then the AI panel's) run on the page's
  // worker; the panels are made when all but the AI panel's are in (implies panelReadsLater). A row
  // with the safe time always starts so.
  bool startPassOnWorker = false;
  SIdentityRow identity{};
  // The sample-rate combo ("10Hz", "100Hz" = codes 4, 5), read in the start pass (0: none).
  int sampleRateCombo = 0;
  bool meterPanel = false;  // the averaging-meter channel panel (CDialogAIAMM) in place of CDialogAI
  int firstIntervalMs = 0;  // the interval before the first accepted Start (a text that is no integer keeps it)
  bool stopAlwaysEnabled = false;  // "停止采集" stays enabled while stopped
};

}  // namespace kiv::one_template
