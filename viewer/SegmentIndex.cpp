#include "viewer/SegmentIndex.h"

#include "platform/CodePage.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <semaphore>
#include <string>
#include <thread>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int64_t kReadChunk = 1 << 20;
constexpr int64_t kProgressStep = 32ll << 20;

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Leading decimal digits of `text` (blanks before them skipped); 0 when there are none.
uint32_t leadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min<uint64_t>(value * 10 + (text[i].unicode() - u'0'), UINT32_MAX);
  }
  return static_cast<uint32_t>(value);
}

bool isChannelNumber(const QString& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void noteIssue(std::vector<IndexIssue>& issues, const QString& text, uint64_t line) {
  auto it = std::find_if(issues.begin(), issues.end(), [&](const IndexIssue& i) { return i.text == text; });
  if (it == issues.end()) it = issues.insert(issues.end(), IndexIssue{text, 0, {}});
  ++it->count;
  if (it->firstLines.size() < kIssueLinesKept) it->firstLines.push_back(line);
}

}  // namespace

namespace {
namespace segment_index {

#if defined(__SSE2__)
// Bit i set: byte i of the 64 at `block` is a CR or an LF.
uint64_t lineEndsSse2(const char* block) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  uint64_t ends = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    ends |= uint64_t{static_cast<uint16_t>(hits)} << (16 * k);
  }
  return ends;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) uint64_t lineEndsAvx2(const char* block) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  const uint32_t loEnds = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(lo, lf))));
  const uint32_t hiEnds = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(hi, cr), _mm256_cmpeq_epi8(hi, lf))));
  return uint64_t{loEnds} | uint64_t{hiEnds} << 32;
}
#endif

// The line ends of a whole 64-byte block, by the widest compares the processor has.
uint64_t (*const lineEndsOfBlock)(const char*) = [] {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();  // this runs among the static initialisers, maybe before the library's own
  if (__builtin_cpu_supports("avx2")) return &lineEndsAvx2;
#endif
  return &lineEndsSse2;
}();
#endif

// Reads a file from a position to its end on threads of its own, chunk after chunk into a ring of
// page-aligned buffers: the kernel's copies of the next chunks run beside the scan of this one.
class ChunkReader {
 public:
  ChunkReader(const CsvDataFile& file, int64_t from) : m_file(file), m_from(from) {
    for (Slot& slot : m_slots) slot.buffer = std::make_unique<ReadBuffer>(kReadChunk);
    try {
      for (int t = 0; t < kReaders; ++t) m_threads[size_t(t)] = std::thread([this, t] { run(t); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~ChunkReader() { stop(); }
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // The next chunk in file order: its bytes and their count, 0 at the end, -1 on a read error. A
  // chunk shorter than a whole one is the file's last: later ones may hold bytes appended since,
  // after a gap. The bytes stay valid until the next call.
  int64_t next(const char*& data) {
    if (m_taken) m_taken->free.release();
    m_taken = nullptr;
    if (m_ended) return 0;
    Slot& slot = m_slots[size_t(m_chunk++ % kSlots)];
    slot.filled.acquire();
    m_taken = &slot;
    m_ended = slot.got < kReadChunk;
    data = slot.buffer->data();
    return slot.got;
  }

 private:
  static constexpr int kReaders = 2;  // reading threads
  static constexpr int kSlots = 4;    // chunks in flight; each reader has its own slots
  static_assert(kSlots % kReaders == 0);

  struct Slot {
    std::unique_ptr<ReadBuffer> buffer;
    int64_t got = 0;
    std::counting_semaphore<> free{1};
    std::counting_semaphore<> filled{0};
  };

  void run(int reader) {
    for (int64_t chunk = reader;; chunk += kReaders) {
      Slot& slot = m_slots[size_t(chunk % kSlots)];
      slot.free.acquire();
      if (m_stop) return;
      slot.got = m_file.readAt(m_from + chunk * kReadChunk, slot.buffer->data(), kReadChunk);
      const bool last = slot.got < kReadChunk;
      slot.filled.release();
      if (last) return;
    }
  }
  void stop() {
    m_stop = true;
    for (Slot& slot : m_slots) slot.free.release();
    for (std::thread& t : m_threads)
      if (t.joinable()) t.join();
  }

  const CsvDataFile& m_file;
  const int64_t m_from;
  std::array<Slot, kSlots> m_slots;
  std::array<std::thread, kReaders> m_threads;
  std::atomic<bool> m_stop{false};
  int64_t m_chunk = 0;       // the next chunk the scan takes
  Slot* m_taken = nullptr;   // the slot the scan holds
  bool m_ended = false;
};

}  // namespace segment_index
}  // namespace

QString decodeFileText(std::string_view bytes, FileEncoding encoding) {
  if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (encoding == FileEncoding::Utf8) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return kiv::codepage::fromCp936(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool ParseSegmentHeader(std::string_view line, FileEncoding encoding, _FILE_SEGMENT_INFO& record,
                        std::vector<QString>& messages) {
  std::vector<size_t> commas;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ',') continue;
    commas.push_back(i);
    if (commas.size() == kCommaLimit) {
      messages.push_back(QString::fromUtf8(kTextTooManyChannels));  // its box says it all
      return false;
    }
  }
  if (commas.size() < 2) {
    messages.push_back(QString::fromUtf8(kTextNotConforming));
    return false;
  }
  const uint32_t channels = static_cast<uint32_t>(commas.size() - 1);
  std::vector<uint32_t> numbers;
  QStringList titles;
  numbers.reserve(channels);
  titles.reserve(channels);
  for (uint32_t j = 0; j < channels; ++j) {
    const size_t from = commas[j] + 1;
    const QString title = decodeFileText(line.substr(from, commas[j + 1] - from), encoding).trimmed();
    // The channel number stands between the title's third character and its first "(", or runs to
    // the title's end in a title without a unit ("CH5").
    qsizetype bracket = title.indexOf(u'(');
    if (bracket < 0 && isChannelNumber(title.mid(2))) bracket = title.size();
    if (bracket <= 2) {
      messages.push_back(QString::fromUtf8(kTextNotConforming));
      return false;
    }
    numbers.push_back(leadingNumber(title.mid(2, bracket - 2)));
    titles.push_back(title);
  }
  record.nChannelCount = channels;
  record.pChannelNumbers = std::move(numbers);
  record.pChannelTitles = std::move(titles);
  return true;
}

ReadBuffer::ReadBuffer(size_t size) {
  constexpr size_t kPage = 4096;
  m_size = (std::max<size_t>(size, 1) + kPage - 1) / kPage * kPage;
  m_data = static_cast<char*>(std::aligned_alloc(kPage, m_size));
  if (!m_data) throw std::bad_alloc();
}

ReadBuffer::~ReadBuffer() { std::free(m_data); }

// Marks the CR and LF bytes of the block at `block` (fewer than kBlock bytes at the chunk's end).
void LineEndFinder::loadBlock(const char* block) {
  m_block = block;
  const int64_t n = std::min<int64_t>(kBlock, m_end - block);
#if defined(__SSE2__)
  if (n == kBlock) {
    m_ends = segment_index::lineEndsOfBlock(block);
    return;
  }
#endif
  uint64_t ends = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (block[i] == '\r' || block[i] == '\n') ends |= uint64_t{1} << i;
  }
  m_ends = ends;
}

const char* LineEndFinder::startChunk(const char* begin, const char* end) {
  m_end = end;
  m_block = nullptr;
  m_ends = 0;
  if (std::exchange(m_lfPending, false) && begin < end && *begin == '\n') ++begin;
  return begin;
}

const char* LineEndFinder::find(const char* p, const char*& next) {
  // One pass: each block of the chunk is read once, however many lines it holds.
  if (p >= m_end) return nullptr;
  if (!m_block || p < m_block || p - m_block >= kBlock) loadBlock(p);
  const char* stop = nullptr;
  for (;;) {
    const uint64_t ends = m_ends & (~uint64_t{0} << (p - m_block));
    if (ends) {
      stop = m_block + std::countr_zero(ends);
      break;
    }
    p = m_block + kBlock;
    if (p >= m_end) return nullptr;
    loadBlock(p);
  }
  next = stop + 1;
  if (*stop == '\r') {
    if (next < m_end && *next == '\n') ++next;
    else if (next == m_end) m_lfPending = true;
  }
  return stop;
}

CsvDataFile::~CsvDataFile() { close(); }

bool CsvDataFile::open(const QString& path) {
  close();
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return false;
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Only regular files: a folder or a device is no data file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

void CsvDataFile::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

int64_t CsvDataFile::size() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
  return st.st_size;
}

int64_t CsvDataFile::readAt(int64_t pos, char* buffer, int64_t n) const {
  if (m_fd < 0) return -1;
  for (;;) {
    const ssize_t got = ::pread(m_fd, buffer, static_cast<size_t>(n), static_cast<off_t>(pos));
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

void BuildSegmentIndex(const CsvDataFile& file, SegmentIndexResult& result, const IndexControl& control) {
  result = SegmentIndexResult{};
  const int64_t total = file.size();

  int64_t base = 0;
  char bom[3];
  if (file.readAt(0, bom, 3) == 3 && std::memcmp(bom, "\xEF\xBB\xBF", 3) == 0) {
    result.encoding = FileEncoding::Utf8;
    base = 3;
  }
  segment_index::ChunkReader reader(file, base);

  enum class Kind { None, Row, Header, Other };
  Kind kind = Kind::None;
  int64_t lineStart = base;
  std::string header;
  bool headerTooLong = false;
  _FILE_SEGMENT_INFO* current = nullptr;  // segment that takes the rows; none after a rejected header
  bool refused = false;                    // the last header was rejected: its rows are not counted
  uint64_t line = 0;
  int64_t nextProgress = kProgressStep;
  std::vector<QString> messages;
  LineEndFinder ends;

  auto finishLine = [&](int64_t lineEnd) {
    switch (kind) {
      case Kind::Row:
        // Rows of a refused header are nothing the viewer opens: no total counts them.
        if (!refused) ++result.totalRows;
        if (current) {
          if (current->nRowCount % kRowsPerCheckpoint == 0) current->rowCheckpoints.push_back(lineStart);
          ++current->nRowCount;
        }
        break;
      case Kind::Header: {
        _FILE_SEGMENT_INFO record;
        messages.clear();
        bool accepted = false;
        if (headerTooLong) {
          messages.push_back(QString::fromUtf8(kTextNotConforming));
        } else {
          accepted = ParseSegmentHeader(header, result.encoding, record, messages);
        }
        for (const QString& m : messages) noteIssue(result.issues, m, line);
        current = nullptr;
        refused = !accepted;
        if (accepted) {
          record.nHeaderLine = line;
          record.nSegmentIndex = result.segments.size();
          record.llHeaderPos = lineStart;
          result.segments.push_back(std::move(record));
          current = &result.segments.back();
        }
        break;
      }
      case Kind::Other: {
        // Empty lines (a lone line end) are skipped without complaint.
        if (lineEnd == lineStart) break;
        noteIssue(result.issues, QString::fromUtf8(kTextBadLine), line);
        break;
      }
      case Kind::None:
        break;
    }
  };

  for (;;) {
    if (control.cancel && control.cancel->load(std::memory_order_relaxed)) {
      result.cancelled = true;
      return;
    }
    const char* buf = nullptr;
    const int64_t got = reader.next(buf);
    if (got < 0) {
      result.readFailed = true;
      break;
    }
    if (got == 0) break;
    const char* const end = buf + got;
    const char* p = ends.startChunk(buf, end);
    while (p < end) {
      if (kind == Kind::None) {
        lineStart = base + (p - buf);
        const char first = *p;
        kind = (first >= '0' && first <= '9') ? Kind::Row
               : (first == 'T' || first == 't') ? Kind::Header
                                                : Kind::Other;
        header.clear();
        headerTooLong = false;
      }
      const char* next = nullptr;
      const char* nl = ends.find(p, next);
      const char* stop = nl ? nl : end;
      if (kind == Kind::Header && !headerTooLong) {
        const size_t piece = static_cast<size_t>(stop - p);
        if (header.size() + piece > kMaxHeaderBytes) {
          headerTooLong = true;
          header.clear();
        } else {
          header.append(p, piece);
        }
      }
      if (!nl) break;
      finishLine(base + (nl - buf));
      kind = Kind::None;
      ++line;
      p = next;
    }
    base += got;
    if (control.progress && base >= nextProgress) {
      control.progress(base, total);
      nextProgress = base + kProgressStep;
    }
  }
  // A last line without its line end is still being written: it is not a row yet.
  result.indexedBytes = kind == Kind::None ? base : lineStart;
  result.lineCount = line;
  if (control.progress) control.progress(base, total);
}
