// The process entry: one MainWindow, its message loop, and the quit code as exit code.
#include "app/main_window.h"

namespace {

HINSTANCE programInstance = nullptr;
MainWindow* mainWindow = nullptr;

// Where no window could be made, nothing could ever post a quit code: end at once instead.
constexpr int kExitNoWindow = 2;

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/,
            int /*showCommand*/) {
  programInstance = instance;
  RECT windowRect{0, 0, 200, 200};
  constexpr DWORD kStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  mainWindow = new MainWindow("Velmora", "Vel Mora", kStyle, windowRect, programInstance);

  const bool created = mainWindow->Create();
  mainWindow->Show();
  if (!created) {
    delete mainWindow;
    return kExitNoWindow;
  }

  MSG msg{};
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  delete mainWindow;
  mainWindow = nullptr;
  return static_cast<int>(msg.wParam);
}
