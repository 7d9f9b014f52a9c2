// Library initialisation that reads files, done while files may still be opened: the decoders
// may later run where opening a file is refused.
#pragma once

namespace gdiplus {

void PrepareDecoders();

}  // namespace gdiplus
