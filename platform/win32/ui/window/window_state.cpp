/*
 * Holds the one registry behind the window functions: records by handle, handles by widget, and
 * the classes. A window enters through AddWindow, gets its widget through BindWidget and leaves
 * through RemoveWindow, which passes an owned widget on to the retired list. Widgets on that list
 * are deleted only while no QtCallout is alive. Record pointers hold until RemoveWindow, so code
 * that has run a window procedure looks its handle up again.
 */
#include "platform/win32/ui/window/window_state.h"

#include <QWidget>
#include <algorithm>
#include <map>
#include <unordered_map>

namespace win32::ui {
namespace {

struct Registry {
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::unordered_map<const QWidget*, HWND> widgets;
  // Handles count up and are never handed out twice, so a stale handle stays invalid.
  UINT_PTR nextHandle = 0x10000;
  // Held by pointer, since windows keep a WindowClass* that must survive the vector's growth.
  std::vector<std::unique_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  int calloutDepth = 0;
  std::vector<std::unique_ptr<QWidget>> retired;
};

Registry& State() {
  static Registry registry;
  return registry;
}

// Ignores case for ASCII letters only; the lengths must match too. "Button" equals "BUTTON" but
// not "Buttons".
bool SameName(const std::string& a, const char* b) {
  return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                    [](char x, char y) {
                      const auto lower = [](char c) {
                        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                      };
                      return lower(x) == lower(y);
                    });
}

}  // namespace

Window* Lookup(HWND hwnd) {
  auto& windows = State().windows;
  const auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

Window* AddWindow(std::unique_ptr<Window> window) {
  auto& state = State();
  window->handle = reinterpret_cast<HWND>(state.nextHandle);
  // The first window gets 0x10000, the next 0x10004.
  state.nextHandle += 4;
  Window* raw = window.get();
  if (raw->widget != nullptr) state.widgets[raw->widget] = raw->handle;
  state.windows.emplace(raw->handle, std::move(window));
  return raw;
}

void RemoveWindow(HWND hwnd) {
  auto& state = State();
  const auto it = state.windows.find(hwnd);
  if (it == state.windows.end()) return;
  // The record leaves the map before its widget is retired, so anything that hiding the widget
  // sets off already finds the handle invalid.
  std::unique_ptr<Window> window = std::move(it->second);
  state.windows.erase(it);
  if (window->widget != nullptr) state.widgets.erase(window->widget);
  if (window->ownedWidget) RetireWidget(std::move(window->ownedWidget));
}

void BindWidget(Window* window, QWidget* widget) {
  window->widget = widget;
  State().widgets[widget] = window->handle;
}

HWND HandleOfWidget(const QWidget* widget) {
  auto& widgets = State().widgets;
  const auto it = widgets.find(widget);
  return it == widgets.end() ? nullptr : it->second;
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> handles;
  for (const auto& [handle, window] : State().windows) handles.push_back(handle);
  return handles;
}

const WindowClass* FindClass(LPCSTR nameOrAtom) {
  if (nameOrAtom == nullptr) return nullptr;
  for (const auto& windowClass : State().classes) {
    // A value that fits in 16 bits is an atom and must not be read as a string; atoms start at
    // 0xC000 to fit that form.
    if (IS_INTRESOURCE(nameOrAtom)
            ? windowClass->atom == static_cast<ATOM>(reinterpret_cast<UINT_PTR>(nameOrAtom))
            : SameName(windowClass->name, nameOrAtom)) {
      return windowClass.get();
    }
  }
  return nullptr;
}

ATOM AddClass(WindowClass windowClass) {
  auto& state = State();
  windowClass.atom = state.nextAtom++;
  state.classes.push_back(std::make_unique<WindowClass>(std::move(windowClass)));
  return state.classes.back()->atom;
}

// The procedure may destroy the window before this returns, so callers must not use an earlier
// Window* without a new Lookup.
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->proc == nullptr) return 0;
  return window->proc(hwnd, message, wParam, lParam);
}

// A count rather than a flag, because callouts nest: only the end of the outermost one allows
// deletion again.
QtCallout::QtCallout() { ++State().calloutDepth; }
QtCallout::~QtCallout() { --State().calloutDepth; }

// Hides the widget at once; it is deleted here too if no callout is running, otherwise by a later
// DeleteRetiredWidgets.
void RetireWidget(std::unique_ptr<QWidget> widget) {
  widget->hide();
  State().retired.push_back(std::move(widget));
  DeleteRetiredWidgets();
}

void DeleteRetiredWidgets() {
  auto& state = State();
  if (state.calloutDepth > 0) return;
  // Deleting one widget can retire no other, but take the list first all the same.
  auto retired = std::move(state.retired);
  state.retired.clear();
  retired.clear();
}

}  // namespace win32::ui
