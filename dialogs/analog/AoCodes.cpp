/*
 * Converts output codes to engineering values and back, and spaces out slider writes. SliderPacer
 * keeps one waiting position and one single-shot timer; step and flush both write through
 * writeNow, which starts a new period.
 */
#include "dialogs/analog/AoCodes.h"

#include "pages/base/AnalogRange.h"
#include "platform/Clock.h"

#include <QTimer>

#include <chrono>
#include <cmath>

namespace kiv::ao {

RangeLimits LimitsOf(uint32_t rangeCode) {
  RangeLimits r;
  // Requiring max > min keeps CodeOfValue from dividing by zero.
  r.known = GetRangeLimits(rangeCode, r.min, r.max, r.unit) && r.max > r.min;
  if (!r.known) r = {};
  return r;
}

double ValueOfCode(const RangeLimits& r, int64_t code, int fullScale) {
  if (!r.known || fullScale <= 0) return 0;
  return double(r.min) + double(r.max - r.min) * double(code) / fullScale;
}

std::optional<int32_t> CodeOfValue(const RangeLimits& r, double v, int fullScale) {
  if (!r.known) return std::nullopt;
  // On 4 to 20, a value of 12 gives 8 * 4095 / 16 = 2047.5, so code 2047. Nothing is clamped here.
  return int32_t(std::trunc((v - double(r.min)) * fullScale / double(r.max - r.min)));
}

QString Fixed3(double v) { return QString::asprintf("%.3f", v); }

QString ValueText(uint32_t rangeCode, double v) {
  return rangeCode == 13 || rangeCode == 14 ? Fixed3(v) : QString::asprintf("%.2f", v);
}

SliderPacer::SliderPacer(QObject* parent, std::function<void(int)> write, kiv::Clock* clock)
    : QObject(parent), m_write(std::move(write)), m_clock(clock ? *clock : kiv::SteadyClock::instance()),
      m_pTimer(new QTimer(this)) {
  m_pTimer->setSingleShot(true);
  connect(m_pTimer, &QTimer::timeout, this, [this] { flush(); });
}

void SliderPacer::step(int position) {
  const int64_t now = m_clock.now().time_since_epoch().count();
  const int64_t period = int64_t(kPeriodMs) * 1000000;
  if (!m_bWritten || now - m_lastWriteNs >= period) {
    m_pTimer->stop();
    writeNow(position);
    return;
  }
  m_bPending = true;
  m_nPending = position;
  // A running timer is not restarted, or steady dragging would keep postponing the write. The
  // extra millisecond makes up for the division: with 69.5 ms left it waits 70.
  if (!m_pTimer->isActive()) m_pTimer->start(int((period - (now - m_lastWriteNs)) / 1000000) + 1);
}

void SliderPacer::flush() {
  m_pTimer->stop();
  if (m_bPending) writeNow(m_nPending);
}

void SliderPacer::cancel() {
  m_pTimer->stop();
  m_bPending = false;
}

void SliderPacer::writeNow(int position) {
  // The state is updated before the callback, so a step made from inside m_write already sees this
  // write.
  m_bPending = false;
  m_bWritten = true;
  m_lastWriteNs = m_clock.now().time_since_epoch().count();
  m_write(position);
}

}  // namespace kiv::ao
