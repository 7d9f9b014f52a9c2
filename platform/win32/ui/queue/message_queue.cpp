// Posted messages, the quit request, sending and dispatching.
#include "platform/win32/ui/queue/message_queue.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <deque>

#include "platform/win32/ui/gdi/paint.h"
#include "platform/win32/ui/queue/keep_alive.h"
#include "platform/win32/ui/window/desktop.h"
#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

struct Queue {
  std::deque<MSG> messages;
  // PostQuitMessage sets a flag rather than queueing: WM_QUIT comes once the queue is empty.
  bool quit = false;
  int quitCode = 0;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

// Milliseconds since the first call, which starts the clock and so returns about 0. The 32-bit
// result wraps after some 49.7 days.
DWORD MessageTime() {
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return static_cast<DWORD>(clock.elapsed());
}

// The range includes both ends, and 0, 0 stands for no range: with 5, 9 message 9 passes and 10
// does not.
bool Passes(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd != nullptr && msg.hwnd != hwnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

// A WM_DROPFILES message still in the queue carries a live drop in its wParam; thrown away unread,
// it must be finished here or the drop leaks.
void ReleasePayload(const MSG& msg) {
  if (msg.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(msg.wParam));
}

}  // namespace

void PostToQueue(const MSG& msg) {
  MSG stamped = msg;
  stamped.time = MessageTime();
  const QPoint cursor = QCursor::pos();
  stamped.pt = POINT{cursor.x(), cursor.y()};
  TheQueue().messages.push_back(stamped);
}

// Only the newest entry is merged, so a move never jumps over a click: move, move, button down,
// move leaves three messages.
void PostMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto& messages = TheQueue().messages;
  if (!messages.empty() && messages.back().hwnd == hwnd &&
      messages.back().message == WM_MOUSEMOVE) {
    messages.back().wParam = wParam;
    messages.back().lParam = lParam;
    return;
  }
  PostToQueue(MSG{hwnd, WM_MOUSEMOVE, wParam, lParam, 0, {}});
}

bool TakeMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // Comes before the search, so even a read that finds nothing ends the busy period.
  EndBusyPeriod();
  auto& queue = TheQueue();
  for (auto it = queue.messages.begin(); it != queue.messages.end(); ++it) {
    if (Passes(*it, hwnd, filterMin, filterMax)) {
      *msg = *it;
      queue.messages.erase(it);
      return true;
    }
  }
  // Reached only when no posted message passed the filter. The message range is not applied to
  // WM_QUIT, but a read for one window leaves the request pending. Clearing the flag reports it
  // once.
  if (queue.quit && hwnd == nullptr) {
    queue.quit = false;
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, MessageTime(), {}};
    return true;
  }
  return false;
}

bool QuitPending() { return TheQueue().quit; }

void DiscardMessagesFor(HWND hwnd) {
  auto& messages = TheQueue().messages;
  for (auto it = messages.begin(); it != messages.end();) {
    if (it->hwnd == hwnd) {
      ReleasePayload(*it);
      it = messages.erase(it);
    } else {
      ++it;
    }
  }
}

void DiscardAllMessages() {
  auto& queue = TheQueue();
  for (const MSG& msg : queue.messages) ReleasePayload(msg);
  queue.messages.clear();
  queue.quit = false;
  queue.quitCode = 0;
}

void PushFrontForTesting(const MSG& msg) { TheQueue().messages.push_front(msg); }

void WaitForQtEvents() {
  // Both calls come before the sleep, which may be long, so that nothing pending has to sit
  // through it. The second deletion takes the widgets retired by the events just handled.
  ShowPendingWindows();
  DeleteRetiredWidgets();
  QEventLoop loop;
  loop.processEvents(QEventLoop::WaitForMoreEvents);
  DeleteRetiredWidgets();
}

}  // namespace win32::ui

using namespace win32::ui;

// Bad arguments give -1, which is not FALSE: a loop that tests only for nonzero would go on with
// msg unfilled.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr || (hwnd != nullptr && Lookup(hwnd) == nullptr)) return -1;
  // Sent messages (paints) are served inside the Qt event loop; only posted ones end the wait.
  while (!TakeMessage(msg, hwnd, filterMin, filterMax)) WaitForQtEvents();
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* /*msg*/) {
  // Text input reaches the dialogs' own edit boxes; the windows here want no WM_CHAR.
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  const LRESULT result = Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  RequestTurnedAwayPaints();
  return result;
}

void PostQuitMessage(int exitCode) {
  auto& queue = TheQueue();
  queue.quit = true;
  queue.quitCode = exitCode;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr && Lookup(hwnd) == nullptr) return FALSE;
  PostToQueue(MSG{hwnd, message, wParam, lParam, 0, {}});
  return TRUE;
}

// Skips the queue, so the message overtakes everything posted and its result is known on return.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Deliver(hwnd, message, wParam, lParam);
}
