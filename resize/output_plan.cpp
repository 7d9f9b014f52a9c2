#include "resize/output_plan.h"

#include <utility>

namespace {

struct MimeEntry {
  const char* extension;
  const WCHAR* mimeType;
};

constexpr WCHAR kJpeg[] = u"image/jpeg";
constexpr WCHAR kGif[] = u"image/gif";
constexpr WCHAR kTiff[] = u"image/tiff";
constexpr WCHAR kBmp[] = u"image/bmp";
constexpr WCHAR kPng[] = u"image/png";

constexpr MimeEntry kMimeTable[] = {
    {".jpg", kJpeg},  {".jpeg", kJpeg}, {".jpe", kJpeg}, {".gif", kGif},
    {".tiff", kTiff}, {".tif", kTiff},  {".bmp", kBmp},  {".png", kPng},
};

// Only the letters A-Z are lowered: bytes from 0x80 up are not letters to this rule,
// whatever the locale would say.
void LowerAsciiInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
}

}  // namespace

OutputPlan::OutputPlan(OutputPlan&& other) noexcept { *this = std::move(other); }

OutputPlan& OutputPlan::operator=(OutputPlan&& other) noexcept {
  if (this != &other) {
    SysFreeString(wideInputPath);
    SysFreeString(wideOutputPath);
    inputPath = std::move(other.inputPath);
    basePath = std::move(other.basePath);
    extension = std::move(other.extension);
    outputPath = std::move(other.outputPath);
    mimeType = other.mimeType;
    wideInputPath = std::exchange(other.wideInputPath, nullptr);
    wideOutputPath = std::exchange(other.wideOutputPath, nullptr);
  }
  return *this;
}

OutputPlan::~OutputPlan() {
  SysFreeString(wideInputPath);
  SysFreeString(wideOutputPath);
}

OutputPlan PlanOutput(const std::string& inputPath) {
  OutputPlan plan;
  plan.inputPath = inputPath;
  // The split dot must lie in the file name: a dot in a folder name would send the output
  // into another folder. A name without a dot has an empty extension.
  const std::size_t nameStart = [&] {
    const std::size_t slash = inputPath.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
  }();
  std::size_t dot = inputPath.rfind('.');
  if (dot == std::string::npos || dot < nameStart) dot = inputPath.size();
  plan.basePath = inputPath.substr(0, dot);
  plan.extension = inputPath.substr(dot);
  plan.outputPath = plan.basePath + "_resized" + plan.extension;
  plan.wideInputPath = WidenPath(plan.inputPath);
  plan.wideOutputPath = WidenPath(plan.outputPath);
  LowerAsciiInPlace(plan.extension);
  plan.mimeType = MimeTypeForExtension(plan.extension);
  return plan;
}

const WCHAR* MimeTypeForExtension(const std::string& extension) {
  for (const MimeEntry& entry : kMimeTable) {
    if (extension == entry.extension) return entry.mimeType;
  }
  return kJpeg;
}

BSTR WidenPath(const std::string& path) {
  const int bytes = lstrlenA(path.c_str());
  const int units =
      bytes == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, path.c_str(), bytes, nullptr, 0);
  BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (wide != nullptr && units > 0) {
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), bytes, wide, units);
  }
  return wide;
}
