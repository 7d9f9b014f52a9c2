/*
 * Centres, creates, shapes and takes down the program's window. The constructor prepares the
 * rectangle, skin and shape; Create makes the window from them, and Show needs the handle Create
 * stored. Messages enter through StaticWindowProc, which finds the object in the window's
 * user-data slot, so the object must outlive its window.
 */
#include "app/main_window.h"

#include "imaging/imaging_library.h"

MainWindow::MainWindow(LPCSTR className, LPCSTR title, DWORD style, RECT& windowRect,
                       HINSTANCE instance)
    : instance(instance), style(style), windowRect(windowRect), className(className), title(title) {
  RECT desk{};
  GetWindowRect(GetDesktopWindow(), &desk);
  // Each edge is halved on its own, truncating toward zero; the desktop's own origin is not
  // added back.
  const LONG w = windowRect.right - windowRect.left;
  const LONG h = windowRect.bottom - windowRect.top;
  const LONG dw = desk.right - desk.left;
  const LONG dh = desk.bottom - desk.top;
  // A 200 x 200 window on a 1920 x 1080 desktop gets left 860, right 1060, top 440 and bottom 640.
  // The member refers to the same RECT, so Create reads these values.
  windowRect.left = (dw - w) / 2;
  windowRect.right = (dw + w) / 2;
  windowRect.top = (dh - h) / 2;
  windowRect.bottom = (dh + h) / 2;

  imagingStarted = StartImaging(imagingStartupInput, imagingToken);
  skin = LoadBitmapA(instance, MAKEINTRESOURCEA(kSkinBitmapId));
  busy = 0;
  shape = BuildWindowShape();
}

MainWindow::~MainWindow() {
  ShutdownImaging(imagingStarted, imagingToken);
  DeleteObject(skin);
  if (!shapeTakenByWindow) DeleteObject(shape);
  // DefWindowProcA destroys the window on WM_CLOSE, so the handle may be stale by now.
  // DestroyWindow sends WM_DESTROY to this object before it returns.
  if (window != nullptr && IsWindow(window)) {
    SetWindowRgn(window, nullptr, TRUE);
    DestroyWindow(window);
  }
  window = nullptr;
}

HRGN BuildWindowShape() {
  HRGN shape = CreateEllipticRgn(0, 0, 20, 20);
  const auto add = [shape](HRGN part) {
    CombineRgn(shape, shape, part, RGN_OR);
    DeleteObject(part);
  };
  add(CreateEllipticRgn(180, 0, 200, 20));
  add(CreateEllipticRgn(0, 180, 20, 200));
  add(CreateEllipticRgn(180, 180, 200, 200));
  // The two bars form a cross that fills everything but the corners, which the four circles round
  // off.
  add(CreateRectRgn(10, 0, 190, 200));
  add(CreateRectRgn(0, 10, 200, 190));
  return shape;
}

bool MainWindow::Create() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(WNDCLASSEXA);
  windowClass.style = 0;  // no double-click style: a double click is two presses
  windowClass.lpfnWndProc = StaticWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = className;
  windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
  RegisterClassExA(&windowClass);

  window = CreateWindowExA(0, className, title, style, windowRect.left, windowRect.top,
                           windowRect.right - windowRect.left, windowRect.bottom - windowRect.top,
                           nullptr, nullptr, instance, this);

  // No caption and no frame: the client area is the whole window.
  const LONG_PTR frameless = GetWindowLongA(window, GWL_STYLE) & 0xFF3BFFFF;
  // The mask clears 0x00C40000, the WS_CAPTION and WS_THICKFRAME bits, and keeps the rest of the
  // style.
  SetWindowLongA(window, GWL_STYLE, frameless);
  DragAcceptFiles(window, TRUE);
  // This fails for a null window, so the flag stays false and the destructor frees the shape.
  shapeTakenByWindow = SetWindowRgn(window, shape, TRUE) != 0;
  return window != nullptr;
}

bool MainWindow::Show() {
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return true;
}

LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongA(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* object = reinterpret_cast<MainWindow*>(GetWindowLongA(hwnd, GWL_USERDATA));
  // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find an empty slot and get
  // the default handling.
  if (object != nullptr) return object->WindowProc(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}
