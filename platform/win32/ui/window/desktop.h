// The desktop's rectangle (the primary screen), which tests may set.
#pragma once

#include "platform/win32/win32.h"

namespace win32::ui {

RECT DesktopRect();
void SetDesktopRectOverride(const RECT* rect);
// Shows the windows created visible that are still waiting to appear.
void ShowPendingWindows();

}  // namespace win32::ui
