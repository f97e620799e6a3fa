#pragma once
// Base of the energy meter pages: ranges and transformer ratios (SEnergyRange), the energy
// precision and its divisor, page start (ranges, identity suffix, ratio reads, precision, the CSV
// panel), start and stop with the CSV header, the shared clear-energy and precision handlers, and
// timer 1 whose tick hands the reading to an armed page worker and shows it when it arrives.
// A meter page gives its template, its read step and how a reading is shown and recorded.
#include "pages/base/CBaseDlgClass.h"
#include "pages/family_bases/CEnergyParam.h"
#include "pages/family_bases/EnergyCsv.h"
#include "pages/family_bases/EnergyRules.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "platform/Timers.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <vector>

class CSaveDataDlg_csv;
class QGroupBox;
class QGridLayout;
class QBoxLayout;
class QHBoxLayout;

namespace kiv::energy {

// Control ids shared by the meter templates.
namespace ids {
constexpr int kTitle = 1463;
constexpr int kPrecision = 1344;
constexpr int kClearPhase[3] = {1354, 1355, 1356};
constexpr int kClearAll = 1357;
constexpr int kVoltageRange = 1350;
constexpr int kCurrentRange = 1349;
constexpr int kSetRange = 1351;
constexpr int kCtRatio = 1576;
constexpr int kCtLabel = 1574;
constexpr int kPtRatio = 2150;
constexpr int kPtLabel = 2151;
constexpr int kStart = 1584;
constexpr int kStop = 1585;
constexpr int kRecorderFrame = 1749;
constexpr int kTemperature = 1211;
constexpr int kHumidity = 1212;
constexpr int kTemperatureLabel = 1448;
constexpr int kHumidityLabel = 1449;
}  // namespace ids

constexpr unsigned kReadTimer = 1;
constexpr unsigned kDefaultPeriodMs = 500;
constexpr int kPhases = 3;
constexpr int kMaxInputs = 8;

// One model variant picked by the identity record's suffix word (first letter in the high byte).
struct SSuffixRow {
  uint16_t suffix;
  const char* model;  // model text and page title "<model> (电量模块)"
  bool environment;   // temperature and humidity are read and shown
  bool registerBlock; // readings come from one input-register block
  bool ctRatio;       // the CT ratio applies (read at start)
  const char* caption = nullptr;  // the page title when it is not "<model> (电量模块)"
};

struct SMeterSnapshot;
struct SMeterReading;
struct SStartRead;
class PassRepeat;
// A page's own read step (worker thread), in place of the block, library and input paths.
using MeterReadStep = void (*)(const SMeterSnapshot& s, SMeterReading& r, WorkerCycle& cycle);

// What one reading needs, taken on the UI thread at the tick.
struct SMeterSnapshot {
  int32_t handle = -1;
  int address = 0;
  int run = 0;
  const BlockLayout* block = nullptr;  // register path: the block read from input 0; null: library
  bool environment = false;
  std::span<const int> quantities;     // library path: GetEnergyVal quantities in call order
  int inputs = 0;                      // analog-input path: ReadDeviceAD inputs 0..inputs-1
  const char* failureLog = nullptr;    // logged (run rule) when the reading fails; null: kReadingFailed
  MeterReadStep read = nullptr;        // the page's own step; null: the paths above
  uint16_t count = 0;                  // the page's own step: registers to read (0: its default)
};

// One reading as the module gave it, each part made from its own call's result (not read when
// that call failed or never ran); decoded on the UI thread.
struct SMeterReading {
  using PhaseCodes = std::array<uint32_t, kPhases>;
  int run = 0;
  QDateTime time;  // when the read began: the row's time stamp
  kiv::ReadValue<std::vector<uint8_t>> block;  // register paths: the block's bytes
  std::array<kiv::ReadValue<PhaseCodes>, q::kLineVoltage + 1> codes{};  // library path: each quantity's call
  std::array<kiv::ReadValue<uint32_t>, kPhases> temperature{}, humidity{};  // library path: one pair per phase
  // Analog-input path: inputs 0..n-1; a page's own step: its further codes, each as its call gave it.
  std::array<kiv::ReadValue<int32_t>, kMaxInputs> inputs{};

  // The block's bytes (none when not read).
  std::span<const uint8_t> Bytes() const {
    return block ? std::span<const uint8_t>(block.Value()) : std::span<const uint8_t>();
  }
  // Something of it was read: it is shown (else every live value goes not read and no row is written).
  bool Came() const;
};

// One row of the phase groups: the quantity it shows, a caption and the edit of each phase.
struct SPhaseRow {
  int quantity;
  const char* caption;
  std::array<int, kPhases> ids;
};
// The edits of a phase quantity on the meter templates, phases A, B, C (none: zeros).
constexpr std::array<int, kPhases> PhaseEdits(int quantity) {
  switch (quantity) {
    case q::kCurrent: return {1401, 1403, 1405};
    case q::kPhaseVoltage: return {1400, 1402, 1404};
    case q::kLineVoltage: return {1406, 1407, 1408};
    case q::kActivePower: return {1451, 1222, 1228};
    case q::kReactivePower: return {1450, 1221, 1227};
    case q::kApparentPower: return {1452, 1223, 1229};
    case q::kPowerFactor: return {1453, 1224, 1230};
    case q::kForwardActiveEnergy: return {1219, 1225, 1231};
    case q::kForwardReactiveEnergy: return {1220, 1226, 1232};
    case q::kThirdEnergy: return {1236, 1237, 1238};
    case q::kFrequency: return {1233, 1234, 1235};
    default: return {};
  }
}
// The phase-voltage edits of the templates that number them apart.
constexpr std::array<int, kPhases> kOwnPhaseVoltageEdits = {1557, 1558, 1559};
// The captions that differ between the meter templates: the three energies and the frequency.
struct SPhaseCaptions {
  std::array<const char*, 3> energies;
  const char* frequency;
};
inline constexpr SPhaseCaptions kForwardEnergyCaptions{{"正向有功电度", "正向无功电度", "总电度"}, "频率"};
inline constexpr SPhaseCaptions kApparentEnergyCaptions{{"有功电度", "无功电度", "视在电度"}, "频率"};
constexpr const char* PhaseCaption(int quantity, const SPhaseCaptions& c) {
  switch (quantity) {
    case q::kCurrent: return "电流";
    case q::kPhaseVoltage: return "电压";
    case q::kLineVoltage: return "线电压";
    case q::kActivePower: return "有功功率";
    case q::kReactivePower: return "无功功率";
    case q::kApparentPower: return "视在功率";
    case q::kPowerFactor: return "功率因数";
    case q::kForwardActiveEnergy: return c.energies[0];
    case q::kForwardReactiveEnergy: return c.energies[1];
    case q::kThirdEnergy: return c.energies[2];
    case q::kFrequency: return c.frequency;
    default: return "";
  }
}
// The rows of the quantities in a template's order, with its captions and the edits' numbers.
template <size_t N>
constexpr std::array<SPhaseRow, N> PhaseRows(const int (&order)[N], const SPhaseCaptions& c) {
  std::array<SPhaseRow, N> rows{};
  for (size_t i = 0; i < N; ++i) rows[i] = {order[i], PhaseCaption(order[i], c), PhaseEdits(order[i])};
  return rows;
}
// The same rows on a template that numbers the phase voltages apart.
template <size_t N>
constexpr std::array<SPhaseRow, N> WithOwnPhaseVoltage(std::array<SPhaseRow, N> rows) {
  for (SPhaseRow& row : rows)
    if (row.quantity == q::kPhaseVoltage) row.ids = kOwnPhaseVoltageEdits;
  return rows;
}
// The energy edits of phase p: forward active, forward reactive, third (total or apparent).
constexpr std::array<int, 3> PhaseEnergyEdits(int p) {
  const auto at = [p](int quantity) { return PhaseEdits(quantity)[size_t(p)]; };
  return {at(q::kForwardActiveEnergy), at(q::kForwardReactiveEnergy), at(q::kThirdEnergy)};
}
namespace ids {
// Energies of each phase: forward active, forward reactive, third (total or apparent).
inline constexpr std::array<std::array<int, 3>, kPhases> kPhaseEnergies = {PhaseEnergyEdits(0), PhaseEnergyEdits(1),
                                                                           PhaseEnergyEdits(2)};
}  // namespace ids
// Titles of the meter templates' groups.
inline constexpr const char* kPhaseGroupTitles[kPhases] = {"A相当前值", "B相当前值", "C相当前值"};
inline constexpr const char* kTotalsGroupTitle = "三相总值";
inline constexpr const char* kEnvironmentGroupTitle = "温湿度";
inline constexpr const char* kLineGroupTitle = "线电压值";
// Labels of the line-voltage edits, with their numbers.
inline constexpr const char* kLineLabels[kPhases] = {"Uab", "Ubc", "Uca"};
inline constexpr int kLineLabelIds[kPhases] = {1706, 1707, 1708};
// One labelled read-only value outside the phase grid (a three-phase total, environment).
struct SValueRow {
  int quantity;  // -1: not a block quantity
  const char* caption;
  int id;
  int labelId = 0;
};
// The row of a quantity, or null.
const SPhaseRow* FindPhaseRow(std::span<const SPhaseRow> rows, int quantity);

// The usual meter template: title group, the range and ratio row with the precision and the
// start and stop buttons, the phase grid with its clear buttons, the totals and environment
// groups beside it, and the CSV panel's frame.
struct SMeterTemplate {
  const char* title;
  const char* setRangeText;             // caption of 1351
  bool ptRatio;                         // the PT ratio's label and edit present (hidden until read)
  bool ctVisible;                       // 1574/1576 shown from the start
  std::span<const SPhaseRow> rows;
  std::span<const SValueRow> totals;    // empty: no totals group
  std::span<const SValueRow> environment;
  bool clearAll;                        // 1357 under the totals
  const char* lineTitle = kLineGroupTitle;  // the line-voltage group's title
  std::span<const SValueRow> singlePhase{};  // a single-phase meter: its values with 1354, no phase grid
  int ptEdit = ids::kPtRatio;           // the PT ratio's edit and label (some templates number them otherwise)
  int ptLabel = ids::kPtLabel;
  const char* settingsTitle = nullptr;  // the settings in a group of this title, left of the phases
  bool environmentInSettings = false;   // the environment values on the precision's line, not in "温湿度"
  const char* recorderTitle = nullptr;  // the CSV panel's frame title (none: untitled)
  bool environmentFramed = true;        // the environment values in their "温湿度" group (else unframed)
};

// A value of a reading made at `time`: read when its call succeeded and its conversion had every
// factor (the conversions of EnergyRules give an empty text where a range, ratio or precision is
// not read).
inline kiv::ReadText ConvertedRead(bool read, const QString& text, const QDateTime& time) {
  return read && !text.isEmpty() ? kiv::ReadText::Of(text, time) : kiv::ReadText();
}

// The row of a failed reading whose page gives no text of its own (nor logs its own step's calls).
inline constexpr const char* kReadingFailed = "读取数据失败";

// Read steps (worker thread): the block, the library quantities (with the environment calls after
// each phase), the analog inputs.
SMeterReading ReadMeter(const SMeterSnapshot& s, WorkerCycle& cycle);

// A reader's interval typed in whole seconds, as the C run-time reads it unsigned (no digits: 0, a
// negative number a very long one), in milliseconds held at the longest wait a worker has; 0
// reads back to back.
int SecondsIntervalMs(const QString& text);
// The pause of a reader that reads back to back: it yields the line to the other pages' requests.
constexpr int kReaderYieldMs = 1;

}  // namespace kiv::energy

class CEnergyMeterPage : public CBaseDlgClass, public kiv::TimerHost {
 public:
  using Snapshot = kiv::energy::SMeterSnapshot;
  using Reading = kiv::energy::SMeterReading;
  ~CEnergyMeterPage() override;

  // The shared handlers.
  void OnBnClickedClearEnergyPhaseA() { ClearPhase(0); }
  void OnBnClickedClearEnergyPhaseB() { ClearPhase(1); }
  void OnBnClickedClearEnergyPhaseC() { ClearPhase(2); }
  void OnBnClickedClearAllEnergy();
  void OnCbnSelchangeEnergyPrecision();
  void OnBnClickedStart();
  void OnBnClickedStop();
  void OnTimer(unsigned id) override;

  SEnergyRange m_Range{};     // ranges and ratios the module holds (a ratio that does not apply: FixRatio)
  // The precision combo's row the module holds (not read: none).
  kiv::ReadValue<int> PrecisionRow() const {
    return m_Range.wResolution.Map([](uint16_t index) { return int(index); });
  }
  // The energy divisor of the precision the module holds (not read: no counted energy shown).
  kiv::ReadValue<int> Divisor() const {
    return m_Range.wResolution.Map([](uint16_t index) { return kiv::ReadValue<int>::FromOptional(kiv::energy::PrecisionDivisor(index)); });
  }
  int m_bReady = 1;           // no reading under way
  int m_bEnvironment = 0;     // temperature and humidity are read
  kiv::ReadValue<uint16_t> m_Firmware;  // the identity record's firmware
  unsigned m_nPeriod = kiv::energy::kDefaultPeriodMs;
  CSaveDataDlg_csv* m_pRecorder = nullptr;

  bool IsAcquiring() const { return m_bAcquiring; }
  // Readings delivered (shown or failed) and shown since page start (tests wait on them).
  int ReadingsDone() const { return m_nDone; }
  int ReadingsShown() const { return m_nShown; }
  bool ReadingPending() const { return !m_bReady; }
  // The conversion rules of the current settings.
  kiv::energy::SRules Rules() const;
  // The page's settings pass that asks again (EnergyStartPass.h), or null: Start and the sets ask it.
  void UseStartPass(kiv::energy::PassRepeat* pass) { m_pStartPass = pass; }
  // The module has no such ratio register (CT: 259, PT: 260; its read got an exception reply): the
  // readings scale by 1, as a ratio the page never reads, and its edit shows "1" (hidden as it was).
  void RatioLacking(uint16_t reg) { m_bRatioLacking[RatioSlot(reg)] = true; }

 protected:
  CEnergyMeterPage(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  bool DestroyWindow() override;

  // ---- page start, in the order the pages call them ----
  // The page's port; false without one (the page then builds nothing further).
  bool OnInitDialog() override;
  // The row of a suffix word read by the start-up pass (pages/family_bases/EnergyStartPass.h), or null; a
  // row sets the model text, the title 1463, the environment flag and the environment controls, no
  // row clears the flag and, unless told to keep them, hides the environment controls.
  const kiv::energy::SSuffixRow* ApplySuffix(uint16_t suffix, std::span<const kiv::energy::SSuffixRow> rows,
                                             bool hideWhenNone = true);
  // The start-up pass's identity: its firmware, and a failed query as a log row unless the page
  // tells it otherwise (its zeroed record names no variant and no firmware).
  void TakeIdentity(const kiv::energy::SStartRead& pass, bool logFailure = true);
  // The start-up pass's ranges and energy precision: shown, or a refused read a log row.
  void TakeStartRanges(const kiv::energy::SStartRead& pass);
  void TakeStartPrecision(const kiv::energy::SStartRead& pass);
  // A ratio read the start pass sent and the module refused: a log row each.
  void LogStartRatios(const kiv::energy::SStartRead& pass);
  // Ranges (voltage, current) read elsewhere into the record and 1350/1349; not read: both edits
  // empty, and nothing that they scale has a value, unless ranges read before keep theirs (a
  // re-read that failed).
  void ShowRanges(const kiv::ReadValue<std::array<int32_t, 2>>& ranges);
  // A ratio the page asked for into the record and its edit, shown with its label when read; not
  // read, its edit is empty (shown or hidden as it was) and nothing that it scales has a value,
  // unless a ratio read before keeps its value (a re-read that failed).
  void ShowRatioRead(const kiv::ReadValue<uint16_t>& fresh, uint16_t reg, int editId, int labelId);
  // The same, the edit shown or hidden as it was.
  void ShowRatioRead(const kiv::ReadValue<uint16_t>& fresh, uint16_t reg, int editId);
  // A ratio the page never reads, or one the variant read does not have: the readings scale by a
  // fixed 1 (a page that reads a ratio scales by nothing until the module gave it).
  void FixRatio(uint16_t reg);
  // A ratio the module took from a write of the page's own (the readings scale by it).
  void RatioWritten(uint16_t reg, uint16_t value);
  // The ratio (CT: reg 259, PT: 260) as the module gave it: a read, or a write it took.
  const kiv::ReadValue<uint16_t>& GivenRatio(uint16_t reg) const { return m_GivenRatio[RatioSlot(reg)]; }
  // A ratio of the start pass (CT: reg 259, PT: 260): asked, or undecided (the identity that opens
  // its gates not read), it is shown as ShowRatioRead; else it does not apply to the variant read
  // and scales by 1, as a ratio the page never reads (its edit left to the page). Whether it applies.
  bool TakeStartRatio(const kiv::energy::SStartRead& pass, uint16_t reg, int editId, int labelId);
  // What its edit shows: the number, or not read.
  static kiv::ReadText SettingText(const kiv::ReadValue<uint16_t>& setting) {
    return setting.Map([](uint16_t v) { return QString::number(v); });
  }
  // A setting read again (not read: the held one stays) into the record and its edit.
  void KeepSetting(const kiv::ReadValue<uint16_t>& fresh, kiv::ReadValue<uint16_t>& held, int editId);
  // A precision index read elsewhere: the combo's item and the divisor (past 0..4: nothing).
  void ShowPrecision(int32_t index);
  void ShowEnvironmentControls(bool show);
  // The environment controls with their "温湿度" group.
  void ShowEnvironmentGroup(bool show);
  // The CSV panel inside the recorder frame.
  void MakeRecorder();
  // The recorder frame's id (1749; some templates number it otherwise).
  virtual int RecorderFrameId() const { return kiv::energy::ids::kRecorderFrame; }

  // ---- settings ----
  // A typed value for a 16-bit register (the one stored-value check): the number, or false after
  // the box naming the range.
  bool TakeRegisterValue(int editId, uint16_t& value);
  // After a set: a start pass that left settings not read asks again.
  void AskStartAgain();
  // SetInputRange; the record takes the ranges only when the module accepted them.
  bool WriteRanges(uint16_t voltage, uint16_t current);
  // One ratio register, high byte first; the record's ratio follows only a success. Refused, the
  // edits show what the module holds again.
  bool WriteRatio(uint16_t reg, uint16_t value);

  // ---- acquisition hooks ----
  virtual QString BuildCsvHeader() const = 0;
  // The reading's snapshot (the base fills handle, address and run).
  virtual Snapshot TakeSnapshot() const = 0;
  // Shows a successful reading and adds its fields to the row; false: no row for this reading.
  virtual bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) = 0;
  // A failed reading: the base has drawn every live value not read and writes no row; the page
  // shows what it read apart from the reading (base: nothing).
  virtual void ShowFailedReading(const Reading&) {}
  // Start takes its period (base: 500 ms).
  virtual void TakePeriod() {}
  // The acquisition of a page whose start takes the interval typed in `edit`: timer 1, or the
  // page's own worker.
  enum class Pace { Timer, Worker };
  kiv::SAcquisition IntervalAcquisition(int edit, kiv::SIntervalRule rule, Pace pace, int floorMs = 0) const;
  // Settings taken at start before anything changes; false refuses the start.
  virtual bool TakeStartSettings() { return true; }
  // How readings are paced between start and stop (base: timer 1 at the period).
  virtual void StartReading();
  virtual void StopReading();
  // A refused setting (base: a log row and a message box).
  virtual void ReportSettingFailure(const QString& text);
  // A refused setting of a model with a text of its own or none (null: the row alone, no box).
  void ReportRefused(const char* text, const char* row);
  // The text of one block item (base: the conversion rules of the current settings).
  virtual QString BlockItemText(const kiv::energy::BlockItem& item, int phase, std::span<const uint8_t> bytes) const;
  // A reading of the page's own worker, taken as timer 1's readings are (its snapshot carries
  // CurrentRun(), so a reading of an earlier run is not shown).
  void DeliverReading(const Reading& reading) { OnReading(reading); }
  int CurrentRun() const { return m_nRun; }
  // Controls while acquiring: base disables start and the precision combo, enables stop.
  virtual void SetAcquiringControls(bool acquiring);
  virtual bool PrecisionFollowsAcquisition() const { return true; }
  // The stop button (1585; 1216 on some templates).
  virtual int StopButtonId() const { return kiv::energy::ids::kStop; }
  virtual kiv::energy::EnergyForm Form() const { return kiv::energy::EnergyForm::Counted; }
  // The module refused a new precision (base: the box "设置失败").
  virtual void OnPrecisionRefused();
  virtual double ScaleDivisor() const { return kiv::energy::kD65535; }

  // Click of 1351 (pages that write ranges).
  virtual void OnBnClickedSetRange() {}

  // ---- layout helpers (dialog units of the page's font) ----
  // Builds the usual template and connects its buttons and the precision combo.
  void BuildMeterTemplate(const kiv::energy::SMeterTemplate& t);
  // Start and stop, connected.
  QLayout* MakeStartStop(QWidget* parent);
  // Connects a click to a handler that runs only when the page has its port.
  template <class Page>
  void OnClick(int id, void (Page::*handler)()) {
    OnClickDo(id, [this, handler] { (static_cast<Page*>(this)->*handler)(); });
  }
  // The phase groups "A相当前值", "B相当前值", "C相当前值" side by side: a row per quantity but
  // the line voltages, then the phase's "清除电度值" (connected to the shared handlers when asked).
  QHBoxLayout* MakePhaseGroups(QWidget* parent, std::span<const kiv::energy::SPhaseRow> rows, bool connectClears);
  // The line voltages Uab, Ubc, Uca in a group of their own; null when the rows have none.
  QGroupBox* MakeLineGroup(QWidget* parent, std::span<const kiv::energy::SPhaseRow> rows, const char* title);
  // Captioned read-only values in one group.
  QGroupBox* MakeValueGroup(QWidget* parent, const QString& caption, std::span<const kiv::energy::SValueRow> rows);
  // A label and a read-only value per row of a new grid; the row after the last.
  int AddValueRows(QGridLayout* grid, QWidget* parent, std::span<const kiv::energy::SValueRow> rows);
  // The precision combo with its five items, and the frame that hosts the CSV panel.
  void AddPrecisionCombo(QBoxLayout* line, QWidget* parent);
  QGroupBox* MakeRecorderFrame(QWidget* parent);
  // A live value: drawn on its control (ReadForm.h), and the control noted as live, so that a failed
  // reading and a new Start draw it not read again.
  void ShowLive(int id, const kiv::ReadText& value);
  // The same, and the value's field in the row.
  void Put(int id, const kiv::ReadText& value, kiv::energy::CsvRow& row);
  // Every live value not read (a failed reading, a new run).
  void ShowLiveNotRead();
  // A value of a reading computed from one of its parts: not read when that part was not, or when
  // the text is empty (a conversion that lacks a range, ratio or precision); its time the reading's.
  template <class T, class F>
  static kiv::ReadText ReadingValue(const Reading& r, const kiv::ReadValue<T>& part, F&& text) {
    return part ? kiv::energy::ConvertedRead(true, text(part.Value()), r.time) : kiv::ReadText();
  }
  // A value of the reading's block.
  template <class F>
  static kiv::ReadText BlockValue(const Reading& r, F&& text) {
    return ReadingValue(r, r.block, [&](const std::vector<uint8_t>& bytes) { return text(std::span<const uint8_t>(bytes)); });
  }
  // Whether a delivered reading came (base: Reading::Came).
  virtual bool ReadingCame(const Reading& reading) const { return reading.Came(); }
  // One phase of a block reading: its items in the block's order, into the rows' edits.
  void PutBlockPhase(const Reading& r, const kiv::energy::BlockLayout& layout, int phase,
                     std::span<const kiv::energy::SPhaseRow> rows, kiv::energy::CsvRow& row);
  // The three-phase totals of a block reading in the block's order.
  void PutBlockTotals(const Reading& r, const kiv::energy::BlockLayout& layout,
                      std::span<const kiv::energy::SValueRow> totals, kiv::energy::CsvRow& row);
  // One phase of a library reading: the quantities in call order (a failed call: edit and field empty).
  void PutLibraryPhase(const Reading& r, std::span<const int> quantities, int phase,
                       std::span<const kiv::energy::SPhaseRow> rows, kiv::energy::CsvRow& row);
  // The environment of a block reading (temperature, humidity) into 1211/1212 and the row.
  void PutBlockEnvironment(const Reading& r, const kiv::energy::BlockLayout& layout, kiv::energy::CsvRow& row);
  // The environment calls of a library reading's phase; a failed call empties its edit and field.
  void PutLibraryEnvironment(const Reading& r, int phase, kiv::energy::CsvRow& row);

 private:
  using Reader = kiv::PageWorker<Snapshot, Reading>;
  void OnClickDo(int id, std::function<void()> f);
  void ClearPhase(int phase);
  void OnReading(const Reading& reading);

  std::unique_ptr<Reader> m_pReader;
  bool m_bAcquiring = false;
  int m_nRun = 0;
  int m_nShown = 0;
  int m_nDone = 0;
  std::set<int> m_LiveIds;  // controls a reading has drawn
  kiv::energy::PassRepeat* m_pStartPass = nullptr;
  kiv::ReadValue<uint16_t>& ScaleRatio(uint16_t reg);
  static size_t RatioSlot(uint16_t reg);
  // CT, PT as the module gave them; m_Range's ratios scale by these, or by a fixed 1 (FixRatio).
  std::array<kiv::ReadValue<uint16_t>, 2> m_GivenRatio{};
  std::array<int, 2> m_nRatioEdit{};    // CT, PT: the ratio's edit (a refused write shows the module's again)
  std::array<bool, 2> m_bRatioLacking{};  // CT, PT: the module has no such register
  // What the ratio's edit shows: the ratio given, 1 for one the module lacks, else not read.
  kiv::ReadText RatioText(size_t slot) const;
};
