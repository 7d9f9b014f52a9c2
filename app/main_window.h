// The one window of the program: its shape, its skin, its messages and its quit codes.
#pragma once

#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/win32.h"
#include "res/resource_ids.h"

// Resources of the program's module.
inline constexpr WORD kSkinBitmapId = IDB_SKIN;
inline constexpr WORD kIconId = IDI_PROGRAM;

// Quit codes: the process exit code.
inline constexpr int kQuitCloseBox = 1;
inline constexpr int kQuitSystemClose = 18;
// WM_COMMAND's Exit command.
inline constexpr WORD kExitCommand = 40002;

class MainWindow {
 public:
  // Centres windowRect on the desktop (rewriting it in place), starts the imaging library,
  // loads the skin and builds the shape. Reports nothing.
  MainWindow(LPCSTR className, LPCSTR title, DWORD style, RECT& windowRect, HINSTANCE instance);
  // Shuts the imaging library down, releases the skin, destroys the window if it still exists.
  virtual ~MainWindow();
  virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // True when a window was created.
  bool Create();
  bool Show();
  // One drop, from the New Size dialog to the last file (the drop batch).
  void HandleDrop(HDROP drop);

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND window = nullptr;
  HINSTANCE instance;
  DWORD style;
  RECT& windowRect;
  LPCSTR className;
  LPCSTR title;
  INT busy = 0;
  HBITMAP skin = nullptr;
  HRGN shape = nullptr;
  GdiplusStartupInput imagingStartupInput{};
  ULONG_PTR imagingToken = 0;

 private:
  void PaintSkin(HWND hwnd);
  bool imagingStarted = false;
  bool shapeTakenByWindow = false;  // once attached, the window frees the shape
};

// The class's window procedure: binds the window to its MainWindow at WM_NCCREATE through the
// user-data slot, then forwards every message to that object.
LRESULT StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A 200 x 200 square with corners rounded to a radius of 10; the caller owns it.
HRGN BuildWindowShape();
