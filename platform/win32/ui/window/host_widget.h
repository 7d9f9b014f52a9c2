// The Qt widget behind a top-level window: turns Qt's events into the window's messages.
#pragma once

#include <QWidget>

#include "platform/win32/win32.h"

namespace win32::ui {

class HostWidget : public QWidget {
 public:
  explicit HostWidget(HWND hwnd);
  // Cut loose at DestroyWindow: from then on its events reach no window.
  void Detach() { hwnd_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PostMouse(UINT message, QMouseEvent* event);
  bool InsideShape(QPoint point) const;
  HWND hwnd_;
};

// Whether the platform cuts windows to their region's shape (X11: yes; Wayland: no, the
// region then only shapes the input, and the layer draws the rest transparent).
bool ShapesWindows();

}  // namespace win32::ui
