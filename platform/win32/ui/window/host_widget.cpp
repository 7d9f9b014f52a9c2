#include "platform/win32/ui/window/host_widget.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>

#include "platform/win32/ui/drops/drops.h"
#include "platform/win32/ui/gdi/paint.h"
#include "platform/win32/ui/queue/message_queue.h"
#include "platform/win32/ui/window/pointer_buttons.h"
#include "platform/win32/ui/window/window_move.h"
#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

// Mouse message key flags (wParam).
constexpr WPARAM kMkLButton = 0x0001;
constexpr WPARAM kMkRButton = 0x0002;
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;
constexpr WPARAM kMkMButton = 0x0010;
constexpr UINT kWmMButtonDown = 0x0207;
constexpr UINT kWmMButtonUp = 0x0208;
constexpr UINT kWmRButtonDblClk = 0x0206;
constexpr UINT kWmMButtonDblClk = 0x0209;
constexpr UINT kCsDblClks = 0x0008;

WPARAM KeyFlags(const QMouseEvent* event) {
  WPARAM flags = 0;
  if (event->buttons() & Qt::LeftButton) flags |= kMkLButton;
  if (event->buttons() & Qt::RightButton) flags |= kMkRButton;
  if (event->buttons() & Qt::MiddleButton) flags |= kMkMButton;
  if (event->modifiers() & Qt::ShiftModifier) flags |= kMkShift;
  if (event->modifiers() & Qt::ControlModifier) flags |= kMkControl;
  return flags;
}

// Client coordinates, each a signed 16-bit word.
LPARAM PointParam(QPoint p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(p.x())),
                    static_cast<WORD>(static_cast<std::int16_t>(p.y())));
}

UINT ButtonMessage(Qt::MouseButton button, QEvent::Type type, bool doubleClicks) {
  const bool down = type != QEvent::MouseButtonRelease;
  const bool dbl = type == QEvent::MouseButtonDblClick && doubleClicks;
  switch (button) {
    case Qt::LeftButton:
      return dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
      return dbl ? kWmRButtonDblClk : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
      return dbl ? kWmMButtonDblClk : down ? kWmMButtonDown : kWmMButtonUp;
    default:
      return 0;
  }
}

// Virtual-key codes of the keys a window here can care about; 0 for the rest.
WPARAM VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Delete:
      return 0x2E;
    default:
      return 0;
  }
}

// A top-level window is a window to assistive technology (AT-SPI's frame), named by its
// title; Qt takes a plain widget for a client area.
QAccessibleInterface* TopLevelAccessible(const QString&, QObject* object) {
  auto* host = dynamic_cast<HostWidget*>(object);
  if (host == nullptr || !host->isWindow()) return nullptr;
  return new QAccessibleWidget(host, QAccessible::Window);
}

}  // namespace

bool ShapesWindows() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

HostWidget::HostWidget(HWND hwnd) : hwnd_(hwnd) {
  [[maybe_unused]] static const bool accessible = [] {
    QAccessible::installFactory(TopLevelAccessible);
    return true;
  }();
  // The window procedure paints every pixel it wants; Qt must not fill in behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Wayland has no window shapes: there a region only shapes the input. The window gets an
  // alpha channel instead, cleared to transparent before each paint, so that what the region
  // leaves out shows the desktop behind it rather than the back buffer's white.
  if (!ShapesWindows()) setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void HostWidget::paintEvent(QPaintEvent* event) {
  if (hwnd_ != nullptr) ServePaint(hwnd_, event);
}

bool HostWidget::InsideShape(QPoint point) const {
  return mask().isEmpty() || mask().contains(point);
}

void HostWidget::PostMouse(UINT message, QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (message == 0 || !InsideShape(point)) return;
  const LPARAM lParam = PointParam(point);
  if (message == WM_MOUSEMOVE) {
    PostMouseMove(hwnd_, KeyFlags(event), lParam);
  } else {
    PostToQueue(MSG{hwnd_, message, KeyFlags(event), lParam, 0, {}});
  }
}

void HostWidget::mousePressEvent(QMouseEvent* event) {
  NotePointerButton(event);
  if (hwnd_ == nullptr || FollowMove(hwnd_, event)) return;
  PostMouse(ButtonMessage(event->button(), event->type(), false), event);
}

void HostWidget::mouseReleaseEvent(QMouseEvent* event) {
  NotePointerButton(event);
  if (hwnd_ == nullptr || FollowMove(hwnd_, event)) return;
  PostMouse(ButtonMessage(event->button(), event->type(), false), event);
}

void HostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  NotePointerButton(event);
  if (hwnd_ == nullptr || FollowMove(hwnd_, event)) return;
  // Without the class's double-click style the second press is a press like the first.
  const Window* window = Lookup(hwnd_);
  const bool doubleClicks =
      window != nullptr && window->windowClass && (window->windowClass->style & kCsDblClks);
  PostMouse(ButtonMessage(event->button(), event->type(), doubleClicks), event);
}

void HostWidget::mouseMoveEvent(QMouseEvent* event) {
  if (hwnd_ == nullptr || FollowMove(hwnd_, event)) return;
  PostMouse(WM_MOUSEMOVE, event);
}

void HostWidget::keyPressEvent(QKeyEvent* event) {
  const WPARAM key = VirtualKey(event->key());
  if (hwnd_ == nullptr || key == 0) return;
  const LPARAM flags = 1 | (event->isAutoRepeat() ? LPARAM{1} << 30 : 0);  // repeat count 1
  PostToQueue(MSG{hwnd_, WM_KEYDOWN, key, flags, 0, {}});
}

void HostWidget::keyReleaseEvent(QKeyEvent* event) {
  const WPARAM key = VirtualKey(event->key());
  if (hwnd_ == nullptr || key == 0 || event->isAutoRepeat()) return;
  PostToQueue(MSG{hwnd_, WM_KEYUP, key, 1 | LPARAM{3} << 30, 0, {}});
}

void HostWidget::closeEvent(QCloseEvent* event) {
  // The window decides through WM_CLOSE (by default it destroys itself); Qt closes nothing.
  event->ignore();
  if (hwnd_ != nullptr && isEnabled()) PostToQueue(MSG{hwnd_, WM_CLOSE, 0, 0, 0, {}});
}

void HostWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (hwnd_ != nullptr && !LocalPathsOf(event->mimeData()).empty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void HostWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (hwnd_ != nullptr && InsideShape(event->position().toPoint())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void HostWidget::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = LocalPathsOf(event->mimeData());
  if (hwnd_ == nullptr || paths.empty() || !InsideShape(event->position().toPoint())) {
    event->ignore();
    return;
  }
  HDROP drop = NewDrop(std::move(paths));
  PostToQueue(MSG{hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, 0, {}});
  event->acceptProposedAction();
}

}  // namespace win32::ui
