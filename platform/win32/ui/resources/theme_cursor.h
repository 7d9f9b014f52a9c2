// System cursors as the desktop's cursor theme draws them, in a form every platform shows.
#pragma once

#include <QCursor>

namespace win32::ui {

// The cursor for shape. On Wayland an animated theme cursor (the wait cursors of the usual
// themes are) is given as its theme's first picture, still: Qt 6.4's Wayland platform frees
// the frame callback that drives the animation from inside that very callback, which crashes
// the program at random while such a cursor is over its window. Elsewhere, and where the theme
// has no such cursor, it is Qt's own for shape.
QCursor ThemeCursor(Qt::CursorShape shape);

}  // namespace win32::ui
