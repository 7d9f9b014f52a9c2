#include "platform/win32/ui/dialogs/owner_activation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/win32/ui/dialogs/dialog_show.h"
#include "platform/win32/ui/dialogs/owner_clicks.h"
#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

// How long the compositor is given to grant the dialog's activation before the dialog is
// shown anew (which every compositor activates), and again for that to take effect.
constexpr int kActivationGrantMs = 300;
// How long after the owner took the focus the press that gave it may still be reported (sway
// sends the focus first).
constexpr int kClickReportMs = 200;

// The hand-over under way: from the owner's activation until the dialog is active, or until
// the time after the dialog was shown anew is up. One at a time.
struct HandOver {
  QPointer<QWidget> dialog;
  HWND owner = nullptr;
  bool shownAnew = false;
  QTimer* timer = nullptr;
  // From the owner's focus until the click that gave it is heard of, or not.
  QPointer<QWindow> awaitingClick;
  QTimer* clickTimer = nullptr;
};

HandOver& Current() {
  static HandOver handOver;
  return handOver;
}

HWND TopLevelOf(const QWindow* qwindow) {
  if (qwindow == nullptr) return nullptr;
  for (HWND hwnd : AllWindows()) {
    const Window* window = Lookup(hwnd);
    if (window != nullptr && window->kind != WindowKind::kControl && window->widget != nullptr &&
        window->widget->windowHandle() == qwindow) {
      return hwnd;
    }
  }
  return nullptr;
}

bool IsDisabled(const Window* window) { return (window->style & WS_DISABLED) != 0; }

// The window that takes a disabled owner's activation: its latest running, shown dialog, or
// that dialog's own where it is disabled in turn.
Window* EnabledPopupOf(HWND owner) {
  Window* popup = nullptr;
  for (HWND hwnd : AllWindows()) {  // in creation order: the latest dialog last
    Window* window = Lookup(hwnd);
    if (window != nullptr && window->kind == WindowKind::kDialog && window->parent == owner &&
        !window->dialogEnded && window->widget != nullptr && window->widget->isVisible()) {
      popup = window;
    }
  }
  if (popup != nullptr && IsDisabled(popup)) return EnabledPopupOf(popup->handle);
  return popup;
}

bool OwnerStillFocused(const HandOver& handOver) {
  const Window* owner = Lookup(handOver.owner);
  return owner != nullptr && owner->widget != nullptr &&
         QGuiApplication::focusWindow() == owner->widget->windowHandle();
}

void OnGrantTimeOut() {
  HandOver& handOver = Current();
  // Declined (sway by default only marks the window urgent): a window shown anew is
  // activated and put on top.
  // Only while the owner still has the focus: once another program's window is active, the
  // dialog is not shown anew (a new window would take the focus from it).
  if (!handOver.shownAnew && handOver.dialog != nullptr && handOver.dialog->isVisible() &&
      OwnerStillFocused(handOver)) {
    handOver.shownAnew = true;
    handOver.dialog->hide();
    ShowDialogWindow(handOver.dialog);
    handOver.timer->start(kActivationGrantMs);
    return;
  }
  handOver.dialog = nullptr;
}

void HandOverTo(HWND owner, const Window* popup) {
  HandOver& handOver = Current();
  handOver.dialog = popup->widget;
  handOver.owner = owner;
  handOver.shownAnew = false;
  handOver.dialog->raise();
  handOver.dialog->activateWindow();
  handOver.timer->start(kActivationGrantMs);
}

void PassActivation(QWindow* focused) {
  HandOver& handOver = Current();
  if (handOver.dialog != nullptr && focused == handOver.dialog->windowHandle()) {
    handOver.timer->stop();  // granted
    handOver.dialog = nullptr;
    return;
  }
  // No window of ours has the focus: another program's is active, and the hand-over under
  // way (if any) is dropped, so that nothing of ours takes the focus back from it.
  if (focused == nullptr || TopLevelOf(focused) == nullptr) {
    handOver.timer->stop();
    handOver.dialog = nullptr;
    handOver.clickTimer->stop();
    handOver.awaitingClick = nullptr;
    return;
  }
  if (handOver.timer->isActive()) return;
  const HWND owner = TopLevelOf(focused);
  const Window* window = Lookup(owner);
  if (window == nullptr || !IsDisabled(window)) return;
  const Window* popup = EnabledPopupOf(owner);
  if (popup == nullptr) return;
  // Only in answer to the user's own click on the owner: a focus the window system hands it by
  // itself (another program's window closing, a keyboard coming) is left alone.
  if (!TakeClickOn(focused)) {
    handOver.awaitingClick = focused;
    handOver.clickTimer->start(kClickReportMs);
    return;
  }
  HandOverTo(owner, popup);
}

void OnClickTimeOut() {
  HandOver& handOver = Current();
  QWindow* focused = handOver.awaitingClick;
  handOver.awaitingClick = nullptr;
  if (focused == nullptr || QGuiApplication::focusWindow() != focused || !TakeClickOn(focused)) {
    return;
  }
  const HWND owner = TopLevelOf(focused);
  const Window* window = Lookup(owner);
  if (window == nullptr || !IsDisabled(window)) return;
  if (const Window* popup = EnabledPopupOf(owner)) HandOverTo(owner, popup);
}

}  // namespace

void WatchOwnerActivation() {
  HandOver& handOver = Current();
  if (handOver.timer != nullptr || qGuiApp == nullptr) return;
  handOver.timer = new QTimer(qGuiApp);
  handOver.timer->setSingleShot(true);
  QObject::connect(handOver.timer, &QTimer::timeout, qGuiApp, &OnGrantTimeOut);
  handOver.clickTimer = new QTimer(qGuiApp);
  handOver.clickTimer->setSingleShot(true);
  QObject::connect(handOver.clickTimer, &QTimer::timeout, qGuiApp, &OnClickTimeOut);
  WatchOwnerClicks();
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, &PassActivation);
}

}  // namespace win32::ui
