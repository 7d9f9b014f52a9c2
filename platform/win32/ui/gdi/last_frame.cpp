/*
 * Keeps an image together with the region of it that finished paints have filled, and copies only
 * from that region.
 */
#include "platform/win32/ui/gdi/last_frame.h"

#include <QPainter>
#include <QWidget>

namespace win32::ui {

QImage* LastFrame::Canvas(const QWidget& widget) {
  const qreal ratio = widget.devicePixelRatioF();
  const QSize pixels = widget.size() * ratio;
  if (image_.size() != pixels || image_.devicePixelRatio() != ratio) {
    // Premultiplied alpha keeps a window whose background is see-through just as it painted.
    QImage resized(pixels, QImage::Format_ARGB32_Premultiplied);
    resized.setDevicePixelRatio(ratio);
    resized.fill(Qt::transparent);
    if (!image_.isNull()) {
      QPainter copy(&resized);
      copy.setCompositionMode(QPainter::CompositionMode_Source);
      copy.drawImage(QPoint(0, 0), image_);
    }
    image_ = std::move(resized);
    // What a smaller size cuts off is forgotten: shrunk from 100 to 60 wide and widened again,
    // columns 60 to 99 are transparent and must not count as painted.
    painted_ &= QRect(QPoint(0, 0), widget.size());
  }
  return &image_;
}

void LastFrame::ShowOn(QWidget* widget, const QRegion& region) const {
  const QRegion shown = painted_ & region;
  if (widget == nullptr || shown.isEmpty() || image_.isNull()) return;
  QPainter painter(widget);
  // Source mode overwrites even with transparent pixels, so the clip protects whatever was never
  // painted.
  painter.setClipRegion(shown);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace win32::ui
