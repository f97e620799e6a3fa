#include "pages/base/WindowFailure.h"

#include "pages/base/CBaseDlgClass.h"
#include "platform/Dialogs.h"

namespace kiv {

CBaseDlgClass* PageOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* page = qobject_cast<CBaseDlgClass*>(w)) return page;
  return nullptr;
}

QString FailureRow(const QString& text) {
  const QString failed = QStringLiteral("失败");
  const qsizetype at = text.lastIndexOf(failed);
  return at < 0 ? text : text.left(at + failed.size());
}

bool LogWindowFailure(QWidget* window, const QString& text) {
  CBaseDlgClass* page = PageOf(window);
  if (!page) return false;
  page->Log(FailureRow(text));
  return true;
}

void WindowFailureBox(QWidget* window, const QString& text) {
  LogWindowFailure(window, text);
  messageBox(window, text, QString(), MB_OK);
}

}  // namespace kiv
