/*
 * Gives the number behind a constant's name out of one table built at compile time. LookUpConstant
 * walks the table from the top and stops at the first entry whose name matches, so the entries
 * need no sorting and can stay grouped by subject. The table never changes while the program runs,
 * and a lookup keeps no state. Styles that rc_constants.h also declares are entered through those
 * declarations, so a script's WS_CHILD and the compiler's kWsChild cannot drift apart.
 */
#include "tools/rc/rc_constants.h"

#include <array>
#include <utility>

namespace win32::rc {
namespace {

using Constant = std::pair<std::string_view, std::uint32_t>;

// The array's length is deduced, so a new entry needs no count changed, but it must be spelled as
// a Constant like the rest. Values may repeat: WS_GROUP and WS_MINIMIZEBOX are both 0x00020000, so
// a number does not lead back to one name. Some names cover several bits: WS_CAPTION is WS_BORDER
// with WS_DLGFRAME, and DS_SHELLFONT, 0x48, is DS_SETFONT with DS_FIXEDSYS, so it too makes
// EncodeDialogTemplate write the font fields. The button styles from 0 to 9 are numbers, not
// flags: 1 | 2 gives 3, BS_AUTOCHECKBOX.
constexpr std::array kConstants = {
    // Window styles.
    Constant{"WS_OVERLAPPED", 0x00000000},
    Constant{"WS_POPUP", kWsPopup},
    Constant{"WS_CHILD", kWsChild},
    Constant{"WS_MINIMIZE", 0x20000000},
    Constant{"WS_VISIBLE", kWsVisible},
    Constant{"WS_DISABLED", 0x08000000},
    Constant{"WS_CLIPSIBLINGS", 0x04000000},
    Constant{"WS_CLIPCHILDREN", 0x02000000},
    Constant{"WS_MAXIMIZE", 0x01000000},
    Constant{"WS_CAPTION", kWsCaption},
    Constant{"WS_BORDER", kWsBorder},
    Constant{"WS_DLGFRAME", 0x00400000},
    Constant{"WS_VSCROLL", 0x00200000},
    Constant{"WS_HSCROLL", 0x00100000},
    Constant{"WS_SYSMENU", kWsSysMenu},
    Constant{"WS_THICKFRAME", 0x00040000},
    Constant{"WS_GROUP", kWsGroup},
    Constant{"WS_TABSTOP", kWsTabStop},
    Constant{"WS_MINIMIZEBOX", 0x00020000},
    Constant{"WS_MAXIMIZEBOX", 0x00010000},
    // Extended window styles.
    Constant{"WS_EX_DLGMODALFRAME", 0x00000001},
    Constant{"WS_EX_TOPMOST", 0x00000008},
    Constant{"WS_EX_ACCEPTFILES", 0x00000010},
    Constant{"WS_EX_TRANSPARENT", 0x00000020},
    Constant{"WS_EX_TOOLWINDOW", 0x00000080},
    Constant{"WS_EX_WINDOWEDGE", 0x00000100},
    Constant{"WS_EX_CLIENTEDGE", 0x00000200},
    Constant{"WS_EX_CONTROLPARENT", 0x00010000},
    Constant{"WS_EX_STATICEDGE", 0x00020000},
    Constant{"WS_EX_APPWINDOW", 0x00040000},
    // Dialog styles.
    Constant{"DS_ABSALIGN", 0x0001},
    Constant{"DS_SYSMODAL", 0x0002},
    Constant{"DS_3DLOOK", 0x0004},
    Constant{"DS_FIXEDSYS", 0x0008},
    Constant{"DS_NOFAILCREATE", 0x0010},
    Constant{"DS_LOCALEDIT", 0x0020},
    Constant{"DS_SETFONT", kDsSetFont},
    Constant{"DS_MODALFRAME", 0x0080},
    Constant{"DS_NOIDLEMSG", 0x0100},
    Constant{"DS_SETFOREGROUND", 0x0200},
    Constant{"DS_CONTROL", 0x0400},
    Constant{"DS_CENTER", 0x0800},
    Constant{"DS_CENTERMOUSE", 0x1000},
    Constant{"DS_CONTEXTHELP", 0x2000},
    Constant{"DS_SHELLFONT", 0x0048},
    // Button styles.
    Constant{"BS_PUSHBUTTON", 0x0000},
    Constant{"BS_DEFPUSHBUTTON", 0x0001},
    Constant{"BS_CHECKBOX", 0x0002},
    Constant{"BS_AUTOCHECKBOX", 0x0003},
    Constant{"BS_RADIOBUTTON", 0x0004},
    Constant{"BS_3STATE", 0x0005},
    Constant{"BS_AUTO3STATE", 0x0006},
    Constant{"BS_GROUPBOX", 0x0007},
    Constant{"BS_AUTORADIOBUTTON", 0x0009},
    Constant{"BS_LEFTTEXT", 0x0020},
    Constant{"BS_LEFT", 0x0100},
    Constant{"BS_RIGHT", 0x0200},
    Constant{"BS_CENTER", 0x0300},
    Constant{"BS_TOP", 0x0400},
    Constant{"BS_BOTTOM", 0x0800},
    Constant{"BS_VCENTER", 0x0C00},
    Constant{"BS_MULTILINE", 0x2000},
    Constant{"BS_FLAT", 0x8000},
    // Static styles.
    Constant{"SS_LEFT", 0x0000},
    Constant{"SS_CENTER", 0x0001},
    Constant{"SS_RIGHT", 0x0002},
    Constant{"SS_ICON", 0x0003},
    Constant{"SS_LEFTNOWORDWRAP", 0x000C},
    Constant{"SS_NOPREFIX", 0x0080},
    Constant{"SS_NOTIFY", 0x0100},
    Constant{"SS_CENTERIMAGE", 0x0200},
    Constant{"SS_SUNKEN", 0x1000},
    // Edit styles.
    Constant{"ES_LEFT", 0x0000},
    Constant{"ES_CENTER", 0x0001},
    Constant{"ES_RIGHT", 0x0002},
    Constant{"ES_MULTILINE", 0x0004},
    Constant{"ES_UPPERCASE", 0x0008},
    Constant{"ES_LOWERCASE", 0x0010},
    Constant{"ES_PASSWORD", 0x0020},
    Constant{"ES_AUTOVSCROLL", 0x0040},
    Constant{"ES_AUTOHSCROLL", 0x0080},
    Constant{"ES_NOHIDESEL", 0x0100},
    Constant{"ES_READONLY", 0x0800},
    Constant{"ES_WANTRETURN", 0x1000},
    Constant{"ES_NUMBER", 0x2000},
    // Command ids.
    Constant{"IDOK", 1},
    Constant{"IDCANCEL", 2},
    Constant{"IDABORT", 3},
    Constant{"IDRETRY", 4},
    Constant{"IDIGNORE", 5},
    Constant{"IDYES", 6},
    Constant{"IDNO", 7},
    Constant{"IDC_STATIC", 0xFFFFFFFF},
    // Languages.
    Constant{"LANG_NEUTRAL", 0x00},
    Constant{"LANG_ENGLISH", 0x09},
    Constant{"SUBLANG_NEUTRAL", 0x00},
    Constant{"SUBLANG_DEFAULT", 0x01},
    Constant{"SUBLANG_ENGLISH_US", 0x01},
    Constant{"SUBLANG_ENGLISH_UK", 0x02},
};

}  // namespace

std::optional<std::uint32_t> LookUpConstant(std::string_view name) {
  for (const auto& [constantName, value] : kConstants) {
    // The first match wins, so a second entry under the same name would compile but never be
    // reached.
    if (constantName == name) return value;
  }
  // An empty optional, not 0, stands for an unknown name, because 0 is a real value here, as for
  // WS_OVERLAPPED and ES_LEFT.
  return std::nullopt;
}

}  // namespace win32::rc
