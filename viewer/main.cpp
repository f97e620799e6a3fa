/*
 * Starts the Qt application, passes theApp the arguments without the program name, and runs the
 * event loop only if InitInstance accepts them; ExitInstance follows while the QApplication still
 * exists.
 */
#include "viewer/CTabulistApp.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>

// Constructed before main runs, so its constructor cannot rely on a QApplication.
CTabulistApp theApp;

namespace {
// Tooltips come up after 100 ms, as the form's tooltip control is set.
class TooltipDelayStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 100;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setStyle(new TooltipDelayStyle);
  app.setWindowIcon(QIcon(QStringLiteral(":/kiv/app_icon.png")));
  QStringList arguments = app.arguments();
  arguments.removeFirst();
  if (!theApp.InitInstance(arguments)) return 1;
  const int code = app.exec();
  theApp.ExitInstance();
  return code;
}
