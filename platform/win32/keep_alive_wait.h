// Not a Win32 function: what the process entry hands to a library that does long work on
// threads of its own while the GUI thread waits for it. Only the process entry uses it.
#pragma once

#include "platform/win32/win32.h"

// Returns once isDone(context) is TRUE, keeping the windows alive meanwhile: the toolkit goes
// on answering the window system (the window manager's pings, exposures painted from each
// window's last frame) and shows a busy cursor, while nothing reaches a window procedure.
// Input, drops and close requests wait in the thread's message queue, in order; paints asked
// for meanwhile are asked for again once the thread reads its queue. isDone is asked on the
// caller's thread when the wait begins and each time the toolkit's loop wakes, never on a
// timer: the thread doing the work calls WakeKeepingWindowsAlive once isDone is TRUE.
void WaitKeepingWindowsAlive(BOOL (*isDone)(void* context), void* context);

// Wakes the wait, from any thread, so that it asks isDone again.
void WakeKeepingWindowsAlive(void* context);
