// How long the program waits for a worker that hands over nothing (limits.h), as the deadline
// of the read about to start.
#pragma once

#include "platform/gdiplus/channel/wire.h"

namespace gdiplus::remote {

channel::Deadline SilenceDeadline();

}  // namespace gdiplus::remote
