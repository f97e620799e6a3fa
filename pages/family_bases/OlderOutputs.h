#pragma once
// The output side of the relay and DO pages of the first and later series: one row of switchable
// outputs per channel (label, description, state, switch picture), and the mask editor of the
// module's safe and power-on values. A mask is bit i = output i in hexadecimal of the page's width
// (upper or lower case by the page); a typed mask is read as the C run-time reads base 16, keeping
// the outputs' bits.

#include "pages/base/ReadValue.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class CBaseDlgClass;
class CDOFunctions;
class QGridLayout;
class QGroupBox;
class QWidget;

namespace kiv {
class OlderWatchdog;
namespace pages {
struct PageRow;
}
}

namespace kiv::dio {

constexpr int kMaxOutputs = 16;
using OutputBytes = std::array<uint8_t, kMaxOutputs>;  // one byte per output, 0 or 1

// Control ids of the mask rows.
struct MaskIds {
  int safeShown = 1352;     // "原安全值"
  int safeInput = 1052;
  int setSafe = 1017;
  int powerOnShown = 1053;  // "原上电值"
  int powerOnInput = 1054;
  int setPowerOn = 1018;
};

// How a page writes its masks.
struct MaskStyle {
  bool upperCase = true;
  MaskIds ids = {};
  bool blocks = false;  // each mask a block: "原始值" over "设定值" with its button (else one row each)
  bool plainLabels = false;  // one row each, captioned "安全值"/"上电值" (else "原安全值"/"原上电值")
};

// The power-on and safe values as the module holds them (each not read when its read failed or
// was not asked).
struct ModuleMasks {
  bool powerOnAsked = true, safeAsked = true;
  kiv::ReadValue<OutputBytes> powerOn, safe;
  // Asked and not read: a failure of the pass.
  bool PowerOnFailed() const { return powerOnAsked && !powerOn; }
  bool SafeFailed() const { return safeAsked && !safe; }
};

// What a start pass of an output page asks for: at page start everything; a later pass only what
// no pass read yet.
struct OutputAsk {
  bool status = true, powerOn = true, safe = true, outputs = true;
  bool any() const { return status || powerOn || safe || outputs; }
};

// What an output page reads at page start, in this order (any thread): the watchdog status, the
// power-on and safe values, the outputs (those asked for).
struct OutputStart {
  OutputAsk asked;
  kiv::ReadValue<int32_t> status;
  ModuleMasks masks;
  kiv::ReadValue<OutputBytes> states;
};
OutputStart ReadOutputStart(int32_t hDevice, CDOFunctions& dio, int address, int channels,
                            const std::function<int(uint8_t* states)>& readOutputs, OutputAsk ask = {});

class OlderOutputs;
class OutputMasks;
using LogFn = std::function<void(const QString& text)>;
// What ReadOutputStart read, on the UI thread: the watchdog's status (a failed read logs
// statusFailure), the module's masks, the outputs (each failed read is a log row); a watchdog
// tripped at start gives its overflow text to logTrip; then the watchdog's defaults.
void ShowOutputStart(const OutputStart& start, OlderWatchdog& watchdog, OutputMasks& masks, OlderOutputs& outputs,
                     const QString& statusFailure, const LogFn& log, const LogFn& logTrip);
// A later pass (what the first left not read): what it read shown, each failure a log row; the
// rest of the page stays as it is.
void ShowOutputStartAgain(const OutputStart& start, OlderWatchdog& watchdog, OutputMasks& masks, OlderOutputs& outputs,
                          const QString& statusFailure, const LogFn& log, const LogFn& logTrip);
// What a later pass asks for: what no pass read (or the user wrote) yet.
OutputAsk MissingOutputStart(const OlderWatchdog& watchdog, const OutputMasks& masks, const OlderOutputs& outputs);

// Ids and texts of a page's output rows (the outputs are the page row's: OutputCount).
struct OutputRows {
  int hexDigits;                       // digits of a mask (2 or 4)
  std::span<const int> labelIds;
  std::span<const int> descriptionIds;
  std::span<const int> stateIds;
  std::span<const int> switchIds;
  const char* labelFormat;             // "%1" = output number
  const char* description;
  int blockRows = 8;                   // rows per block; blocks stand side by side
  int descriptionWidth = 80;           // dialog units
  const char* note = nullptr;          // a note under the outputs, or null
  bool maskBlocks = false;             // the masks as blocks (MaskStyle::blocks)
  bool plainMaskLabels = false;        // MaskStyle::plainLabels
  const char* switchHeading = "控制";  // over the switches; empty: none
};

// The row's outputs, at most the rows' labels.
int OutputCount(const kiv::pages::PageRow& row, const OutputRows& rows);

// Safe and power-on values: the value the module holds, the value to write, its button.
class OutputMasks {
 public:
  OutputMasks(CBaseDlgClass& page, int channels, int hexDigits, MaskStyle style = {})
      : m_Page(page), m_nChannels(channels), m_nHexDigits(hexDigits), m_Style(style) {}

  // The two mask rows (four in blocks) from grid row `row`, their buttons connected.
  void CreateRows(QGridLayout* grid, int row, int numberWidth);
  // Any thread: the module's power-on and safe values (those asked for).
  static ModuleMasks ReadMasks(CDOFunctions& dio, int address, int channels, bool powerOn = true, bool safe = true);
  // After a refused write: the one mask read again, its failure a row ("获取安全值失败" / "获取上电值失败").
  static ModuleMasks ReadHeldMask(CDOFunctions& dio, int address, int channels, bool safe, const LogFn& log);
  // Those read into the "原上电值" and "原安全值" edits; a failed read leaves what was read before.
  void ShowModuleValues(const ModuleMasks& masks);
  // Both entries show these outputs.
  void ShowStates(const uint8_t* states);
  // The mask as the module holds it, in the page's hexadecimal: not read when unknown.
  kiv::ReadText MaskText(const kiv::ReadValue<OutputBytes>& bytes) const;
  void OnBnClickedSetSafeValue();
  void OnBnClickedSetPowerOnValue();

  QString MaskText(const uint8_t* bytes) const;
  bool ExpandMask(const QString& text, uint8_t* bytes) const;
  // The module's value shown: read, or written and accepted.
  bool PowerOnKnown() const { return m_PowerOnHeld.IsRead(); }
  bool SafeKnown() const { return m_SafeHeld.IsRead(); }

 private:
  // Writes the typed entry; done: the typed text in upper case as the module's value.
  void WriteTyped(int inputId, int shownId, bool safe);
  void ShowHeldAfterRefusal(int inputId, int shownId, bool safe);
  kiv::ReadText& Held(bool safe) { return safe ? m_SafeHeld : m_PowerOnHeld; }

  CBaseDlgClass& m_Page;
  int m_nChannels;
  int m_nHexDigits;
  MaskStyle m_Style;
  kiv::ReadText m_PowerOnHeld, m_SafeHeld;  // read, or written and accepted
};

// The output rows, their states and the switching of one output.
class OlderOutputs {
 public:
  using WriteFn = std::function<int(const uint8_t* states)>;  // all outputs at once; nonzero = done

  OlderOutputs(CBaseDlgClass& page, const OutputRows& rows, OutputMasks& masks);

  // The "DO 数字量输出" group; each switch click calls onSwitch(ch).
  QGroupBox* CreateGroup(QWidget* parent, const std::function<void(int ch)>& onSwitch);
  // Initialisation: the outputs read (or not), the rows' texts and states.
  void Init(const kiv::ReadValue<OutputBytes>& states);
  void Init(bool read, const uint8_t* states);
  using ReadFn = std::function<int(uint8_t* states)>;  // all outputs at once; nonzero = read
  // One click: refused with the overflow text while the watchdog is tripped, else output ch flips
  // and all outputs are written; a failed write puts it back. Outputs not read are read first, so
  // the write carries only the module's states and the one flipped; a failed read writes nothing.
  void Toggle(int ch, bool tripped, const QString& overflowText, const WriteFn& write, const ReadFn& read);
  // Outputs read from the module (the status poll after a trip); masks: the mask entries show them too.
  void Refresh(const uint8_t* states, bool masks = true);
  // A read of the outputs failed: not read until the next good read or accepted write.
  void Forget();
  void ShowChannel(int ch);

  // An output as last read or written: not read when unknown.
  kiv::ReadValue<uint8_t> ReadState(int ch) const {
    return m_States.Map([ch](const OutputBytes& s) { return s[size_t(ch)]; });
  }
  uint8_t State(int ch) const { return ReadState(ch).ValueOr(0); }
  bool StatesKnown() const { return m_States.IsRead(); }
  const OutputRows& Rows() const { return m_Rows; }
  int Channels() const { return m_nChannels; }

 private:
  CBaseDlgClass& m_Page;
  const OutputRows& m_Rows;
  OutputMasks& m_Masks;
  int m_nChannels;
  kiv::ReadValue<OutputBytes> m_States;  // as last read or written
};

}  // namespace kiv::dio
