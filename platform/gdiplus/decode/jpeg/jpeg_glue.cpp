/*
 * Connects libjpeg's callbacks to a SourceFile and to a scan limit. The install functions store
 * pointers to caller-owned structs in `cinfo`, and the callbacks cast those pointers back to the
 * enclosing struct, which works because `manager` is its first member. Those structs and the file
 * must therefore outlive the decompression.
 */
#include "platform/gdiplus/decode/jpeg/jpeg_glue.h"

#include <jerror.h>

namespace gdiplus {
namespace {

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
  std::size_t got = source->file->Read(source->buffer, sizeof source->buffer);
  if (got == 0) {
    // Out of data: hand libjpeg an end-of-image marker, as its own file source does, so that
    // a truncated file decodes to what it holds.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // libjpeg may ask again after the end, so only the first time records the scan that was being
    // read.
    if (!source->exhausted) {
      source->exhausted = true;
      source->scanWhenExhausted = cinfo->input_scan_number;
    }
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = got;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
  auto n = static_cast<std::size_t>(count);
  if (n <= source->manager.bytes_in_buffer) {
    source->manager.next_input_byte += n;
    source->manager.bytes_in_buffer -= n;
    return;
  }
  // The file position is already past the buffered bytes, so they come off the distance first:
  // skipping 5000 with 1000 buffered seeks 4000 ahead. Emptying the buffer makes libjpeg refill
  // from there.
  n -= source->manager.bytes_in_buffer;
  source->file->Seek(source->file->position() + n);
  source->manager.bytes_in_buffer = 0;
  source->manager.next_input_byte = source->buffer;
}

void TermSource(j_decompress_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
  auto* limit = reinterpret_cast<JpegScanLimit*>(cinfo->progress);
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  // Scans count from 1, so a file with exactly maxScans scans passes.
  if (dinfo->input_scan_number > limit->maxScans) {
    cinfo->err->msg_code = 0;  // not libjpeg's error: the file is refused, whatever came before
    JpegFail(cinfo);
  }
}

}  // namespace

// Call after jpeg_create_decompress, which clears the struct and would drop the pointer. The empty
// buffer makes the first read go through FillInputBuffer.
void InstallJpegSource(jpeg_decompress_struct& cinfo, JpegSource& source, SourceFile& file) {
  source.file = &file;
  source.manager.init_source = InitSource;
  source.manager.fill_input_buffer = FillInputBuffer;
  source.manager.skip_input_data = SkipInputData;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermSource;
  source.manager.bytes_in_buffer = 0;
  source.manager.next_input_byte = nullptr;
  cinfo.src = &source.manager;
}

void InstallJpegScanLimit(jpeg_decompress_struct& cinfo, JpegScanLimit& limit, int maxScans) {
  limit.manager.progress_monitor = ProgressMonitor;
  limit.maxScans = maxScans;
  cinfo.progress = &limit.manager;
}

}  // namespace gdiplus
