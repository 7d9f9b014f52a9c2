/*
 * Asks for the new size and writes the answer into the caller's ResizeSettings. WM_INITDIALOG
 * keeps the settings pointer in the dialog's user-data slot, where OK finds it again; the settings
 * must therefore live until the dialog ends. Cancel closes the dialog without touching them.
 */
#include "app/new_size_dialog.h"

#include "app/box_text_number.h"
#include "resize/resize_settings.h"

namespace {

// A box is read into this many bytes, the terminator included: longer texts are cut.
constexpr int kBoxTextBuffer = 100;

void InitDialog(HWND dialog, LPARAM settings) {
  SetWindowLongA(dialog, GWL_USERDATA, settings);
  SendMessageA(GetDlgItem(dialog, kPreserveRatioBoxId), BM_SETCHECK, BST_CHECKED, 0);
  SetDlgItemTextA(dialog, kWidthBoxId, "800");
  SetDlgItemTextA(dialog, kHeightBoxId, "800");
  SetFocus(GetDlgItem(dialog, kWidthBoxId));
}

void ConfirmDialog(HWND dialog, WPARAM wParam) {
  auto* settings = reinterpret_cast<ResizeSettings*>(GetWindowLongA(dialog, GWL_USERDATA));
  char buffer[kBoxTextBuffer];
  // An empty box gives 0, and negative numbers pass through: no range is checked here.
  GetDlgItemTextA(dialog, kWidthBoxId, buffer, kBoxTextBuffer);
  settings->width = BoxTextToNumber(buffer);
  GetDlgItemTextA(dialog, kHeightBoxId, buffer, kBoxTextBuffer);
  settings->height = BoxTextToNumber(buffer);
  const LRESULT check = SendMessageA(GetDlgItem(dialog, kPreserveRatioBoxId), BM_GETCHECK, 0, 0);
  settings->preserveRatio = check == static_cast<LRESULT>(BST_CHECKED) ? 1 : 0;
  // A button click carries BN_CLICKED, which is 0, in the high word of wParam, so OK ends the
  // dialog with exactly IDOK, 1.
  EndDialog(dialog, static_cast<INT_PTR>(wParam));
}

}  // namespace

INT_PTR NewSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog, lParam);
      return FALSE;  // the focus stays in the Width box
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          ConfirmDialog(dialog, wParam);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, static_cast<INT_PTR>(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
