// Modal dialogs from templates, their controls' texts, and the keyboard focus.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/win32/resource_table.h"
#include "platform/win32/ui/dialogs/dialog_builder.h"
#include "platform/win32/ui/dialogs/dialog_show.h"
#include "platform/win32/ui/dialogs/owner_activation.h"
#include "platform/win32/ui/dialogs/owner_clicks.h"
#include "platform/win32/ui/queue/message_queue.h"
#include "platform/win32/ui/resources/resources.h"
#include "platform/win32/ui/window/window_state.h"
#include "platform/win32/win32_testing.h"

namespace win32::ui {
namespace {

constexpr DWORD kDsCenter = 0x0800;
// How long a new dialog is given to become the active window before its loop runs on.
constexpr int kActivationWaitMs = 1000;

// Innermost dialog last: DialogBoxParamA appends before its loop and erases after it, and GetFocus
// falls back on the last entry.
std::vector<HWND>& RunningDialogs() {
  static std::vector<HWND> dialogs;
  return dialogs;
}

// Holds at most one callback; the RunModal that takes it empties it again.
std::function<void(HWND)>& NextDialogHook() {
  static std::function<void(HWND)> hook;
  return hook;
}

std::map<unsigned, std::vector<unsigned char>>& TestTemplates() {
  static std::map<unsigned, std::vector<unsigned char>> templates;
  return templates;
}

// Takes integer ids in the program's own module; string names give null. A test template hides the
// built-in one with its id, and if it is malformed the result is null, with no fall back to the
// resource.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE instance, LPCSTR name) {
  if (instance != ProgramModule() || name == nullptr || !IS_INTRESOURCE(name)) return std::nullopt;
  const auto id = static_cast<unsigned>(reinterpret_cast<UINT_PTR>(name));
  if (const auto it = TestTemplates().find(id); it != TestTemplates().end()) {
    return ReadDialogTemplate(it->second.data(), it->second.size());
  }
  for (std::size_t i = 0; i < resources::kEntryCount; ++i) {
    const resources::Entry& entry = resources::kEntries[i];
    if (entry.type == resources::kTypeDialog && entry.id == id) {
      return ReadDialogTemplate(entry.data, entry.size);
    }
  }
  return std::nullopt;
}

// Searches direct children only; where two share an id, the first in child order is found.
Window* ControlOf(HWND dialog, int id) {
  const Window* window = Lookup(dialog);
  if (window == nullptr) return nullptr;
  for (HWND child : window->children) {
    Window* control = Lookup(child);
    if (control != nullptr && control->controlId == id) return control;
  }
  return nullptr;
}

// Changes the WS_DISABLED bit alone and keeps the rest of the style as it was read.
void SetEnabledWindow(HWND hwnd, bool enabled) {
  const LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
  SetWindowLongA(hwnd, GWL_STYLE,
                 enabled ? (style & ~static_cast<LONG_PTR>(WS_DISABLED)) : (style | WS_DISABLED));
}

// Where a template without DS_CENTER puts the dialog: its coordinates from the owner's
// client area origin (the screen's, without an owner).
QPoint DialogPosition(const DialogTemplate& dialog, const QWidget* widget, const Window* owner) {
  const QWidget* ownerWidget = owner != nullptr ? owner->widget : nullptr;
  if (dialog.style & kDsCenter) {
    const QRect area = ownerWidget != nullptr ? ownerWidget->frameGeometry()
                       : QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect();
    // An owner frame at (100, 100) of 800 x 600 has its centre at (499, 399), so a 300 x 200
    // dialog goes to (349, 299).
    return area.center() - QPoint(widget->width() / 2, widget->height() / 2);
  }
  const QPoint origin = ownerWidget != nullptr ? ownerWidget->mapToGlobal(QPoint(0, 0)) : QPoint();
  return origin + QPoint(dialog.x, dialog.y);  // x, y are 0 for every dialog the program has
}

// Returns early once the dialog is active, ended or destroyed. The window is looked up afresh each
// round, since the events just processed may have removed it.
void WaitUntilActive(HWND hwnd) {
  QElapsedTimer waited;
  waited.start();
  QTimer tick;
  // Without this tick WaitForMoreEvents could sleep past the time limit when no other event
  // arrives.
  tick.start(20);
  QEventLoop loop;
  while (waited.elapsed() < kActivationWaitMs) {
    const Window* window = Lookup(hwnd);
    if (window == nullptr || window->dialogEnded) return;
    if (QApplication::activeWindow() == window->widget) return;
    // User input is held back here, not dropped; it is delivered once events are processed without
    // this flag.
    loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
  }
}

// Every pass repeats all the checks before taking another message, because a dispatched message or
// the hook may have ended the dialog, destroyed it or destroyed its owner.
INT_PTR RunModal(HWND dialog) {
  bool hookRun = false;
  for (;;) {
    Window* window = Lookup(dialog);
    if (window == nullptr) return IDCANCEL;
    // Tested before the quit request, so a result already given to EndDialog wins over Cancel.
    if (window->dialogEnded) return window->dialogResult;
    // A quit request ends the dialog as Cancel and stays pending for the main loop.
    if (QuitPending()) return IDCANCEL;
    if (window->parent != nullptr && Lookup(window->parent) == nullptr) return IDCANCEL;
    MSG msg;
    if (TakeMessage(&msg, nullptr, 0, 0)) {
      DispatchMessageA(&msg);
      continue;
    }
    // Reached only when no message is waiting, so the callback finds the dialog with its queued
    // messages handled.
    if (!hookRun && NextDialogHook()) {
      hookRun = true;
      // Taken out and cleared before the call, so that the callback may register another for a
      // dialog it opens. hookRun keeps this loop from taking that one as well.
      auto hook = std::move(NextDialogHook());
      NextDialogHook() = nullptr;
      hook(dialog);
      continue;
    }
    WaitForQtEvents();
  }
}

// Widgets of other kinds give their window title, and a null widget an empty string.
QString ControlText(const QWidget* widget) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  return widget != nullptr ? widget->windowTitle() : QString();
}

}  // namespace
}  // namespace win32::ui

using namespace win32::ui;

// Builds the dialog hidden, lets the procedure initialise it, disables the owner, shows the dialog
// and runs its loop until there is a result. An unknown owner gives 0; a missing template,
// procedure or control class gives -1.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                        LPARAM initParam) {
  if (owner != nullptr && Lookup(owner) == nullptr) return 0;
  const std::optional<DialogTemplate> dialog = LoadDialogTemplate(instance, templateName);
  if (!dialog || dialogProc == nullptr) return -1;
  HWND firstTabStop = nullptr;
  const HWND hwnd = BuildDialog(*dialog, dialogProc, &firstTabStop);
  if (hwnd == nullptr) return -1;
  // Set before WM_INITDIALOG is delivered, so the procedure already has the owner; RunModal also
  // uses it to notice that the owner is gone.
  Lookup(hwnd)->parent = owner;

  QWidget* widget = Lookup(hwnd)->widget;
  widget->move(DialogPosition(*dialog, widget, Lookup(owner)));
  if (Window* o = Lookup(owner); o != nullptr && o->widget != nullptr) {
    // Forces the native window into being; before that windowHandle() may be null and there would
    // be nothing to give a transient parent.
    widget->winId();
    if (QWindow* handle = widget->windowHandle()) {
      handle->setTransientParent(o->widget->windowHandle());
    }
    // Said to the window manager too (_NET_WM_STATE_MODAL): with the fixed size and the frame
    // flags of BuildDialog it can offer a close button only, and keep the dialog with its owner.
    widget->setWindowModality(Qt::WindowModal);
  }

  // A nonzero answer asks for the default focus; zero means the procedure has placed the focus
  // itself.
  if (Deliver(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam) != 0 &&
      firstTabStop != nullptr) {
    SetFocus(firstTabStop);
  }
  // Remembers whether this call does the disabling: an owner that was already disabled, by an
  // outer dialog for instance, must stay so afterwards.
  const bool disableOwner =
      owner != nullptr && IsWindow(owner) && (GetWindowLongA(owner, GWL_STYLE) & WS_DISABLED) == 0;
  if (disableOwner) SetEnabledWindow(owner, false);

  RunningDialogs().push_back(hwnd);
  WatchOwnerActivation();
  // The procedure may have called EndDialog during WM_INITDIALOG; such a dialog is never shown,
  // and RunModal returns its result at once.
  if (Window* window = Lookup(hwnd); window != nullptr && !window->dialogEnded) {
    window->style |= WS_VISIBLE;
    TakeClickOn(nullptr);  // a click on the owner from before its dialog is no answer to it
    ShowDialogWindow(window->widget);
    window->widget->activateWindow();
    WaitUntilActive(hwnd);
  }
  const INT_PTR result = RunModal(hwnd);
  std::erase(RunningDialogs(), hwnd);

  // The owner comes back before the dialog goes, so that it is the one activated.
  if (disableOwner && IsWindow(owner)) {
    SetEnabledWindow(owner, true);
    if (Window* o = Lookup(owner); o != nullptr && o->widget != nullptr) {
      o->widget->activateWindow();
    }
  }
  DestroyWindow(hwnd);
  return result;
}

// Only records the result. The window lives on until RunModal notices the flag and DialogBoxParamA
// destroys it, so a procedure can still read its controls after this call. A later call before
// then replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Window* window = Lookup(dialog);
  if (window == nullptr || window->kind != WindowKind::kDialog) return FALSE;
  window->dialogEnded = true;
  window->dialogResult = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  const Window* control = ControlOf(dialog, id);
  return control != nullptr ? control->handle : nullptr;
}

// Returns the bytes copied without the terminator: "Cancel" into a buffer of 4 gives "Can" and 3.
// An unknown control leaves an empty string.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  const Window* control = ControlOf(dialog, id);
  if (control == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  // Cut to the buffer byte for byte, as an 8-bit text is.
  const QByteArray text = ControlText(control->widget).toUtf8();
  // One byte is kept for the terminator; the check above guarantees a size of at least 1, so the
  // subtraction cannot wrap.
  const auto copied = std::min<std::size_t>(static_cast<std::size_t>(text.size()),
                                            static_cast<std::size_t>(bufferSize) - 1);
  std::memcpy(buffer, text.constData(), copied);
  buffer[copied] = '\0';
  return static_cast<UINT>(copied);
}

// TRUE says that the control exists, whatever it answers to WM_SETTEXT. Null text is sent as an
// empty string.
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  const Window* control = ControlOf(dialog, id);
  if (control == nullptr) return FALSE;
  Deliver(control->handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
  return TRUE;
}

HWND GetFocus() {
  if (HWND focus = HandleOfWidget(QApplication::focusWidget())) return focus;
  // A dialog not yet active (or just built) holds its focus child all the same.
  if (!RunningDialogs().empty()) {
    if (const Window* dialog = Lookup(RunningDialogs().back()); dialog && dialog->widget) {
      return HandleOfWidget(dialog->widget->focusWidget());
    }
  }
  return nullptr;
}

// A null handle clears the focus. Null comes back both when nothing had the focus before and when
// the handle is unknown.
HWND SetFocus(HWND hwnd) {
  const HWND previous = GetFocus();
  if (hwnd == nullptr) {
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    return previous;
  }
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->widget == nullptr) return nullptr;
  window->widget->setFocus(Qt::OtherFocusReason);
  // Only a visible top-level window is activated; a control just becomes its window's focus
  // widget.
  if (window->widget->isWindow() && window->widget->isVisible()) window->widget->activateWindow();
  return previous;
}

namespace win32::testing {
void RunWhenNextDialogIsUpForTesting(std::function<void(HWND)> callback) {
  NextDialogHook() = std::move(callback);
}
// Stays in force for every later dialog with this id until it is replaced, unlike the callback
// above, which is used once.
void SetDialogTemplateForTesting(WORD id, std::vector<unsigned char> templateBytes) {
  TestTemplates()[id] = std::move(templateBytes);
}
}  // namespace win32::testing
