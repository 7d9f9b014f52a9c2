/*
 * Answers with the override while one is set, otherwise with the primary screen's geometry, or an
 * empty rectangle when there is no screen.
 */
#include "platform/win32/ui/window/desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <optional>

namespace win32::ui {
namespace {
std::optional<RECT> desktopOverride;
}  // namespace

RECT DesktopRect() {
  if (desktopOverride) return *desktopOverride;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return RECT{0, 0, 0, 0};
  const QRect g = screen->geometry();
  return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void SetDesktopRectOverride(const RECT* rect) {
  if (rect != nullptr) {
    // Copied, so the caller's RECT need not outlive the call.
    desktopOverride = *rect;
  } else {
    desktopOverride.reset();
  }
}

}  // namespace win32::ui
