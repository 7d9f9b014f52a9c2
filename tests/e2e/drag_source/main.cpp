// A stand-in for a file manager in the end-to-end tests: a small window (at the top-left of
// the screen on X11); every mouse press in it starts a drag of the files named on the command
// line, offered as text/uri-list. It prints the outcome of each drag ("drag: copy" or
// "drag: ignored"), and the text of each key it is given ("key: 7"), so a check can tell
// where a key went; it runs until it is closed or killed.
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

// Built from the argument's bytes, not through QString/QUrl, so that the receiver sees the
// file system's own bytes whatever the locale or the name's encoding.
QByteArray FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray uri("file://");
  for (unsigned char c : path) {
    if (IsUnreserved(c)) {
      uri.append(static_cast<char>(c));
    } else {
      uri.append('%');
      uri.append(kHex[c >> 4]);
      uri.append(kHex[c & 0xF]);
    }
  }
  return uri;
}

std::string Absolute(const char* arg) {
  if (arg[0] == '/') return arg;
  std::vector<char> cwd(4096);
  if (getcwd(cwd.data(), cwd.size()) == nullptr) return arg;
  return std::string(cwd.data()) + "/" + arg;
}

class DragSource : public QWidget {
 public:
  explicit DragSource(QByteArray uriList) : uriList_(std::move(uriList)) {
    setWindowTitle("velmora drag source");
    setFixedSize(120, 120);
    move(20, 20);
    // A Wayland compositor places the window itself, and may leave its frame to Qt: without
    // one, the tests find it on the screen as a square of its colour.
    if (QGuiApplication::platformName().startsWith("wayland")) {
      setWindowFlag(Qt::FramelessWindowHint);
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    std::printf("key: %s\n", event->text().toUtf8().constData());
    std::fflush(stdout);
  }

  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(40, 120, 60)); }

  void mousePressEvent(QMouseEvent*) override {
    auto* data = new QMimeData;
    data->setData("text/uri-list", uriList_);
    // On the heap and not deleted here: exec() returns once the drop is sent, but the target
    // asks for the data only afterwards, and the platform deletes the drag when done with it.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("drag: %s\n", action == Qt::IgnoreAction ? "ignored" : "copy");
    std::fflush(stdout);
  }

 private:
  QByteArray uriList_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: velmora_drag_source FILE...\n", stderr);
    return 64;
  }
  // Read before QApplication, which would take Qt's own options (-platform ...) out of argv.
  QByteArray uriList;
  for (int i = 1; i < argc; ++i) {
    uriList.append(FileUri(Absolute(argv[i])));
    uriList.append("\r\n");
  }
  QApplication app(argc, argv);
  DragSource window(uriList);
  window.show();
  return app.exec();
}
