/*
 * Turns a parsed dialog into the bytes of an extended dialog template, in one pass from the header
 * to the last item. EncodeDialogTemplate decides which fields appear and in what order, while
 * TemplateWriter appends them to one growing buffer, low byte first. Nothing is patched
 * afterwards, so the order of the calls is the layout itself.
 */
#include "tools/rc/dialog_template.h"

#include <utility>

#include "tools/rc/rc_constants.h"

namespace win32::rc {
namespace {

class TemplateWriter {
 public:
  void Word(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void Short(std::int16_t value) { Word(static_cast<std::uint16_t>(value)); }
  void Dword(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  // Pads relative to the buffer's start, so the finished template must itself be placed on a
  // 4-byte boundary: 30 bytes grow to 32, and 32 stay as they are.
  void AlignToDword() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

constexpr std::uint16_t kOrdinalMarker = 0xFFFF;

}  // namespace

std::vector<std::uint8_t> EncodeDialogTemplate(const Dialog& dialog) {
  TemplateWriter out;
  out.Word(1);  // dlgVer
  out.Word(0xFFFF);
  out.Dword(dialog.helpId);
  out.Dword(dialog.exStyle);
  out.Dword(dialog.style);
  out.Word(static_cast<std::uint16_t>(dialog.items.size()));
  out.Short(dialog.x);
  out.Short(dialog.y);
  out.Short(dialog.cx);
  out.Short(dialog.cy);
  out.Word(0);  // no menu
  out.Word(0);  // the platform's dialog class
  out.Text(dialog.caption);
  // The font fields exist exactly when the style says so; the parser sets DS_SETFONT with FONT.
  if (dialog.style & kDsSetFont) {
    // The style bit has already promised these fields, so a dialog without a font gets
    // DialogFont's defaults; leaving them out would shift every item after them.
    DialogFont font = dialog.font.value_or(DialogFont{});
    out.Word(font.pointSize);
    out.Word(font.weight);
    out.Byte(font.italic);
    out.Byte(font.charset);
    out.Text(font.typeface);
  }

  for (const DialogItem& item : dialog.items) {
    out.AlignToDword();
    out.Dword(item.helpId);
    out.Dword(item.exStyle);
    out.Dword(item.style);
    out.Short(item.x);
    out.Short(item.y);
    out.Short(item.cx);
    out.Short(item.cy);
    out.Dword(item.id);
    // A nonzero ordinal wins over the name. The 0xFFFF word in front tells a reader that a class
    // number follows and not the first character of a name.
    if (item.windowClass.ordinal != 0) {
      out.Word(kOrdinalMarker);
      out.Word(item.windowClass.ordinal);
    } else {
      out.Text(item.windowClass.name);
    }
    out.Text(item.title);
    out.Word(0);  // extraCount: no creation data
  }
  return out.Take();
}

}  // namespace win32::rc
