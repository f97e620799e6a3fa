/*
 * Parses addresses before handing them to the desktop, and starts child programs whose lifetime is
 * tied to the returned QProcess.
 */
#include "platform/Process.h"

#include "platform/TextUtil.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace kiv {

bool isWebAddress(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

bool openUrl(const QString& url) {
  if (!isWebAddress(url)) return false;
  return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

QString programPath(const QString& fileName) { return GetAppDirectory() + QLatin1Char('/') + fileName; }

QProcess* startProcess(const QString& program, const QStringList& args, QObject* parent, int startMs) {
  auto* p = new QProcess(parent);
  p->setProgram(program);
  p->setArguments(args);
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  p->start(QIODevice::NotOpen);
  // Blocks the calling thread for up to startMs. Once started, the child is killed if its QProcess
  // is destroyed while it runs.
  if (!p->waitForStarted(startMs)) {
    delete p;
    return nullptr;
  }
  return p;
}

}  // namespace kiv
