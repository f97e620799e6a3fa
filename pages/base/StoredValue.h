#pragma once
// The one check for values a user types for a module to store (a safe time, a power-on or safe
// value, a limit, a share). The text is read with the C run-time's rules (leading white space, a
// sign, the longest number; the rest is ignored). A text that does not begin with a number, or a
// number outside the range, is refused: a message box names the range and the caller writes
// nothing. Never cut to the register's width, never 0 for a non-number.
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace kiv {

// What the module can hold for a value, both ends included.
struct StoredRange {
  int64_t min = 0;
  int64_t max = 65535;
};
constexpr StoredRange kOneRegister{0, 65535};           // one holding register
constexpr StoredRange kRegisterPair{0, 4294967295LL};   // two registers, 32 bits

// The value of `text` (base 10 or 16), or nothing for a non-number or a number outside `range`.
// No box: for callers that decide on their own.
std::optional<int64_t> ParseStoredValue(const QString& text, StoredRange range = kOneRegister, int base = 10);

// The check: the value, or, refused, nothing after the range box (RefuseStoredValue).
std::optional<int64_t> CheckStoredValue(QWidget* parent, const QString& text, StoredRange range = kOneRegister,
                                        int base = 10);
// The same on the text of the numbered control `id` of `dlg` (the box's parent).
std::optional<int64_t> CheckStoredItem(QWidget* dlg, int id, StoredRange range = kOneRegister, int base = 10);

// A decimal value with limits of its own (a ratio, a limit in engineering units).
std::optional<double> ParseStoredNumber(const QString& text, double min, double max);
std::optional<double> CheckStoredNumber(QWidget* parent, const QString& text, double min, double max);

// The box's text and the box: "请输入0~65535范围内的整数" (hexadecimal limits for base 16).
QString StoredRangeText(StoredRange range, int base = 10);
QString StoredRangeText(double min, double max);
void RefuseStoredValue(QWidget* parent, StoredRange range, int base = 10);
void RefuseStoredNumber(QWidget* parent, double min, double max);

// Numbers typed for what a module does not store (an output value, a range code): the leading
// number of the text, nothing when it does not begin with one.
std::optional<double> TypedNumber(const QString& text);
std::optional<int32_t> TypedInteger(const QString& text);
// The box shown for a text that is not a number; the caller keeps the old value.
void RefuseNotANumber(QWidget* parent);

}  // namespace kiv
