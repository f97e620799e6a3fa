#pragma once
// Answers message boxes and file dialogs in a test: records every request and returns the queued
// answers in order; when the queue is empty a box gets its default button and a file dialog is
// cancelled. Installed for the lifetime of the object.
#include "platform/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

namespace kiv {

class DialogHook {
 public:
  DialogHook();
  ~DialogHook();
  DialogHook(const DialogHook&) = delete;
  DialogHook& operator=(const DialogHook&) = delete;

  // Next message box answers this button (IDOK, IDYES, ...).
  DialogHook& answer(int button);
  // Next file dialog returns this path ("" = cancel).
  DialogHook& answerPath(const QString& path);

  QList<DialogRequest> requests() const;
  // Texts of the message boxes shown so far.
  QStringList messages() const;
  int count() const;
  void clear();

 private:
  DialogAnswer handle(const DialogRequest& r);

  mutable std::mutex m_mutex;
  std::deque<int> m_buttons;
  std::deque<QString> m_paths;
  QList<DialogRequest> m_requests;
  DialogHandler m_previous;
};

}  // namespace kiv
