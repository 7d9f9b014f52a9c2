// Stock objects, object lifetimes, memory DCs and the bitmap copy.
#include "platform/win32/ui/gdi/gdi_objects.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace win32::ui {
namespace {

std::unordered_set<const HGDIOBJ__*>& LiveObjects() {
  static std::unordered_set<const HGDIOBJ__*> objects;
  return objects;
}

std::unordered_set<const HDC__*>& LiveDcs() {
  static std::unordered_set<const HDC__*> dcs;
  return dcs;
}

Brush* MakeStockBrush(QColor color, bool hollow) {
  auto* brush = new Brush();
  brush->color = color;
  brush->hollow = hollow;
  return brush;
}

// The stock brushes by their GetStockObject numbers.
constexpr int kStockBrushCount = 6;
Brush* StockBrush(int which) {
  static Brush* const brushes[kStockBrushCount] = {
      MakeStockBrush(QColor(255, 255, 255), false),  // WHITE_BRUSH
      MakeStockBrush(QColor(192, 192, 192), false),  // LTGRAY_BRUSH
      MakeStockBrush(QColor(128, 128, 128), false),  // GRAY_BRUSH
      MakeStockBrush(QColor(64, 64, 64), false),     // DKGRAY_BRUSH
      MakeStockBrush(QColor(0, 0, 0), false),        // BLACK_BRUSH
      MakeStockBrush(QColor(0, 0, 0), true),         // NULL_BRUSH
  };
  return which >= 0 && which < kStockBrushCount ? brushes[which] : nullptr;
}

// What a fresh memory DC holds: a 1 x 1 bitmap that is never freed.
Bitmap* DefaultBitmap() {
  static Bitmap* const bitmap = [] {
    auto* b = new Bitmap();
    b->image = QImage(1, 1, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    return b;
  }();
  return bitmap;
}

// System colour indices (COLOR_WINDOW and friends) as the desktop's palette shows them.
bool SystemColor(UINT_PTR index, QColor* color) {
  const QPalette palette = QApplication::palette();
  switch (index) {
    case 5:  // COLOR_WINDOW
      *color = palette.color(QPalette::Base);
      return true;
    case 8:  // COLOR_WINDOWTEXT
      *color = palette.color(QPalette::Text);
      return true;
    case 15:  // COLOR_BTNFACE
      *color = palette.color(QPalette::Button);
      return true;
    default:
      return false;
  }
}

// SRCCOPY with the default stretch mode: nearest pixels, no blending. Negative extents on one
// side mirror the copy, as GDI does.
struct Extent {
  int x, y, width, height;
};

QRect Normalized(Extent e) {
  return QRect(std::min(e.x, e.x + e.width), std::min(e.y, e.y + e.height), std::abs(e.width),
               std::abs(e.height));
}

void DrawScaled(QPainter& painter, const QImage& source, Extent fromExtent, Extent toExtent) {
  const bool flipX = (toExtent.width < 0) != (fromExtent.width < 0);
  const bool flipY = (toExtent.height < 0) != (fromExtent.height < 0);
  const QRect from = Normalized(fromExtent);
  const QRect to = Normalized(toExtent);
  // Extents are logical; a high-density source is cut in its device pixels.
  const qreal ratio = source.devicePixelRatio();
  QImage part = source.copy(QRect(qRound(from.x() * ratio), qRound(from.y() * ratio),
                                  qRound(from.width() * ratio), qRound(from.height() * ratio)));
  if (flipX || flipY) part = part.mirrored(flipX, flipY);
  part.setDevicePixelRatio(ratio);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(to, part);
  painter.restore();
}

}  // namespace

void RegisterObject(HGDIOBJ object) { LiveObjects().insert(object); }

bool IsStockObject(HGDIOBJ object) {
  if (object == nullptr) return false;
  if (object == DefaultBitmap()) return true;
  for (int i = 0; i < kStockBrushCount; ++i) {
    if (object == StockBrush(i)) return true;
  }
  return false;
}

bool IsLiveObject(HGDIOBJ object) {
  return object != nullptr && (LiveObjects().count(object) != 0 || IsStockObject(object));
}

void FreeObject(HGDIOBJ object) {
  if (object == nullptr || IsStockObject(object) || LiveObjects().erase(object) == 0) return;
  delete object;
}

bool IsLiveDc(HDC dc) { return dc != nullptr && LiveDcs().count(dc) != 0; }

bool BrushColor(HBRUSH brush, QColor* color) {
  const auto value = reinterpret_cast<UINT_PTR>(brush);
  if (value != 0 && value <= 31) return SystemColor(value - 1, color);
  const Brush* b = ObjectAs<Brush>(brush);
  if (b == nullptr || b->hollow) return false;
  *color = b->color;
  return true;
}

QSize LogicalSize(const QImage& image) {
  const qreal ratio = image.devicePixelRatio();
  return QSize(qRound(image.width() / ratio), qRound(image.height() / ratio));
}

int RegionKind(const QRegion& region) {
  if (region.isEmpty()) return NULLREGION;
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC NewDc() {
  auto* dc = new HDC__();
  LiveDcs().insert(dc);
  return dc;
}

void FreeDc(HDC dc) {
  if (LiveDcs().erase(dc) == 0) return;
  if (auto* bitmap = ObjectAs<Bitmap>(dc->bitmap)) bitmap->selectedInto = nullptr;
  delete dc;
}

}  // namespace win32::ui

using namespace win32::ui;

HGDIOBJ GetStockObject(int which) { return StockBrush(which); }

BOOL DeleteObject(HGDIOBJ object) {
  if (IsStockObject(object)) return TRUE;  // stock objects outlive every caller
  if (!IsLiveObject(object)) return FALSE;
  // An object still in use stays: a bitmap selected into a DC, a region a window owns.
  if (const auto* bitmap = dynamic_cast<const Bitmap*>(object); bitmap && bitmap->selectedInto) {
    return FALSE;
  }
  if (const auto* region = dynamic_cast<const Region*>(object); region && region->owner) {
    return FALSE;
  }
  FreeObject(object);
  return TRUE;
}

HDC CreateCompatibleDC(HDC /*dc*/) {
  HDC memory = NewDc();
  memory->memory = true;
  memory->bitmap = DefaultBitmap();
  memory->brush = StockBrush(WHITE_BRUSH);
  return memory;
}

BOOL DeleteDC(HDC dc) {
  // Paint DCs end with EndPaint.
  if (!IsLiveDc(dc) || !dc->memory) return FALSE;
  FreeDc(dc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!IsLiveDc(dc) || !IsLiveObject(object)) return nullptr;
  if (auto* bitmap = dynamic_cast<Bitmap*>(object)) {
    if (!dc->memory) return nullptr;
    if (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc) return nullptr;
    auto* previous = static_cast<Bitmap*>(dc->bitmap);
    if (previous != nullptr) previous->selectedInto = nullptr;
    if (bitmap != DefaultBitmap()) bitmap->selectedInto = dc;
    dc->bitmap = bitmap;
    return previous;
  }
  if (auto* brush = dynamic_cast<Brush*>(object)) {
    HGDIOBJ previous = dc->brush;
    dc->brush = brush;
    return previous;
  }
  return nullptr;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  const auto* bitmap = ObjectAs<Bitmap>(object);
  if (bitmap == nullptr) return 0;
  if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (size <= 0) return 0;
  // Held like a device bitmap of the display: 32 bits a pixel, no bits pointer handed out.
  BITMAP record{};
  record.bmType = 0;
  const QSize logical = LogicalSize(bitmap->image);
  record.bmWidth = logical.width();
  record.bmHeight = logical.height();
  record.bmWidthBytes = logical.width() * 4;
  record.bmPlanes = 1;
  record.bmBitsPixel = 32;
  record.bmBits = nullptr;
  // A caller may ask for the record without its trailing pointer (a 32-bit record's size).
  const int copied = std::min(size, static_cast<int>(sizeof(BITMAP)));
  std::memcpy(buffer, &record, static_cast<std::size_t>(copied));
  return copied;
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
  if (rop != SRCCOPY || !IsLiveDc(destination) || !IsLiveDc(source) || !source->memory) {
    return FALSE;
  }
  const auto* from = ObjectAs<Bitmap>(source->bitmap);
  if (from == nullptr || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) {
    return FALSE;
  }
  const Extent sourceRect{sourceX, sourceY, sourceWidth, sourceHeight};
  const Extent targetRect{x, y, width, height};
  if (destination->memory) {
    auto* to = ObjectAs<Bitmap>(destination->bitmap);
    if (to == nullptr) return FALSE;
    const QImage copy = from->image;  // the source may be the destination itself
    QPainter painter(&to->image);
    DrawScaled(painter, copy, sourceRect, targetRect);
    return TRUE;
  }
  if (destination->painter != nullptr) {
    DrawScaled(*destination->painter, from->image, sourceRect, targetRect);
  }
  return TRUE;
}
