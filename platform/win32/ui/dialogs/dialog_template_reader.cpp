#include "platform/win32/ui/dialogs/dialog_template_reader.h"

namespace win32::ui {
namespace {

constexpr WORD kExtendedSignature = 0xFFFF;
constexpr WORD kOrdinalMarker = 0xFFFF;
constexpr DWORD kDsShellFont = DS_SETFONT | DS_FIXEDSYS;
// Templates with more items than this are refused: a dialog has a handful.
constexpr WORD kMaxItems = 255;

// Little-endian fields at increasing offsets; any read past the end marks the reader failed,
// and a failed reader yields zeros, so that the caller checks once at the end.
class Reader {
 public:
  Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }

  WORD Word() {
    if (!Need(2)) return 0;
    const WORD v = static_cast<WORD>(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  DWORD Dword() {
    const DWORD low = Word();
    return low | static_cast<DWORD>(Word()) << 16;
  }
  int Short() { return static_cast<std::int16_t>(Word()); }
  BYTE Byte() {
    if (!Need(1)) return 0;
    return data_[at_++];
  }
  std::u16string String() {
    std::u16string s;
    while (ok_) {
      const WORD c = Word();
      if (c == 0) break;
      s.push_back(static_cast<char16_t>(c));
    }
    return s;
  }
  NameOrOrdinal NameOrOrd() {
    NameOrOrdinal field;
    if (!Need(2)) return field;
    if ((data_[at_] | data_[at_ + 1] << 8) == kOrdinalMarker) {
      Word();
      field.isOrdinal = true;
      field.ordinal = Word();
    } else {
      field.name = String();
    }
    return field;
  }
  void Skip(std::size_t n) {
    if (Need(n)) at_ += n;
  }
  void AlignToDword() {
    const std::size_t aligned = (at_ + 3) & ~std::size_t{3};
    if (aligned > size_) {
      ok_ = false;
    } else {
      at_ = aligned;
    }
  }

 private:
  bool Need(std::size_t n) {
    if (!ok_ || size_ - at_ < n) ok_ = false;
    return ok_;
  }
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(const unsigned char* data, std::size_t size) {
  if (data == nullptr) return std::nullopt;
  Reader in(data, size);
  DialogTemplate t;
  const WORD version = in.Word();
  const WORD signature = in.Word();
  if (!in.ok() || version != 1 || signature != kExtendedSignature) return std::nullopt;
  t.helpId = in.Dword();
  t.exStyle = in.Dword();
  t.style = in.Dword();
  const WORD count = in.Word();
  t.x = in.Short();
  t.y = in.Short();
  t.cx = in.Short();
  t.cy = in.Short();
  in.NameOrOrd();  // menu: dialogs here have none
  in.NameOrOrd();  // window class: always the layer's dialog
  t.title = in.String();
  if ((t.style & DS_SETFONT) != 0 || (t.style & kDsShellFont) == kDsShellFont) {
    t.hasFont = true;
    t.pointSize = in.Word();
    t.weight = in.Word();
    t.italic = in.Byte() != 0;
    in.Byte();  // character set: the text is Unicode anyway
    t.typeface = in.String();
  }
  if (!in.ok() || count > kMaxItems) return std::nullopt;
  for (WORD i = 0; i < count; ++i) {
    in.AlignToDword();
    DialogItemTemplate item;
    item.helpId = in.Dword();
    item.exStyle = in.Dword();
    item.style = in.Dword();
    item.x = in.Short();
    item.y = in.Short();
    item.cx = in.Short();
    item.cy = in.Short();
    item.id = static_cast<std::int32_t>(in.Dword());
    item.windowClass = in.NameOrOrd();
    item.title = in.NameOrOrd();
    in.Skip(in.Word());  // creation data, which no control here takes
    if (!in.ok()) return std::nullopt;
    t.items.push_back(std::move(item));
  }
  return t;
}

}  // namespace win32::ui
