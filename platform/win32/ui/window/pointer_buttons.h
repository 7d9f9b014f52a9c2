// The left button as the layer's windows last saw it: the windows note it, the caption drag
// fallback reads it.
#pragma once

#include <QPoint>

class QMouseEvent;

namespace win32::ui {

// Called with every press, double click and release a top-level window receives.
void NotePointerButton(const QMouseEvent* event);

bool LeftButtonDown();
QPoint LastPressGlobalPosition();

}  // namespace win32::ui
