// Which X11 window manager runs, for the few things they decide differently.
#pragma once

#include <QString>

namespace win32::ui::x11 {

// The name the window manager gives itself (_NET_WM_NAME of its _NET_SUPPORTING_WM_CHECK
// window, e.g. "KWin", "Openbox", "GNOME Shell"); empty off Qt's X11 platform or without such
// a window manager. Read once.
const QString& WindowManagerName();

}  // namespace win32::ui::x11
