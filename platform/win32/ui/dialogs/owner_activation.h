// A disabled window is never the active one: where the window system activates it anyway (a
// click on it gives it the compositor's focus), its enabled dialog is raised and activated.
#pragma once

namespace win32::ui {

// Starts watching the application's activations; later calls do nothing. Needs a Qt
// application.
void WatchOwnerActivation();

}  // namespace win32::ui
