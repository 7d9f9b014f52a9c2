// Where the resized copy of a dropped file goes and in which format, with the UTF-16 copies
// of both paths that the imaging library takes.
#pragma once

#include <string>

#include "platform/win32/win32_types.h"

// One per dropped file; owns its two UTF-16 copies and releases them when discarded.
struct OutputPlan {
  std::string inputPath;   // the dropped path, unchanged
  std::string basePath;    // inputPath up to its file name's last "."
  std::string extension;   // from that "." on, lower-cased for A-Z
  std::string outputPath;  // basePath + "_resized" + the extension as dropped
  const WCHAR* mimeType = nullptr;
  BSTR wideInputPath = nullptr;
  BSTR wideOutputPath = nullptr;

  OutputPlan() = default;
  OutputPlan(const OutputPlan&) = delete;
  OutputPlan& operator=(const OutputPlan&) = delete;
  OutputPlan(OutputPlan&& other) noexcept;
  OutputPlan& operator=(OutputPlan&& other) noexcept;
  ~OutputPlan();
};

OutputPlan PlanOutput(const std::string& inputPath);

// The MIME type naming the encoder for a lower-cased extension (dot included); JPEG for any
// extension not in the table, the empty one included.
const WCHAR* MimeTypeForExtension(const std::string& extension);

// The path's bytes converted from the ANSI code page into a new automation string.
BSTR WidenPath(const std::string& path);
