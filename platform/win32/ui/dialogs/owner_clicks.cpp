#include "platform/win32/ui/dialogs/owner_clicks.h"

#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win32/ui/wayland/compositor_protocols.h"

namespace win32::ui {
namespace {

// A press counts for the focus change it brought about: the window system reports the two
// within moments of each other, in either order.
constexpr qint64 kClickLifetimeMs = 1000;

struct Press {
  QPointer<QWindow> window;  // Qt's events
  WId nativeWindow = 0;      // X11's
  QElapsedTimer since;
};

std::vector<Press>& Presses() {
  static std::vector<Press> presses;
  return presses;
}

void Record(QWindow* window, WId nativeWindow) {
  Press press{window, nativeWindow, {}};
  press.since.start();
  Presses().push_back(press);
}

// XInput 2's press (XI_ButtonPress), in which Qt takes the pointer's events: a generic event
// whose window lies as in every XI2 device event.
constexpr uint16_t kXiButtonPress = 4;
struct XiDeviceEvent {
  uint8_t responseType;
  uint8_t extension;
  uint16_t sequence;
  uint32_t length;
  uint16_t eventType;
  uint16_t deviceId;
  uint32_t time;
  uint32_t detail;
  uint32_t root;
  uint32_t event;
};

// The X server reports a press on a blocked window as on any other.
class XcbPresses : public QAbstractNativeEventFilter {
 public:
  XcbPresses() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* connection =
        native != nullptr
            ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"))
            : nullptr;
    if (connection == nullptr) return;
    static constexpr char kName[] = "XInputExtension";
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr);
    if (reply != nullptr && reply->present) xinputOpcode_ = reply->major_opcode;
    std::free(reply);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7F;
    if (type == XCB_BUTTON_PRESS) {
      Record(nullptr, reinterpret_cast<const xcb_button_press_event_t*>(event)->event);
    } else if (type == XCB_GE_GENERIC && xinputOpcode_ >= 0) {
      const auto* xi = static_cast<const XiDeviceEvent*>(message);
      if (xi->extension == xinputOpcode_ && xi->eventType == kXiButtonPress) {
        Record(nullptr, xi->event);
      }
    }
    return false;
  }

 private:
  int xinputOpcode_ = -1;
};

// Presses Qt does deliver: on a window no dialog blocks, and those a test sends to a widget.
class QtPresses : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) {
      Record(widget->window()->windowHandle(), 0);
    } else if (auto* window = qobject_cast<QWindow*>(receiver)) {
      Record(window, 0);
    }
    return false;
  }
};

}  // namespace

void WatchOwnerClicks() {
  static bool watching = false;
  if (watching || qGuiApp == nullptr) return;
  watching = true;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    static XcbPresses xcbPresses;
    qGuiApp->installNativeEventFilter(&xcbPresses);
  }
  wayland::WatchPointerPresses();
  qGuiApp->installEventFilter(new QtPresses(qGuiApp));
}

bool TakeClickOn(QWindow* window) {
  void* surface = wayland::SurfaceOf(window);
  bool pressed = false;
  for (void* on : wayland::TakePointerPresses()) pressed = pressed || (surface && on == surface);
  const WId native = window != nullptr && window->handle() != nullptr ? window->winId() : 0;
  for (const Press& press : Presses()) {
    if (press.since.elapsed() > kClickLifetimeMs || window == nullptr) continue;
    pressed = pressed || press.window == window || (native != 0 && press.nativeWindow == native);
  }
  Presses().clear();
  return pressed;
}

}  // namespace win32::ui
