#pragma once
// The status bar's CAP, NUM and SCRL panes: each shows its text while its lock is on and stays
// blank while it is off or while the lock states cannot be read. The states are read when a lock
// key goes down or up in the application and every 200 ms besides (a key pressed in another
// window, a change the key events missed).
#include <QObject>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QStatusBar;
class QTimer;

struct LockStates {
  bool caps = false, num = false, scroll = false;
  bool operator==(const LockStates&) const = default;
};

class LockKeyIndicators : public QObject {
 public:
  using Source = std::function<std::optional<LockStates>()>;
  static constexpr int kPollMs = 200;

  // Adds the three panes to the bar; source null: the display server's (X11), none elsewhere.
  LockKeyIndicators(QStatusBar* bar, Source source = nullptr);

  // Reads the states now and shows them.
  void Refresh();
  const std::array<QLabel*, 3>& Panes() const { return m_panes; }

  // The lock states of the X11 display the application runs on; nothing on another platform
  // (offscreen, Wayland) or when the server does not answer.
  static std::optional<LockStates> ReadDisplayStates();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Source m_source;
  std::array<QLabel*, 3> m_panes{};
  QTimer* m_timer = nullptr;
};
