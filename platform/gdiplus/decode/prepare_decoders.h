// What the decoders' libraries would otherwise load from files at first use (plugins,
// configuration, conversion tables), loaded at once: the decoder worker calls it before its
// sandbox closes the file system, so that nothing a decoder needs later has to be opened.
#pragma once

namespace gdiplus {

void PrepareDecoders();

}  // namespace gdiplus
