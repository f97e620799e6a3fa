// Display module, LED display and the module's own active upload switch.
#include "devicelib/calls/CallMacros.h"

// Display contents, decimal point, LED mode and the upload switch are kept as module-wide scalars,
// so these calls need no channel. The LED text is the exception: it is written to the module's own
// registers, one per character.
QMR_SCALAR_GET(ReadData, sDispData)
QMR_SCALAR_GET(ReadSpecialSymbols, sDispSymbols)
QMR_SCALAR_GET(GetDecimalPoint, sDecimalPoint)
QMR_SCALAR_GET(GetDLedMode, sDLedMode)
QMR_SCALAR_SET(SetDLedMode, sDLedMode)

extern "C" int32_t QMR8642K_DisplayData(int32_t h, int32_t a, int32_t data) {
  // Just the low 16 bits are sent, so -1 is written as 65535.
  return qmrcalls::setScalar(h, a, qmrmap::sDispData, data & 0xFFFF);
}
extern "C" int32_t QMR8642K_DisplaySpecialSymbols(int32_t h, int32_t a, int32_t symbols) {
  return qmrcalls::setScalar(h, a, qmrmap::sDispSymbols, symbols & 0xFFFF);
}
extern "C" int32_t QMR8642K_DisplayDataSymbols(int32_t h, int32_t a, int32_t data, int32_t symbols) {
  const int32_t v[2] = {data & 0xFFFF, symbols & 0xFFFF};
  // The second value lands in the scalar after sDispData, so sDispSymbols must stay directly
  // behind it; ReadDataSymbols relies on the same order.
  return qmrcalls::setScalars(h, a, qmrmap::sDispData, 2, v);
}
extern "C" int32_t QMR8642K_ReadDataSymbols(int32_t h, int32_t a, int32_t* data, int32_t* symbols) {
  if (!data || !symbols) return qmrcalls::bad(h);
  int32_t v[2];
  if (!qmrcalls::getScalars(h, a, qmrmap::sDispData, 2, v)) return 0;
  *data = v[0];
  *symbols = v[1];
  return 1;
}
extern "C" int32_t QMR8642K_SetDecimalPoint(int32_t h, int32_t a, int32_t position) {
  if (position < 0 || position > 4) return qmrcalls::bad(h);
  return qmrcalls::setScalar(h, a, qmrmap::sDecimalPoint, position);
}

// Five characters: shorter texts are padded with blanks on the left, longer ones keep their last five.
extern "C" int32_t QMR8642K_SetDLedValueW(int32_t h, int32_t a, const wchar_t* text, int32_t length) {
  if (!text || length < 0) return qmrcalls::bad(h);
  // Counting stops at length or at a zero character, so text needs no terminator within length.
  int n = 0;
  while (n < length && text[n]) ++n;
  int32_t w[qmrmap::kLedTextRegs];
  for (int i = 0; i < qmrmap::kLedTextRegs; ++i) {
    // With five registers, "12" gives src -3..1, three blanks and then the digits; "ABCDEFG" gives
    // src 2..6, "CDEFG".
    const int src = n - qmrmap::kLedTextRegs + i;
    const wchar_t c = src >= 0 ? text[src] : L' ';
    // A character that does not fit one register becomes a question mark.
    w[i] = (c >= 0 && c <= 0xFFFF) ? static_cast<int32_t>(c) : '?';
  }
  return qmrcalls::rawSet(h, a, qmrmap::kLedText, qmrmap::kLedTextRegs, false, w);
}

extern "C" int32_t QMR8642K_AD_AutoUpload(int32_t h, int32_t a, int32_t on) {
  return qmrcalls::setScalar(h, a, qmrmap::sAutoUpload, on ? 1 : 0);
}
