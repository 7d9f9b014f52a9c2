// The caption a dialog draws itself where the window system draws none that fits it.
#pragma once

#include <QWidget>
#include <optional>

namespace win32::ui {

// On Wayland the compositor may leave decorations to the client (mutter does), and Qt's own
// then always draws minimise and maximise and cuts a dialog's title to the room left beside
// them. A captioned dialog there is frameless instead and carries this strip at its top: the
// whole title, a close button, and a press anywhere else moves the window (the compositor's
// move). On X11 the window manager's frame stays.
class DialogCaption : public QWidget {
 public:
  explicit DialogCaption(QWidget* dialog);

  // The strip's height for the dialog's font.
  static int HeightFor(const QFont& font);
  // Whether dialogs are given this caption: on the running platform, or as a test set it.
  static bool Wanted();
  static void SetWantedForTesting(std::optional<bool> wanted);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRect CloseButtonRect() const;

  bool closePressed_ = false;
  bool closeHovered_ = false;
};

}  // namespace win32::ui
