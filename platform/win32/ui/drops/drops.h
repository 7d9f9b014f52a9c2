// File drops: text/uri-list in, the local files' paths out as the file system's bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win32.h"

class QByteArray;
class QMimeData;

struct HDROP__ {
  std::vector<std::string> paths;
};

namespace win32::ui {

HDROP NewDrop(std::vector<std::string> paths);
bool IsLiveDrop(HDROP drop);
// The local files of a text/uri-list, in its order; other URIs are passed over.
std::vector<std::string> LocalPathsOfUriList(const QByteArray& uriList);
std::vector<std::string> LocalPathsOf(const QMimeData* mime);

}  // namespace win32::ui
