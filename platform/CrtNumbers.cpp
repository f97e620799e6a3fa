#include "platform/CrtNumbers.h"

#include <QByteArray>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace kiv::crt {
namespace {

bool isCSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || (u >= '\t' && u <= '\r');
}

// Value of a digit in bases up to 36, or 99.
int digitOf(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'z') return u - 'a' + 10;
  if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
  return 99;
}

qsizetype skipSpaceAndSign(QStringView text, bool* negative) {
  qsizetype i = 0;
  while (i < text.size() && isCSpace(text[i])) ++i;
  *negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) *negative = text[i++] == u'-';
  return i;
}

bool hexPrefixAt(QStringView text, qsizetype i) {
  return i + 2 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
         digitOf(text[i + 2]) < 16;
}

}  // namespace

namespace detail {

Magnitude readInteger(QStringView text, int base, uint64_t limit, int* used) {
  Magnitude m;
  if (used) *used = 0;
  if (base < 0 || base == 1 || base > 36) return m;
  qsizetype i = skipSpaceAndSign(text, &m.negative);
  if ((base == 0 || base == 16) && hexPrefixAt(text, i)) {
    base = 16;
    i += 2;
  } else if (base == 0) {
    base = i < text.size() && text[i] == u'0' ? 8 : 10;
  }
  const qsizetype first = i;
  for (; i < text.size(); ++i) {
    const int d = digitOf(text[i]);
    if (d >= base) break;
    if (m.overflow) continue;  // the rest of the digits is still read
    if (m.value > (limit - uint64_t(d)) / uint64_t(base)) {
      m.overflow = true;
      m.value = limit;
    } else {
      m.value = m.value * uint64_t(base) + uint64_t(d);
    }
  }
  if (i == first) {  // no digits: nothing converted
    m = Magnitude{};
    return m;
  }
  if (used) *used = int(i);
  return m;
}

}  // namespace detail

double strtod(QStringView text, int* used) {
  if (used) *used = 0;
  // The C run-time's own reader, in a C locale of its own: the process locale may use a
  // decimal comma. Characters outside ASCII end the number anyway, so they become '\x7f'.
  QByteArray bytes(text.size(), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    bytes[i] = u < 0x80 ? char(u) : '\x7f';
  }
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  char* end = nullptr;
  const double v = strtod_l(bytes.constData(), &end, cLocale);
  if (used) *used = int(end - bytes.constData());
  return v;
}

}  // namespace kiv::crt
