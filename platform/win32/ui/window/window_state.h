// The layer's record of every window: handles, classes, and what each window carries.
#pragma once

#include <QRegion>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/ui/gdi/last_frame.h"
#include "platform/win32/win32.h"

class QPaintEvent;
class QWidget;

namespace win32::ui {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

enum class WindowKind { kTopLevel, kDialog, kControl };

struct Window {
  HWND handle = nullptr;
  WindowKind kind = WindowKind::kTopLevel;
  const WindowClass* windowClass = nullptr;  // top-level windows only
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  std::string text;
  QWidget* widget = nullptr;
  // Top-level windows and dialogs own their widget; a control's belongs to its dialog's.
  std::unique_ptr<QWidget> ownedWidget;
  HRGN region = nullptr;  // owned from SetWindowRgn on
  HWND parent = nullptr;
  std::vector<HWND> children;
  int controlId = 0;
  bool destroying = false;
  // WS_VISIBLE at creation: shown once the caller is done setting the window up, so that a
  // frame removed right after creation never flashes on screen.
  bool showPending = false;

  // Painting: the Qt paint event being served, and what was turned away or invalidated.
  QPaintEvent* activePaint = nullptr;
  HDC paintDc = nullptr;
  bool paintBegun = false;
  int paintsServed = 0;
  QRegion turnedAway;
  QRegion invalid;
  LastFrame lastFrame;
  QRegion paintHeld;  // paint requests that came while the thread was waiting

  // Dialogs.
  DLGPROC dialogProc = nullptr;
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;
};

// The live window of a handle, or null for an unknown or destroyed one.
Window* Lookup(HWND hwnd);
// Takes the record and gives it a handle that is never reused.
Window* AddWindow(std::unique_ptr<Window> window);
// Drops the record: the handle is invalid from here on; the widget is retired.
void RemoveWindow(HWND hwnd);
void BindWidget(Window* window, QWidget* widget);
HWND HandleOfWidget(const QWidget* widget);
std::vector<HWND> AllWindows();

const WindowClass* FindClass(LPCSTR nameOrAtom);
ATOM AddClass(WindowClass windowClass);

// Sends a message straight to the window's procedure; 0 for an invalid handle.
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Widgets must not be deleted while Qt is inside one of their event handlers, so a window
// destroyed from there keeps its (hidden) widget until the layer is back at a safe point.
class QtCallout {
 public:
  QtCallout();
  ~QtCallout();
  QtCallout(const QtCallout&) = delete;
  QtCallout& operator=(const QtCallout&) = delete;
};
void RetireWidget(std::unique_ptr<QWidget> widget);
// Deletes retired widgets when no Qt handler of the layer is running.
void DeleteRetiredWidgets();

}  // namespace win32::ui
