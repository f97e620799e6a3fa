#pragma once
// One page of a segment as the window shows it: table texts, waveform values, labels and button states.
#include "viewer/SegmentIndex.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kMinPointsPerPage = 10;
inline constexpr uint32_t kMaxPointsPerPage = 10000;
inline constexpr uint32_t kDefaultPointsPerPage = 150;
inline constexpr size_t kMaxRowBytes = 64 * 1024;  // bytes kept of one data row; the rest of a longer row is ignored

struct SegmentPage {
  // Set when the page is the first one of its segment: columns, segment label and buttons and the
  // waveform's channels are to be set up anew. Otherwise only the fields from `firstRow` on change.
  bool newSegment = false;
  uint64_t segmentIndex = 0;
  QStringList columns;                  // "Time", then the segment's channel titles
  std::vector<uint32_t> channelNumbers; // for the waveform's channel set
  uint32_t pointsPerPage = 0;           // points per channel of the waveform
  QString segmentLabel;                 // "当前段/总段数" as "%u/%u"
  bool firstSegmentEnabled = false;
  bool prevSegmentEnabled = false;
  bool nextSegmentEnabled = false;
  bool lastSegmentEnabled = false;

  uint64_t firstRow = 0;
  uint64_t page = 0;       // 0-based
  uint64_t pageCount = 0;  // 0 for an empty segment
  QString pageLabel;       // "%u/%u"; "0/0" for an empty segment
  bool prevPageEnabled = false;
  bool nextPageEnabled = false;

  // Table rows: column 0 the time text, then one text per channel (a short row has fewer cells).
  // The cells are kept as the file's bytes and decoded when asked for, so a page of 10,000 rows
  // costs a handful of allocations; a table model calls cell() for the cells it shows.
  size_t rowCount() const { return m_rowFirstCell.size(); }
  int cellCount(size_t row) const;
  QString cell(size_t row, int column) const;  // empty beyond the row's cells
  QStringList row(size_t row) const;

  // values[channel][row]; NaN where a short row lacks the field (draw nothing there).
  std::vector<std::vector<double>> values;
  double yUpper = 0;
  double yLower = 0;

  // Filled by FillPageRows.
  FileEncoding m_encoding = FileEncoding::Cp936;
  std::string m_bytes;
  struct Span {
    uint32_t start;
    uint32_t length;
  };
  std::vector<Span> m_cells;
  std::vector<size_t> m_rowFirstCell;
};

// Rows read from the file: their bytes back to back (kept between loads, so memory is reused).
struct PageLines {
  std::string bytes;
  std::vector<std::pair<size_t, size_t>> lines;  // start and length in `bytes`, line end removed
  size_t size() const { return lines.size(); }
  std::string_view line(size_t i) const { return std::string_view(bytes).substr(lines[i].first, lines[i].second); }
};

// Reads up to `count` data rows of `segment` from row `first` on, without their line ends. Seeks to the
// nearest checkpoint and walks whole lines, so rows of any width are found; lines that are neither rows
// nor headers are passed over, a header ends the segment, and a last line without line end is left out.
// Returns false when the file cannot be read.
bool ReadSegmentRows(const CsvDataFile& file, const _FILE_SEGMENT_INFO& segment, uint64_t first, uint64_t count,
                     PageLines& lines);

// Splits the rows into fields: table texts, channel values (0 for a text that holds no number) and the
// page's Y range.
void FillPageRows(const PageLines& lines, uint32_t channels, FileEncoding encoding,
                  SegmentPage& page);

// Y range of a page whose values span min..max: 5 % above, and 5 % of the widened span below.
void PageYRange(double maximum, double minimum, double& upper, double& lower);
