#pragma once
// Message boxes and file dialogs. Everything goes through here so that a test can answer them
// (setDialogHandler) and nothing modal blocks it. Called from a worker thread, the dialog is
// shown on the UI thread and the worker waits for the answer.
#include <QString>

#include <functional>

class QWidget;

namespace kiv {

// Buttons (low 4 bits).
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
// Icons.
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONSTOP = 0x10;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_ICONASTERISK = 0x40;
// Default button.
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The box's buttons in order, and the one its flags make the default.
int defaultButton(int flags);

int messageBox(QWidget* parent, const QString& text, const QString& caption, int flags = MB_OK);
// A box captioned with the application's name and no owner window.
int appMessageBox(const QString& text, int flags = MB_OK);
// The same over a window: captioned with the application's name unless the window is a module's
// (see BoxOwner).
int appMessageBox(QWidget* parent, const QString& text, int flags = MB_OK);

struct FileDialogOptions {
  QString title{};        // empty: the system's "Open"/"Save As"
  QString defaultExt{};   // without dot; appended when the chosen name has no suffix
  QString fileName{};     // proposed name, may hold a folder
  QString filter{};       // "desc(*.ext)|*.ext|...||" or a Qt filter "desc (*.ext);;..."
  bool overwritePrompt = true;  // save dialogs only
};

// The chosen path, or an empty string on cancel.
QString openFileName(QWidget* parent, const FileDialogOptions& options);
QString saveFileName(QWidget* parent, const FileDialogOptions& options);

// "config(*.ini)|*.ini||" -> "config(*.ini)"; a filter without '|' is returned unchanged.
QString qtFilter(const QString& filter);

// What a test hook sees and answers.
struct DialogRequest {
  enum Kind { MessageBox, OpenFile, SaveFile };
  Kind kind = MessageBox;
  QString text;      // message text, or the file dialog's title
  QString caption;   // message caption
  int flags = 0;     // message flags
  FileDialogOptions file;
};
struct DialogAnswer {
  int button = IDOK;  // message boxes
  QString path;       // file dialogs; empty = cancel
};
using DialogHandler = std::function<DialogAnswer(const DialogRequest&)>;

// Whom the boxes raised in a scope, or over a window inside it, are about (a module page): their
// title names it, and while the user is elsewhere it may keep a box to show later.
class BoxOwner {
 public:
  // The boxes' title; empty: the caption stays.
  virtual QString boxTitle() const = 0;
  // A box with one button (nobody waits for a choice), titled, raised over `over` (may be null):
  // true when kept for later; the caller then gets the button at once.
  virtual bool keepBox(const DialogRequest& request, const QWidget* over) = 0;

 protected:
  ~BoxOwner() = default;
};

// While a scope lives, the message boxes raised on its thread are its owner's (null: nobody's),
// and so are those of the sendMessage and runOnUiThread calls it makes to the UI thread. What runs
// while a box is up is nobody's. A box of nobody's raised over a window is the owner's that the
// window is, or lies inside (a window a module page opened is the page's).
class BoxScope {
 public:
  explicit BoxScope(BoxOwner* owner);
  ~BoxScope();
  BoxScope(const BoxScope&) = delete;
  BoxScope& operator=(const BoxScope&) = delete;

 private:
  BoxOwner* m_previous;
};
BoxOwner* currentBoxOwner();

// Installs a handler that answers every dialog instead of the user (empty: real dialogs again).
// It runs on the UI thread. Returns the handler it replaced.
DialogHandler setDialogHandler(DialogHandler handler);

// Shows real dialogs even on a platform nobody sees (for tests of the dialogs themselves, which
// close them by their own means). Off by default.
void setRealDialogsOffscreen(bool on);

}  // namespace kiv
