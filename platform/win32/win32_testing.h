// Hooks for in-process tests of the window layer and of the code written against it. The
// program itself never includes this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

class QWidget;

namespace win32::testing {

// GetWindowRect(GetDesktopWindow()) reports this rectangle until it is cleared.
void SetDesktopRectForTesting(RECT rect);
void ClearDesktopRectForTesting();

// The Qt widget behind a window, a dialog or a dialog control; null for an invalid handle.
// Windows created visible are shown first, as they would be once an event loop ran.
QWidget* WidgetForTesting(HWND hwnd);
// The window (or control) a widget stands for; null if none.
HWND HandleForTesting(const QWidget* widget);

// A bitmap made from a packed DIB (BITMAPINFOHEADER, colour table, rows), decoded as
// LoadBitmapA decodes bitmap resources; null where LoadBitmapA would fail.
HBITMAP CreateBitmapFromDibForTesting(const std::vector<unsigned char>& packedDib);
// The colour of one pixel of a bitmap, as 0xRRGGBB; -1 outside it or for no bitmap.
long BitmapPixelForTesting(HBITMAP bitmap, int x, int y);

// Whether a GDI object handed out by the layer still exists (stock objects always do).
bool IsGdiObjectLiveForTesting(HGDIOBJ object);

// A drop as a WM_DROPFILES would carry it; release it with DragFinish.
HDROP CreateDropForTesting(std::vector<std::string> paths);
// True once DragFinish has released the drop (or for a handle that never was a drop).
bool IsDropFinishedForTesting(HDROP drop);

// The message queue without blocking: takes (or, with remove false, only looks at) the next
// message, WM_QUIT included once the queue is otherwise empty. False when there is none.
bool PeekMessageForTesting(MSG* msg, bool remove);
// Empties the queue (releasing the drops that queued WM_DROPFILES carry) and forgets a
// pending quit request, so that one test's leftovers do not reach the next.
void DiscardMessagesForTesting();
// Lets Qt deliver what is pending (paints, shows, posted events) without waiting for more.
void ProcessQtEventsForTesting();

// Runs the callback once, with the dialog's handle, when the next dialog is up: built, given
// WM_INITDIALOG, shown, and its modal loop running. The callback may type, press keys or
// call EndDialog; the dialog ends when its procedure says so.
void RunWhenNextDialogIsUpForTesting(std::function<void(HWND dialog)> callback);

// Makes DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), ...) use these
// template bytes (a DLGTEMPLATEEX) ahead of the program's compiled resources.
void SetDialogTemplateForTesting(WORD id, std::vector<unsigned char> templateBytes);

// Dialogs built from now on get the caption of their own that they draw on Wayland (true),
// the window system's frame (false), or whatever the running platform gives (cleared).
void SetOwnDialogCaptionForTesting(bool own);
void ClearOwnDialogCaptionForTesting();

// Whether the window has an area whose paint was turned away and not yet asked for again.
bool HasTurnedAwayPaintForTesting(HWND hwnd);
// The whole client area invalid, so that a paint follows (the program itself never asks).
bool InvalidateForTesting(HWND hwnd);

}  // namespace win32::testing
