// libjpeg's error hooks for every codec object of the layer, decompressor and compressor
// alike: a fatal error comes back to us instead of ending the process, and nothing is printed.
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

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

struct JpegErrorHandler {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
};

// Installs the handler on a codec object not yet created. Warnings are counted, as libjpeg
// expects, and otherwise ignored: decoding goes on, so a premature end keeps what was decoded.
void InstallJpegErrorHandler(jpeg_decompress_struct& cinfo, JpegErrorHandler& handler);
void InstallJpegErrorHandler(jpeg_compress_struct& cinfo, JpegErrorHandler& handler);

// Ends the current call as a fatal error would, through the handler's jump.
[[noreturn]] void JpegFail(j_common_ptr cinfo);

// What the fatal error that came back means to our callers: OutOfMemory when libjpeg could not
// get memory, else `otherwise` (the caller knows what a failure at its step means).
Status StatusOfJpegError(const JpegErrorHandler& handler, Status otherwise);

}  // namespace gdiplus
