// GetModuleHandleA and the resource loaders over the compiled resource table.
#include "platform/win32/ui/resources/resources.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <map>
#include <memory>

#include "platform/win32/dense_bitmaps.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/ui/gdi/dib.h"
#include "platform/win32/ui/gdi/gdi_objects.h"

namespace win32::ui {
namespace {

HINSTANCE__ programModule;

// Loaded icons and cursors are shared, as the platform's are: one object per resource, which
// the program never destroys. The caches own them, so they go when the process ends and a
// leak check at exit sees nothing of ours.
using SharedObjects = std::map<unsigned, std::unique_ptr<HICON__>>;

SharedObjects& IconCache() {
  static SharedObjects icons;
  return icons;
}

struct SystemCursor {
  WORD id;
  Qt::CursorShape shape;
};
constexpr SystemCursor kSystemCursors[] = {
    {32512, Qt::ArrowCursor},        // IDC_ARROW
    {32513, Qt::IBeamCursor},        // IDC_IBEAM
    {32514, Qt::WaitCursor},         // IDC_WAIT
    {32515, Qt::CrossCursor},        // IDC_CROSS
    {32649, Qt::PointingHandCursor}  // IDC_HAND
};

HICON__* CursorObject(Qt::CursorShape shape) {
  static SharedObjects cursors;
  std::unique_ptr<HICON__>& cursor = cursors[static_cast<unsigned>(shape)];
  if (cursor == nullptr) {
    cursor = std::make_unique<HICON__>();
    cursor->cursor = shape;
  }
  return cursor.get();
}

const resources::Entry* FindResource(HINSTANCE instance, LPCSTR name, unsigned type) {
  if (instance != &programModule || name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
  const auto id = static_cast<unsigned>(reinterpret_cast<UINT_PTR>(name));
  // Walked here rather than through resources::Find, which the generated table may lack.
  for (std::size_t i = 0; i < resources::kEntryCount; ++i) {
    const resources::Entry& entry = resources::kEntries[i];
    if (entry.type == type && entry.id == id) {
      return entry.data != nullptr && entry.size > 0 ? &entry : nullptr;
    }
  }
  return nullptr;
}

// Every image of the .ico file, so that the desktop can pick the size it shows.
QIcon IconFromIco(const unsigned char* data, std::size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  QIcon icon;
  const int count = std::max(reader.imageCount(), 1);
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

// Of the bitmap's denser drawings, the one for a screen of `ratio` device pixels per pixel:
// the least dense that is still at least as dense as the screen, or else the densest.
const resources::DenseBitmap* DenseDrawingFor(unsigned id, qreal ratio) {
  const resources::DenseBitmap* best = nullptr;
  for (std::size_t i = 0; i < resources::kDenseBitmapCount; ++i) {
    const resources::DenseBitmap& dense = resources::kDenseBitmaps[i];
    if (dense.id != id) continue;
    const bool fits = dense.scale >= ratio;
    const bool bestFits = best != nullptr && best->scale >= ratio;
    if (best == nullptr || (fits && (!bestFits || dense.scale < best->scale)) ||
        (!fits && !bestFits && dense.scale > best->scale)) {
      best = &dense;
    }
  }
  return best;
}

// On a high-density screen the bitmap holds the device pixels of a denser drawing, with the
// resource's size as its logical size (QImage's device pixel ratio), so that the window
// shows it crisp where a plain enlargement would double every pixel. Without a fitting
// drawing, or on a screen of ratio 1, the resource's own pixels stay.
QImage ForScreenDensity(unsigned id, QImage image) {
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  if (ratio <= 1.0) return image;
  const resources::DenseBitmap* dense = DenseDrawingFor(id, ratio);
  if (dense == nullptr) return image;
  QImage denser;
  const QSize expected(qRound(image.width() * dense->scale), qRound(image.height() * dense->scale));
  if (!denser.loadFromData(dense->data, static_cast<int>(dense->size), "PNG") ||
      denser.size() != expected) {
    return image;
  }
  denser = denser.convertToFormat(QImage::Format_RGB32);
  denser.setDevicePixelRatio(dense->scale);
  return denser;
}

}  // namespace

HINSTANCE ProgramModule() { return &programModule; }

const HICON__* IconObject(HICON icon) {
  if (icon == nullptr) return nullptr;
  for (const auto& [id, cached] : IconCache()) {
    if (cached.get() == icon) return cached.get();
  }
  for (const SystemCursor& c : kSystemCursors) {
    if (CursorObject(c.shape) == icon) return icon;
  }
  return nullptr;
}

}  // namespace win32::ui

using namespace win32::ui;

HINSTANCE GetModuleHandleA(LPCSTR moduleName) {
  // The program is its only module.
  return moduleName == nullptr ? ProgramModule() : nullptr;
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  const win32::resources::Entry* entry =
      FindResource(instance, name, win32::resources::kTypeBitmap);
  if (entry == nullptr) return nullptr;
  QImage image = DecodePackedDib(entry->data, entry->size);
  if (image.isNull()) return nullptr;
  auto* bitmap = NewObject<Bitmap>();
  bitmap->image = ForScreenDensity(entry->id, std::move(image));
  return bitmap;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  const win32::resources::Entry* entry =
      FindResource(instance, name, win32::resources::kTypeGroupIcon);
  if (entry == nullptr) return nullptr;
  std::unique_ptr<HICON__>& cached = IconCache()[entry->id];
  if (cached == nullptr) {
    QIcon icon = IconFromIco(entry->data, entry->size);
    if (icon.isNull()) {
      IconCache().erase(entry->id);
      return nullptr;
    }
    cached = std::make_unique<HICON__>();
    cached->icon = std::move(icon);
  }
  return cached.get();
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // Only the system's own cursors: the program has no cursor resources.
  if (instance != nullptr || name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
  const auto id = static_cast<WORD>(reinterpret_cast<UINT_PTR>(name));
  for (const SystemCursor& c : kSystemCursors) {
    if (c.id == id) return CursorObject(c.shape);
  }
  return nullptr;
}
