#pragma once
// What the live AI list and the AI batch lists take from their page: the page's range table (one
// entry per range the module offers) and the module's 32-bit channel-enable word. The page owns
// both and the channel records; the lists keep pointers.
#include <QString>

#include <cstdint>

struct SRangeTableEntry {
  QString strName;  // display name
  int32_t nCode = 0;
  float fMin = 0;
  float fMax = 0;
  float fStep = 0.1f;
  QString strUnit;
};

namespace kiv::analog {

constexpr int kListChannels = 32;    // rows of a live list or a batch list
constexpr int kEnableRegister = 220;  // channels 0..15; 221 holds channels 16..31
constexpr int kNoRange = 255;         // ends a range table shorter than its count
constexpr int kClearCoil3518 = 1378;  // alarm clear coils, + channel
constexpr int kClearCoil339D = 400;

// Model texts the lists compare exactly.
inline bool IsModel(const QString& model, const char* text) { return model == QLatin1String(text); }

}  // namespace kiv::analog
