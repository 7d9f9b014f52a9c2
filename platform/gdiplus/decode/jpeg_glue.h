// libjpeg's hooks for our decoder: errors that come back to us instead of ending the process,
// warnings that stay silent (decoding goes on: a premature end keeps what was decoded), and a
// data source reading the open SourceFile.
//
// libjpeg reports a fatal error by calling error_exit, which must not return. Ours longjmps
// back to the setjmp in the calling function. Those functions are kept free of C++ objects
// with destructors between setjmp and the libjpeg calls, so the jump skips nothing that needs
// unwinding (the frames it crosses are libjpeg's own C frames).
#pragma once

#include <csetjmp>
// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "platform/gdiplus/decode/source_file.h"

namespace gdiplus {

struct JpegErrorHandler {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
};

// Installs the handler on a decompressor not yet created.
void InstallJpegErrorHandler(jpeg_decompress_struct& cinfo, JpegErrorHandler& handler);

struct JpegSource {
  jpeg_source_mgr manager;  // first, as above
  SourceFile* file = nullptr;
  // Set when the file ran out and libjpeg was handed an end of image instead: rows it makes
  // after that are its fill, not the file's pixels (unless earlier scans of a progressive
  // file already covered them).
  bool exhausted = false;
  int scanWhenExhausted = 0;
  JOCTET buffer[64 * 1024];
};

void InstallJpegSource(jpeg_decompress_struct& cinfo, JpegSource& source, SourceFile& file);

// Stops a progressive file with absurdly many scans: each scan re-reads the whole image, so
// a few kilobytes of tiny scans could keep us busy for minutes.
struct JpegScanLimit {
  jpeg_progress_mgr manager;
  int maxScans = 0;
};
void InstallJpegScanLimit(jpeg_decompress_struct& cinfo, JpegScanLimit& limit, int maxScans);

}  // namespace gdiplus
