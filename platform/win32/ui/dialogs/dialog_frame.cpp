/*
 * Picks the dialog's window type at run time, asking for the window manager's name only once the
 * platform is xcb.
 */
#include "platform/win32/ui/dialogs/dialog_frame.h"

#include <QGuiApplication>

#include "platform/win32/ui/x11/window_manager.h"

namespace win32::ui {

Qt::WindowType DialogWindowType() {
  if (QGuiApplication::platformName() == QLatin1String("xcb") &&
      x11::WindowManagerName() == QLatin1String("KWin")) {
    return Qt::Tool;
  }
  return Qt::Dialog;
}

}  // namespace win32::ui
