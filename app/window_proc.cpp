// The main window's messages: skin painting, the close box, window drags, drops, quit codes.
#include "app/main_window.h"

namespace {

// The close glyph's hot spot, in client coordinates: x 176-194, y 6-19.
bool InCloseBox(int x, int y) { return 175 < x && x < 195 && 5 < y && y < 20; }

}  // namespace

LRESULT MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(kQuitSystemClose);
      return 0;
    case WM_PAINT:
      // While a drop is handled the paint is turned away unvalidated, so it comes back once
      // the batch is over.
      if (busy) return 0;
      PaintSkin(hwnd);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kExitCommand) PostQuitMessage(kQuitSystemClose);
      return 0;
    case WM_LBUTTONDOWN:
      if (InCloseBox(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
        PostQuitMessage(kQuitCloseBox);
      } else {
        SendMessageA(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      }
      return 0;
    case WM_DROPFILES:
      HandleDrop(reinterpret_cast<HDROP>(wParam));
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void MainWindow::PaintSkin(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, skin);
  BITMAP bitmap{};
  GetObjectA(skin, sizeof(BITMAP), &bitmap);
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  StretchBlt(dc, client.left, client.top, client.right, client.bottom, memory, 0, 0, bitmap.bmWidth,
             bitmap.bmHeight, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  EndPaint(hwnd, &paint);
}
