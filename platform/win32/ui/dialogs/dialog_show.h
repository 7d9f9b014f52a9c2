// Showing a dialog's window, as the window system is to take it: a modal dialog of its owner.
#pragma once

class QWidget;

namespace win32::ui {

// Shows the dialog and, on Wayland, marks it modal for the compositor where it offers a way to
// (transient parent and modality are set before). Each time the window is shown anew, since
// Qt then makes the compositor a new toplevel.
void ShowDialogWindow(QWidget* dialog);

}  // namespace win32::ui
