/*
 * Tells AVIF from other formats by however many leading bytes the read yields, rewinding before
 * and after.
 */
#include "platform/gdiplus/decode/heif/heif_brands.h"

#include "platform/gdiplus/decode/image_format.h"

namespace gdiplus {

bool IsAvifFile(SourceFile& file) {
  unsigned char head[kSniffBytes] = {};
  file.Seek(0);
  const std::size_t got = file.Read(head, sizeof head);
  file.Seek(0);
  return SniffFormat(head, got) == ImageFormat::Avif;
}

}  // namespace gdiplus
