#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace kiv::codepage {
namespace {

// Converts with iconv; on an invalid or unconvertible sequence writes `replacement`,
// skips one input unit of `unitBytes` and goes on, so the rest of the text is never lost.
std::string convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    size_t unitBytes) {
  std::string out;
  if (in.empty()) return out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  out.reserve(in.size() * 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, dst - buf);
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (truncated sequence at the end): replace one unit and go on.
    out.append(replacement);
    size_t skip = std::min(unitBytes, srcLeft);
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf, dst - buf);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string utf8ToCp936(std::string_view utf8) {
  // Skip a whole UTF-8 character on failure: find its length from the lead byte.
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    // Convert in runs up to the next character CP936 cannot hold.
    std::string part = convert("GBK", "UTF-8", utf8.substr(pos), std::string_view("\x01", 1), 1);
    size_t bad = part.find('\x01');
    if (bad == std::string::npos) {
      out += part;
      break;
    }
    out.append(part, 0, bad);
    // Work out how many input bytes produced the good prefix by re-encoding it.
    std::string back = convert("UTF-8", "GBK", std::string_view(part).substr(0, bad), "", 1);
    pos += back.size();
    unsigned char lead = pos < utf8.size() ? static_cast<unsigned char>(utf8[pos]) : 0;
    size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    pos += len;
    out += '?';
  }
  return out;
}

std::string cp936ToUtf8(std::string_view bytes) {
  return convert("UTF-8", "GBK", bytes, "\xEF\xBF\xBD", 1);
}

QByteArray toCp936(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  std::string out = utf8ToCp936(std::string_view(utf8.constData(), utf8.size()));
  return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QString fromCp936(QByteArrayView bytes) {
  std::string out = cp936ToUtf8(std::string_view(bytes.data(), bytes.size()));
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

int cp936Length(const QString& text) { return static_cast<int>(toCp936(text).size()); }

}  // namespace kiv::codepage
