#pragma once
// Segment index of a recorded data file: where each header line lies, how many data rows follow it,
// and sparse checkpoints into those rows so that any page is found without trusting line widths.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Message texts of the indexer (shown in message boxes by the window).
inline constexpr const char* kTextOpenFailed = "数据文件打开失败，退出操作";
inline constexpr const char* kTextBadLine = "数据格式错误";
inline constexpr const char* kTextTooManyChannels = "数据文件的通道数超限";
inline constexpr const char* kTextChannelLimit = "只打开每段至多128个通道的数据文件";  // said with the above
inline constexpr const char* kTextNotConforming = "数据文件不合规范";
inline constexpr const char* kTextFormatCheckFailed = "数据文件格式检查未通过";
inline constexpr const char* kTextNoData = "数据文件中没有数据";

inline constexpr unsigned kMaxFileChannels = 128;        // the widest file Kiv writes: 128 sensors
inline constexpr unsigned kMaxHeaderCommas = kMaxFileChannels + 1;
inline constexpr unsigned kCommaLimit = kMaxHeaderCommas + 1;  // the walk stops at this comma
inline constexpr uint64_t kRowsPerCheckpoint = 256;   // one file position kept per this many rows
inline constexpr size_t kMaxHeaderBytes = 64 * 1024;  // a longer header line is not one the recorder writes

enum class FileEncoding { Cp936, Utf8 };

// Bytes of the file -> text: CP936, or UTF-8 for a file that starts with a UTF-8 byte-order mark.
QString decodeFileText(std::string_view bytes, FileEncoding encoding);

// One accepted header line and the data rows that follow it.
struct _FILE_SEGMENT_INFO {
  uint64_t nSegmentIndex = 0;  // place among accepted headers
  uint64_t nHeaderLine = 0;    // 0-based line number of the header in the file
  int64_t llHeaderPos = 0;     // file position of the header line's first byte
  uint64_t nRowCount = 0;      // data rows of the segment
  uint32_t nChannelCount = 0;  // channel titles of the header, 1 to kMaxFileChannels
  std::vector<uint32_t> pChannelNumbers;
  QStringList pChannelTitles;
  // Position of row k * kRowsPerCheckpoint of the segment, for k = 0, 1, ...
  std::vector<int64_t> rowCheckpoints;
};

// Parses one header line (without its line end) into `record`. On rejection returns false and the
// record's channel fields are left empty. The texts to report are appended to `messages` in order.
bool ParseSegmentHeader(std::string_view line, FileEncoding encoding, _FILE_SEGMENT_INFO& record,
                        std::vector<QString>& messages);

// A data file opened read-only; reads by position, so the index and page loads share no file position.
class CsvDataFile {
 public:
  CsvDataFile() = default;
  ~CsvDataFile();
  CsvDataFile(const CsvDataFile&) = delete;
  CsvDataFile& operator=(const CsvDataFile&) = delete;
  CsvDataFile(CsvDataFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  CsvDataFile& operator=(CsvDataFile&& other) noexcept {
    if (this != &other) {
      close();
      m_fd = other.m_fd;
      other.m_fd = -1;
    }
    return *this;
  }

  bool open(const QString& path);
  void close();
  bool isOpen() const { return m_fd >= 0; }
  int64_t size() const;  // current size (the recorder may still be appending)
  // Reads up to `n` bytes at `pos`; returns the count read, 0 at end of file, -1 on error.
  int64_t readAt(int64_t pos, char* buffer, int64_t n) const;

 private:
  int m_fd = -1;
};

// A page-aligned buffer for file reads: the kernel copies into it several times faster than into one
// that starts a few bytes past a page boundary (where a heap block of this size lands).
class ReadBuffer {
 public:
  explicit ReadBuffer(size_t size);
  ~ReadBuffer();
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  char* data() const { return m_data; }
  int64_t size() const { return static_cast<int64_t>(m_size); }

 private:
  char* m_data = nullptr;
  size_t m_size = 0;
};

// Finds the line ends of a data file read chunk by chunk in file order: CR LF as the recorder writes
// them, LF alone and CR alone. A CR LF split between two chunks is one line end.
class LineEndFinder {
 public:
  // A new chunk [begin, end), the one after the last; returns where its first line (or the rest of
  // the last chunk's line) starts: past the LF of a CR LF that the last chunk's CR began.
  const char* startChunk(const char* begin, const char* end);
  // The first line-end byte at or after p in the chunk, or null when the chunk holds none. `next`
  // is where the line after it starts.
  const char* find(const char* p, const char*& next);

 private:
  static constexpr int64_t kBlock = 64;
  void loadBlock(const char* block);

  const char* m_end = nullptr;
  const char* m_block = nullptr;  // the block of up to kBlock bytes that m_ends maps
  uint64_t m_ends = 0;            // bit i: byte m_block[i] is a CR or an LF
  bool m_lfPending = false;       // the last chunk ended in a CR: an LF at this chunk's start is its
};

// One kind of problem met while indexing: its message, how often, and the first line numbers (0-based).
struct IndexIssue {
  QString text;
  uint64_t count = 0;
  std::vector<uint64_t> firstLines;
};
inline constexpr size_t kIssueLinesKept = 10;

struct SegmentIndexResult {
  std::vector<_FILE_SEGMENT_INFO> segments;
  uint64_t totalRows = 0;   // the rows of the segments and those before the first header; none after a refused one
  uint64_t lineCount = 0;   // complete lines read (ended by CR LF, LF or CR)
  int64_t indexedBytes = 0; // bytes up to the end of the last complete line
  FileEncoding encoding = FileEncoding::Cp936;
  std::vector<IndexIssue> issues;  // in order of first occurrence
  bool cancelled = false;
  bool readFailed = false;
};

struct IndexControl {
  const std::atomic<bool>* cancel = nullptr;
  // Called every few tens of MB and once at the end with (bytes read, file size at the start).
  std::function<void(int64_t done, int64_t total)> progress;
};

// Reads the whole file once and builds its segment index into `result`.
void BuildSegmentIndex(const CsvDataFile& file, SegmentIndexResult& result, const IndexControl& control = {});
