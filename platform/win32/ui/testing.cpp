/*
 * Lets tests drive and inspect the window layer through the same queue, handle lookups and object
 * tables that the layer itself uses. State is therefore shared with the code under test: messages,
 * the quit request and the overrides set here last until they are taken, discarded or cleared.
 * Windows may be waiting to be shown, so the functions that reach for a widget or run Qt's events
 * show them first.
 */
#include <QCoreApplication>
#include <QEventLoop>

#include "platform/win32/ui/dialogs/dialog_caption.h"
#include "platform/win32/ui/drops/drops.h"
#include "platform/win32/ui/gdi/dib.h"
#include "platform/win32/ui/gdi/gdi_objects.h"
#include "platform/win32/ui/queue/message_queue.h"
#include "platform/win32/ui/window/desktop.h"
#include "platform/win32/ui/window/window_state.h"
#include "platform/win32/win32_testing.h"

namespace win32::testing {

using namespace win32::ui;

void SetDesktopRectForTesting(RECT rect) { SetDesktopRectOverride(&rect); }
void ClearDesktopRectForTesting() { SetDesktopRectOverride(nullptr); }

void SetOwnDialogCaptionForTesting(bool own) { DialogCaption::SetWantedForTesting(own); }
void ClearOwnDialogCaptionForTesting() { DialogCaption::SetWantedForTesting(std::nullopt); }

QWidget* WidgetForTesting(HWND hwnd) {
  ShowPendingWindows();
  const Window* window = Lookup(hwnd);
  return window != nullptr ? window->widget : nullptr;
}

HWND HandleForTesting(const QWidget* widget) { return HandleOfWidget(widget); }

HBITMAP CreateBitmapFromDibForTesting(const std::vector<unsigned char>& packedDib) {
  QImage image = DecodePackedDib(packedDib.data(), packedDib.size());
  if (image.isNull()) return nullptr;
  auto* bitmap = NewObject<Bitmap>();
  bitmap->image = std::move(image);
  return bitmap;
}

// The mask drops alpha, leaving 0xRRGGBB, so no pixel can be mistaken for the -1 of a bad handle
// or position: opaque red 0xFFFF0000 gives 0xFF0000.
long BitmapPixelForTesting(HBITMAP bitmap, int x, int y) {
  const auto* b = ObjectAs<Bitmap>(bitmap);
  if (b == nullptr || !b->image.valid(x, y)) return -1;
  return static_cast<long>(b->image.pixel(x, y) & 0xFFFFFF);
}

bool IsGdiObjectLiveForTesting(HGDIOBJ object) { return IsLiveObject(object); }

HDROP CreateDropForTesting(std::vector<std::string> paths) { return NewDrop(std::move(paths)); }

bool IsDropFinishedForTesting(HDROP drop) { return !IsLiveDrop(drop); }

bool PeekMessageForTesting(MSG* msg, bool remove) {
  if (msg == nullptr || !TakeMessage(msg, nullptr, 0, 0)) return false;
  if (!remove) {
    // Put it back where it was: at the front, or as the pending quit request.
    if (msg->message == WM_QUIT && msg->hwnd == nullptr) {
      PostQuitMessage(static_cast<int>(msg->wParam));
    } else {
      // The read above had no filter, so the message came from the very front and pushing it there
      // restores the order, with its time and position unchanged.
      PushFrontForTesting(*msg);
    }
  }
  return true;
}

void DiscardMessagesForTesting() { DiscardAllMessages(); }

void ProcessQtEventsForTesting() {
  ShowPendingWindows();
  // Handles what is already pending and returns without sleeping, unlike WaitForQtEvents.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  DeleteRetiredWidgets();
}

bool HasTurnedAwayPaintForTesting(HWND hwnd) {
  const Window* window = Lookup(hwnd);
  return window != nullptr && !window->turnedAway.isEmpty();
}

}  // namespace win32::testing
