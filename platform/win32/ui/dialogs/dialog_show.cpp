/*
 * Shows the dialog first and reads its window handle afterwards, marking it modal only if that has
 * a transient parent.
 */
#include "platform/win32/ui/dialogs/dialog_show.h"

#include <QWidget>
#include <QWindow>

#include "platform/win32/ui/wayland/compositor_protocols.h"

namespace win32::ui {

void ShowDialogWindow(QWidget* dialog) {
  dialog->show();
  if (dialog->windowHandle() != nullptr && dialog->windowHandle()->transientParent() != nullptr) {
    wayland::MarkModal(dialog->windowHandle());
  }
}

}  // namespace win32::ui
