// The Wayland protocols the layer speaks itself, on Qt's own connection, where Qt 6.4 does
// not: which globals the compositor offers, and a dialog marked modal for its parent.
#pragma once

class QWindow;

namespace win32::ui::wayland {

struct CompositorOffers {
  bool serverSideDecorations = false;  // zxdg_decoration_manager_v1 (KWin, sway)
  bool gtkShell = false;               // gtk_shell1 (mutter)
  bool dialogs = false;                // xdg_wm_dialog_v1
};

// Read from the compositor once; all false off Qt's Wayland platform.
const CompositorOffers& Offers();

// Tells the compositor that the toplevel `dialog`, just shown and with a parent, is a modal
// dialog (gtk_shell1, or xdg_dialog_v1 where offered): mutter then centres it over its parent
// and focuses it when the parent is clicked. Does nothing where neither is offered.
void MarkModal(QWindow* dialog);

}  // namespace win32::ui::wayland
