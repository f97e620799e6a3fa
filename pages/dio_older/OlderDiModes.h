#pragma once
// The older DI command set shared by the first-series DI and DI/DO pages: the five per-channel
// input modes, their library (mode, edge) pairs and their texts.

#include <QString>

#include "pages/base/ReadValue.h"

#include <array>
#include <functional>
#include <cstdint>

class QWidget;
namespace kiv {
class StatePictures;
}

namespace kiv::dio {

// Library mode numbers of QMR8642K_SetModeDI / QMR8642K_GetModeDI.
constexpr int32_t kLibModeInput = 0;
constexpr int32_t kLibModeCounter = 1;
constexpr int32_t kLibModeLatch = 2;
// Edge numbers; the latch-state read takes the same number as its kind.
constexpr int32_t kEdgeFalling = 0;
constexpr int32_t kEdgeRising = 1;

// Mode codes = rows of a channel's mode combo.
enum DiModeCode : int32_t {
  kModeInput = 0,
  kModeCountRising = 1,
  kModeCountFalling = 2,
  kModeLatchRising = 3,
  kModeLatchFalling = 4,
};
constexpr int kDiModeCount = 5;

struct DiModeRow {
  int32_t libMode;
  int32_t edge;
  const char* text;        // combo row and description
  const char* setFailure;  // log text when the mode write fails
};

const std::array<DiModeRow, kDiModeCount>& DiModeTable();

inline bool IsCounterMode(int code) { return code == kModeCountRising || code == kModeCountFalling; }
inline bool IsLatchMode(int code) { return code == kModeLatchRising || code == kModeLatchFalling; }
// A channel's mode as the page keeps it (kiv::ReadValue<int32_t>): its row; not read when never
// read or a mode without a row. Whether it is one of `is`'s, or `mode` (one not read is none).
inline bool ModeIs(const kiv::ReadValue<int32_t>& code, bool (*is)(int)) { return code.Map(is).ValueOr(false); }
inline bool ModeIs(const kiv::ReadValue<int32_t>& code, int mode) {
  return code.Map([mode](int c) { return c == mode; }).ValueOr(false);
}

// A channel's (mode, edge) pair as the module's mode read gives it.
struct ModeEdge {
  int32_t mode = 0, edge = 0;
  bool operator==(const ModeEdge&) const = default;
};

// Mode code of a (mode, edge) pair read from the module; -1 when the pair has no row (an edge
// other than 0 or 1, or a mode other than 0..2).
int DiModeCodeOf(int32_t libMode, int32_t edge);

QString DiModeText(int code);
// A mode code as its combo shows it: its row, or none for a mode not read or without a row (-1).
inline kiv::ReadValue<int> ModeRow(int code) { return code >= 0 ? kiv::ReadOf(code) : kiv::ReadValue<int>(); }

// A buffer filled by one library call (nonzero = read).
template <class Buffer, class Call>
kiv::ReadValue<Buffer> ReadBuffer(Call&& call) {
  Buffer buffer{};
  const auto result = call(buffer.data());
  return kiv::ReadValue<Buffer>::FromCall(result, buffer);
}
// One channel's entry of a buffer of reads: not read when the buffer's read failed or never ran.
template <class Buffer>
kiv::ReadValue<uint8_t> ReadEntry(const kiv::ReadValue<Buffer>& buffer, int ch) {
  return buffer.Map([ch](const Buffer& b) { return uint8_t(b[size_t(ch)]); });
}
// A count or initial value as its edit shows it: the 32 bits unsigned.
inline kiv::ReadText CountText(const kiv::ReadValue<int32_t>& count) {
  return count.Map([](int32_t c) { return QString::number(uint32_t(c)); });
}
// A channel's live field: "开"/"关" for an input, the edge or "无锁存" for a latch of that mode
// code; not read (drawn empty) when its read failed or never ran.
kiv::ReadText InputText(const kiv::ReadValue<uint8_t>& state);
kiv::ReadText LatchText(const kiv::ReadValue<uint8_t>& latched, int code);
// An input lamp: on for a nonzero state (exactlyOne: for 1 only), unknown when not read.
kiv::ReadValue<bool> LampOn(const kiv::ReadValue<uint8_t>& state, bool exactlyOne = false);

// Column initialisers of the DI grids: a mode combo with the five rows and no row selected (until
// the module's mode is read), and an input lamp with the DI pictures.
void FillModeCombo(QWidget* combo, int ch);
std::function<void(QWidget*, int)> InputLampPictures(kiv::StatePictures& pictures);

}  // namespace kiv::dio
