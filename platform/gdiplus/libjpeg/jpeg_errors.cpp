#include "platform/gdiplus/libjpeg/jpeg_errors.h"

#include <jerror.h>

namespace gdiplus {
namespace {

void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0) ++cinfo->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}  // the layer prints nothing

jpeg_error_mgr* Install(JpegErrorHandler& handler) {
  jpeg_error_mgr* manager = jpeg_std_error(&handler.manager);
  manager->error_exit = JpegFail;
  manager->emit_message = EmitMessage;
  manager->output_message = OutputMessage;
  return manager;
}

}  // namespace

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorHandler*>(cinfo->err)->jump, 1);
}

void InstallJpegErrorHandler(jpeg_decompress_struct& cinfo, JpegErrorHandler& handler) {
  cinfo.err = Install(handler);
}

void InstallJpegErrorHandler(jpeg_compress_struct& cinfo, JpegErrorHandler& handler) {
  cinfo.err = Install(handler);
}

Status StatusOfJpegError(const JpegErrorHandler& handler, Status otherwise) {
  return handler.manager.msg_code == JERR_OUT_OF_MEMORY ? OutOfMemory : otherwise;
}

}  // namespace gdiplus
