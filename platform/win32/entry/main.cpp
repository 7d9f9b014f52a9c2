// The process entry: make sure there is a display, start Qt, run the application's WinMain.
// It is the one place that knows both layers, and wires them: while the imaging layer works
// on its own threads, the window layer keeps the windows alive.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/keep_alive_wait.h"
#include "platform/win32/win32.h"

// The sanitizer build's leak check, asked for by hand where the process ends without exit().
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VELMORA_LEAK_CHECK 1
#endif
#endif
#ifdef VELMORA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The exit status when no display can be reached.
constexpr int kExitNoDisplay = 2;

bool X11DisplayUsable() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool usable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return usable;
}

bool WaylandDisplayUsable() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string path = name != nullptr && *name != '\0' ? name : "wayland-0";
  if (path.front() != '/') {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr || *runtimeDir == '\0') return false;
    path = std::string(runtimeDir) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool usable = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return usable;
}

// Qt aborts the process when its platform cannot connect, so look first. Platforms other
// than X11 and Wayland (offscreen, vnc, ...) are left to Qt. When the choice is Qt's own,
// it is narrowed to the display that answers, so Qt does not try one that cannot.
bool PrepareDisplay() {
  const char* requested = std::getenv("QT_QPA_PLATFORM");
  if (requested == nullptr || *requested == '\0') {
    const bool x11 = X11DisplayUsable();
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr && WaylandDisplayUsable();
    if (x11 != wayland) setenv("QT_QPA_PLATFORM", x11 ? "xcb" : "wayland", 1);
    return x11 || wayland;
  }
  bool usable = false;
  std::string_view list(requested);
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(';'), list.size());
    const std::string_view name = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    if (name.starts_with("xcb")) {
      usable = usable || X11DisplayUsable();
    } else if (name.starts_with("wayland")) {
      usable = usable || WaylandDisplayUsable();
    } else {
      return true;
    }
  }
  return usable;
}

// Qt 6.4's Wayland platform can hang tearing itself down: ~QWaylandDisplay waits for its event
// thread, which may sit in wl_display_read_events for ever. By the time WinMain returns its
// windows are destroyed and nothing is left to tell the compositor (the connection closing
// ends whatever remains), so there the process ends with WinMain's status, output flushed,
// without destroying the application.
[[noreturn]] void EndWithoutQtTeardown(int status) {
  std::fflush(nullptr);
#ifdef VELMORA_LEAK_CHECK
  // LeakSanitizer's own check runs from exit(), which is skipped here; what Qt still holds is
  // reachable, so only real leaks are reported (and fail the process).
  __lsan_do_leak_check();
#endif
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (!PrepareDisplay()) {
    std::fputs("velmora: no display to open a window on (DISPLAY or WAYLAND_DISPLAY)\n", stderr);
    return kExitNoDisplay;
  }
  // The program reads no arguments, and Qt is handed none of the user's either.
  static char programName[] = "velmora";
  static char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, nullptr};
  static int qtArgc = 1;
  QApplication application(qtArgc, qtArgv);
#ifdef VELMORA_APP_ID
  // Wayland's app id, by which the desktop finds the launcher entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
#endif
  QApplication::setQuitOnLastWindowClosed(false);
  GdipSetWaitFunction(&WaitKeepingWindowsAlive, &WakeKeepingWindowsAlive);

  static char emptyCommandLine[] = "";
  const int status = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWDEFAULT);
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
    EndWithoutQtTeardown(status);
  }
  return status;
}
