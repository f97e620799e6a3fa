// Indexing benchmark: bench_tabulist_index FILE
//   indexes FILE as Tabulist does and prints segments, rows, seconds, peak memory and page load times.
// bench_tabulist_index --write FILE MEGABYTES CHANNELS
//   writes a data file of about that size as the recorder writes it (a new segment every million rows).
#include "viewer/SegmentPage.h"
#include "viewer/TabulistEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Looks up one line of /proc/self/status and returns its number in kB, or -1 when the file or the
// key is not there. The key includes its colon; n + 1 then steps over the tab behind it, and atol
// skips the padding and stops before the unit, so "VmHWM:", a tab and "5120 kB" give 5120.
long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line)) {
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n + 1);
  }
  return -1;
}

// Pads to 19 characters and adds the comma, so "Time" gets 15 spaces and takes 20 bytes. Longer
// text is written whole, which makes its column wider.
void field(std::string& out, const char* text) {
  const size_t n = std::strlen(text);
  out.append(text);
  if (n < 19) out.append(19 - n, ' ');
  out.push_back(',');
}

// The size is tested before each row, so the file passes the target by less than one row and one
// header; a target of 0 leaves an empty file.
int writeFile(const char* path, long megabytes, int channels) {
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    return 1;
  }
  const long long target = megabytes * 1024LL * 1024LL;
  std::string header;
  field(header, "Time");
  char text[64];
  for (int c = 0; c < channels; ++c) {
    std::snprintf(text, sizeof text, "AI%d(V)", c);
    field(header, text);
  }
  header += "\r\n";
  long long written = 0;
  long long row = 0;
  std::string line;
  while (written < target) {
    // True for row 0 as well, so the file begins with a header; rows 1000000, 2000000 and so on
    // get another one in front, which starts a new segment.
    if (row % 1000000 == 0) {
      std::fwrite(header.data(), 1, header.size(), f);
      written += static_cast<long long>(header.size());
    }
    line.clear();
    const long long s = row;
    // One row stands for one second. Month and day are derived separately, and days stop at 28 so
    // that every date exists; the stamps are therefore not a running calendar. Row 2419200 (28
    // days) is stamped 2026-01-01 again, since the month changes only after 30 days.
    std::snprintf(text, sizeof text, "%d-%02d-%02d:%02d-%02d-%02d", 2026, 1 + static_cast<int>(s / 2592000 % 12),
                  1 + static_cast<int>(s / 86400 % 28), static_cast<int>(s / 3600 % 24), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    field(line, text);
    for (int c = 0; c < channels; ++c) {
      std::snprintf(text, sizeof text, "%.3f", 5.0 * std::sin(0.01 * static_cast<double>(row) + c));
      field(line, text);
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
    written += static_cast<long long>(line.size());
    ++row;
  }
  std::fclose(f);
  std::printf("wrote %s: %lld bytes, %lld rows, %d channels\n", path, written, row, channels);
  return 0;
}

// Prints errors only; the base class's empty bodies swallow the other reports. The engine may call
// this from its indexing thread.
class QuietListener : public TabulistListener {
 public:
  void messageBox(const QString& text) override { std::printf("message: %s\n", text.toUtf8().constData()); }
};

// Best and worst time over pages at the start, a third, the middle and the end of the largest segment.
struct PageTimes {
  double best = 1e9;
  double worst = 0;
  double worstCpu = 0;  // CPU time of the worst page: tells a busy machine from slow code
};

// Counts only the calling thread's CPU time, so only the difference of two calls on the same
// thread means anything.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}
PageLines lines;
// Rounds the page count up: 1050 rows at 100 points make 11 pages, of which 0, 4, 5 and 10 are
// timed, the last with 50 rows. With no rows nothing is timed, and best stays at 1e9.
PageTimes pageMillis(const CsvDataFile& file, const _FILE_SEGMENT_INFO& seg, FileEncoding enc, uint32_t points) {
  PageTimes t;
  const uint64_t pages = (seg.nRowCount + points - 1) / points;
  for (int round = 0; round < 3; ++round) {
    for (uint64_t p : {uint64_t{0}, pages / 3 + 1, pages / 2, pages > 0 ? pages - 1 : 0}) {
      // In a short segment a third plus one can lie past the end: with one page it gives page 1,
      // which is skipped.
      if (p >= pages) continue;
      const auto t0 = Clock::now();
      const double cpu0 = threadCpuMs();
      SegmentPage page;
      ReadSegmentRows(file, seg, p * points, std::min<uint64_t>(points, seg.nRowCount - p * points), lines);
      FillPageRows(lines, seg.nChannelCount, enc, page);
      const double ms = secondsSince(t0) * 1000.0;
      t.best = std::min(t.best, ms);
      if (ms > t.worst) {
        t.worst = ms;
        t.worstCpu = threadCpuMs() - cpu0;
      }
    }
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--write") == 0) return writeFile(argv[2], std::atol(argv[3]), std::atoi(argv[4]));
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE | --write FILE MEGABYTES CHANNELS\n", argv[0]);
    return 2;
  }
  // The kernel's peak value never falls by itself, so it is read before the engine exists and
  // again before the page timings, whose memory must not count as indexing.
  const long hwmBefore = statusKb("VmHWM:");
  QuietListener listener;
  TabulistEngine engine(&listener);
  const auto t0 = Clock::now();
  engine.startIndexing(QString::fromLocal8Bit(argv[1]));
  // Indexing runs on the engine's own thread; without this wait the time would cover only its
  // start, and the totals below would be read too early.
  engine.waitIdle(-1);
  const double seconds = secondsSince(t0);
  const long hwmAfter = statusKb("VmHWM:");
  const auto segments = engine.segments();
  size_t checkpoints = 0;
  for (const auto& s : segments) checkpoints += s.rowCheckpoints.size();
  std::printf("segments: %llu\nrows: %llu\nseconds: %.3f\n", static_cast<unsigned long long>(engine.segmentCount()),
              static_cast<unsigned long long>(engine.totalRows()), seconds);
  std::printf("peak memory: %.1f MB (%.1f MB before indexing); checkpoints: %zu (%.1f KB)\n", hwmAfter / 1024.0,
              hwmBefore / 1024.0, checkpoints, checkpoints * sizeof(int64_t) / 1024.0);
  // Must come before max_element, whose result could not be dereferenced for an empty list.
  if (segments.empty()) return 0;
  const auto largest = std::max_element(segments.begin(), segments.end(),
                                        [](const auto& a, const auto& b) { return a.nRowCount < b.nRowCount; });
  // A second handle on the same file, so that pages are timed without the engine's lock and page
  // state.
  CsvDataFile file;
  file.open(QString::fromLocal8Bit(argv[1]));
  FileEncoding enc = FileEncoding::Cp936;
  for (uint32_t points : {kDefaultPointsPerPage, kMaxPointsPerPage}) {
    const PageTimes t = pageMillis(file, *largest, enc, points);
    std::printf("page load, %u points: best %.2f ms, worst %.2f ms (%.2f ms CPU)\n", points, t.best, t.worst,
                t.worstCpu);
  }
  return 0;
}
