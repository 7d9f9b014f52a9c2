#include "platform/win32/ui/dialogs/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

namespace win32::ui {
namespace {

constexpr int kDefaultPointSize = 8;

// a * b / c rounded half away from zero, as MulDiv does.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

QFont DialogFont(const DialogTemplate& dialog) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (!dialog.hasFont) return font;
  const QString face = QString::fromStdU16String(dialog.typeface);
  // "MS Shell Dlg" names no typeface but the system's dialog font, family and size: here the
  // desktop's interface font as its platform theme reports it. A named face keeps the
  // template's size.
  if (!face.startsWith(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) && !face.isEmpty()) {
    font.setFamily(face);
    font.setPointSize(dialog.pointSize > 0 ? dialog.pointSize : kDefaultPointSize);
  }
  if (dialog.weight > 0)
    font.setWeight(static_cast<QFont::Weight>(std::clamp(dialog.weight, 1, 1000)));
  font.setItalic(dialog.italic);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  // The platform's rule: the mean advance of the 52 Latin letters, rounded, and the font's
  // full height.
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = std::max(1, (letters / 26 + 1) / 2);
  baseY_ = std::max(1, metrics.height());
}

int DialogUnits::X(int units) const { return MulDiv(units, baseX_, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, baseY_, 8); }

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const {
  return QRect(X(x), Y(y), X(cx), Y(cy));
}

}  // namespace win32::ui
