#pragma once
// The "DIO" tab of the four-input, one-DI, one-DO page: the input's mode, inversion, filter widths,
// latch, counter and frequency, and the output's mode, delays, pulse train and its output,
// power-on and safe states. The modes' controls and reads are the tables of Models.h. Workers: the
// output poller (every 200 ms for the tab's life), the input poller (every 20 ms between
// "开始读取" and "停止读取") and the one-shot reader after a mode change, each given the mode as
// a snapshot. A user's write stays on the UI thread; every failed call goes to the operation log.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/StoredValue.h"
#include "pages/output_counter/DIO3437Reads.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace kiv {
class StatePicture;
}
namespace kiv::output_counter {
struct SDIModeRow;
struct SDOModeRow;
}  // namespace kiv::output_counter

class CQMR3437DIO : public CBaseDlgClass {
 public:
  using InputSide = kiv::output_counter::dio3437::SInputSide;
  using OutputSide = kiv::output_counter::dio3437::SOutputSide;
  using SideWorker = kiv::PageWorker<kiv::output_counter::dio3437::SSideRead, kiv::output_counter::dio3437::SSides>;

  CQMR3437DIO(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3437DIO() override;

  // The first reads of both sides as a step for the host's pass; shown, they start the output poller.
  kiv::FirstReadsStep FirstReadsStep();
  // Both modes read (what the side's other reads follow from).
  bool ModesRead() const { return m_DIMode && m_DOMode; }
  // Called when the output poller reads the module again after it was lost (the first reads' or
  // a poll's state not read).
  void OnModuleBack(std::function<void()> back) { m_OnBack = std::move(back); }

  // The handlers, by control.
  void OnCbnSelchangeDIMode();
  void OnBnClickedReverse();
  void OnBnClickedFilter();
  void OnBnClickedSetDILowWidth();
  void OnBnClickedSetDIHighWidth();
  void OnBnClickedStartRead();
  void OnBnClickedStopRead();
  void OnBnClickedClear();
  void OnBnClickedSetCount();
  void OnBnClickedClearOverflow();
  void OnCbnSelchangeDOMode();
  void OnBnClickedSetDelay();
  void OnBnClickedSetDOHighWidth();
  void OnBnClickedSetDOLowWidth();
  void OnBnClickedStartPulses();
  void OnBnClickedStopPulses();
  void OnBnClickedAddPulses();
  void OnBnClickedToggleOutput();
  void OnBnClickedTogglePowerOn();

  const SideWorker& DOPoller() const { return m_DOPoller; }
  const SideWorker& DIPoller() const { return m_DIPoller; }
  const SideWorker& Reader() const { return m_Reader; }
  // The modes as the module holds them: read, or taken by the module from the combo.
  const kiv::ReadValue<int>& DIMode() const { return m_DIMode; }
  const kiv::ReadValue<int>& DOMode() const { return m_DOMode; }
  // Output poller refreshes and input displays shown so far (tests wait for the next one).
  int Refreshes() const { return m_nRefreshes; }
  int InputShows() const { return m_nInputShows; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  void BuildInputSide(class QGridLayout* grid);
  void BuildOutputSide(class QGridLayout* grid);
  void Connect();
  kiv::StatePicture* Lamp(int id);

  // The rows of the modes read (null: not read, or a mode the module does not have).
  const kiv::output_counter::SDIModeRow* DIRow() const;
  const kiv::output_counter::SDOModeRow* DORow() const;
  // Input side: controls of the mode (initial: as at initialisation, else as after a change); a
  // mode not read switches off what depends on it.
  void ApplyDIMode(bool initial);
  bool InPulseMode() const;  // the output's pulse train applies
  // reads: what was asked (a DIORead mask); a live value asked and not given is not read again.
  void TakeInputSide(const InputSide& in, unsigned reads);
  void ShowInputSide(const InputSide& in);  // after initialisation or a mode change
  void OnShowData(const InputSide& in);     // the input poller
  // Output side.
  void ApplyDOMode();
  void TakeOutputSide(const OutputSide& out);
  void OnRefresh(const OutputSide& out);    // the output poller: no faces
  void OnDIOStates(const OutputSide& out);  // the reader and initialisation: with the faces
  void ShowPulseValues();
  kiv::ReadText Frequency() const;  // the value read (ten times the frequency) in hertz
  void ArmDOPoller();
  void ArmDIPoller();
  void StartReader(int diMode, int doMode);

  using Flag = kiv::ReadValue<bool>;       // a lamp, switch or box: on (red), off (green), or not read
  using Number = kiv::ReadValue<int32_t>;  // a register pair, shown unsigned
  // An edit the program fills unless the user is at it (focus or typing not yet applied); the
  // register's value is shown unsigned, a value not read as empty.
  void ShowNumber(int id, const kiv::ReadValue<uint32_t>& value);
  void ShowNumber(int id, const Number& value);
  // A typed setting written: taken, it is what the module holds; refused, a row and the edit shows
  // what the module holds again.
  void Written(bool taken, int id, Number& stored, int32_t typed, const QString& failure);
  bool IsBeingEdited(int id);
  // The typed value of a stored number (refused: the range box, nothing).
  std::optional<int64_t> Typed(int id, kiv::StoredRange range = kiv::kRegisterPair);
  void Applied(int id) { m_Edited.erase(id); }
  void LogIf(bool failed, const char* text) const;

  // Input side, as read from or written to the module.
  kiv::ReadValue<int> m_DIMode;  // 1..5 (the combo row + 1)
  Flag m_Reverse, m_Filter, m_DIState, m_Latch, m_Overflow;
  Number m_DILowWidth, m_DIHighWidth;
  kiv::ReadValue<uint32_t> m_DIValue;  // counter value; ten times the frequency
  // Output side.
  kiv::ReadValue<int> m_DOMode;  // 1..4
  Flag m_DOState, m_PowerOn, m_Safe;
  Number m_Delay, m_DOHighWidth, m_DOLowWidth, m_PulseCount, m_PulseAdd;
  bool m_bZerosShown = false;
  std::set<int> m_Edited;  // edits with typing not yet applied
  int m_nRefreshes = 0;
  int m_nInputShows = 0;
  bool m_bLost = false;  // the last output state read failed
  std::function<void()> m_OnBack;

  SideWorker m_DOPoller;
  SideWorker m_DIPoller;
  SideWorker m_Reader;
};
