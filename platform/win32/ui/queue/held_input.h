// Input for the dialogs while the thread waits. A dialog's controls answer Qt's events by
// calling the dialog procedure at once (a click is WM_COMMAND), so during a wait their input
// is held back and handed on, in order, once the thread reads its queue.
#pragma once

namespace win32::ui {

void StartHoldingDialogInput();
void StopHoldingDialogInput();
// Hands what was held back on to where it was going, one event per pass of the event loop
// (widgets gone since are passed over).
void ReleaseHeldDialogInput();

}  // namespace win32::ui
