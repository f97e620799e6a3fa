/*
 * Loads Qt's Simplified Chinese texts and installs them at most once per running application.
 */
#include "widgets/ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace kiv {

bool InstallToolkitTexts() {
  // Becomes null when the application deletes its translator, so a later application loads again;
  // a failed load can be retried.
  static QPointer<QTranslator> texts;
  if (texts) return true;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  auto* translator = new QTranslator(app);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  texts = translator;
  return true;
}

}  // namespace kiv
