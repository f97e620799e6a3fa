#pragma once
// The output side of the first-series output and combined DI/DO pages: one row of switchable
// outputs per channel (label, description, state, switch picture), and the mask editor of the
// module's safe and power-on values. A mask is bit i = output i in upper-case hexadecimal of the
// page's width; a typed mask is read as the C run-time reads base 16, keeping the outputs' bits.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "pages/dio_older/OlderDOModels.h"

class CBaseDlgClass;
class QGridLayout;
class QGroupBox;
class QWidget;

namespace kiv::dio {

// Ids and texts of a page's output rows.
struct OutputRows {
  int channels;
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
};

// Safe and power-on values: the value the module holds, the value to write, its button.
class OutputMasks {
 public:
  OutputMasks(CBaseDlgClass& page, int channels, int hexDigits) : m_Page(page), m_nChannels(channels), m_nHexDigits(hexDigits) {}

  // The two mask rows from grid row `row`, their buttons connected.
  void CreateRows(QGridLayout* grid, int row, int numberWidth);
  // The module's power-on and safe values into the "原上电值" and "原安全值" edits; each read into a
  // buffer of its own, so a failed read never shows another value set.
  void ReadModuleValues();
  // Both entries show these outputs.
  void ShowStates(const uint8_t* states);
  void OnBnClickedSetSafeValue();
  void OnBnClickedSetPowerOnValue();

  QString MaskText(const uint8_t* bytes) const;
  bool ExpandMask(const QString& text, uint8_t* bytes) const;

 private:
  // Writes the typed entry; done: the typed text in upper case as the module's value.
  void WriteTyped(int inputId, int shownId, bool safe);

  CBaseDlgClass& m_Page;
  int m_nChannels;
  int m_nHexDigits;
};

// The output rows, their states and the switching of one output.
class OlderOutputs {
 public:
  using WriteFn = std::function<int(const uint8_t* states)>;  // all outputs at once; nonzero = done

  OlderOutputs(CBaseDlgClass& page, const OutputRows& rows, OutputMasks& masks)
      : m_Page(page), m_Rows(rows), m_Masks(masks) {}

  // The "DO 数字量输出" group; each switch click calls onSwitch(ch).
  QGroupBox* CreateGroup(QWidget* parent, const std::function<void(int ch)>& onSwitch);
  // Initialisation: the outputs read (or not), the rows' texts and states.
  void Init(bool read);
  // One click: refused with the overflow text while the watchdog is tripped, else output ch flips
  // and all outputs are written; a failed write puts it back.
  void Toggle(int ch, bool tripped, const QString& overflowText, const WriteFn& write);
  // Outputs read from the module (the status poll after a trip); masks: the mask entries show them too.
  void Refresh(const uint8_t* states, bool masks = true);
  void ShowChannel(int ch);

  uint8_t* States() { return m_States.data(); }
  uint8_t State(int ch) const { return m_States[ch]; }
  const OutputRows& Rows() const { return m_Rows; }

 private:
  CBaseDlgClass& m_Page;
  const OutputRows& m_Rows;
  OutputMasks& m_Masks;
  std::array<uint8_t, kMaxOutputs> m_States{};
  bool m_bStatesKnown = false;  // outputs read at least once
};

}  // namespace kiv::dio
