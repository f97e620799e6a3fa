/*
 * Runs theApp around Qt's event loop; a failed InitInstance skips ExitInstance.
 */
#include "app/CKivApp.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (!theApp.InitInstance(app.arguments())) return 1;
  const int rc = app.exec();
  theApp.ExitInstance();
  return rc;
}
