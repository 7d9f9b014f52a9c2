// libheif's start: its plugins (built in, or from its plugin folder where it loads any) and
// our own HEVC decoder. Once per process; later calls do nothing.
#pragma once

namespace gdiplus {

void PrepareHeifDecoders();

}  // namespace gdiplus
