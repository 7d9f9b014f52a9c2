#include "platform/gdiplus/colour/srgb_transform.h"

#include "platform/gdiplus/limits.h"

namespace gdiplus::colour {
namespace {

using Profile = std::unique_ptr<void, ProfileCloser>;

bool DescribesPixels(cmsProfileClassSignature kind) {
  return kind == cmsSigInputClass || kind == cmsSigDisplayClass || kind == cmsSigOutputClass ||
         kind == cmsSigColorSpaceClass;
}

}  // namespace

Transform TransformToSrgb(std::span<const std::uint8_t> icc, cmsColorSpaceSignature space,
                          cmsUInt32Number inputFormat, cmsUInt32Number flags) {
  const cmsContext context = LcmsContext();
  if (context == nullptr || icc.empty() || icc.size() > limits::kMaxIccProfileBytes) return {};
  const Profile source(
      cmsOpenProfileFromMemTHR(context, icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  if (!source || cmsGetColorSpace(source.get()) != space ||
      !DescribesPixels(cmsGetDeviceClass(source.get()))) {
    return {};
  }
  const Profile srgb(cmsCreate_sRGBProfileTHR(context));
  if (!srgb) return {};
  // Tags are read here, so a profile damaged past its header fails now, not mid-drawing.
  return Transform(cmsCreateTransformTHR(context, source.get(), inputFormat, srgb.get(), TYPE_RGB_8,
                                         INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | flags));
}

}  // namespace gdiplus::colour
