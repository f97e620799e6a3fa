#include "tests/support/EventLoop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace kiv::test {

QApplication& app() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  // Offscreen, the screen is the desktop the windows are made for: 1280x800.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen")
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KIV_TEST_SOURCE_DIR "/tests/support/screen-1280x800.json");
  static int argc = 1;
  static char name[] = "kiv-test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

namespace {

// Looks at the deadline before every event of a pass (and at the condition every few ms), so a
// pass of many events neither hides a deadline that passed inside it nor lets a condition met after
// the deadline count.
class DeadlineWatch : public QObject {
 public:
  static constexpr int kLookMs = 5;
  DeadlineWatch(const std::function<bool()>& pred, const QDeadlineTimer& deadline)
      : m_pred(pred), m_deadline(deadline) {}
  bool met = false, expired = false;
  void look() {
    if (met || expired) return;
    m_sinceLook.start();
    if (m_pred()) met = true;
    else if (m_deadline.hasExpired()) expired = true;
  }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    if (m_inside || met || expired) return false;
    if (m_deadline.hasExpired() || m_sinceLook.hasExpired(kLookMs)) {
      m_inside = true;  // the condition may itself make events
      look();
      m_inside = false;
    }
    return false;
  }

 private:
  const std::function<bool()>& m_pred;
  const QDeadlineTimer& m_deadline;
  QElapsedTimer m_sinceLook;
  bool m_inside = false;
};

}  // namespace

bool waitUntil(const std::function<bool()>& pred, int ms) {
  app();
  QDeadlineTimer deadline(ms);
  DeadlineWatch watch(pred, deadline);
  watch.look();
  if (watch.met) return true;
  // Wakes for any event; the tick only bounds how late a condition that another thread set
  // without an event is seen.
  QTimer tick;
  tick.start(5);
  QCoreApplication::instance()->installEventFilter(&watch);
  QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
  while (!watch.met && !watch.expired) {
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    watch.look();
  }
  QCoreApplication::instance()->removeEventFilter(&watch);
  return watch.met;
}

void processEvents() {
  app();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Written beside the path and moved over it, so a run of the same test at the same time never
// reads a picture half written.
bool grabToPng(QWidget* widget, const QString& path) {
  const QString part = QStringLiteral("%1.%2.part").arg(path).arg(QCoreApplication::applicationPid());
  if (!widget->grab().save(part, "PNG")) return false;
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0) return true;
  QFile::remove(part);
  return false;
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
