// Appends 100,000 rows to a shown report list, the way the log and packet lists fill, and
// reports the time to append, to scroll to the end and to clear.
#include "platform/ReportList.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

  kiv::ReportList list;
  list.resize(900, 400);
  const char* headings[] = {"时间", "串口", "地址", "方向", "数据"};
  for (int c = 0; c < 5; ++c) list.insertColumn(c, QString::fromUtf8(headings[c]), 120);
  list.show();
  QCoreApplication::processEvents();

  QElapsedTimer t;
  t.start();
  for (int i = 0; i < rows; ++i) {
    list.appendRow({QStringLiteral("12:00:%1").arg(i % 60), QStringLiteral("COM3"), QString::number(i % 256),
                    i % 2 ? QStringLiteral("RX") : QStringLiteral("TX"), QStringLiteral("01 03 00 00 00 0a c5 cd ")},
                   i);
    if (i % 7 == 0) list.setCellColors(i, 3, RGB(255, 0, 0));
    // The lists scroll to each new row and repaint now and then, as they do on screen.
    if (i % 1000 == 999) {
      list.ensureVisible(i);
      QCoreApplication::processEvents();
    }
  }
  const qint64 appendMs = t.elapsed();
  t.restart();
  list.ensureVisible(rows - 1);
  list.setSelectedRow(rows - 1);
  QCoreApplication::processEvents();
  const qint64 scrollMs = t.elapsed();
  t.restart();
  list.deleteAllItems();
  QCoreApplication::processEvents();
  const qint64 clearMs = t.elapsed();

  std::printf("report list: %d rows appended in %lld ms (%.2f us/row), scroll to end %lld ms, clear %lld ms\n", rows,
              static_cast<long long>(appendMs), rows ? appendMs * 1000.0 / rows : 0.0, static_cast<long long>(scrollMs),
              static_cast<long long>(clearMs));
  return 0;
}
