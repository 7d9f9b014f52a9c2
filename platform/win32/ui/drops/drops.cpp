#include "platform/win32/ui/drops/drops.h"

#include <QByteArray>
#include <QMimeData>
#include <QSysInfo>
#include <QWidget>
#include <cstring>
#include <unordered_set>

#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

constexpr char kUriListType[] = "text/uri-list";

std::unordered_set<const HDROP__*>& LiveDrops() {
  static std::unordered_set<const HDROP__*> drops;
  return drops;
}

bool IsLocalHost(const QByteArray& host) {
  return host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0 ||
         host.compare(QSysInfo::machineHostName().toUtf8(), Qt::CaseInsensitive) == 0;
}

// Percent-decoding on the bytes themselves, so that a name that is not UTF-8 comes out as
// the bytes the file system holds. A '%' not followed by two hex digits stays as it is.
std::string PercentDecoded(const QByteArray& text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

HDROP NewDrop(std::vector<std::string> paths) {
  auto* drop = new HDROP__{std::move(paths)};
  LiveDrops().insert(drop);
  return drop;
}

bool IsLiveDrop(HDROP drop) { return drop != nullptr && LiveDrops().count(drop) != 0; }

std::vector<std::string> LocalPathsOfUriList(const QByteArray& uriList) {
  std::vector<std::string> paths;
  for (const QByteArray& rawLine : uriList.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.size() < 5 || line.left(5).compare("file:", Qt::CaseInsensitive) != 0) continue;
    QByteArray rest = line.mid(5);
    if (rest.startsWith("//")) {
      const qsizetype slash = rest.indexOf('/', 2);
      if (slash < 0) continue;
      if (!IsLocalHost(rest.mid(2, slash - 2))) continue;  // another machine's file
      rest = rest.mid(slash);
    }
    // A '?' or '#' is kept as part of the name: senders that do not escape them exist, and a
    // local file has no query.
    if (!rest.startsWith('/')) continue;
    std::string path = PercentDecoded(rest);
    if (path.find('\0') != std::string::npos) continue;  // no such file name
    paths.push_back(std::move(path));
  }
  return paths;
}

std::vector<std::string> LocalPathsOf(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasFormat(kUriListType)) return {};
  return LocalPathsOfUriList(mime->data(kUriListType));
}

}  // namespace win32::ui

using namespace win32::ui;

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  Window* window = Lookup(hwnd);
  if (window == nullptr || window->widget == nullptr) return;
  window->widget->setAcceptDrops(accept != FALSE);
  // A window that takes drops says so to assistive technology; nothing else would tell.
  window->widget->setAccessibleDescription(accept ? QStringLiteral("Drop files on this window.")
                                                  : QString());
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT bufferSize) {
  if (!IsLiveDrop(drop)) return 0;
  if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const std::string& path = drop->paths[index];
  if (buffer == nullptr) return static_cast<UINT>(path.size());
  if (bufferSize == 0) return 0;
  const std::size_t copied = std::min<std::size_t>(path.size(), bufferSize - 1);
  std::memcpy(buffer, path.data(), copied);
  buffer[copied] = '\0';
  return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop) {
  if (LiveDrops().erase(drop) == 0) return;
  delete drop;
}
