#include "tests/support/EventLoop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace kiv::test {

QApplication& app() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "kiv-test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

bool waitUntil(const std::function<bool()>& pred, int ms) {
  app();
  QDeadlineTimer deadline(ms);
  // Wakes for any event; the tick only bounds how late a condition that another thread set
  // without an event is seen.
  QTimer tick;
  tick.start(5);
  QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void processEvents() {
  app();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool grabToPng(QWidget* widget, const QString& path) {
  return widget->grab().save(path, "PNG");
}

QString screenDir() {
  static const QString dir = [] {
    QString d = qEnvironmentVariable("KIV_SCREEN_DIR");
    if (d.isEmpty()) d = QDir::temp().filePath(QStringLiteral("kiv-screens"));
    QDir().mkpath(d);
    return d;
  }();
  return dir;
}

QString screenFile(const QString& name) { return QDir(screenDir()).filePath(name); }

QString processTempDir() {
  static const TempDir dir;
  return dir.path();
}

TempDir::TempDir() {
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kiv-test-XXXXXX"));
  dir.setAutoRemove(false);
  m_path = dir.path();
}

TempDir::~TempDir() {
  if (!m_path.isEmpty()) QDir(m_path).removeRecursively();
}

QString TempDir::file(const QString& name) const { return m_path + QLatin1Char('/') + name; }

}  // namespace kiv::test
