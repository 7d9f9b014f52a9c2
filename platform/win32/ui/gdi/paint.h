// Painting inside Qt's paint events.
#pragma once

#include "platform/win32/win32.h"

class QPaintEvent;

namespace win32::ui {

// Serves a Qt paint event of the window as WM_PAINT.
void ServePaint(HWND hwnd, QPaintEvent* event);
// Asks Qt again for the areas whose paint the window procedures turned away.
void RequestTurnedAwayPaints();
// Asks Qt again for the areas whose paint came while the thread was waiting.
void RequestHeldPaints();
// Fills the DC's invalid area with the window class's brush; false when there is none.
bool EraseWithClassBrush(HWND hwnd, HDC dc);

}  // namespace win32::ui

namespace win32::ui {
// Ends a paint DC still open on the window (it is being destroyed).
void EndActivePaint(HWND hwnd);
}  // namespace win32::ui
