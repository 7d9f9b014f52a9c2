// The thread's message queue underneath GetMessageA, PostMessageA and the modal loops.
#pragma once

#include "platform/win32/win32.h"

namespace win32::ui {

void PostToQueue(const MSG& msg);
// Input moves arrive faster than they are read: a pending move of the same window is updated
// in place rather than queued again, as the system queue does.
void PostMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam);
// Takes the first message that passes the filter (hwnd null: every message).
bool TakeMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
bool QuitPending();
// Removes a destroyed window's messages, releasing the drops they carry.
void DiscardMessagesFor(HWND hwnd);
void DiscardAllMessages();
// Puts a taken message back in front (tests' peeking).
void PushFrontForTesting(const MSG& msg);
// Blocks in the Qt event loop until at least one event has been handled.
void WaitForQtEvents();

}  // namespace win32::ui
