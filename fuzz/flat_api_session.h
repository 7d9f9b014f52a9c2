// What the flat-API fuzz targets share: the library started once per process with its sources
// served in this process, its five encoders, a private folder for files, and paths as the
// layer receives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/remote/remote_testing.h"
#include "platform/gdiplus/worker/serve_source.h"

namespace fuzz {

inline std::u16string Wide(const std::filesystem::path& path) {
  const std::string bytes = path.string();
  return std::u16string(bytes.begin(), bytes.end());  // the scratch paths are ASCII
}

// Each source served on a thread here rather than in a worker process, so that the fuzzer's
// coverage and sanitizers reach the decoders behind the flat API.
inline void ServeHere(int source, int channel) {
  gdiplus::worker::ServeSource(source, channel, {});
}

struct FlatApiSession {
  FlatApiSession() {
    gdiplus::remote::testing::ServeInThisProcess(&ServeHere);
    GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    if (GdiplusStartup(&token, &input, nullptr) != Ok) __builtin_trap();
    UINT count = 0;
    UINT size = 0;
    GdipGetImageEncodersSize(&count, &size);
    std::vector<std::uint8_t> block(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
    if (GdipGetImageEncoders(count, size, codecs) != Ok || count != 5) __builtin_trap();
    for (UINT i = 0; i < count; ++i) encoders.push_back(codecs[i].Clsid);
  }
  ~FlatApiSession() { GdiplusShutdown(token); }

  // The file part of an input, as "in" in the scratch folder.
  std::filesystem::path WriteInput(const std::uint8_t* data, std::size_t size) const {
    const std::filesystem::path input = scratch.path() / "in";
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) __builtin_trap();
    return input;
  }

  ULONG_PTR token = 0;
  std::vector<CLSID> encoders;
  ScratchDir scratch;
};

inline FlatApiSession& TheSession() {
  static FlatApiSession session;
  return session;
}

// A save either succeeded with a file that decodes at width x height, or failed and left
// nothing.
inline void CheckSaved(Status saved, const std::filesystem::path& output, std::uint32_t width,
                       std::uint32_t height) {
  const bool exists = std::filesystem::exists(output);
  if (saved != Ok) {
    if (exists) __builtin_trap();
    return;
  }
  if (!exists) __builtin_trap();
  std::unique_ptr<gdiplus::Decoder> decoder;
  if (gdiplus::OpenDecoder(output.string(), decoder) != Ok) __builtin_trap();
  if (decoder->info().width != width || decoder->info().height != height) __builtin_trap();
}

// Only `input` and the outputs (names starting "out") may be in the folder: no temporary
// file is left behind. Empties it for the next input.
inline void CheckAndEmptyFolder(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "in" && name.rfind("out", 0) != 0) __builtin_trap();
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::filesystem::remove(entry.path());
  }
}

}  // namespace fuzz
