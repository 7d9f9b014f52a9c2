// The state of a wait in WaitKeepingWindowsAlive, for the parts of the layer it changes.
#pragma once

namespace win32::ui {

// True while the thread is inside the wait: nothing may be sent to a window procedure.
bool KeepingWindowsAlive();
// The thread reads its queue again: the busy period that the first wait began is over (the
// busy cursor goes, held paints are asked for). Nothing happens when none is under way.
void EndBusyPeriod();

}  // namespace win32::ui
