#include "platform/win32/ui/resources/theme_cursor.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QtGlobal>
#include <cmath>

// Last: Xlib's macros (None, Bool, CursorShape, ...) would clash with Qt's headers.
#include <X11/Xcursor/Xcursor.h>
#undef CursorShape

namespace win32::ui {
namespace {

// Qt's default when the desktop names no size.
constexpr int kDefaultCursorSize = 24;

// The theme's names of the shapes that are animated in the usual themes.
const char* AnimatedName(Qt::CursorShape shape) {
  switch (shape) {
    case Qt::WaitCursor:
      return "watch";
    case Qt::BusyCursor:
      return "left_ptr_watch";
    default:
      return nullptr;
  }
}

}  // namespace

QCursor ThemeCursor(Qt::CursorShape shape) {
  const char* name = AnimatedName(shape);
  if (name == nullptr || !QGuiApplication::platformName().startsWith("wayland")) {
    return QCursor(shape);
  }
  // The theme and size Qt's Wayland platform would load, at the screen's density.
  const QByteArray theme = qEnvironmentVariable("XCURSOR_THEME", "default").toLocal8Bit();
  bool sized = false;
  int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &sized);
  if (!sized || size <= 0) size = kDefaultCursorSize;
  const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
  XcursorImages* images = XcursorLibraryLoadImages(name, theme.constData(),
                                                   static_cast<int>(std::lround(size * ratio)));
  if (images == nullptr) return QCursor(shape);
  QCursor cursor(shape);
  if (images->nimage > 0 && images->images[0] != nullptr) {
    const XcursorImage* first = images->images[0];
    // Xcursor pixels are premultiplied ARGB in native order, as this QImage format is.
    QImage picture(reinterpret_cast<const uchar*>(first->pixels), static_cast<int>(first->width),
                   static_cast<int>(first->height), QImage::Format_ARGB32_Premultiplied);
    QPixmap pixmap = QPixmap::fromImage(picture.copy());
    pixmap.setDevicePixelRatio(ratio);
    cursor = QCursor(pixmap, static_cast<int>(std::lround(first->xhot / ratio)),
                     static_cast<int>(std::lround(first->yhot / ratio)));
  }
  XcursorImagesDestroy(images);
  return cursor;
}

}  // namespace win32::ui
