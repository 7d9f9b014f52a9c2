/*
 * Remembers, from the events the windows pass in, whether the left button is down and where it
 * last went down, for MoveWindowWithPointer to read.
 */
#include "platform/win32/ui/window/pointer_buttons.h"

#include <QMouseEvent>

namespace win32::ui {
namespace {
bool leftButtonDown = false;
QPoint lastPressGlobal;
}  // namespace

void NotePointerButton(const QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (event->type() == QEvent::MouseButtonRelease) {
    leftButtonDown = false;
    return;
  }
  // A double click gets here too.
  leftButtonDown = true;
  lastPressGlobal = event->globalPosition().toPoint();
}

bool LeftButtonDown() { return leftButtonDown; }
QPoint LastPressGlobalPosition() { return lastPressGlobal; }

}  // namespace win32::ui
