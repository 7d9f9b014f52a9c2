// Regions as pixel sets, and a window's region as its mask (and so its input shape).
#include <QWidget>
#include <cmath>

#include "platform/win32/ui/gdi/gdi_objects.h"
#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

HRGN NewRegion(const QRegion& region) {
  auto* r = NewObject<Region>();
  r->region = region;
  return r;
}

// The ellipse inscribed in [left, right) x [top, bottom), row by row: a pixel belongs to it
// when its centre lies inside or on the ellipse. Being built from whole pixel rows, it is the
// same on every run and every platform.
QRegion EllipseRows(int left, int top, int right, int bottom) {
  QRegion region;
  const double a = (right - left) / 2.0;
  const double b = (bottom - top) / 2.0;
  if (a <= 0 || b <= 0) return region;
  const double cx = left + a;
  const double cy = top + b;
  for (int y = top; y < bottom; ++y) {
    const double dy = (y + 0.5 - cy) / b;
    const double rest = 1.0 - dy * dy;
    if (rest < 0) continue;
    const double half = a * std::sqrt(rest);
    // Pixel centres x + 0.5 within [cx - half, cx + half].
    const int first = static_cast<int>(std::ceil(cx - half - 0.5));
    const int last = static_cast<int>(std::floor(cx + half - 0.5));
    if (last >= first) region += QRect(first, y, last - first + 1, 1);
  }
  return region;
}

}  // namespace
}  // namespace win32::ui

using namespace win32::ui;

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return NewRegion(EllipseRows(left, top, right, bottom));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return NewRegion(QRegion(left, top, right - left, bottom - top));
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  auto* to = ObjectAs<Region>(destination);
  const auto* first = ObjectAs<Region>(source1);
  if (to == nullptr || first == nullptr) return RGN_ERROR;
  const auto* second = ObjectAs<Region>(source2);
  if (second == nullptr && mode != RGN_COPY) return RGN_ERROR;
  switch (mode) {
    case RGN_COPY:
      to->region = first->region;
      break;
    case RGN_AND:
      to->region = first->region.intersected(second->region);
      break;
    case RGN_OR:
      to->region = first->region.united(second->region);
      break;
    case RGN_XOR:
      to->region = first->region.xored(second->region);
      break;
    case RGN_DIFF:
      to->region = first->region.subtracted(second->region);
      break;
    default:
      return RGN_ERROR;
  }
  if (to->owner != nullptr) {
    if (Window* window = Lookup(to->owner); window && window->widget) {
      window->widget->setMask(to->region);
    }
  }
  return RegionKind(to->region);
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->widget == nullptr) return 0;
  auto* taken = ObjectAs<Region>(region);
  if (region != nullptr && (taken == nullptr || (taken->owner && taken->owner != hwnd))) return 0;
  if (window->region != nullptr && window->region != region) {
    static_cast<Region*>(window->region)->owner = nullptr;
    FreeObject(window->region);
  }
  window->region = region;
  if (taken != nullptr) {
    taken->owner = hwnd;
    window->widget->setMask(taken->region);
  } else {
    window->widget->clearMask();
  }
  if (redraw) window->widget->update();
  return 1;
}
