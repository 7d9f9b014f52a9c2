#include "platform/win32/ui/wayland/compositor_protocols.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <vector>

#include "gtk-shell-client-protocol.h"
#include "xdg-dialog-v1-client-protocol.h"

namespace win32::ui::wayland {
namespace {

// gtk_surface1.release, the one request of version 4 used, ends our object with the dialog.
constexpr uint32_t kGtkShellVersion = 4;
// The seat's events up to wl_pointer.axis_discrete; none of later versions is needed.
constexpr uint32_t kSeatVersion = 5;

// Our objects live on an event queue of their own, so that Qt's dispatching never runs our
// listeners, and ours never runs Qt's.
struct Connection {
  wl_display* display = nullptr;
  wl_event_queue* queue = nullptr;
  wl_registry* registry = nullptr;
  gtk_shell1* gtkShell = nullptr;
  xdg_wm_dialog_v1* dialogs = nullptr;
  // A pointer of our own on the seat: it hears of every press on our surfaces, also on a window
  // for whose mouse events Qt has no receiver (one blocked by a modal dialog).
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  wl_surface* pointerOn = nullptr;
  std::vector<wl_surface*> pressedOn;
  CompositorOffers offers;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  auto* connection = static_cast<Connection*>(data);
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
    connection->offers.serverSideDecorations = true;
  } else if (std::strcmp(interface, gtk_shell1_interface.name) == 0) {
    connection->gtkShell = static_cast<gtk_shell1*>(wl_registry_bind(
        registry, name, &gtk_shell1_interface, std::min(version, kGtkShellVersion)));
    connection->offers.gtkShell = true;
  } else if (std::strcmp(interface, xdg_wm_dialog_v1_interface.name) == 0) {
    connection->dialogs = static_cast<xdg_wm_dialog_v1*>(
        wl_registry_bind(registry, name, &xdg_wm_dialog_v1_interface, 1));
    connection->offers.dialogs = true;
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && connection->seat == nullptr) {
    connection->seat = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
  }
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

void OnCapabilities(void*, gtk_shell1*, uint32_t) {}
const gtk_shell1_listener kGtkShellListener = {OnCapabilities};

void OnConfigure(void*, gtk_surface1*, wl_array*) {}
void OnConfigureEdges(void*, gtk_surface1*, wl_array*) {}
const gtk_surface1_listener kGtkSurfaceListener = {OnConfigure, OnConfigureEdges};

// The pointer coming onto a surface counts as a press: where the compositor's focus follows
// the pointer (sway's default), that is the user's way of giving a window the focus.
void OnPointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t,
                    wl_fixed_t) {
  auto* c = static_cast<Connection*>(data);
  c->pointerOn = surface;
  if (surface != nullptr) c->pressedOn.push_back(surface);
}
void OnPointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
  static_cast<Connection*>(data)->pointerOn = nullptr;
}
void OnPointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
  auto* c = static_cast<Connection*>(data);
  if (state == WL_POINTER_BUTTON_STATE_PRESSED && c->pointerOn != nullptr) {
    c->pressedOn.push_back(c->pointerOn);
  }
}
void OnPointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void OnPointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void OnPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener& PointerListener() {
  static const wl_pointer_listener listener = [] {
    wl_pointer_listener l{};
    l.enter = OnPointerEnter;
    l.leave = OnPointerLeave;
    l.motion = OnPointerMotion;
    l.button = OnPointerButton;
    l.axis = OnPointerAxis;
    l.frame = OnPointerFrame;
    l.axis_source = OnPointerAxisSource;
    l.axis_stop = OnPointerAxisStop;
    l.axis_discrete = OnPointerAxisDiscrete;
    return l;
  }();
  return listener;
}

// The seat may gain its pointer later (a compositor's virtual one comes with its first event).
void OnSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto* c = static_cast<Connection*>(data);
  if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && c->pointer == nullptr) {
    c->pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(c->pointer, &PointerListener(), c);
  }
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {OnSeatCapabilities, OnSeatName};

void* NativeResource(const char* name, QWindow* window) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr) return nullptr;
  return window != nullptr ? native->nativeResourceForWindow(name, window)
                           : native->nativeResourceForIntegration(name);
}

Connection& Compositor() {
  static Connection connection = [] {
    Connection c;
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return c;
    c.display = static_cast<wl_display*>(NativeResource("wl_display", nullptr));
    if (c.display == nullptr) return c;
    c.queue = wl_display_create_queue(c.display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(c.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), c.queue);
    c.registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(c.registry, &kRegistryListener, &c);
    wl_display_roundtrip_queue(c.display, c.queue);
    if (c.gtkShell != nullptr) gtk_shell1_add_listener(c.gtkShell, &kGtkShellListener, nullptr);
    return c;
  }();
  // Listeners take the connection's final address; the seat's capabilities follow.
  static const bool seatHeard = [] {
    if (connection.seat == nullptr) return false;
    wl_seat_add_listener(connection.seat, &kSeatListener, &connection);
    wl_display_roundtrip_queue(connection.display, connection.queue);
    return true;
  }();
  (void)seatHeard;
  return connection;
}

// Events for our objects are of no interest; dispatching them keeps the queue from growing.
void DropQueuedEvents(const Connection& c) {
  wl_display_dispatch_queue_pending(c.display, c.queue);
}

}  // namespace

const CompositorOffers& Offers() { return Compositor().offers; }

void WatchPointerPresses() { Compositor(); }

std::vector<void*> TakePointerPresses() {
  Connection& c = Compositor();
  if (c.display == nullptr) return {};
  wl_display_dispatch_queue_pending(c.display, c.queue);
  std::vector<void*> pressed(c.pressedOn.begin(), c.pressedOn.end());
  c.pressedOn.clear();
  return pressed;
}

void* SurfaceOf(QWindow* window) {
  return window != nullptr ? NativeResource("surface", window) : nullptr;
}

void MarkModal(QWindow* dialog) {
  Connection& c = Compositor();
  if (dialog == nullptr || (c.gtkShell == nullptr && c.dialogs == nullptr)) return;
  DropQueuedEvents(c);
  if (c.gtkShell != nullptr) {
    auto* surface = static_cast<wl_surface*>(NativeResource("surface", dialog));
    if (surface == nullptr) return;
    gtk_surface1* marked = gtk_shell1_get_gtk_surface(c.gtkShell, surface);
    gtk_surface1_add_listener(marked, &kGtkSurfaceListener, nullptr);
    gtk_surface1_set_modal(marked);
    // Ended with the window's surface, which Qt makes anew each time the window is shown.
    QObject::connect(dialog, &QWindow::visibleChanged, dialog, [marked](bool visible) mutable {
      if (visible || marked == nullptr) return;
      if (gtk_surface1_get_version(marked) >= GTK_SURFACE1_RELEASE_SINCE_VERSION) {
        gtk_surface1_release(marked);
      } else {
        gtk_surface1_destroy(marked);
      }
      marked = nullptr;
    });
  } else {
    auto* toplevel = static_cast<wl_proxy*>(NativeResource("xdg_toplevel", dialog));
    if (toplevel == nullptr) return;
    xdg_dialog_v1* marked =
        xdg_wm_dialog_v1_get_xdg_dialog(c.dialogs, reinterpret_cast<xdg_toplevel*>(toplevel));
    xdg_dialog_v1_set_modal(marked);
    QObject::connect(dialog, &QWindow::visibleChanged, dialog, [marked](bool visible) mutable {
      if (visible || marked == nullptr) return;
      xdg_dialog_v1_destroy(marked);
      marked = nullptr;
    });
  }
  wl_display_flush(c.display);
}

}  // namespace win32::ui::wayland
