// A dialog window and its controls, built from a template.
#pragma once

#include <QDialog>

#include "platform/win32/ui/dialogs/dialog_template_reader.h"
#include "platform/win32/win32.h"

namespace win32::ui {

// The Qt side of a dialog: Esc and the caption's close button go to the dialog procedure,
// and Qt never ends the dialog itself.
class DialogWidget : public QDialog {
 public:
  explicit DialogWidget(HWND hwnd) : hwnd_(hwnd) {}
  void accept() override {}
  void reject() override {}
  void done(int) override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  HWND hwnd_;
};

// The dialog's window with every control as a child window, hidden, WM_INITDIALOG not yet
// sent. Null when a control's class is unknown. firstTabStop receives the first WS_TABSTOP
// control (or null).
HWND BuildDialog(const DialogTemplate& dialog, DLGPROC proc, HWND* firstTabStop);

}  // namespace win32::ui
