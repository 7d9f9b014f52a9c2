// The GUI thread's wait for work done elsewhere: Qt keeps running, the application does not.
//
// Everything a top-level window of ours receives from Qt either becomes a queued message
// (input, drops, close requests: see host_widget.cpp) or is a paint, which is answered from the
// window's last frame while the wait runs (paint.cpp); a dialog's input is held back for later
// (held_input.cpp). So running Qt's event loop here sends nothing to a window procedure, and
// what the user did is handled in order once the work is over.
#include "platform/win32/keep_alive_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>

#include "platform/win32/ui/gdi/paint.h"
#include "platform/win32/ui/queue/held_input.h"
#include "platform/win32/ui/queue/keep_alive.h"
#include "platform/win32/ui/resources/theme_cursor.h"

namespace win32::ui {
namespace {

// Without a toolkit the wait sleeps on this until woken.
std::mutex wakeMutex;
std::condition_variable woken;

int waitDepth = 0;
// A busy period runs from the first wait until the thread reads its queue, so that the busy
// cursor does not flicker between the waits of one file or from one file to the next.
bool busyPeriod = false;
bool busyCursorShown = false;

void BeginBusyPeriod() {
  busyPeriod = true;
  if (busyCursorShown || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    return;
  }
  QGuiApplication::setOverrideCursor(ThemeCursor(Qt::WaitCursor));
  busyCursorShown = true;
}

}  // namespace

bool KeepingWindowsAlive() { return waitDepth > 0; }

void EndBusyPeriod() {
  if (!busyPeriod || waitDepth > 0) return;
  busyPeriod = false;
  if (busyCursorShown) {
    busyCursorShown = false;
    QGuiApplication::restoreOverrideCursor();
  }
  RequestHeldPaints();
  ReleaseHeldDialogInput();
}

}  // namespace win32::ui

using namespace win32::ui;

void WaitKeepingWindowsAlive(BOOL (*isDone)(void* context), void* context) {
  if (isDone == nullptr) return;
  if (QCoreApplication::instance() == nullptr) {
    // No toolkit to keep alive. isDone is asked under the lock the wake takes, so a wake
    // cannot slip in between the answer and the sleep.
    std::unique_lock lock(wakeMutex);
    woken.wait(lock, [&] { return isDone(context) != FALSE; });
    return;
  }
  if (++waitDepth == 1) StartHoldingDialogInput();
  if (!isDone(context)) {
    BeginBusyPeriod();
    // A wake that comes before the loop sleeps is not lost: the event dispatcher keeps it.
    QEventLoop loop;
    while (!isDone(context)) loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (--waitDepth == 0) StopHoldingDialogInput();
}

void WakeKeepingWindowsAlive(void* /*context*/) {
  { std::lock_guard lock(wakeMutex); }  // a waiter without a toolkit is asking or asleep
  woken.notify_all();
  if (QCoreApplication* application = QCoreApplication::instance()) {
    if (QAbstractEventDispatcher* dispatcher =
            QAbstractEventDispatcher::instance(application->thread())) {
      dispatcher->wakeUp();  // thread-safe
    }
  }
}
