#pragma once
// A value as the module gave it: the value, "read" and the time of its read; or "not read" (the
// call failed or never ran, or an input of a value computed from others was not read). A page
// keeps its readings and settings in these and hands them on whole: the form helpers
// (ReadForm.h) draw one on its control (the value, or the control's not-read state), the recorded
// row takes it (an empty field), and a computed value is not read while any input is. So a page
// never writes a not-read state by hand, and no failure path can forget one.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace kiv {

template <class T>
class ReadValue;

namespace detail {
template <class T>
struct IsReadValue : std::false_type {};
template <class T>
struct IsReadValue<ReadValue<T>> : std::true_type {};
}  // namespace detail

template <class T>
class ReadValue {
 public:
  using value_type = T;

  ReadValue() = default;  // not read
  // Read at `at`.
  static ReadValue Of(T value, QDateTime at = QDateTime::currentDateTime()) {
    ReadValue r;
    r.m_value = std::move(value);
    r.m_time = std::move(at);
    return r;
  }
  // The outcome of a device call: read when the call succeeded (`result`, the library's return,
  // nonzero), with the value it gave; not read otherwise, whatever the value holds.
  static ReadValue FromCall(int64_t result, T value) { return result != 0 ? Of(std::move(value)) : ReadValue(); }
  // Read when `value` holds one.
  static ReadValue FromOptional(std::optional<T> value) { return value ? Of(std::move(*value)) : ReadValue(); }

  bool IsRead() const { return m_value.has_value(); }
  explicit operator bool() const { return IsRead(); }
  // Only when read.
  const T& Value() const { return *m_value; }
  T ValueOr(T other) const { return m_value ? *m_value : std::move(other); }
  const std::optional<T>& Optional() const { return m_value; }
  // The time of the read (null when not read).
  const QDateTime& Time() const { return m_time; }

  // A value computed from this one: f(value) when read (f may itself give a ReadValue, e.g. a
  // conversion that has no result for some codes), not read otherwise. The time stays the read's.
  template <class F>
  auto Map(F&& f) const {
    using R = std::invoke_result_t<F, const T&>;
    if constexpr (detail::IsReadValue<R>::value) {
      if (!m_value) return R();
      R r = f(*m_value);
      return r ? R::Of(r.Value(), m_time) : R();
    } else {
      if (!m_value) return ReadValue<R>();
      return ReadValue<R>::Of(f(*m_value), m_time);
    }
  }

  // A setting read before keeps its value when a re-read fails: the fresh read when it was read,
  // else this one.
  ReadValue Refreshed(const ReadValue& fresh) const { return fresh ? fresh : *this; }

  bool operator==(const ReadValue& other) const { return m_value == other.m_value; }

 private:
  std::optional<T> m_value;
  QDateTime m_time;
};

using ReadText = ReadValue<QString>;

// A text that holds a number that is none ("nan", "-inf", "nan KW": a value computed from one not
// read, or divided by zero): it shows and records as not read.
inline bool NonNumberText(const QString& text) {
  qsizetype start = -1;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const bool letter = i < text.size() && text[i].isLetter() && text[i].unicode() < 0x80;
    if (letter && start < 0) start = i;
    if (letter || start < 0) continue;
    const QStringView word = QStringView(text).mid(start, i - start);
    for (const char* none : {"nan", "inf", "infinity"})
      if (word.compare(QLatin1String(none), Qt::CaseInsensitive) == 0) return true;
    start = -1;
  }
  return false;
}

// Read now.
template <class T>
ReadValue<std::decay_t<T>> ReadOf(T&& value) {
  return ReadValue<std::decay_t<T>>::Of(std::forward<T>(value));
}
// A device call's outcome (see ReadValue::FromCall).
template <class T>
ReadValue<std::decay_t<T>> FromCall(int64_t result, T&& value) {
  return ReadValue<std::decay_t<T>>::FromCall(result, std::forward<T>(value));
}

// A value computed from several: f(values...) when every input was read, else not read. Its time
// is the oldest input's (the value is no newer than that). f may give a ReadValue.
template <class F, class... Ts>
auto Combine(F&& f, const ReadValue<Ts>&... in) {
  using R = std::invoke_result_t<F, const Ts&...>;
  using Out = std::conditional_t<detail::IsReadValue<R>::value, R, ReadValue<R>>;
  if (!(in.IsRead() && ...)) return Out();
  QDateTime oldest;
  ((oldest = oldest.isNull() || in.Time() < oldest ? in.Time() : oldest), ...);
  if constexpr (detail::IsReadValue<R>::value) {
    R r = f(in.Value()...);
    return r ? Out::Of(r.Value(), oldest) : Out();
  } else {
    return Out::Of(f(in.Value()...), oldest);
  }
}

}  // namespace kiv
