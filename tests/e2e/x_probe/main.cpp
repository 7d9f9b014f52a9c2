// What the end-to-end tests ask of the X server beyond xdotool and xwininfo:
//
//   velmora_x_probe ping WINDOW UNTIL_FILE
//       acts as a window manager checking that a client is alive: sends WINDOW a _NET_WM_PING
//       every 100 ms until UNTIL_FILE exists, then waits up to 3 s for the answers still due.
//       Prints "sent N answered N answered_before_file N late N worst_ms N", late counting
//       the pings not answered within 2 s.
//   velmora_x_probe cursor
//       prints the cursor now shown at the pointer: "NAME WIDTHxHEIGHT CHECKSUM" (NAME is "-"
//       for a cursor without one).
//   velmora_x_probe cover X Y WIDTH HEIGHT MS
//       puts a magenta window over that rectangle for MS milliseconds, then takes it away.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPingIntervalMs = 100;
constexpr int kLateMs = 2000;
constexpr int kDrainMs = 3000;

long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int SendPings(Display* display, Window target, const char* untilFile) {
  const Window root = DefaultRootWindow(display);
  // The answer goes to the root window, to whoever listens for its structure (Qt's choice)
  // or its substructure (what the window manager specification names).
  XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);

  std::map<long, Clock::time_point> due;  // by the timestamp each ping carries
  long nextStamp = 1000;
  int sent = 0, answered = 0, answeredBeforeFile = 0, late = 0;
  long worst = 0;
  bool fileSeen = false;
  Clock::time_point fileSeenAt;
  Clock::time_point nextPing = Clock::now();

  for (;;) {
    const Clock::time_point now = Clock::now();
    if (!fileSeen && access(untilFile, F_OK) == 0) {
      fileSeen = true;
      fileSeenAt = now;
    }
    if (fileSeen && (due.empty() || MsSince(fileSeenAt) > kDrainMs)) break;
    if (!fileSeen && now >= nextPing) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = target;
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(ping);
      event.xclient.data.l[1] = nextStamp;
      event.xclient.data.l[2] = static_cast<long>(target);
      XSendEvent(display, target, False, NoEventMask, &event);
      XFlush(display);
      due[nextStamp++] = now;
      ++sent;
      nextPing += std::chrono::milliseconds(kPingIntervalMs);
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 10);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ClientMessage || event.xclient.message_type != protocols ||
          static_cast<Atom>(event.xclient.data.l[0]) != ping ||
          static_cast<Window>(event.xclient.data.l[2]) != target) {
        continue;
      }
      const auto it = due.find(event.xclient.data.l[1]);
      if (it == due.end()) continue;
      const long took = MsSince(it->second);
      due.erase(it);
      ++answered;
      if (!fileSeen) ++answeredBeforeFile;
      if (took > kLateMs) ++late;
      if (took > worst) worst = took;
    }
  }
  for (const auto& [stamp, sentAt] : due) {
    ++late;  // never answered
    const long waited = MsSince(sentAt);
    if (waited > worst) worst = waited;
  }
  std::printf("sent %d answered %d answered_before_file %d late %d worst_ms %ld\n", sent, answered,
              answeredBeforeFile, late, worst);
  return 0;
}

int PrintCursor(Display* display) {
  int eventBase = 0, errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
    std::fputs("velmora_x_probe: the X server has no XFIXES\n", stderr);
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return 1;
  std::uint32_t checksum = 2166136261u;  // FNV-1a over the pixels
  for (int i = 0; i < image->width * image->height; ++i) {
    const auto pixel = static_cast<std::uint32_t>(image->pixels[i]);
    for (int b = 0; b < 4; ++b) checksum = (checksum ^ ((pixel >> (8 * b)) & 0xFF)) * 16777619u;
  }
  std::printf("%s %dx%d %08x\n", image->name != nullptr && *image->name ? image->name : "-",
              image->width, image->height, checksum);
  XFree(image);
  return 0;
}

int CoverRectangle(Display* display, int x, int y, int width, int height, int ms) {
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // placed exactly there, over everything
  XColor magenta{}, exact{};
  XAllocNamedColor(display, DefaultColormap(display, screen), "magenta", &magenta, &exact);
  attributes.background_pixel = magenta.pixel;
  const Window cover =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  XDestroyWindow(display, cover);
  XSync(display, False);
  return 0;
}

int Usage() {
  std::fputs("usage: velmora_x_probe ping WINDOW UNTIL_FILE | cursor | cover X Y WIDTH HEIGHT MS\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("velmora_x_probe: cannot open the display\n", stderr);
    return 1;
  }
  int status = 2;
  if (command == "ping" && argc == 4) {
    status = SendPings(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), argv[3]);
  } else if (command == "cursor" && argc == 2) {
    status = PrintCursor(display);
  } else if (command == "cover" && argc == 7) {
    status = CoverRectangle(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                            std::atoi(argv[5]), std::atoi(argv[6]));
  } else {
    status = Usage();
  }
  XCloseDisplay(display);
  return status;
}
