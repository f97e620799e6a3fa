/*
 * Turns a range of a segment's data rows into the cells, channel values and Y range of one page.
 * ReadSegmentRows copies raw row bytes from the file into PageLines, and FillPageRows then splits
 * those bytes into the page's own packed buffer, so the lines can be reused once it returns. The
 * SegmentPage accessors find a cell through the row and span tables that FillPageRows built and
 * decode its bytes only when asked.
 */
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
  // An unreadable or out-of-range number sets ec, while the texts "inf" and "nan" parse without
  // error and are caught by isfinite. Trailing text is ignored, so "12.5x" gives 12.5.
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

}  // namespace

bool ReadSegmentRows(const CsvDataFile& file, const _FILE_SEGMENT_INFO& segment, uint64_t first, uint64_t count,
                     PageLines& out) {
  out.bytes.clear();
  out.lines.clear();
  const uint64_t checkpoint = first / kRowsPerCheckpoint;
  // Asking for no rows, or for rows past the last checkpoint, is an empty result and not a read
  // failure.
  if (count == 0 || checkpoint >= segment.rowCheckpoints.size()) return true;
  // Rows still to be passed over after the checkpoint: first = 600 starts at checkpoint 2, which
  // is row 512, and skips 88 rows.
  uint64_t skip = first % kRowsPerCheckpoint;
  int64_t pos = segment.rowCheckpoints[checkpoint];
  // Room for rows of the recorder's width, so the buffer is not regrown row by row.
  const uint64_t usual = (22 + 20 * uint64_t{segment.nChannelCount}) * count;
  out.bytes.reserve(static_cast<size_t>(std::min<uint64_t>(usual, 64u << 20)));
  out.lines.reserve(static_cast<size_t>(count));

  // One buffer per thread, reused by later calls; rows are copied out of it before the next read
  // overwrites it.
  thread_local const ReadBuffer buffer(kPageChunk);
  char* const buf = buffer.data();
  // The first byte decides what a line is. The kind outlives the chunk loop, so a line split
  // between two chunks is not classified again from its middle.
  enum class Kind { None, Skip, Take, Ignore };
  Kind kind = Kind::None;
  size_t rowStart = 0;
  LineEndFinder ends;
  for (;;) {
    const int64_t got = file.readAt(pos, buf, kPageChunk);
    if (got < 0) {
      // Drops the bytes of the unfinished row; the rows already listed in out.lines stay.
      if (kind == Kind::Take) out.bytes.resize(rowStart);
      return false;
    }
    if (got == 0) break;
    const char* const end = buf + got;
    const char* p = ends.startChunk(buf, end);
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
        rowStart = out.bytes.size();
      }
      const char* next = nullptr;
      const char* nl = ends.find(p, next);
      const char* stop = nl ? nl : end;
      if (kind == Kind::Take) {
        // Counts what earlier chunks gave to this row, so the limit holds for the whole row: after
        // 60 KiB, at most 4 KiB more is kept.
        const size_t kept = out.bytes.size() - rowStart;
        if (kept < kMaxRowBytes) out.bytes.append(p, std::min<size_t>(static_cast<size_t>(stop - p), kMaxRowBytes - kept));
      }
      // The line goes on in the next chunk, with kind and rowStart kept.
      if (!nl) break;
      if (kind == Kind::Skip) {
        --skip;
      } else if (kind == Kind::Take) {
        out.lines.emplace_back(rowStart, out.bytes.size() - rowStart);
        if (out.lines.size() == count) return true;
      }
      kind = Kind::None;
      p = next;
    }
    pos += got;
  }
  // A last line without its line end is left out.
  if (kind == Kind::Take) out.bytes.resize(rowStart);
  return true;
}

void FillPageRows(const PageLines& lines, uint32_t channels, FileEncoding encoding,
                  SegmentPage& page) {
  const double missing = std::numeric_limits<double>::quiet_NaN();
  page.m_encoding = encoding;
  page.m_bytes.clear();
  page.m_bytes.reserve(lines.bytes.size());
  page.m_cells.clear();
  page.m_cells.reserve(lines.size() * (channels + 1));
  page.m_rowFirstCell.clear();
  page.m_rowFirstCell.reserve(lines.size());
  // Sized for one row per line and shortened below once the real row count is known.
  page.values.assign(channels, std::vector<double>(lines.size(), missing));
  bool any = false;
  double maximum = 0;
  double minimum = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A comma never occurs inside a CP936 or UTF-8 character, so the bytes can be split first.
    std::string_view rest = lines.line(i);
    // The index this line gets if it has a cell. A line without a comma stores no value and leaves
    // the index to the next line.
    const size_t r = page.m_rowFirstCell.size();
    const size_t firstCell = page.m_cells.size();
    for (uint32_t k = 0; k <= channels; ++k) {
      const size_t comma = rest.find(',');
      // A cell is closed by its comma: with two channels "t,1,2," gives three cells, and "t,1,2"
      // gives two.
      if (comma == std::string_view::npos) break;
      const std::string_view field = trimBlanks(rest.substr(0, comma));
      rest.remove_prefix(comma + 1);
      // 32-bit offsets are enough for the largest page: 10,000 rows of 64 KiB are 655,360,000
      // bytes.
      const auto start = static_cast<uint32_t>(page.m_bytes.size());
      page.m_bytes.append(field);
      page.m_cells.push_back({start, static_cast<uint32_t>(field.size())});
      // An empty field is a value the recorder did not have (a sensor not there): no point, as a
      // field a short row lacks.
      if (k == 0 || field.empty()) continue;
      const double value = fieldValue(field);
      page.values[k - 1][r] = value;
      // The first value sets both limits, so the initial zeros do not widen a page that runs from
      // 20 to 30.
      if (!any) {
        maximum = minimum = value;
        any = true;
      } else {
        maximum = std::max(maximum, value);
        minimum = std::min(minimum, value);
      }
    }
    // A line without a single comma makes no table row.
    if (page.m_cells.size() > firstCell) page.m_rowFirstCell.push_back(firstCell);
  }
  for (auto& channel : page.values) channel.resize(page.rowCount());
  page.yUpper = page.yLower = 0;
  if (any) PageYRange(maximum, minimum, page.yUpper, page.yLower);
}

int SegmentPage::cellCount(size_t row) const {
  if (row >= m_rowFirstCell.size()) return 0;
  // A row ends where the next one begins, and the last row ends with the cell list.
  const size_t end = row + 1 < m_rowFirstCell.size() ? m_rowFirstCell[row + 1] : m_cells.size();
  return static_cast<int>(end - m_rowFirstCell[row]);
}

QString SegmentPage::cell(size_t row, int column) const {
  if (column < 0 || column >= cellCount(row)) return {};
  const Span& s = m_cells[m_rowFirstCell[row] + static_cast<size_t>(column)];
  return decodeFileText(std::string_view(m_bytes).substr(s.start, s.length), m_encoding);
}

QStringList SegmentPage::row(size_t r) const {
  QStringList cells;
  for (int c = 0; c < cellCount(r); ++c) cells << cell(r, c);
  return cells;
}

void PageYRange(double maximum, double minimum, double& upper, double& lower) {
  // The upper limit comes first because the lower one is taken from it: 0 to 10 gives 10.5 and
  // then 0 - 0.05 * 10.5 = -0.525.
  upper = maximum + 0.05 * (maximum - minimum);
  lower = minimum - 0.05 * (upper - minimum);
}
