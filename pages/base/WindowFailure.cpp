/*
 * Brings a failure in some window to the log of the page it belongs to, and to a message box where
 * one is wanted. The page is found by walking up the parents, and the log row is a shortened form
 * of the box's text.
 */
#include "pages/base/WindowFailure.h"

#include "pages/base/CBaseDlgClass.h"
#include "platform/Dialogs.h"

namespace kiv {

CBaseDlgClass* PageOf(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* page = qobject_cast<CBaseDlgClass*>(w)) return page;
  return nullptr;
}

QString FailureRow(const QString& text, const QString& subject) {
  const QString failed = QStringLiteral("失败");
  const qsizetype at = text.lastIndexOf(failed);
  // Cuts what follows the last "失败": "关闭主动上传失败，请稍后重试" is logged as "关闭主动上传失败". Text without the
  // word stays whole.
  QString row = at < 0 ? text : text.left(at + failed.size());
  if (subject.isEmpty()) return row;
  for (const QString& verb : {QStringLiteral("获取"), QStringLiteral("设置"), QStringLiteral("读取")})
    if (row.startsWith(verb)) return row.insert(verb.size(), subject);
  return subject + row;
}

bool LogWindowFailure(QWidget* window, const QString& text, const QString& subject) {
  CBaseDlgClass* page = PageOf(window);
  if (!page) return false;
  page->ModulePage()->Log(FailureRow(text, subject));
  return true;
}

void WindowFailureBox(QWidget* window, const QString& text, const QString& subject) {
  // The result is ignored: a window outside any page logs nothing but still gets its box.
  LogWindowFailure(window, text, subject);
  messageBox(window, text, QString(), MB_OK);
}

void UploadEndRefused(QWidget* page, bool closing) {
  const QString text = QStringLiteral("关闭主动上传失败，请稍后重试");
  if (closing) LogWindowFailure(page, text);
  else WindowFailureBox(page, text);
}

}  // namespace kiv
