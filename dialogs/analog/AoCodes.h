#pragma once
// What the analog-output panels and windows share: the 12-bit output codes and their engineering
// values over a range, the value texts of a range code, and the pacing of slider writes (typed
// numbers: pages/base/StoredValue.h).
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;
class QWidget;

namespace kiv {
class Clock;
}

namespace kiv::ao {

constexpr int kFullScale = 4095;  // 12-bit output codes

// A range's limits and unit; `known` is false for a code the range table does not have, and
// then nothing may be converted (both limits would be 0).
struct RangeLimits {
  bool known = false;
  float min = 0;
  float max = 0;
  QString unit;
};
RangeLimits LimitsOf(uint32_t rangeCode);

// min + (max - min) * code / fullScale.
double ValueOfCode(const RangeLimits& r, int64_t code, int fullScale = kFullScale);
// (v - min) * fullScale / (max - min), truncated toward zero; nothing for an unknown range.
std::optional<int32_t> CodeOfValue(const RangeLimits& r, double v, int fullScale = kFullScale);

// "%.3f" for the voltage codes 13 (0~5 V) and 14 (0~10 V), "%.2f" for every other code.
QString ValueText(uint32_t rangeCode, double v);
// "%.3f".
QString Fixed3(double v);

// Paces the writes of a dragged slider: a step writes at once when the last write is at least
// kPeriodMs old, otherwise the newest position is written when the period has passed, so the last
// position is always written and the bus sees at most one write per period.
class SliderPacer : public QObject {
 public:
  static constexpr int kPeriodMs = 100;
  SliderPacer(QObject* parent, std::function<void(int position)> write, kiv::Clock* clock = nullptr);
  void step(int position);
  // Writes a position still waiting (slider released, panel closing).
  void flush();
  // Drops a position still waiting (a typed value replaces it).
  void cancel();
  bool pending() const { return m_bPending; }

 private:
  void writeNow(int position);
  std::function<void(int)> m_write;
  kiv::Clock& m_clock;
  QTimer* m_pTimer;
  int64_t m_lastWriteNs = 0;
  bool m_bWritten = false;
  bool m_bPending = false;
  int m_nPending = 0;
};

}  // namespace kiv::ao
