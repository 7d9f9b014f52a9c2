// WM_PAINT inside Qt's paint event: BeginPaint draws into the window's last frame, which is
// then copied onto the widget; a paint the window procedure turns away shows the last frame
// and is asked for again after the next dispatched message.
#include "platform/win32/ui/gdi/paint.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstring>

#include "platform/win32/ui/gdi/gdi_objects.h"
#include "platform/win32/ui/queue/keep_alive.h"
#include "platform/win32/ui/window/host_widget.h"
#include "platform/win32/ui/window/window_state.h"
#include "platform/win32/win32_testing.h"

namespace win32::ui {
namespace {

RECT ToRect(const QRect& r) {
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void FinishPaintDc(Window* window) {
  HDC dc = window->paintDc;
  window->paintDc = nullptr;
  if (!IsLiveDc(dc)) return;
  if (dc->ownedPainter) dc->ownedPainter->end();
  FreeDc(dc);
}

}  // namespace

void ServePaint(HWND hwnd, QPaintEvent* event) {
  Window* window = Lookup(hwnd);
  if (window == nullptr) return;
  if (KeepingWindowsAlive()) {
    // The thread is busy elsewhere and may not enter the window procedure: the window shows
    // what it last painted, and the request waits until the thread reads its queue.
    window->lastFrame.ShowOn(window->widget, event->region());
    window->paintHeld += event->region();
    window->invalid += event->region();
    return;
  }
  window->activePaint = event;
  window->paintBegun = false;
  ++window->paintsServed;
  {
    QtCallout callout;
    Deliver(hwnd, WM_PAINT, 0, 0);
  }
  window = Lookup(hwnd);
  if (window == nullptr) return;  // destroyed inside its own paint
  FinishPaintDc(window);          // BeginPaint without EndPaint
  if (window->paintBegun) {
    window->lastFrame.Completed(event->region());
  } else {
    window->turnedAway += event->region();
    window->invalid += event->region();
  }
  // What was just painted, or, for a paint turned away, what the window showed before.
  window->lastFrame.ShowOn(window->widget, event->region());
  window->activePaint = nullptr;
}

void RequestTurnedAwayPaints() {
  for (HWND hwnd : AllWindows()) {
    Window* window = Lookup(hwnd);
    if (window == nullptr || window->turnedAway.isEmpty() || window->widget == nullptr) continue;
    window->widget->update(window->turnedAway);
    window->turnedAway = QRegion();
  }
}

void RequestHeldPaints() {
  for (HWND hwnd : AllWindows()) {
    Window* window = Lookup(hwnd);
    if (window == nullptr || window->paintHeld.isEmpty() || window->widget == nullptr) continue;
    window->widget->update(window->paintHeld);
    window->paintHeld = QRegion();
  }
}

bool EraseWithClassBrush(HWND hwnd, HDC dc) {
  const Window* window = Lookup(hwnd);
  if (window == nullptr || window->windowClass == nullptr || !IsLiveDc(dc)) return false;
  QColor color;
  if (!BrushColor(window->windowClass->background, &color)) return false;
  if (dc->painter != nullptr) {
    dc->painter->save();
    dc->painter->setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : dc->clip) dc->painter->fillRect(r, color);
    dc->painter->restore();
  }
  return true;
}

void EndActivePaint(HWND hwnd) {
  if (Window* window = Lookup(hwnd)) FinishPaintDc(window);
}

}  // namespace win32::ui

using namespace win32::ui;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || paint == nullptr) return nullptr;
  HDC dc = NewDc();
  dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  std::memset(paint, 0, sizeof(*paint));
  if (window->activePaint != nullptr && window->paintDc == nullptr && window->widget) {
    // Beginning validates, as on the platform: what is painted now is no longer invalid.
    const QRegion region = window->activePaint->region();
    // Where the platform does not cut the window to its region, the painting is cut: what
    // lies outside stays as transparent as the translucent window was cleared to.
    QRegion clip = region;
    if (!ShapesWindows() && !window->widget->mask().isEmpty()) clip &= window->widget->mask();
    dc->ownedPainter = std::make_unique<QPainter>(window->lastFrame.Canvas(*window->widget));
    dc->painter = dc->ownedPainter.get();
    dc->painter->setClipRegion(clip);
    dc->clip = clip;
    window->paintDc = dc;
    window->paintBegun = true;
    window->invalid -= region;
    paint->rcPaint = ToRect(region.boundingRect());
  }
  // Outside a paint event there is nothing to paint: the DC draws nowhere.
  paint->hdc = dc;
  const LRESULT erased = Deliver(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (!IsLiveDc(dc)) return nullptr;  // the window went away while erasing
  paint->fErase = erased != 0 ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr || !IsLiveDc(paint->hdc) || paint->hdc->memory) return FALSE;
  Window* window = Lookup(hwnd);
  if (window != nullptr && window->paintDc == paint->hdc) {
    FinishPaintDc(window);
    return TRUE;
  }
  if (paint->hdc->ownedPainter) paint->hdc->ownedPainter->end();
  FreeDc(paint->hdc);
  return TRUE;
}

bool win32::testing::InvalidateForTesting(HWND hwnd) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->widget == nullptr) return false;
  window->invalid += window->widget->rect();
  window->widget->update();
  return true;
}
