// Dialog units to pixels, from the dialog's font, as the platform measures them.
#pragma once

#include <QFont>
#include <QRect>

#include "platform/win32/ui/dialogs/dialog_template_reader.h"

namespace win32::ui {

// The template's font; "MS Shell Dlg" (the platform's alias for its dialog font) is the
// desktop's own interface font at its own size, so the dialog units follow the desktop.
QFont DialogFont(const DialogTemplate& dialog);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int cx, int cy) const;

 private:
  int baseX_;  // average character width
  int baseY_;  // character height
};

}  // namespace win32::ui
