// One drop of files is one batch: MainWindow::HandleDrop (defined in drop_batch.cpp) asks once
// for the new size, then resizes every dropped file in the drop's order with that answer,
// and releases the drop. Nothing is reported, per file or for the batch.
#pragma once

#include <cstddef>

// Bytes for one dropped path, the terminator included. A path that does not fit whole is
// passed over: a cut path would name another file, or an output in the wrong place.
inline constexpr std::size_t kDropPathBuffer = 1024;
