#include "platform/win32/ui/dialogs/dialog_builder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "platform/win32/ui/dialogs/dialog_caption.h"
#include "platform/win32/ui/dialogs/dialog_frame.h"
#include "platform/win32/ui/dialogs/dialog_units.h"
#include "platform/win32/ui/window/window_state.h"

namespace win32::ui {
namespace {

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kListBoxClass = 0x0083;
constexpr WORD kComboBoxClass = 0x0085;
constexpr DWORD kButtonTypeMask = 0x000F;
constexpr DWORD kBsCheckBox = 0x0002;
constexpr DWORD kEsPassword = 0x0020;
constexpr DWORD kEsReadOnly = 0x0800;
constexpr DWORD kSsTypeMask = 0x001F;
constexpr DWORD kSsCenter = 0x0001;
constexpr DWORD kSsRight = 0x0002;
constexpr DWORD kSsNoPrefix = 0x0080;
constexpr WORD kBnClicked = 0;
constexpr WORD kEnChange = 0x0300;
constexpr WPARAM kBstIndeterminate = 2;

LRESULT SendCommand(HWND dialog, int id, WORD code, HWND control) {
  // Handlers run inside Qt's event handling of the control.
  QtCallout callout;
  return Deliver(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                 reinterpret_cast<LPARAM>(control));
}

QString ItemText(const NameOrOrdinal& title) {
  return title.isOrdinal ? QString() : QString::fromStdU16String(title.name);
}

// A static's '&' marks a mnemonic, which a label here does not show; "&&" is one '&'.
QString WithoutPrefix(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// What a QLabel is given for a static's text. A label that names a box (its buddy) reads '&'
// as Qt does, which is the platform's syntax: the mnemonic then focuses the box, as the
// platform's does. One that names nothing shows no mnemonic.
QString LabelText(const QString& text, DWORD style, bool namesABox) {
  if (style & kSsNoPrefix) return namesABox ? QString(text).replace('&', "&&") : text;
  return namesABox ? text : WithoutPrefix(text);
}

WORD ClassOrdinal(const NameOrOrdinal& windowClass) {
  if (windowClass.isOrdinal) return windowClass.ordinal;
  const QString name = QString::fromStdU16String(windowClass.name);
  if (name.compare(QLatin1String("Button"), Qt::CaseInsensitive) == 0) return kButtonClass;
  if (name.compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0) return kEditClass;
  if (name.compare(QLatin1String("Static"), Qt::CaseInsensitive) == 0) return kStaticClass;
  return 0;
}

// The controls' own window procedures: what SendMessageA to a control does.
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = Lookup(hwnd);
  if (window == nullptr) return 0;
  QWidget* widget = window->widget;
  switch (message) {
    case BM_GETCHECK:
      if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        if (box->checkState() == Qt::PartiallyChecked) return kBstIndeterminate;
        return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
      }
      return 0;
    case BM_SETCHECK:
      if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        if (wParam == kBstIndeterminate) {
          box->setTristate(true);
          box->setCheckState(Qt::PartiallyChecked);
        } else {
          box->setChecked(wParam == BST_CHECKED);
        }
      }
      return 0;
    case WM_SETTEXT: {
      const auto* bytes = reinterpret_cast<const char*>(lParam);
      const QString text = QString::fromUtf8(bytes != nullptr ? bytes : "");
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
      } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
      } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(LabelText(text, window->style, label->buddy() != nullptr));
      }
      return TRUE;
    }
    default:
      return 0;
  }
}

// The dialog's own window procedure: the dialog procedure first, then the defaults.
LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const Window* window = Lookup(hwnd);
  if (window == nullptr) return 0;
  const INT_PTR handled =
      window->dialogProc != nullptr ? window->dialogProc(hwnd, message, wParam, lParam) : 0;
  if (handled != 0 || message == WM_INITDIALOG) return handled;
  if (message == WM_CLOSE) {
    HWND cancel = GetDlgItem(hwnd, IDCANCEL);
    return Deliver(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(cancel));
  }
  return 0;
}

// Enter on a check box is the dialog's (its default push button), as on the platform; some
// desktops' themes (GNOME's, through Qt's GTK theme) make it press the check box instead.
class DialogCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->ignore();
      return;
    }
    QCheckBox::keyPressEvent(event);
  }
};

QWidget* MakeControl(const DialogItemTemplate& item, WORD classOrdinal, QWidget* parent) {
  const QString text = ItemText(item.title);
  switch (classOrdinal) {
    case kButtonClass: {
      const DWORD type = item.style & kButtonTypeMask;
      if (type == kBsCheckBox || type == BS_AUTOCHECKBOX) return new DialogCheckBox(text, parent);
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(true);
      return button;
    }
    case kEditClass: {
      auto* edit = new QLineEdit(text, parent);
      edit->setFrame((item.style & WS_BORDER) != 0);
      if (item.style & kEsPassword) edit->setEchoMode(QLineEdit::Password);
      edit->setReadOnly((item.style & kEsReadOnly) != 0);
      return edit;
    }
    case kStaticClass: {
      auto* label = new QLabel(LabelText(text, item.style, false), parent);
      const DWORD type = item.style & kSsTypeMask;
      label->setAlignment((type == kSsCenter  ? Qt::AlignHCenter
                           : type == kSsRight ? Qt::AlignRight
                                              : Qt::AlignLeft) |
                          Qt::AlignTop);
      return label;
    }
    default:
      return nullptr;
  }
}

void ConnectNotifications(QWidget* control, HWND dialog, HWND hwnd, int id, DWORD style) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    const bool automatic = (style & kButtonTypeMask) == BS_AUTOCHECKBOX;
    QObject::connect(box, &QCheckBox::clicked, box, [box, dialog, hwnd, id, automatic] {
      // A plain check box leaves its state to the dialog procedure.
      if (!automatic) box->setChecked(!box->isChecked());
      SendCommand(dialog, id, kBnClicked, hwnd);
    });
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [dialog, hwnd, id] { SendCommand(dialog, id, kBnClicked, hwnd); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [dialog, hwnd, id] { SendCommand(dialog, id, kEnChange, hwnd); });
  }
}

// Boxes that show no text of their own to name them; the platform's accessibility names them
// by a static text before them in the template. (No list or combo box is built here yet.)
bool NamedByALabel(WORD classOrdinal) {
  return classOrdinal == kEditClass || classOrdinal == kListBoxClass ||
         classOrdinal == kComboBoxClass;
}

struct BuiltControl {
  WORD classOrdinal;
  QWidget* widget;
  const DialogItemTemplate* item;
};

// Makes each static that names a box that box's buddy: Qt's accessibility takes the box's
// name from it and reports the label relation (AT-SPI's labelled-by). The platform names a box
// by the nearest static before it; a column of labels before a column of boxes (Width, Height,
// then both boxes) would then name the first box after the second label and the second box
// not at all. So a run of statics names the run of boxes right after it in order, its last
// labels the first boxes, which for one label and one box is the platform's pairing.
void NameBoxesByTheirLabels(const std::vector<BuiltControl>& controls) {
  std::size_t start = 0;
  while (start < controls.size()) {
    std::size_t labelsEnd = start;
    while (labelsEnd < controls.size() && controls[labelsEnd].classOrdinal == kStaticClass) {
      ++labelsEnd;
    }
    std::size_t boxesEnd = labelsEnd;
    while (boxesEnd < controls.size() && NamedByALabel(controls[boxesEnd].classOrdinal)) {
      ++boxesEnd;
    }
    const std::size_t pairs = std::min(labelsEnd - start, boxesEnd - labelsEnd);
    for (std::size_t k = 0; k < pairs; ++k) {
      const BuiltControl& label = controls[labelsEnd - pairs + k];
      auto* qlabel = static_cast<QLabel*>(label.widget);
      qlabel->setBuddy(controls[labelsEnd + k].widget);
      qlabel->setText(LabelText(ItemText(label.item->title), label.item->style, true));
    }
    start = std::max(boxesEnd, start + 1);
  }
}

// A static whose text is wider than its box in the dialog's font grows to the right, as far
// as its text needs and the room beside it allows: up to the nearest control at its height to
// its right, or the dialog's edge. The template was laid out for the platform's narrower
// dialog font; its boxes leave such room beside their labels, and a label that is cut shows a
// different word.
void WidenCutStatics(const std::vector<BuiltControl>& controls, int clientRight) {
  for (const BuiltControl& label : controls) {
    if (label.classOrdinal != kStaticClass || label.widget->isHidden()) continue;
    QRect box = label.widget->geometry();
    const int needed = label.widget->sizeHint().width();
    if (needed <= box.width()) continue;
    int limit = clientRight;
    for (const BuiltControl& other : controls) {
      const QRect near = other.widget->geometry();
      if (other.widget == label.widget || other.widget->isHidden()) continue;
      if (near.bottom() < box.top() || near.top() > box.bottom()) continue;
      if (near.left() > box.left()) limit = std::min(limit, near.left());
    }
    box.setWidth(std::max(box.width(), std::min(needed, limit - box.left())));
    label.widget->setGeometry(box);
  }
}

}  // namespace

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    QtCallout callout;
    HWND cancel = GetDlgItem(hwnd_, IDCANCEL);
    Deliver(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(cancel));
    return;
  }
  QDialog::keyPressEvent(event);  // Enter presses the default button
}

void DialogWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  QtCallout callout;
  Deliver(hwnd_, WM_CLOSE, 0, 0);
}

HWND BuildDialog(const DialogTemplate& dialog, DLGPROC proc, HWND* firstTabStop) {
  *firstTabStop = nullptr;
  auto record = std::make_unique<Window>();
  record->kind = WindowKind::kDialog;
  record->proc = DialogProc;
  record->dialogProc = proc;
  record->style = dialog.style & ~WS_VISIBLE;
  record->exStyle = dialog.exStyle;
  record->text = QString::fromStdU16String(dialog.title).toStdString();
  Window* window = AddWindow(std::move(record));
  const HWND hwnd = window->handle;

  auto widget = std::make_unique<DialogWidget>(hwnd);
  DialogWidget* d = widget.get();
  BindWidget(window, d);
  window->ownedWidget = std::move(widget);

  const bool ownCaption = (dialog.style & WS_CAPTION) && DialogCaption::Wanted();
  Qt::WindowFlags flags = DialogWindowType() | Qt::CustomizeWindowHint;
  if ((dialog.style & WS_CAPTION) && !ownCaption) {
    flags |= Qt::WindowTitleHint;
    if (dialog.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  d->setWindowFlags(flags);
  d->setWindowTitle(QString::fromStdU16String(dialog.title));
  const QFont font = DialogFont(dialog);
  d->setFont(font);
  const DialogUnits units(font);
  // A caption of our own sits above the client area, inside the window.
  const int top = ownCaption ? DialogCaption::HeightFor(font) : 0;
  d->setFixedSize(units.X(dialog.cx), units.Y(dialog.cy) + top);
  if (ownCaption) new DialogCaption(d);

  QWidget* previousTabStop = nullptr;
  std::vector<BuiltControl> built;
  for (const DialogItemTemplate& item : dialog.items) {
    const WORD classOrdinal = ClassOrdinal(item.windowClass);
    QWidget* control = MakeControl(item, classOrdinal, d);
    if (control == nullptr) {
      DestroyWindow(hwnd);
      return nullptr;
    }
    auto child = std::make_unique<Window>();
    child->kind = WindowKind::kControl;
    child->proc = ControlProc;
    child->style = item.style;
    child->exStyle = item.exStyle;
    child->parent = hwnd;
    child->controlId = item.id;
    Window* c = AddWindow(std::move(child));
    BindWidget(c, control);
    Lookup(hwnd)->children.push_back(c->handle);

    control->setGeometry(units.Rect(item.x, item.y, item.cx, item.cy).translated(0, top));
    control->setEnabled((item.style & WS_DISABLED) == 0);
    control->setVisible((item.style & WS_VISIBLE) != 0);
    if (item.style & WS_TABSTOP) {
      control->setFocusPolicy(Qt::StrongFocus);
      if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, control);
      previousTabStop = control;
      if (*firstTabStop == nullptr) *firstTabStop = c->handle;
    } else if (control->focusPolicy() != Qt::NoFocus) {
      control->setFocusPolicy(Qt::ClickFocus);
    }
    if (auto* button = qobject_cast<QPushButton*>(control);
        button && (item.style & kButtonTypeMask) == BS_DEFPUSHBUTTON) {
      button->setDefault(true);
    }
    ConnectNotifications(control, hwnd, c->handle, item.id, item.style);
    built.push_back({classOrdinal, control, &item});
  }
  NameBoxesByTheirLabels(built);
  WidenCutStatics(built, d->width());
  return hwnd;
}

}  // namespace win32::ui
