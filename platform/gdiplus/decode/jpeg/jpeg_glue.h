// libjpeg's hooks for our decoder beyond its error handler (../../libjpeg/jpeg_errors.h): a
// data source reading the open SourceFile, and a limit on the scans of a progressive file.
#pragma once

#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/libjpeg/jpeg_errors.h"

namespace gdiplus {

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
