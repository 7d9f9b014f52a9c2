// The kind of window a dialog is to the window system.
#pragma once

#include <Qt>

namespace win32::ui {

// Qt::Dialog; but a utility window (Qt::Tool) under KWin on X11, which offers a minimise
// button on every dialog that takes the keyboard, its Motif hints notwithstanding, and on no
// utility window; the button also cut a short dialog's title ("Enter… Size").
Qt::WindowType DialogWindowType();

}  // namespace win32::ui
