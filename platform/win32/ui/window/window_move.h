// The caption drag: the window manager's move, or the layer's own where there is none.
#pragma once

#include "platform/win32/win32.h"

class QMouseEvent;

namespace win32::ui {

// Returns once the move is over or the window manager has taken it.
void MoveWindowWithPointer(HWND hwnd);
// True when the event belongs to a move the layer runs itself (and is used up by it).
bool FollowMove(HWND hwnd, QMouseEvent* event);

}  // namespace win32::ui
