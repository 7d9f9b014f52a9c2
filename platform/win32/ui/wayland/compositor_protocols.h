// The Wayland protocols the layer speaks itself, on Qt's own connection, where Qt 6.4 does
// not: which globals the compositor offers, and a dialog marked modal for its parent.
#pragma once

#include <vector>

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

// Starts hearing of the pointer's presses on our surfaces (from a pointer of the layer's own on
// the seat, so also on a window Qt gives no mouse events, one blocked by a modal dialog).
void WatchPointerPresses();
// The surfaces pressed on, or that the pointer came onto, since the last call, in order; empty
// off Wayland.
std::vector<void*> TakePointerPresses();
// The window's wl_surface, to compare with what TakePointerPresses gives; null if none.
void* SurfaceOf(QWindow* window);

}  // namespace win32::ui::wayland
