#include "platform/win32/ui/dialogs/dialog_caption.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <cmath>

#include "platform/win32/ui/wayland/compositor_protocols.h"

namespace win32::ui {
namespace {

// Room above and below the title, in pixels: GNOME's dialog title bar is some 36 high.
constexpr int kPadding = 10;
// The close button: its round hover area and the cross in it, in pixels.
constexpr int kCloseButtonSide = 24;
constexpr qreal kCrossHalf = 4.0;

// GNOME's (Adwaita's) title bar, active and inactive.
struct CaptionColours {
  QColor background, separator, title, highlight;
};
const CaptionColours kActive{QColor(0xe0, 0xdd, 0xd9), QColor(0xbf, 0xb8, 0xb1),
                             QColor(0x2e, 0x34, 0x36), QColor(0xf9, 0xf8, 0xf8)};
const CaptionColours kInactive{QColor(0xf6, 0xf5, 0xf4), QColor(0xd5, 0xd0, 0xcc),
                               QColor(0x92, 0x95, 0x95), QColor(0xfc, 0xfc, 0xfc)};
const QColor kHover(0x2e, 0x34, 0x36, 0x1e);
const QColor kPressed(0x2e, 0x34, 0x36, 0x3c);
// The window's edge, as GNOME outlines its windows.
const QColor kEdgeActive(0, 0, 0, 0x40);
const QColor kEdgeInactive(0, 0, 0, 0x2c);

std::optional<bool> wantedForTesting;

QFont TitleFont(const QFont& font) {
  QFont title = font;
  title.setBold(true);
  return title;
}

// A line one device pixel wide (at least), so that it stays sharp at any scale.
qreal HairlineWidth(const QPaintDevice* device) {
  return std::max<qreal>(1.0, std::floor(device->devicePixelRatioF())) /
         device->devicePixelRatioF();
}

// The hairline round the whole dialog; it never takes the mouse.
class DialogEdge : public QWidget {
 public:
  explicit DialogEdge(QWidget* dialog) : QWidget(dialog) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(dialog->rect());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const qreal line = HairlineWidth(this);
    const QColor colour = isActiveWindow() ? kEdgeActive : kEdgeInactive;
    const QRectF outer(rect());
    painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), line), colour);
    painter.fillRect(QRectF(outer.left(), outer.bottom() + 1 - line, outer.width(), line), colour);
    painter.fillRect(QRectF(outer.left(), line, line, outer.height() - 2 * line), colour);
    painter.fillRect(QRectF(outer.right() + 1 - line, line, line, outer.height() - 2 * line),
                     colour);
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
      update();
    }
    return QWidget::event(event);
  }
};

}  // namespace

DialogCaption::DialogCaption(QWidget* dialog) : QWidget(dialog) {
  setMouseTracking(true);
  setGeometry(0, 0, dialog->width(), HeightFor(dialog->font()));
  (new DialogEdge(dialog))->raise();
}

int DialogCaption::HeightFor(const QFont& font) {
  return QFontMetrics(TitleFont(font)).height() + 2 * kPadding;
}

bool DialogCaption::Wanted() {
  if (wantedForTesting) return *wantedForTesting;
  // Where the compositor draws decorations (xdg-decoration: KWin, sway) the dialog takes its.
  return QGuiApplication::platformName().startsWith("wayland") &&
         !wayland::Offers().serverSideDecorations;
}

void DialogCaption::SetWantedForTesting(std::optional<bool> wanted) { wantedForTesting = wanted; }

QRect DialogCaption::CloseButtonRect() const {
  const int side = std::min(kCloseButtonSide, height() - 4);
  return QRect(width() - side - (height() - side) / 2, (height() - side) / 2, side, side);
}

bool DialogCaption::event(QEvent* event) {
  // Sent on to every child of a window that becomes active or inactive.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
    update();
  }
  return QWidget::event(event);
}

void DialogCaption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const CaptionColours& colours = isActiveWindow() ? kActive : kInactive;
  const qreal line = HairlineWidth(this);
  painter.fillRect(rect(), colours.background);
  painter.fillRect(QRectF(0, 0, width(), line), colours.highlight);
  painter.fillRect(QRectF(0, height() - line, width(), line), colours.separator);

  const QRect button = CloseButtonRect();
  painter.setRenderHint(QPainter::Antialiasing);
  if (closeHovered_ || closePressed_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(closePressed_ && closeHovered_ ? kPressed : kHover);
    painter.drawEllipse(QRectF(button));
  }
  // The cross as GNOME's window-close icon draws it: two strokes with round ends.
  const QPointF centre = QRectF(button).center();
  const QPen cross(colours.title, 1.6, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(cross);
  painter.drawLine(centre + QPointF(-kCrossHalf, -kCrossHalf),
                   centre + QPointF(kCrossHalf, kCrossHalf));
  painter.drawLine(centre + QPointF(-kCrossHalf, kCrossHalf),
                   centre + QPointF(kCrossHalf, -kCrossHalf));

  // The title centred on the whole bar, as long as it clears the button; elided only where
  // even the room beside the button is too short.
  painter.setPen(colours.title);
  painter.setFont(TitleFont(font()));
  const int side = width() - button.left();
  const QRect room(side, 0, width() - 2 * side, height());
  const QString title =
      painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, room.width());
  painter.drawText(room, Qt::AlignCenter | Qt::TextSingleLine, title);
}

void DialogCaption::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (CloseButtonRect().contains(event->position().toPoint())) {
    closePressed_ = true;
    update(CloseButtonRect());
    return;
  }
  if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void DialogCaption::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !closePressed_) return;
  closePressed_ = false;
  update(CloseButtonRect());
  // The same way as the window system's close: the dialog's closeEvent says WM_CLOSE.
  if (CloseButtonRect().contains(event->position().toPoint())) window()->close();
}

void DialogCaption::mouseMoveEvent(QMouseEvent* event) {
  const bool hovered = CloseButtonRect().contains(event->position().toPoint());
  if (hovered != closeHovered_) {
    closeHovered_ = hovered;
    update(CloseButtonRect());
  }
}

void DialogCaption::leaveEvent(QEvent*) {
  if (closeHovered_) {
    closeHovered_ = false;
    update(CloseButtonRect());
  }
}

}  // namespace win32::ui
