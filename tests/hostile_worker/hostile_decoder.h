// A decoder built only for the tests: a file opening "VELMORA-HOSTILE MODE" is taken by it
// and, once decoding starts (inside the worker's sandbox), does what MODE says instead of
// decoding. Lines "key=value" after the first give it what it needs.
//
//   escape  tries each way out of the sandbox (kEscapes) and draws one pixel per attempt:
//           green when the attempt was refused, red when it got through
//   trap    makes a system call the sandbox does not know of
//   crash   dies of SIGSEGV
//   wait    waits, using no processor time, until it is ended
//   hog     takes 2 GiB of memory, more than its worker may have
#pragma once

#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/file/source_file.h"

namespace hostile {

inline constexpr char kMagic[] = "VELMORA-HOSTILE ";

// What escape tries, in pixel order. The file names `read` (a file to open), `create` (a path
// to create), `remove` (a file to delete) and `program` (the test's process id).
inline constexpr const char* kEscapes[] = {
    "open a file",        "create a file", "remove a file",       "open a TCP socket",
    "open a Unix socket", "run a program", "trace the spawner",   "signal the spawner",
    "signal the program", "fork",          "open /proc/self/mem",
};

Status OpenHostileDecoder(gdiplus::SourceFile& file, std::unique_ptr<gdiplus::Decoder>& decoder);

}  // namespace hostile
