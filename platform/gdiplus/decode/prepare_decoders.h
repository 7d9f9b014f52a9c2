// What the decoders' libraries would otherwise load from files at first use (plugins,
// configuration, conversion tables), loaded at once: the decoder worker calls it before its
// sandbox closes the file system, so that nothing a decoder needs later has to be opened.
#pragma once

namespace gdiplus {

// Every decoder's library but librsvg: a few milliseconds.
void PrepareDecodersButSvg();

// PrepareDecodersButSvg and librsvg's warm-up (svg/svg_prepare.h), which takes tens of
// milliseconds.
void PrepareDecoders();

}  // namespace gdiplus
