/*
 * Swaps its own handler in for the current dialog handler and serves each request from two queues
 * the test fills, one of buttons and one of paths. One mutex guards both queues and the request
 * log.
 */
#include "tests/support/DialogHook.h"

namespace kiv {

DialogHook::DialogHook() {
  m_previous = setDialogHandler([this](const DialogRequest& r) { return handle(r); });
}

// Hooks nest: each puts back the handler it replaced, so destroy them in reverse order of
// creation.
DialogHook::~DialogHook() { setDialogHandler(std::move(m_previous)); }

DialogHook& DialogHook::answer(int button) {
  std::lock_guard lock(m_mutex);
  m_buttons.push_back(button);
  return *this;
}

DialogHook& DialogHook::answerPath(const QString& path) {
  std::lock_guard lock(m_mutex);
  m_paths.push_back(path);
  return *this;
}

QList<DialogRequest> DialogHook::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

QStringList DialogHook::messages() const {
  std::lock_guard lock(m_mutex);
  QStringList out;
  for (const DialogRequest& r : m_requests)
    if (r.kind == DialogRequest::MessageBox) out << r.text;
  return out;
}

int DialogHook::count() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_requests.size());
}

// Drops unused answers along with the log; the handler stays installed.
void DialogHook::clear() {
  std::lock_guard lock(m_mutex);
  m_requests.clear();
  m_buttons.clear();
  m_paths.clear();
}

DialogAnswer DialogHook::handle(const DialogRequest& r) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back(r);
  DialogAnswer a;
  if (r.kind == DialogRequest::MessageBox) {
    a.button = defaultButton(r.flags);
    // A box takes only from the buttons, so a path queued earlier still waits for a file dialog.
    if (!m_buttons.empty()) {
      a.button = m_buttons.front();
      m_buttons.pop_front();
    }
  } else if (!m_paths.empty()) {
    a.path = m_paths.front();
    m_paths.pop_front();
  }
  return a;
}

}  // namespace kiv
