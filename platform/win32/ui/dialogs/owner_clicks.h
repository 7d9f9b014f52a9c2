// Which of our windows the user pressed the pointer on, as the window system reports it: also
// on a window that a modal dialog blocks, whose mouse events Qt drops before any filter.
#pragma once

class QWindow;

namespace win32::ui {

// Starts listening (X11's events, the layer's own Wayland pointer, Qt's events elsewhere);
// later calls do nothing. Needs a Qt application.
void WatchOwnerClicks();

// Whether the pointer was pressed on `window` in the last second (on Wayland also: came onto
// it, which gives it the focus where the focus follows the pointer); forgets every press
// recorded so far, on any window.
bool TakeClickOn(QWindow* window);

}  // namespace win32::ui
