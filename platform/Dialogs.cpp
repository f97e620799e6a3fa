#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace kiv {
namespace {

std::mutex g_handlerMutex;
DialogHandler g_handler;
std::atomic<bool> g_realOffscreen{false};
thread_local BoxOwner* t_boxOwner = nullptr;

QList<int> buttonsOf(int flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

QMessageBox::StandardButton standardButton(int id) {
  switch (id) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

// A platform that cannot show a window to anybody (offscreen tests) gets the default answer,
// so a box nobody hooked never blocks.
bool headless() {
  if (g_realOffscreen) return false;
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

// Qt sizes a box by its text and keeps only some 50 pixels beside the caption, so a short message
// left the caption cut by the title bar. A title bar's icon and three buttons are each about two
// and a half text lines wide.
void keepCaptionWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont title = box.font();
  title.setBold(true);
  const QFontMetrics fm(title);
  const int width = fm.horizontalAdvance(box.windowTitle()) + 10 * fm.height();
  // Over the first row, so the box gets no taller.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0, 1, grid->columnCount());
}

DialogAnswer showReal(QWidget* parent, const DialogRequest& r) {
  DialogAnswer a;
  if (r.kind == DialogRequest::MessageBox) {
    a.button = defaultButton(r.flags);
    if (headless()) {
      std::fprintf(stderr, "message box (not shown): %s\n", qPrintable(r.text));
      return a;
    }
    QMessageBox box(parent);
    box.setText(r.text);
    // The window system names a window of no title after the program: a blank keeps it empty.
    box.setWindowTitle(r.caption.isEmpty() ? QStringLiteral(" ") : r.caption);
    switch (r.flags & 0xF0) {
      case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
      case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
      case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
      case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    const QList<int> ids = buttonsOf(r.flags);
    for (int id : ids) box.addButton(standardButton(id));
    box.setDefaultButton(standardButton(a.button));
    // Escape answers Cancel where the box has one, as the user expects.
    if (ids.contains(IDCANCEL)) box.setEscapeButton(standardButton(IDCANCEL));
    keepCaptionWhole(box);
    box.exec();
    for (int id : ids)
      if (box.clickedButton() == box.button(standardButton(id))) a.button = id;
    if (!box.clickedButton()) a.button = ids.contains(IDCANCEL) ? IDCANCEL : a.button;
    return a;
  }
  if (headless()) return a;
  const FileDialogOptions& o = r.file;
  QFileDialog dlg(parent, o.title, o.fileName, qtFilter(o.filter));
  dlg.setAcceptMode(r.kind == DialogRequest::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(r.kind == DialogRequest::SaveFile ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!o.defaultExt.isEmpty()) dlg.setDefaultSuffix(o.defaultExt);
  if (r.kind == DialogRequest::SaveFile && !o.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) a.path = dlg.selectedFiles().first();
  return a;
}

// The owner a window is, or lies inside (the nearest); UI thread.
BoxOwner* ownerOver(QWidget* window) {
  for (QWidget* w = window; w; w = w->parentWidget())
    if (auto* owner = dynamic_cast<BoxOwner*>(w)) return owner;
  return nullptr;
}

DialogAnswer answer(QWidget* parent, const DialogRequest& request, BoxOwner* owner) {
  DialogRequest r = request;
  if (!owner) owner = ownerOver(parent);
  if (owner && r.kind == DialogRequest::MessageBox) {
    // Titled with the module instead of the program's name.
    const QString title = owner->boxTitle();
    if (!title.isEmpty()) r.caption = title;
    if (buttonsOf(r.flags).size() == 1 && owner->keepBox(r, parent)) return DialogAnswer{defaultButton(r.flags), {}};
  }
  const BoxScope nobodys(nullptr);
  DialogHandler handler;
  {
    std::lock_guard lock(g_handlerMutex);
    handler = g_handler;
  }
  if (handler) return handler(r);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    DialogAnswer a;
    a.button = defaultButton(r.flags);
    return a;
  }
  return showReal(parent, r);
}

// Runs the dialog on the UI thread; a worker blocks until it is answered.
DialogAnswer run(QWidget* parent, const DialogRequest& r) {
  QCoreApplication* app = QCoreApplication::instance();
  BoxOwner* owner = t_boxOwner;
  if (!app || QThread::currentThread() == app->thread()) return answer(parent, r, owner);
  DialogAnswer a;
  QMetaObject::invokeMethod(app, [&] { a = answer(parent, r, owner); }, Qt::BlockingQueuedConnection);
  return a;
}

QString withDefaultExt(QString path, const FileDialogOptions& o) {
  if (path.isEmpty() || o.defaultExt.isEmpty()) return path;
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + o.defaultExt;
  return path;
}

}  // namespace

int defaultButton(int flags) {
  const QList<int> ids = buttonsOf(flags);
  int index = (flags & 0xF00) >> 8;
  return index < ids.size() ? ids[index] : ids.front();
}

int messageBox(QWidget* parent, const QString& text, const QString& caption, int flags) {
  DialogRequest r;
  r.kind = DialogRequest::MessageBox;
  r.text = text;
  r.caption = caption;
  r.flags = flags;
  return run(parent, r).button;
}

int appMessageBox(const QString& text, int flags) { return appMessageBox(nullptr, text, flags); }

int appMessageBox(QWidget* parent, const QString& text, int flags) {
  QString caption = QGuiApplication::applicationDisplayName();
  if (caption.isEmpty()) caption = QCoreApplication::applicationName();
  return messageBox(parent, text, caption, flags);
}

QString openFileName(QWidget* parent, const FileDialogOptions& options) {
  DialogRequest r;
  r.kind = DialogRequest::OpenFile;
  r.text = options.title;
  r.file = options;
  return run(parent, r).path;
}

QString saveFileName(QWidget* parent, const FileDialogOptions& options) {
  DialogRequest r;
  r.kind = DialogRequest::SaveFile;
  r.text = options.title;
  r.file = options;
  return withDefaultExt(run(parent, r).path, options);
}

QString qtFilter(const QString& filter) {
  if (!filter.contains(QLatin1Char('|'))) return filter;
  const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList out;
  for (int i = 0; i < parts.size(); i += 2) {
    QString desc = parts[i];
    const QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
    // Qt reads the patterns from the parentheses of the description.
    if (!pattern.isEmpty() && !desc.contains(QLatin1Char('(')))
      desc += QStringLiteral(" (") + QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    out << desc;
  }
  return out.join(QStringLiteral(";;"));
}

void setRealDialogsOffscreen(bool on) { g_realOffscreen = on; }

BoxScope::BoxScope(BoxOwner* owner) : m_previous(std::exchange(t_boxOwner, owner)) {}
BoxScope::~BoxScope() { t_boxOwner = m_previous; }
BoxOwner* currentBoxOwner() { return t_boxOwner; }

DialogHandler setDialogHandler(DialogHandler handler) {
  std::lock_guard lock(g_handlerMutex);
  std::swap(g_handler, handler);
  return handler;
}

}  // namespace kiv
