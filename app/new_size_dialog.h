// The "Enter New Size" dialog: width, height and "preserve ratio?", once per drop.
#pragma once

#include "platform/win32/win32.h"

inline constexpr WORD kNewSizeDialogId = 104;
inline constexpr int kWidthBoxId = 1001;
inline constexpr int kHeightBoxId = 1002;
inline constexpr int kPreserveRatioBoxId = 1003;

// The dialog procedure. lParam of WM_INITDIALOG is the caller's ResizeSettings, which OK fills
// in one go and Cancel leaves alone. Shown with DialogBoxParamA; the result is 1 for OK.
INT_PTR NewSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
