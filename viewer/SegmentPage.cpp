#include "viewer/SegmentPage.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t kPageChunk = 256 * 1024;

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The decimal number at the start of the text, 0 when it holds none (C locale, as the recorder writes).
double fieldValue(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

}  // namespace

bool ReadSegmentRows(const CsvDataFile& file, const _FILE_SEGMENT_INFO& segment, uint64_t first, uint64_t count,
                     std::vector<std::string>& lines) {
  lines.clear();
  const uint64_t checkpoint = first / kRowsPerCheckpoint;
  if (count == 0 || checkpoint >= segment.rowCheckpoints.size()) return true;
  uint64_t skip = first % kRowsPerCheckpoint;
  int64_t pos = segment.rowCheckpoints[checkpoint];

  std::vector<char> buffer(kPageChunk);
  char* const buf = buffer.data();
  enum class Kind { None, Skip, Take, Ignore };
  Kind kind = Kind::None;
  std::string row;
  for (;;) {
    const int64_t got = file.readAt(pos, buf, kPageChunk);
    if (got < 0) return false;
    if (got == 0) return true;
    const char* p = buf;
    const char* const end = buf + got;
    while (p < end) {
      if (kind == Kind::None) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
          kind = skip > 0 ? Kind::Skip : Kind::Take;
        } else if (c == 'T' || c == 't') {
          return true;  // next segment
        } else {
          kind = Kind::Ignore;
        }
        row.clear();
      }
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = nl ? nl : end;
      if (kind == Kind::Take && row.size() < kMaxRowBytes) {
        row.append(p, std::min<size_t>(static_cast<size_t>(stop - p), kMaxRowBytes - row.size()));
      }
      if (!nl) break;
      if (kind == Kind::Skip) {
        --skip;
      } else if (kind == Kind::Take) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        lines.push_back(std::move(row));
        row = std::string();
        if (lines.size() == count) return true;
      }
      kind = Kind::None;
      p = nl + 1;
    }
    pos += got;
  }
}

void FillPageRows(const std::vector<std::string>& lines, uint32_t channels, FileEncoding encoding,
                  SegmentPage& page) {
  const double missing = std::numeric_limits<double>::quiet_NaN();
  page.rows.clear();
  page.rows.reserve(lines.size());
  page.values.assign(channels, std::vector<double>(lines.size(), missing));
  bool any = false;
  double maximum = 0;
  double minimum = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A comma never occurs inside a CP936 or UTF-8 character, so the bytes can be split first.
    std::string_view rest = lines[i];
    const size_t r = page.rows.size();
    QStringList cells;
    for (uint32_t k = 0; k <= channels; ++k) {
      const size_t comma = rest.find(',');
      if (comma == std::string_view::npos) break;
      const std::string_view field = trimBlanks(rest.substr(0, comma));
      rest.remove_prefix(comma + 1);
      cells.push_back(decodeFileText(field, encoding));
      if (k == 0) continue;
      const double value = fieldValue(field);
      page.values[k - 1][r] = value;
      if (!any) {
        maximum = minimum = value;
        any = true;
      } else {
        maximum = std::max(maximum, value);
        minimum = std::min(minimum, value);
      }
    }
    // A line without a single comma makes no table row.
    if (!cells.isEmpty()) page.rows.push_back(std::move(cells));
  }
  for (auto& channel : page.values) channel.resize(page.rows.size());
  page.yUpper = page.yLower = 0;
  if (any) PageYRange(maximum, minimum, page.yUpper, page.yLower);
}

void PageYRange(double maximum, double minimum, double& upper, double& lower) {
  upper = maximum + 0.05 * (maximum - minimum);
  lower = minimum - 0.05 * (upper - minimum);
}
