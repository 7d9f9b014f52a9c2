// The "Enter New Size" dialog: width, height and "preserve ratio?", once per drop.
#pragma once

#include "platform/win32/win32.h"
#include "res/resource_ids.h"

inline constexpr WORD kNewSizeDialogId = IDD_NEW_SIZE;
inline constexpr int kWidthBoxId = IDC_WIDTH;
inline constexpr int kHeightBoxId = IDC_HEIGHT;
inline constexpr int kPreserveRatioBoxId = IDC_PRESERVE_RATIO;

// The dialog procedure. lParam of WM_INITDIALOG is the caller's ResizeSettings, which OK fills
// in one go and Cancel leaves alone. Shown with DialogBoxParamA; the result is 1 for OK.
INT_PTR NewSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
