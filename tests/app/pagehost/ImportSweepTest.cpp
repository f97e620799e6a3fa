// Every page's own configuration file, one sweep: each built page class is made once, and each
// pair of its "导出配置" and "导入配置" buttons exports the page's settings, imports that file, then
// imports it again with one value at a time replaced by one that no field can hold (a text that is
// no number, a number past 32 bits, a decimal past a single float). The bad file sends no frame
// the page's own file does not send (the value refused keeps what the page held), and one box
// names the key, the value and the file. An integer key is tried once more one past a 16-bit
// register: refused (in the same way, or by the write that applies it: nothing written), or
// written whole. Nothing here lists pages, keys or values: a page or a
// key added later is swept too.
#include "app/PageFactory.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadingState.h"
#include "platform/Profile.h"
#include "tests/app/pagehost/PageControls.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStackedWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<QByteArray>;  // sorted: a multiset of write frames

using kiv::test::IsWrite;
using kiv::test::Usable;

// The bad value in place of a number of the file: a decimal one past a single float, an integer
// one past 32 bits, every other one a text that is no number.
QString BadValue(const QString& good, int k) {
  if (k % 2 == 0) return QStringLiteral("abc");
  return good.contains(QLatin1Char('.')) ? QStringLiteral("1e39") : QStringLiteral("4294967296");
}

bool IsNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]+(\\.[0-9]*)?\\s*$"));
  return number.match(text).hasMatch();
}

class ImportSweep : public kiv::test::SimulatedPort, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    m_creators = kiv::test::AllCreators();
    int address = 1;
    for (const kiv::pages::PageRow& row : kiv::pages::PageTable())
      if (row.built) m_modules.push_back({address++, row.code, nullptr, {}});
    // No module here is silent: a busy machine's late reply must not make a page lay itself out
    // as for a module that did not answer (and hide or switch off its buttons).
    m_timeoutMs = 2000;
    SimulatedPort::SetUp();
  }

  // The writes to the page's module since the last call, once the line has been quiet a moment
  // and no page waits for its pause before a write.
  Frames Writes() {
    Frames writes;
    QElapsedTimer quiet, total;
    quiet.start();
    total.start();
    do {
      kiv::test::processEvents();
      bool any = false;
      for (QByteArray& f : SentFrames())
        if (IsWrite(f) && (uint8_t(f[0]) == m_address || (uint8_t(f[0]) == 0xA5 && uint8_t(f[1]) == m_address))) {
          writes.push_back(std::move(f));
          any = true;
        }
      if (any) quiet.restart();
    } while ((quiet.elapsed() < 15 || kiv::PendingContinuations() > 0) && total.elapsed() < 5000);
    std::sort(writes.begin(), writes.end());
    return writes;
  }

  // Imports `path` with the button; the writes it sent and the boxes it showed.
  Frames Import(QAbstractButton* import, const QString& path, QStringList& boxes) {
    Writes();
    m_boxes.clear();
    m_boxes.answerPath(path);
    import->click();
    Frames w = Writes();
    boxes = m_boxes.messages();
    return w;
  }

  void SweepPair(const std::string& where, QAbstractButton* exporter, QAbstractButton* importer, int pair) {
    const QString good = m_dir.file(QStringLiteral("page%1-%2.ini").arg(m_address).arg(pair));
    m_boxes.clear();
    m_boxes.answerPath(good);
    exporter->click();
    Writes();
    const kiv::Profile source(good);
    if (source.sections().isEmpty()) {
      m_faults.push_back(where + ": the export wrote no file");
      return;
    }
    QStringList boxes;
    const Frames baseline = Import(importer, good, boxes);
    // One value at a time: the first of each key the file holds as a number.
    std::set<QString> keys;
    int k = 0;
    for (const QString& section : source.sections())
      for (const QString& key : source.keys(section)) {
        const QString value = source.getString(section, key);
        if (!IsNumber(value) || !keys.insert(key.toLower()).second) continue;
        const QString bad = BadValue(value, k++);
        const QString path = m_dir.file(QStringLiteral("page%1-%2-%3.ini").arg(m_address).arg(pair).arg(k));
        ASSERT_TRUE(QFile::copy(good, path));
        ASSERT_TRUE(kiv::Profile(path).writeString(section, key, bad));
        const Frames writes = Import(importer, path, boxes);
        const std::string at = where + " [" + section.toStdString() + "] " + key.toStdString() + "=" + bad.toStdString();
        Frames novel;
        std::set_difference(writes.begin(), writes.end(), baseline.begin(), baseline.end(), std::back_inserter(novel));
        if (!novel.empty()) m_faults.push_back(at + ": wrote " + novel.front().toHex(' ').toStdString());
        const QString line = QStringLiteral("[%1] %2=%3").arg(section, key, bad);
        const qsizetype named = std::count_if(boxes.begin(), boxes.end(), [&](const QString& b) {
          return b.contains(path) && b.contains(line);
        });
        if (named != 1) m_faults.push_back(at + ": " + std::to_string(named) + " boxes name it: " + boxes.join(" | ").toStdString());
        ++m_values;
        if (!value.contains(QLatin1Char('.')) && value.toLongLong() <= 65535) PastOneRegister(where, importer, good, baseline, section, key);
      }
  }

  // One past a 16-bit register in place of an integer key: refused with nothing written, or
  // written whole (the key is a register pair); never cut to 16 bits.
  void PastOneRegister(const std::string& where, QAbstractButton* importer, const QString& good, const Frames& baseline,
                       const QString& section, const QString& key) {
    const QString past = QStringLiteral("65536");
    const QString path = m_dir.file(QStringLiteral("past%1.ini").arg(m_past));
    ASSERT_TRUE(QFile::copy(good, path));
    ASSERT_TRUE(kiv::Profile(path).writeString(section, key, past));
    QStringList boxes;
    const Frames writes = Import(importer, path, boxes);
    const std::string at = where + " [" + section.toStdString() + "] " + key.toStdString() + "=65536";
    Frames novel;
    std::set_difference(writes.begin(), writes.end(), baseline.begin(), baseline.end(), std::back_inserter(novel));
    const QString line = QStringLiteral("[%1] %2=%3").arg(section, key, past);
    const bool named = std::any_of(boxes.begin(), boxes.end(), [&](const QString& b) { return b.contains(path) && b.contains(line); });
    // The registers written anew (coils carry a state, not the number); 65536 in a register pair,
    // high word first or low word first.
    Frames registers;
    std::copy_if(novel.begin(), novel.end(), std::back_inserter(registers),
                 [](const QByteArray& f) { return f[1] == 0x06 || f[1] == 0x10; });
    const bool whole = std::any_of(registers.begin(), registers.end(), [](const QByteArray& f) {
      return f.contains(QByteArray::fromHex("00010000")) || f.contains(QByteArray::fromHex("00000001"));
    });
    // A value the import takes into the page's record may be refused by the write that applies it
    // (a register's width checked there): nothing written is a refusal too.
    if (named && !novel.empty())
      m_faults.push_back(at + ": refused, yet wrote " + novel.front().toHex(' ').toStdString());
    else if (!registers.empty() && !whole)
      m_faults.push_back(at + ": cut to a register: wrote " + registers.front().toHex(' ').toStdString());
    // The module as the page's own file leaves it.
    Import(importer, good, boxes);
    ++m_past;
  }

  kiv::test::TempDir m_dir;
  std::vector<std::string> m_faults;
  int m_address = 0;
  int m_pairs = 0, m_values = 0, m_past = 0;
};

constexpr int kShards = 4;

TEST_P(ImportSweep, EveryPagesImportRefusesWhatNoFieldCanHoldAndNamesIt) {
  const char* only = std::getenv("KIV_SWEEP_ONLY");  // one page class, when looking at one
  std::set<std::string> swept;
  for (const kiv::test::BusModule& m : std::vector<kiv::test::BusModule>(m_modules)) {
    const kiv::pages::PageRow& row = *kiv::pages::FindPageRow(m.code);
    if (only && std::strcmp(only, row.className) != 0) continue;
    if (!swept.insert(row.className).second) continue;
    if (int(swept.size() - 1) % kShards != GetParam()) continue;
    CBaseDlgClass* page = MakeBasePage(m.code, m.address);
    ASSERT_NE(page, nullptr) << row.className;
    kiv::test::waitUntil([&] { return !kiv::IsReading(page); });  // its buttons as its first reads leave them
    kiv::test::processEvents();
    m_address = m.address;
    // The pairs: an export and an import button of one parent.
    std::vector<std::pair<QAbstractButton*, QAbstractButton*>> pairs;
    // A page takes its buttons back once it has shown the module's state (a message after its
    // first pass): wait a moment for that.
    std::vector<QAbstractButton*> exports;
    for (QAbstractButton* e : page->findChildren<QAbstractButton*>())
      if (e->text() == QStringLiteral("导出配置") && e->window() == page) exports.push_back(e);
    kiv::test::waitUntil([&] { return std::all_of(exports.begin(), exports.end(), [&](QAbstractButton* e) { return Usable(e, page); }); }, 2000);
    for (QAbstractButton* e : exports)
      if (Usable(e, page))
        for (QAbstractButton* i : e->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
          if (i->text() == QStringLiteral("导入配置") && Usable(i, page)) pairs.push_back({e, i});
    const std::string where = std::string(row.className) + " (" + row.model + ")";
    for (size_t p = 0; p < pairs.size(); ++p) SweepPair(where, pairs[p].first, pairs[p].second, int(p));
    m_pairs += int(pairs.size());
    if (std::getenv("KIV_SWEEP_VERBOSE") && !pairs.empty()) std::printf("PAGE %s %zu\n", row.className, pairs.size());
    ClosePage(page);
  }
  for (const std::string& f : m_faults) ADD_FAILURE() << f;
  std::printf("import sweep: %d pairs, %d values, %d past one register\n", m_pairs, m_values, m_past);
  if (!only) {
    EXPECT_GT(m_pairs, 0) << "the sweep found the pages' imports";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, ImportSweep, ::testing::Range(0, kShards));

}  // namespace
