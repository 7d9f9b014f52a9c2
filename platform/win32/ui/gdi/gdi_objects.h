// The layer's GDI objects and device contexts behind the opaque handles.
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <memory>

#include "platform/win32/win32.h"

class QPainter;

struct HDC__ {
  // A paint DC draws through the painter of the Qt paint event it was begun in (none outside
  // one: then it draws nowhere); a memory DC draws into the bitmap selected into it.
  QPainter* painter = nullptr;
  std::unique_ptr<QPainter> ownedPainter;
  bool memory = false;
  HBITMAP bitmap = nullptr;
  HBRUSH brush = nullptr;
  QRegion clip;
};

namespace win32::ui {

struct Bitmap : HBITMAP__ {
  // Format_RGB32. Its logical size (pixels / devicePixelRatio) is the bitmap's size; a
  // bitmap loaded for a high-density screen holds more device pixels than that.
  QImage image;
  HDC selectedInto = nullptr;
};

struct Region : HRGN__ {
  QRegion region;
  HWND owner = nullptr;  // the window that took it with SetWindowRgn
};

struct Brush : HBRUSH__ {
  QColor color;
  bool hollow = false;
};

// Objects made by the layer register themselves so that a stale or foreign handle is refused
// instead of being followed.
void RegisterObject(HGDIOBJ object);
template <typename T>
T* NewObject() {
  T* object = new T();
  RegisterObject(object);
  return object;
}
bool IsLiveObject(HGDIOBJ object);
bool IsStockObject(HGDIOBJ object);
// Frees an object whatever holds it (the window's own regions on destruction).
void FreeObject(HGDIOBJ object);

template <typename T>
T* ObjectAs(HGDIOBJ object) {
  if (object == nullptr || !IsLiveObject(object)) return nullptr;
  return dynamic_cast<T*>(object);
}

HDC NewDc();
void FreeDc(HDC dc);
bool IsLiveDc(HDC dc);
// A brush's colour: a live brush, or a system colour index plus one as window classes allow.
// False when it paints nothing.
bool BrushColor(HBRUSH brush, QColor* color);

int RegionKind(const QRegion& region);

// A bitmap's size as GDI sees it: its image's logical size.
QSize LogicalSize(const QImage& image);

}  // namespace win32::ui
