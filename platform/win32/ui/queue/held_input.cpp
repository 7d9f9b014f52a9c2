#include "platform/win32/ui/queue/held_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <memory>

#include "platform/win32/ui/queue/keep_alive.h"
#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

bool IsHeldType(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

bool InDialog(const QWidget* widget) {
  const Window* window = Lookup(HandleOfWidget(widget->window()));
  return window != nullptr && window->kind == WindowKind::kDialog;
}

struct Held {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

// Asks the holder to hand on the next held event.
const QEvent::Type kReplayNext = static_cast<QEvent::Type>(QEvent::registerEventType());

class DialogInputHolder : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsHeldType(event->type()) || !receiver->isWidgetType() ||
        !InDialog(static_cast<QWidget*>(receiver))) {
      return false;
    }
    held.push_back(Held{receiver, std::unique_ptr<QEvent>(event->clone())});
    return true;
  }

  // One event per pass of the event loop, as a modal loop takes one message at a time: a
  // click that ends the dialog is not followed by the clicks queued behind it.
  bool event(QEvent* event) override {
    if (event->type() != kReplayNext) return QObject::event(event);
    if (KeepingWindowsAlive()) return true;  // waiting again: kept until that wait is over
    while (!held.empty()) {
      Held next = std::move(held.front());
      held.pop_front();
      if (!next.receiver) continue;  // gone since
      QCoreApplication::sendEvent(next.receiver, next.event.get());
      break;
    }
    if (!held.empty()) QCoreApplication::postEvent(this, new QEvent(kReplayNext));
    return true;
  }

  std::deque<Held> held;
};

DialogInputHolder& Holder() {
  static DialogInputHolder holder;
  return holder;
}

}  // namespace

void StartHoldingDialogInput() { QCoreApplication::instance()->installEventFilter(&Holder()); }

void StopHoldingDialogInput() { QCoreApplication::instance()->removeEventFilter(&Holder()); }

void ReleaseHeldDialogInput() {
  if (!Holder().held.empty()) QCoreApplication::postEvent(&Holder(), new QEvent(kReplayNext));
}

}  // namespace win32::ui
