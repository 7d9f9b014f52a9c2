#include "platform/win32/ui/window/window_move.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "platform/win32/ui/queue/message_queue.h"
#include "platform/win32/ui/window/pointer_buttons.h"
#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

struct MoveLoop {
  HWND hwnd = nullptr;
  QPoint offset;  // from the window's top-left to the pointer at the press
  bool active = false;
};

MoveLoop* currentMove = nullptr;

}  // namespace

void MoveWindowWithPointer(HWND hwnd) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->kind != WindowKind::kTopLevel || window->widget == nullptr ||
      currentMove != nullptr || !LeftButtonDown()) {
    return;  // the button is up already: there is nothing to follow
  }
  QWidget* widget = window->widget;
  if (QWindow* handle = widget->windowHandle(); handle != nullptr && handle->startSystemMove()) {
    return;
  }
  // No window manager to do it: follow the pointer until the button comes up.
  MoveLoop move{hwnd, LastPressGlobalPosition() - widget->pos(), true};
  currentMove = &move;
  widget->grabMouse();
  while (move.active && LeftButtonDown()) {
    window = Lookup(hwnd);
    if (window == nullptr || !window->widget->isVisible()) break;
    WaitForQtEvents();
  }
  if (Window* still = Lookup(hwnd)) still->widget->releaseMouse();
  currentMove = nullptr;
}

bool FollowMove(HWND hwnd, QMouseEvent* event) {
  if (currentMove == nullptr || currentMove->hwnd != hwnd) return false;
  Window* window = Lookup(hwnd);
  if (window == nullptr) return false;
  const QPoint global = event->globalPosition().toPoint();
  switch (event->type()) {
    case QEvent::MouseMove:
      window->widget->move(global - currentMove->offset);
      return true;
    case QEvent::MouseButtonRelease:
      if (event->button() == Qt::LeftButton) {
        window->widget->move(global - currentMove->offset);
        currentMove->active = false;
      }
      return true;
    default:
      return true;
  }
}

}  // namespace win32::ui
