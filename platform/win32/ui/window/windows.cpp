// Window classes, window creation and destruction, styles, window longs and geometry.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <climits>

#include "platform/win32/ui/gdi/gdi_objects.h"
#include "platform/win32/ui/gdi/paint.h"
#include "platform/win32/ui/queue/message_queue.h"
#include "platform/win32/ui/resources/resources.h"
#include "platform/win32/ui/window/desktop.h"
#include "platform/win32/ui/window/host_widget.h"
#include "platform/win32/ui/window/window_move.h"
#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

// The desktop is no window of ours: a fixed handle that only its geometry answers to.
HWND const kDesktop = reinterpret_cast<HWND>(UINT_PTR{0x8});
constexpr int kCwUseDefault = INT_MIN;
// UpdateWindow waits this long at most for a new window to be exposed.
constexpr int kExposeWaitMs = 2000;

// The window procedure reads this through its own MINMAXINFO, so the order of the five points must
// stay the platform's.
struct MinMaxInfo {  // what WM_GETMINMAXINFO points at
  POINT reserved, maxSize, maxPosition, minTrackSize, maxTrackSize;
};

// Either style is enough: a window with WS_THICKFRAME alone still gets the window manager's frame.
bool WantsFrame(DWORD style) { return (style & (WS_CAPTION | WS_THICKFRAME)) != 0; }

// Brings the widget in line with window->style: its frame, whether it can be resized, and whether
// it is enabled. Called at creation and again whenever GWL_STYLE is set.
void ApplyStyle(Window* window) {
  if (window->kind != WindowKind::kTopLevel || window->widget == nullptr) return;
  QWidget* widget = window->widget;
  const Qt::WindowFlags flags = WantsFrame(window->style)
                                    ? Qt::WindowFlags(Qt::Window)
                                    : Qt::WindowFlags(Qt::Window | Qt::FramelessWindowHint);
  if (widget->windowFlags() != flags) {
    // Changing flags hides a Qt window and may forget where it was.
    // The window's outer top-left stays where it was.
    const bool visible = widget->isVisible();
    const QPoint position = widget->pos();
    const QSize size = widget->size();
    widget->setWindowFlags(flags);
    if (flags & Qt::FramelessWindowHint) {
      // pos() counts the frame and size() does not, so the client area keeps its size and moves to
      // the old outer corner. A 300x200 client in a frame at (100, 100) ends up as a bare 300x200
      // window at (100, 100).
      widget->setGeometry(QRect(position, size));
    } else {
      widget->move(position);
    }
    // Only a window that was on screen comes back; one still waiting is left to ShowNow.
    if (visible) widget->show();
  }
  // Without a sizing border the user cannot resize the window: say so, so that a tiling
  // compositor floats it at its own size instead of fitting it to a tile.
  if (window->style & WS_THICKFRAME) {
    // Lifts the limits that setFixedSize set under an earlier style without WS_THICKFRAME.
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    // Fixes the size the widget has now, so a new window must be resized before its style is
    // applied.
    widget->setFixedSize(widget->size());
  }
  // Qt gives a disabled widget no mouse or key input, and HostWidget::closeEvent posts no WM_CLOSE
  // for one.
  widget->setEnabled((window->style & WS_DISABLED) == 0);
}

// Clears the pending mark first, so a window shown early is not shown again by the timer. One
// already visible keeps its invalid region as it is.
void ShowNow(Window* window) {
  window->showPending = false;
  if (window->widget == nullptr || window->widget->isVisible()) return;
  window->widget->show();
  // A window that appears has all of itself to paint.
  window->invalid = QRegion(window->widget->rect());
}

// A RECT's right and bottom lie just outside it, while QRect::right() lies inside: x 10 and width
// 100 give right 110, not 109.
RECT RectOf(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// The widget may outlive the record on the retired list, so it is cut off from the handle here.
// The region belongs to the window and is freed with it.
void DestroyTopLevelParts(Window* window) {
  if (auto* host = dynamic_cast<HostWidget*>(window->widget)) host->Detach();
  if (window->region != nullptr) {
    static_cast<Region*>(window->region)->owner = nullptr;
    FreeObject(window->region);
    window->region = nullptr;
  }
}

}  // namespace

// Goes through a copy of the handles and looks each one up again, because showing a window can run
// code that creates or destroys others.
void ShowPendingWindows() {
  for (HWND hwnd : AllWindows()) {
    if (Window* window = Lookup(hwnd); window && window->showPending) ShowNow(window);
  }
}

}  // namespace win32::ui

using namespace win32::ui;

// Returns the new class's atom, or 0 for a missing or atom-form name, a missing procedure, or a
// name already registered in any case.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  // cbSize is not checked: callers fill in the record size of the platform they were written
  // for.
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpfnWndProc == nullptr ||
      FindClass(windowClass->lpszClassName) != nullptr) {
    return 0;
  }
  WindowClass entry;
  entry.name = windowClass->lpszClassName;
  entry.style = windowClass->style;
  entry.proc = windowClass->lpfnWndProc;
  entry.instance = windowClass->hInstance;
  // The small icon serves only when the class has no large one.
  entry.icon = windowClass->hIcon != nullptr ? windowClass->hIcon : windowClass->hIconSm;
  entry.cursor = windowClass->hCursor;
  entry.background = windowClass->hbrBackground;
  return AddClass(std::move(entry));
}

// Registers the record, builds and styles the widget, then runs the creation messages in order:
// WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE. The procedure may refuse or destroy the
// window on the way, so the handle is looked up again between steps.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  const WindowClass* windowClass = FindClass(className);
  if (windowClass == nullptr || (style & WS_CHILD) != 0) return nullptr;  // no child windows
  if (parent != nullptr && Lookup(parent) == nullptr) return nullptr;

  auto record = std::make_unique<Window>();
  record->kind = WindowKind::kTopLevel;
  record->windowClass = windowClass;
  record->proc = windowClass->proc;
  // WS_VISIBLE is held back until creation has succeeded; the procedure still sees it in the
  // CREATESTRUCTA.
  record->style = style & ~WS_VISIBLE;
  record->exStyle = exStyle;
  record->parent = parent;
  // The record comes first because HostWidget needs the handle it is given here.
  Window* window = AddWindow(std::move(record));
  const HWND hwnd = window->handle;

  auto widget = std::make_unique<HostWidget>(hwnd);
  BindWidget(window, widget.get());
  window->ownedWidget = std::move(widget);
  QWidget* w = window->widget;
  // The size asked for is the client area; a frame, where there is one, is the window
  // manager's, around it.
  w->resize(std::max(width == kCwUseDefault ? 0 : width, 1),
            std::max(height == kCwUseDefault ? 0 : height, 1));
  // With a default x the position is left open and y is ignored; a default y alone becomes 0, so x
  // 200 gives (200, 0).
  if (x != kCwUseDefault) w->move(x, y == kCwUseDefault ? 0 : y);
  // Icons and cursors share one handle type; a handle of the wrong kind is passed over.
  if (const HICON__* icon = IconObject(windowClass->icon); icon && !icon->cursor) {
    w->setWindowIcon(icon->icon);
  }
  if (const HICON__* cursor = IconObject(windowClass->cursor); cursor && cursor->cursor) {
    w->setCursor(*cursor->cursor);
  }
  ApplyStyle(window);

  MinMaxInfo limits{};
  // This comes before WM_NCCREATE, so a procedure that stores its object there has no user data
  // yet.
  Deliver(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The fields follow the platform's order, with height before width and y before x. Sizes and
  // positions go in as the caller gave them, defaults included.
  CREATESTRUCTA create{
      param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
      windowName, className, exStyle};
  // A refusal here ends with WM_NCDESTROY alone, without WM_DESTROY. The lookups cover a procedure
  // that has already destroyed the window itself.
  if (Deliver(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
    if (Lookup(hwnd) != nullptr) {
      Deliver(hwnd, WM_NCDESTROY, 0, 0);
      if (Window* failed = Lookup(hwnd)) DestroyTopLevelParts(failed);
      RemoveWindow(hwnd);
    }
    return nullptr;
  }
  // WM_CREATE refuses with -1, not 0, and then the window goes through the full DestroyWindow.
  if (Deliver(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  window = Lookup(hwnd);
  if (window == nullptr) return nullptr;  // destroyed while being created
  // Client width in the low word, height in the high word: 640x480 gives 0x01E00280.
  Deliver(hwnd, WM_SIZE, 0,
          MAKELPARAM(static_cast<WORD>(w->width()), static_cast<WORD>(w->height())));
  if ((style & WS_VISIBLE) != 0 && Lookup(hwnd) != nullptr) {
    window->style |= WS_VISIBLE;
    window->showPending = true;
    // Shown once control is back in an event loop, or at the next ShowWindow or UpdateWindow.
    QTimer::singleShot(0, [] { ShowPendingWindows(); });
  }
  return hwnd;
}

LONG_PTR GetWindowLongA(HWND hwnd, int index) {
  const Window* window = Lookup(hwnd);
  if (window == nullptr) return 0;
  switch (index) {
    case GWL_STYLE:
      // A 32-bit value, sign-extended as the platform's LONG is.
      return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(window->exStyle);
    case GWL_USERDATA:
      return window->userData;
    default:
      return 0;
  }
}

// Returns the previous value, or 0 for an unknown handle or index, so a 0 alone does not tell
// failure from an old value of 0. Only GWL_STYLE changes the widget; the other values are just
// stored.
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
  Window* window = Lookup(hwnd);
  if (window == nullptr) return 0;
  LONG_PTR previous = 0;
  switch (index) {
    case GWL_STYLE:
      previous = static_cast<LONG>(window->style);
      // Visibility follows ShowWindow, not this bit.
      window->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (window->style & WS_VISIBLE);
      ApplyStyle(window);
      return previous;
    case GWL_EXSTYLE:
      previous = static_cast<LONG>(window->exStyle);
      window->exStyle = static_cast<DWORD>(value);
      return previous;
    case GWL_USERDATA:
      previous = window->userData;
      window->userData = value;
      return previous;
    default:
      return 0;
  }
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Lookup(hwnd);
  if (window == nullptr) return 0;
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (create != nullptr && create->lpszName != nullptr) {
        window->text = create->lpszName;
        if (window->widget) window->widget->setWindowTitle(QString::fromUtf8(window->text));
      }
      // CreateWindowExA gives up on a 0 here, so a procedure that handles WM_NCCREATE itself must
      // also return nonzero.
      return TRUE;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char*>(lParam);
      // A null text clears the title.
      window->text = text != nullptr ? text : "";
      if (window->widget) window->widget->setWindowTitle(QString::fromUtf8(window->text));
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return EraseWithClassBrush(hwnd, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      // Lets a window without a frame be dragged by its own drawn caption. Where the layer runs
      // the move itself, this returns only once the move ends, and the window may be gone by then.
      if (wParam == HTCAPTION) MoveWindowWithPointer(hwnd);
      return 0;
    default:
      return 0;
  }
}

// Returns whether the window was visible before, going by the style bit: a window created with
// WS_VISIBLE and still waiting to appear counts as visible. Every command but SW_HIDE simply shows
// it.
BOOL ShowWindow(HWND hwnd, int command) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->widget == nullptr) return FALSE;
  const BOOL wasVisible = (window->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
  if (command == SW_HIDE) {
    // Otherwise the timer set at creation would bring the window back.
    window->showPending = false;
    window->widget->hide();
    window->style &= ~WS_VISIBLE;
  } else {
    window->style |= WS_VISIBLE;
    ShowNow(window);
  }
  return wasVisible;
}

// Paints what is invalid before returning, and shows a pending window first. With nothing to
// paint, or a hidden window, it succeeds without doing anything.
BOOL UpdateWindow(HWND hwnd) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->widget == nullptr) return FALSE;
  if (window->showPending) ShowNow(window);
  if (!window->widget->isVisible() || window->invalid.isEmpty()) return TRUE;
  QWindow* handle = window->widget->windowHandle();
  if (handle != nullptr && !handle->isExposed()) {
    // A window that was just shown paints once it is exposed; wait for that paint.
    const int served = window->paintsServed;
    QElapsedTimer waited;
    waited.start();
    QTimer tick;
    tick.start(50);  // wakes the wait so that the time limit is looked at
    QEventLoop loop;
    while (waited.elapsed() < kExposeWaitMs) {
      // Any round of events may destroy the window, so the record is fetched anew each time; a
      // changed paint count means the awaited paint has been served.
      window = Lookup(hwnd);
      if (window == nullptr || window->paintsServed != served) return TRUE;
      // User input stays queued meanwhile, so no click or key is handled in the middle of the
      // caller's UpdateWindow.
      loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    }
    window = Lookup(hwnd);
    if (window == nullptr) return TRUE;
  }
  // Reached when the window is exposed already, has no native handle, or the wait ran out.
  window->widget->repaint(window->invalid);
  return TRUE;
}

// Hides the window, sends WM_DESTROY while its children still exist, destroys them, then sends
// WM_NCDESTROY and drops the record. The destroying mark makes a nested call from one of those
// messages return FALSE.
BOOL DestroyWindow(HWND hwnd) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->destroying) return FALSE;
  window->destroying = true;
  window->showPending = false;
  if (window->kind != WindowKind::kControl && window->widget) window->widget->hide();
  Deliver(hwnd, WM_DESTROY, 0, 0);
  window = Lookup(hwnd);
  // Works on a copy, since each child erases itself from its parent's list as it goes.
  for (HWND child : std::vector<HWND>(window->children)) DestroyWindow(child);
  // The handle still resolves here, so the procedure can read its user data one last time to free
  // it.
  Deliver(hwnd, WM_NCDESTROY, 0, 0);
  window = Lookup(hwnd);
  EndActivePaint(hwnd);
  DestroyTopLevelParts(window);
  if (Window* parent = Lookup(window->parent)) {
    std::erase(parent->children, hwnd);
  }
  DiscardMessagesFor(hwnd);
  // This may be running inside one of the widget's own event handlers, so the widget is retired
  // rather than deleted outright.
  RemoveWindow(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return hwnd == kDesktop || Lookup(hwnd) != nullptr ? TRUE : FALSE; }

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return FALSE;
  if (hwnd == kDesktop) {
    // Only the size counts: a desktop set to {100, 50, 1100, 850} gives {0, 0, 1000, 800}.
    const RECT desk = DesktopRect();
    *rect = RECT{0, 0, desk.right - desk.left, desk.bottom - desk.top};
    return TRUE;
  }
  const Window* window = Lookup(hwnd);
  if (window == nullptr || window->widget == nullptr) return FALSE;
  *rect = RECT{0, 0, window->widget->width(), window->widget->height()};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return FALSE;
  if (hwnd == kDesktop) {
    *rect = DesktopRect();
    return TRUE;
  }
  const Window* window = Lookup(hwnd);
  if (window == nullptr || window->widget == nullptr) return FALSE;
  const QWidget* widget = window->widget;
  // Screen coordinates in each case: a framed window includes its frame, a frameless one is its
  // geometry, and a control inside a dialog is mapped from its own origin.
  if (widget->isWindow() && !(widget->windowFlags() & Qt::FramelessWindowHint)) {
    *rect = RectOf(widget->frameGeometry());
  } else if (widget->isWindow()) {
    *rect = RectOf(widget->geometry());
  } else {
    *rect = RectOf(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
  }
  return TRUE;
}

// The value lies below 0x10000, where window handles start, so it can never match a window's.
HWND GetDesktopWindow() { return kDesktop; }
