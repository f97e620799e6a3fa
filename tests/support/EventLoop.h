#pragma once
// Event-loop helpers for widget tests.
#include <QString>

#include <functional>

class QApplication;
class QWidget;

namespace kiv::test {

// The test program's application object, made on first use (offscreen platform by default).
QApplication& app();

// Runs the event loop until pred() holds or ms have passed; true when it holds.
// The bound only ends a wait that would never succeed; it is generous for loaded machines.
bool waitUntil(const std::function<bool()>& pred, int ms = 20000);

// Serves the events queued now (posted messages, deferred calls) without waiting.
void processEvents();

// Renders the widget offscreen into a PNG (for looking at a screen); true when written.
bool grabToPng(QWidget* widget, const QString& path);

// The one folder for pictures tests save to look at: $KIV_SCREEN_DIR (the build's screens/ folder by
// default), made on first use; screenFile names a file in it.
QString screenDir();
QString screenFile(const QString& name);

// A folder that lives as long as the test program and is removed when it exits.
QString processTempDir();

// A fresh empty folder for the test's files, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const QString& path() const { return m_path; }
  QString file(const QString& name) const;

 private:
  QString m_path;
};

}  // namespace kiv::test
