/*
 * Asks the X server, over Qt's connection, for the running window manager's name. The lookup goes
 * from the root window to the check window and then to that window's name, and a failed step gives
 * an empty string. The first call has to come after QGuiApplication exists, because an empty
 * result is cached for the whole process too.
 */
#include "platform/win32/ui/x11/window_manager.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace win32::ui::x11 {
namespace {

// xcb hands the caller malloc'ed replies, so they need free, not delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The 1 means look up only: a name nobody has interned gives XCB_ATOM_NONE instead of a new atom.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr));
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window a property of `window` names, or none.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name) {
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_WINDOW, 0, 1), nullptr));
  // A missing property still gets a reply, with type none and no value, so a null check alone
  // would not make the read valid.
  if (reply == nullptr || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) < 4) {
    return XCB_WINDOW_NONE;
  }
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

QString ReadName() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return {};
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  const xcb_window_t wm = WindowProperty(connection, screen->root, check);
  // A stale property names a window that is gone, or another client's: the check window
  // names itself.
  if (wm == XCB_WINDOW_NONE || WindowProperty(connection, wm, check) != wm) return {};
  // The length counts 4-byte units, so 256 fetches at most 1024 bytes.
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, wm, Atom(connection, "_NET_WM_NAME"),
                                              Atom(connection, "UTF8_STRING"), 0, 256),
                             nullptr));
  if (reply == nullptr || reply->format != 8) return {};
  // The value carries no terminating zero, hence the explicit length.
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

}  // namespace

const QString& WindowManagerName() {
  static const QString name = ReadName();
  return name;
}

}  // namespace win32::ui::x11
