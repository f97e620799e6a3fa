// Tabulist's data-file reading, driven with any bytes as a file: the segment index, then pages of
// every segment (first, second and last, at the smallest and the usual page size) read, split into
// cells and decoded, as the window shows them. Rows and header lines past 64 KiB included.
#include <sys/mman.h>
#include <unistd.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/fuzz/FuzzInput.h"
#include "viewer/SegmentIndex.h"
#include "viewer/SegmentPage.h"

namespace {

constexpr size_t kSegmentsRead = 16;

// The input as a file: one in-memory file, rewritten per input.
int memoryFile() {
  static const int fd = ::memfd_create("kiv-fuzz-datafile", MFD_CLOEXEC);
  return fd;
}

void checkPage(const _FILE_SEGMENT_INFO& segment, const PageLines& lines, uint64_t count, FileEncoding encoding) {
  KIV_FUZZ_CHECK(lines.size() <= count);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines.line(i);
    KIV_FUZZ_CHECK(line.size() <= kMaxRowBytes);
    KIV_FUZZ_CHECK(!line.empty() && line.front() >= '0' && line.front() <= '9');
  }
  SegmentPage page;
  FillPageRows(lines, segment.nChannelCount, encoding, page);
  KIV_FUZZ_CHECK(page.rowCount() <= lines.size());
  KIV_FUZZ_CHECK(page.values.size() == segment.nChannelCount);
  for (const auto& channel : page.values) KIV_FUZZ_CHECK(channel.size() == page.rowCount());
  for (size_t r = 0; r < page.rowCount(); ++r) {
    const int cells = page.cellCount(r);
    KIV_FUZZ_CHECK(cells >= 1 && cells <= int(segment.nChannelCount) + 1);
    for (int c = 0; c <= cells; ++c) (void)page.cell(r, c);
  }
  KIV_FUZZ_CHECK(page.cell(page.rowCount(), 0).isEmpty());
}

void readPages(const CsvDataFile& file, const _FILE_SEGMENT_INFO& segment, FileEncoding encoding) {
  PageLines lines;
  for (uint32_t points : {kMinPointsPerPage, kDefaultPointsPerPage}) {
    const uint64_t pages = (segment.nRowCount + points - 1) / points;
    for (uint64_t page : {uint64_t{0}, uint64_t{1}, pages > 0 ? pages - 1 : 0}) {
      const uint64_t first = page * points;
      if (first > 0 && first >= segment.nRowCount) continue;
      const uint64_t count = std::min<uint64_t>(points, segment.nRowCount - first);
      KIV_FUZZ_CHECK(ReadSegmentRows(file, segment, first, count, lines));
      checkPage(segment, lines, count, encoding);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memoryFile();
  KIV_FUZZ_CHECK(fd >= 0 && ::ftruncate(fd, 0) == 0);
  KIV_FUZZ_CHECK(::pwrite(fd, data, size, 0) == ssize_t(size));
  CsvDataFile file;
  KIV_FUZZ_CHECK(file.open(QStringLiteral("/proc/self/fd/%1").arg(fd)));
  SegmentIndexResult index;
  BuildSegmentIndex(file, index);
  KIV_FUZZ_CHECK(!index.readFailed && !index.cancelled);
  KIV_FUZZ_CHECK(index.indexedBytes >= 0 && uint64_t(index.indexedBytes) <= size);
  // Every complete line ends in an LF or a CR.
  KIV_FUZZ_CHECK(index.lineCount <= uint64_t(std::count(data, data + size, '\n') + std::count(data, data + size, '\r')));
  uint64_t rows = 0;
  for (const _FILE_SEGMENT_INFO& segment : index.segments) {
    KIV_FUZZ_CHECK(segment.nChannelCount >= 1 && segment.nChannelCount <= kMaxHeaderCommas - 1);
    KIV_FUZZ_CHECK(segment.pChannelNumbers.size() == segment.nChannelCount);
    KIV_FUZZ_CHECK(size_t(segment.pChannelTitles.size()) == segment.nChannelCount);
    KIV_FUZZ_CHECK(segment.rowCheckpoints.size() == (segment.nRowCount + kRowsPerCheckpoint - 1) / kRowsPerCheckpoint);
    rows += segment.nRowCount;
  }
  KIV_FUZZ_CHECK(rows <= index.totalRows);
  for (size_t s = 0; s < std::min(index.segments.size(), kSegmentsRead); ++s)
    readPages(file, index.segments[s], index.encoding);
  return 0;
}
