#include "viewer/CTabulistApp.h"

#include <QApplication>
#include <QIcon>

CTabulistApp theApp;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(QIcon(QStringLiteral(":/kiv/app_icon.png")));
  QStringList arguments = app.arguments();
  arguments.removeFirst();
  if (!theApp.InitInstance(arguments)) return 1;
  const int code = app.exec();
  theApp.ExitInstance();
  return code;
}
