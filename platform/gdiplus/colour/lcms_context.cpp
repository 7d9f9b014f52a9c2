/*
 * Creates a shared, silent Little CMS context on demand.
 */
#include "platform/gdiplus/colour/lcms_context.h"

namespace gdiplus::colour {
namespace {

void DropMessage(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

cmsContext LcmsContext() {
  // Initialised once even when several threads arrive together; a failed creation stays null.
  static const cmsContext context = [] {
    const cmsContext made = cmsCreateContext(nullptr, nullptr);
    if (made != nullptr) cmsSetLogErrorHandlerTHR(made, DropMessage);
    return made;
  }();
  return context;
}

}  // namespace gdiplus::colour
