// The caption a dialog draws itself where the window system draws none that fits it.
#pragma once

#include <QWidget>
#include <optional>

namespace win32::ui {

// On Wayland a compositor without server-side decorations (mutter) leaves them to the client,
// and Qt's own then always draws minimise and maximise and cuts a dialog's title to the room
// left beside them. A captioned dialog there is frameless instead and carries this strip at
// its top, drawn as GNOME draws a dialog's title bar: the whole title centred in bold, the
// close button at the right, lighter and greyed while the dialog is inactive, and a press
// anywhere else moves the window (the compositor's move). A hairline edge goes round the
// whole dialog, so that it stands out over a window as light as itself.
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
  bool event(QEvent* event) override;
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
