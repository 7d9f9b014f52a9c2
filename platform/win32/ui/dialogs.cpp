// Placeholder until the dialog builder lands: no dialog can be made.
#include "platform/win32/win32.h"

// -1 is how Win32 reports that no dialog was made; the dialog procedure is not called.
INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }
BOOL EndDialog(HWND, INT_PTR) { return FALSE; }
HWND GetDlgItem(HWND, int) { return nullptr; }
UINT GetDlgItemTextA(HWND, int, LPSTR buffer, int bufferSize) {
  // Leaves the caller an empty string rather than whatever the buffer held.
  if (buffer != nullptr && bufferSize > 0) buffer[0] = '\0';
  return 0;
}
BOOL SetDlgItemTextA(HWND, int, LPCSTR) { return FALSE; }
HWND SetFocus(HWND) { return nullptr; }
HWND GetFocus() { return nullptr; }

#include <functional>

#include "platform/win32/win32_testing.h"

namespace win32::testing {
// The callback is dropped without being called.
void RunWhenNextDialogIsUpForTesting(std::function<void(HWND)>) {}
}  // namespace win32::testing
