// The viewer's operation log: lines from any thread through the writer, clearing, teardown.
#include "viewer/CLogEdit.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextBlock>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct LogEditTest : ::testing::Test {
  void SetUp() override { kiv::test::app(); }
};

// Waits until the writer has handed every queued line over and the edit has applied it.
bool drained(CLogEdit& log, const QString& expectedTail, int ms = 20000) {
  return kiv::test::waitUntil([&] { return log.queuedLines() == 0 && log.text().endsWith(expectedTail); }, ms);
}

}  // namespace

TEST_F(LogEditTest, LinesFromTwoThreadsAppearEachOnceAndInOrder) {
  constexpr int kLines = 1000;
  CLogEdit log(nullptr, 1 << 30);  // no clearing: the whole burst must stay readable
  std::atomic<int> ready{0};
  auto producer = [&](char tag) {
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
    for (int i = 0; i < kLines; ++i) log.AddLine(QStringLiteral("%1%2 \r\n").arg(tag).arg(i, 4, 10, QChar('0')));
  };
  std::thread a(producer, 'A'), b(producer, 'B');
  a.join();
  b.join();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return log.text().count(QStringLiteral("\r\n")) == 2 * kLines; }));

  const QStringList lines = log.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2 * kLines);
  int next[2] = {0, 0};
  const QRegularExpression form(QStringLiteral("^([AB])(\\d{4}) $"));
  for (const QString& line : lines) {
    const auto m = form.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();  // whole, never torn or merged
    const int who = m.captured(1) == QLatin1String("A") ? 0 : 1;
    EXPECT_EQ(m.captured(2).toInt(), next[who]) << line.toStdString();
    ++next[who];
  }
  EXPECT_EQ(next[0], kLines);
  EXPECT_EQ(next[1], kLines);
  // The widget shows the same lines, one per paragraph.
  EXPECT_EQ(log.document()->blockCount(), 2 * kLines);
  EXPECT_EQ(log.document()->findBlockByNumber(0).text().size(), 6);
}

TEST_F(LogEditTest, ClearsOnlyOncePastTenThousandCharacters) {
  struct Case {
    int before;  // characters in the log when the next line comes
    bool cleared;
  };
  for (const Case c : {Case{10000, false}, Case{10001, true}}) {
    SCOPED_TRACE(c.before);
    CLogEdit log;
    const QString big = QString(c.before - 2, u'x') + QStringLiteral("\r\n");
    log.AddLine(big);
    ASSERT_TRUE(drained(log, big));
    ASSERT_EQ(log.textLength(), c.before);
    log.AddLine(QStringLiteral("next \r\n"));
    ASSERT_TRUE(drained(log, QStringLiteral("next \r\n")));
    EXPECT_EQ(log.text(), c.cleared ? QStringLiteral("next \r\n") : big + QStringLiteral("next \r\n"));
    EXPECT_EQ(log.document()->blockCount(), c.cleared ? 1 : 2);
  }
}

TEST_F(LogEditTest, AnEmptyLineHoldsBackNothingQueuedAfterIt) {
  CLogEdit log;
  log.AddLine(QStringLiteral("a \r\n"));
  log.AddLine(QString());
  log.AddLine(QStringLiteral("b \r\n"));
  ASSERT_TRUE(drained(log, QStringLiteral("b \r\n"), 3000));
  EXPECT_EQ(log.text(), QStringLiteral("a \r\nb \r\n"));
  log.ClearText();
  EXPECT_EQ(log.textLength(), 0);
  EXPECT_TRUE(log.toPlainText().isEmpty());
}

TEST_F(LogEditTest, DestroyedWithLinesQueuedOrInFlightEndsAtOnce) {
  // Lines still queued, or handed over to the edit but not yet applied, when the window goes: the
  // destructor must neither hang nor leave work behind for the destroyed edit.
  for (int round = 0; round < 20; ++round) {
    auto log = std::make_unique<CLogEdit>();
    for (int i = 0; i < 2000; ++i) log->AddLine(QStringLiteral("line %1 \r\n").arg(i));
    if (round % 2) kiv::test::processEvents();
    log.reset();
  }
  kiv::test::processEvents();  // nothing left behind for a destroyed edit
  SUCCEED();
}
