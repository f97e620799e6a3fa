// The command tester's hex input, driven with any typed text: upper-cased and narrowed as the
// tester does, parsed into a request (with or without its CRC), the reply length its function code
// implies, and the request back as hex text. Input: flags (bit 0: add the CRC), then the text as UTF-8.
#include <QString>

#include <algorithm>
#include <cstring>

#include "app/CmdBuilders.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/TextUtil.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr int kMaxTextLength = 255;  // the tester refuses longer texts before parsing
constexpr int kMaxReplyLength = 2 * 0xFFFF + 5;

bool isHexText(const QByteArray& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  });
}

void checkRequest(const uint8_t* request, int count) {
  const int expected = ExpectedReplyLength(request, count);
  KIV_FUZZ_CHECK(expected >= 0 && expected <= kMaxReplyLength);
  KIV_FUZZ_CHECK(count >= 2 || expected == 0);
  char hex[3 * kFrameBufferSize + 1];
  kiv::BytesToHexText(count, request, hex);
  hex[3 * count] = '\0';
  KIV_FUZZ_CHECK(kiv::AnsiToWide(hex).size() == 3 * count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kivfuzz::FuzzInput in(data, size);
  const bool crc = in.byte() & 1;
  const std::vector<uint8_t> typed = in.rest();
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(typed.data()), qsizetype(typed.size()));
  if (text.isEmpty() || text.size() > kMaxTextLength) return 0;
  const QByteArray narrow = kiv::WideToOem(text.toUpper());
  uint8_t request[kFrameBufferSize];
  int count = -1;
  const bool parsed = ParseHexText(narrow.constData(), int(narrow.size()), request, kFrameBufferSize - 2, &count);
  KIV_FUZZ_CHECK(parsed == isHexText(narrow));
  if (!parsed) return 0;
  const int digits = int(std::count_if(narrow.begin(), narrow.end(), [](char c) { return c != ' '; }));
  KIV_FUZZ_CHECK(count == std::min(digits / 2, kFrameBufferSize - 2));
  if (crc) {
    AppendCrc(request, &count);
    KIV_FUZZ_CHECK(QMR8642K_CRCVerify(request, count) == 0);
  }
  checkRequest(request, count);
  return 0;
}
