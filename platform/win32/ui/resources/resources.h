// The program's module, its icons and cursors.
#pragma once

#include <QIcon>
#include <optional>

#include "platform/win32/win32.h"

struct HINSTANCE__ {};

struct HICON__ {
  QIcon icon;
  std::optional<Qt::CursorShape> cursor;  // set for cursors
};

namespace win32::ui {

HINSTANCE ProgramModule();
// The icon or cursor behind a handle the layer handed out, or null.
const HICON__* IconObject(HICON icon);

}  // namespace win32::ui
