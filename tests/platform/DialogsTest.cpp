/*
 * With a DialogHook in place no window is needed: the hook hands out queued answers, falls back to
 * the default button and records the requests for later checks. With setRealDialogsOffscreen(true)
 * a real QMessageBox comes up, and since messageBox returns only once it is closed, a QTimer
 * started beforehand plays the user from inside the box's event loop. Those tests switch real
 * boxes off again before their ASSERTs, so a failed one cannot leave the setting on for the next
 * test.
 */
#include "platform/Dialogs.h"
#include "platform/Thread.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kiv;

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::app(); }
};

TEST_F(DialogsTest, MessageBoxFromWorkerIsAnsweredOnTheUiThread) {
  DialogHook hook;
  hook.answer(IDNO);
  int answer = 0;
  QThread* shownOn = nullptr;
  // setDialogHandler returns the handler it replaces, so clearing it yields the hook's own, which
  // the lambda below wraps to note the thread and still give the queued IDNO.
  DialogHandler inner = setDialogHandler(nullptr);
  setDialogHandler([&](const DialogRequest& r) {
    shownOn = QThread::currentThread();
    return inner(r);
  });
  WorkerThread* t = WorkerThread::AfxBeginThread(
      [&] {
        answer = messageBox(nullptr, QString::fromUtf8("串口已被打开，请关闭串口再重新设置！"), "Kiv",
                            MB_YESNO | MB_ICONQUESTION);
        return 0u;
      },
      false);
  // The worker sits in messageBox until the UI thread has answered, so this wait must keep serving
  // that thread; a plain join would leave both waiting.
  WaitAndDeleteThread(t);
  // The lambda refers to locals of this test, so it must be out before they go.
  setDialogHandler(inner);

  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(shownOn, qApp->thread());
  ASSERT_EQ(hook.count(), 1);
  const DialogRequest r = hook.requests().front();
  EXPECT_EQ(r.text, QString::fromUtf8("串口已被打开，请关闭串口再重新设置！"));
  EXPECT_EQ(r.caption, "Kiv");
  EXPECT_EQ(r.flags, MB_YESNO | MB_ICONQUESTION);
}

TEST_F(DialogsTest, UnansweredBoxGetsItsDefaultButton) {
  // MB_DEFBUTTON2 and 3 count the buttons of the box in order: of Yes, No, Cancel the third gives
  // IDCANCEL. Without such a flag the first button counts.
  struct Case { int flags; int expected; };
  const Case cases[] = {{MB_OK, IDOK},
                        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                        {MB_YESNO | MB_ICONWARNING, IDYES},
                        {MB_YESNO | MB_DEFBUTTON2, IDNO},
                        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY}};  // no third button: the first
  DialogHook hook;
  for (const Case& c : cases) EXPECT_EQ(messageBox(nullptr, "t", "c", c.flags), c.expected) << c.flags;
  EXPECT_EQ(hook.count(), 6);
}

TEST_F(DialogsTest, NoHookOffscreenNeverBlocks) {
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_EQ(messageBox(nullptr, "nobody answers", "Kiv", MB_OKCANCEL), IDOK);
  EXPECT_EQ(openFileName(nullptr, {}), QString());
}

TEST_F(DialogsTest, FileDialogsReturnHookedPathWithDefaultExtension) {
  DialogHook hook;
  // Answers are used in the order queued, one per dialog. The first path has no extension and gets
  // .ini, the second keeps its own, and the empty one stands for cancel and must not become a bare
  // ".ini".
  hook.answerPath("/tmp/QMR-3425D_DO").answerPath("/tmp/list.ini").answerPath("/tmp/in.ini").answerPath("");
  FileDialogOptions o;
  o.defaultExt = "ini";
  o.fileName = "QMR-3425D_DO.ini";
  o.filter = "config(*.ini)|*.ini||";
  EXPECT_EQ(saveFileName(nullptr, o), "/tmp/QMR-3425D_DO.ini");
  EXPECT_EQ(saveFileName(nullptr, o), "/tmp/list.ini");
  EXPECT_EQ(openFileName(nullptr, o), "/tmp/in.ini");
  EXPECT_EQ(saveFileName(nullptr, o), "") << "cancel stays empty";
  ASSERT_EQ(hook.count(), 4);
  EXPECT_EQ(hook.requests()[2].kind, DialogRequest::OpenFile);
  EXPECT_EQ(hook.requests()[0].file.fileName, "QMR-3425D_DO.ini");
}

TEST_F(DialogsTest, RealBoxMapsTheUsersButtonToItsAnswer) {
  setRealDialogsOffscreen(true);
  // The "user": presses a button of the box once it is up, or Escape when given no button.
  QMessageBox::StandardButton press = QMessageBox::NoButton;
  QStringList shown;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    // A tick that finds no modal box up does nothing; the next one tries again.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown << box->text() + "|" + box->windowTitle() + "|" + QString::number(box->buttons().size());
    if (press == QMessageBox::NoButton) QTest::keyClick(box, Qt::Key_Escape);
    else box->button(press)->click();
  });
  user.start(5);
  struct Case { int flags; QMessageBox::StandardButton press; int expected; };
  const Case cases[] = {{MB_YESNOCANCEL, QMessageBox::No, IDNO},
                        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::NoButton, IDCANCEL},
                        {MB_OKCANCEL, QMessageBox::Ok, IDOK},
                        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
                        {MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE},
                        {MB_OK, QMessageBox::NoButton, IDOK}};
  for (const Case& c : cases) {
    // Set before the call, because messageBox blocks until the timer has used it. It must name a
    // button the box has, as button() gives null for others.
    press = c.press;
    EXPECT_EQ(messageBox(nullptr, QString::fromUtf8("删除?"), "Kiv", c.flags), c.expected) << c.flags;
  }
  setRealDialogsOffscreen(false);
  ASSERT_EQ(shown.size(), 6);
  EXPECT_EQ(shown[0], QString::fromUtf8("删除?|Kiv|3"));
  EXPECT_EQ(shown[4], QString::fromUtf8("删除?|Kiv|3"));
  EXPECT_EQ(shown[5], QString::fromUtf8("删除?|Kiv|1"));
}

// A box given no caption shows an empty title bar: a window of no title the window system names
// after the program ("Kiv"), so the box carries a blank instead.
TEST_F(DialogsTest, RealBoxOfNoCaptionKeepsItsTitleBarEmpty) {
  setRealDialogsOffscreen(true);
  QStringList titles;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    titles << box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  user.start(5);
  messageBox(nullptr, QString::fromUtf8("未选中行"), QString(), MB_OK);
  setRealDialogsOffscreen(false);
  ASSERT_EQ(titles.size(), 1);
  EXPECT_FALSE(titles[0].isEmpty()) << "an empty title is shown as the program's name";
  // A title of one space passes both checks; an empty one fails the first and "Kiv" the second.
  EXPECT_TRUE(titles[0].trimmed().isEmpty()) << titles[0].toStdString();
}

// A box with a short text is still wide enough for its whole caption beside the title bar's icon
// and buttons (a window manager cuts the caption to "Tab..." otherwise).
TEST_F(DialogsTest, RealBoxIsWideEnoughForItsCaption) {
  setRealDialogsOffscreen(true);
  struct Seen {
    int width = 0;
    int captionWidth = 0;
  };
  QList<Seen> seen;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    // Measured while the box is up, since it is gone once messageBox returns.
    QFont title = box->font();
    title.setBold(true);
    seen.append({box->width(), QFontMetrics(title).horizontalAdvance(box->windowTitle())});
    box->button(QMessageBox::Ok)->click();
  });
  user.start(5);
  const char* captions[] = {"Tabulist", "ZEL设备测试系统 QMR-8642K"};
  for (const char* caption : captions) messageBox(nullptr, QString::fromUtf8("数据文件不合规范"), QString::fromUtf8(caption), MB_OK);
  setRealDialogsOffscreen(false);
  ASSERT_EQ(seen.size(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(captions[i]);
    // Icon, minimise, maximise and close take about 150 pixels of a title bar.
    EXPECT_GE(seen[i].width, seen[i].captionWidth + 150);
  }
}

TEST(DialogFilters, WindowsStyleFiltersBecomeQtFilters) {
  struct Case { const char* in; const char* out; };
  // The input is pairs of label and patterns, split by bars and closed by two. Pairs are joined
  // with ";;" and semicolons between patterns become blanks, so "Pictures|*.bmp;*.png||" gives
  // "Pictures (*.bmp *.png)". A label that already holds its pattern does not get it twice.
  const Case cases[] = {{"config(*.ini)|*.ini||", "config(*.ini)"},
                        {"文本文件(*.txt)", "文本文件(*.txt)"},
                        {"CSV|*.csv|All|*.*||", "CSV (*.csv);;All (*.*)"},
                        {"Pictures|*.bmp;*.png||", "Pictures (*.bmp *.png)"}};
  for (const Case& c : cases) EXPECT_EQ(qtFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
