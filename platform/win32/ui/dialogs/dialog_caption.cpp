#include "platform/win32/ui/dialogs/dialog_caption.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace win32::ui {
namespace {

// Room around the title and the close button, in pixels.
constexpr int kPadding = 6;

std::optional<bool> wantedForTesting;

QFont TitleFont(const QFont& font) {
  QFont title = font;
  title.setBold(true);
  return title;
}

}  // namespace

DialogCaption::DialogCaption(QWidget* dialog) : QWidget(dialog) {
  setMouseTracking(true);
  setGeometry(0, 0, dialog->width(), HeightFor(dialog->font()));
}

int DialogCaption::HeightFor(const QFont& font) {
  return QFontMetrics(TitleFont(font)).height() + 2 * kPadding;
}

bool DialogCaption::Wanted() {
  return wantedForTesting.value_or(QGuiApplication::platformName().startsWith("wayland"));
}

void DialogCaption::SetWantedForTesting(std::optional<bool> wanted) { wantedForTesting = wanted; }

QRect DialogCaption::CloseButtonRect() const {
  const int side = height() - kPadding;
  return QRect(width() - side - kPadding / 2, kPadding / 2, side, side);
}

void DialogCaption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Mid));
  painter.setPen(colours.color(QPalette::Dark));
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);

  const QRect button = CloseButtonRect();
  if (closeHovered_) painter.fillRect(button, colours.color(QPalette::Midlight));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colours.color(QPalette::WindowText), 1.5));
  const int inset = button.width() / 3;
  const QRect cross = button.adjusted(inset, inset, -inset, -inset);
  painter.drawLine(cross.topLeft(), cross.bottomRight() + QPoint(1, 1));
  painter.drawLine(cross.bottomLeft() + QPoint(0, 1), cross.topRight() + QPoint(1, 0));

  // The title left-aligned in the room before the button; elided only if even that is short.
  painter.setFont(TitleFont(font()));
  const QRect room(kPadding, 0, button.left() - 2 * kPadding, height());
  const QString title =
      painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, room.width());
  painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

void DialogCaption::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (CloseButtonRect().contains(event->position().toPoint())) {
    closePressed_ = true;
    return;
  }
  if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void DialogCaption::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !closePressed_) return;
  closePressed_ = false;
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
