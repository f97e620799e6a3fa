#pragma once
// Numbers typed by the user, read with the C run-time's rules and always in the C locale:
// leading white space (blank, tab, new line, vertical tab, form feed, return), an optional sign,
// then the longest valid prefix; the rest of the text is ignored. No digits at all gives 0.
// Integers are clamped to the target type as the C run-time clamps to its own: a signed target
// saturates at its minimum and maximum; an unsigned target saturates at its maximum and negates a
// value with a minus sign in its own width ("-1" -> the maximum). Base 16 takes an optional "0x"
// or "0X" after the sign; base 0 chooses 16 after "0x", 8 after a leading 0, otherwise 10.
// `used`, when given, receives the number of characters read (0 when nothing was converted).
#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace kiv::crt {

namespace detail {
// The magnitude read (saturated at `limit`), whether a minus sign came first, and whether the
// magnitude went past the limit.
struct Magnitude {
  uint64_t value = 0;
  bool negative = false;
  bool overflow = false;
};
Magnitude readInteger(QStringView text, int base, uint64_t limit, int* used);
}  // namespace detail

// strtol / strtoul / strtoll / strtoull at the width of T.
template <class T>
T toInteger(QStringView text, int base = 10, int* used = nullptr) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  using U = std::make_unsigned_t<T>;
  if constexpr (std::is_signed_v<T>) {
    // The magnitude may reach |min|, one past max.
    const uint64_t limit = uint64_t(std::numeric_limits<T>::max()) + 1;
    const detail::Magnitude m = detail::readInteger(text, base, limit, used);
    if (m.negative) return m.value >= limit ? std::numeric_limits<T>::min() : T(-int64_t(m.value));
    return m.value >= limit ? std::numeric_limits<T>::max() : T(m.value);
  } else {
    const detail::Magnitude m = detail::readInteger(text, base, std::numeric_limits<U>::max(), used);
    if (m.overflow) return std::numeric_limits<T>::max();
    return m.negative ? T(U(0) - U(m.value)) : T(m.value);
  }
}

// The C run-time calls by name, at the widths of the original platform (int and long of 32 bits).
inline int32_t atoi(QStringView text) { return toInteger<int32_t>(text, 10); }
inline int32_t strtol(QStringView text, int base, int* used = nullptr) { return toInteger<int32_t>(text, base, used); }
inline uint32_t strtoul(QStringView text, int base, int* used = nullptr) {
  return toInteger<uint32_t>(text, base, used);
}
inline int64_t atoi64(QStringView text) { return toInteger<int64_t>(text, 10); }

// strtod / atof: decimal or hexadecimal floating point, "inf", "infinity" and "nan" in any case;
// too large gives +-HUGE_VAL.
double strtod(QStringView text, int* used = nullptr);
inline double atof(QStringView text) { return strtod(text); }

}  // namespace kiv::crt
