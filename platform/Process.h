#pragma once
// Starting other programs and opening web addresses, never through a shell.
#include <QString>
#include <QStringList>

class QObject;
class QProcess;

namespace kiv {

// True for a well-formed http or https address with a host.
bool isWebAddress(const QString& url);
// Opens an http/https address in the user's browser; anything else is refused (false).
bool openUrl(const QString& url);

// Full path of a program file in the running program's folder.
QString programPath(const QString& fileName);
// Starts the program directly (arguments passed as they are, no shell). Returns the running
// process, owned by `parent`, or null when it could not start within the time given.
QProcess* startProcess(const QString& program, const QStringList& args, QObject* parent, int startMs = 5000);

}  // namespace kiv
