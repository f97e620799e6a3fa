// The lock states from the X server. Compiled on its own: the X11 headers define macros (None,
// KeyPress, Status, ...) that would break the sources after it in a unity batch.
#include "app/LockKeyIndicators.h"

#include <QGuiApplication>

#if defined(KIV_HAVE_X11) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#define KIV_READ_X11_LOCKS 1
#endif

std::optional<LockStates> LockKeyIndicators::ReadDisplayStates() {
#ifdef KIV_READ_X11_LOCKS
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return std::nullopt;
  // By the indicators' names: which bit each lock has is the keyboard map's business.
  const auto named = [display](const char* name) {
    Bool on = False;
    const Atom atom = XInternAtom(display, name, True);
    return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
  };
  return LockStates{named("Caps Lock"), named("Num Lock"), named("Scroll Lock")};
#else
  return std::nullopt;
#endif
}
