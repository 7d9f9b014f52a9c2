#include "platform/gdiplus/colour/srgb_transform.h"

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus::colour {
namespace {

using Profile = std::unique_ptr<void, ProfileCloser>;

bool DescribesPixels(cmsProfileClassSignature kind) {
  return kind == cmsSigInputClass || kind == cmsSigDisplayClass || kind == cmsSigOutputClass ||
         kind == cmsSigColorSpaceClass;
}

// Little CMS opens profiles that lie about their own size (cut short, or a size field of
// 0xFFFFFFFF) and reads what it can; such a profile must not travel into a copy as it is. A
// whole one is as long as its header says, and its tag table and every tag lie inside it.
bool IsWhole(std::span<const std::uint8_t> icc) {
  constexpr std::size_t kHeaderBytes = 128;
  constexpr std::size_t kTagEntryBytes = 12;
  if (icc.size() < kHeaderBytes + 4 || U32BigEndian(icc.data()) != icc.size()) return false;
  const std::uint64_t tags = U32BigEndian(icc.data() + kHeaderBytes);
  if (kHeaderBytes + 4 + tags * kTagEntryBytes > icc.size()) return false;
  for (std::uint64_t i = 0; i < tags; ++i) {
    const std::uint8_t* entry = icc.data() + kHeaderBytes + 4 + i * kTagEntryBytes;
    const std::uint64_t offset = U32BigEndian(entry + 4);
    const std::uint64_t size = U32BigEndian(entry + 8);
    if (offset + size > icc.size()) return false;
  }
  return true;
}

}  // namespace

Transform TransformToSrgb(std::span<const std::uint8_t> icc, cmsColorSpaceSignature space,
                          cmsUInt32Number inputFormat, cmsUInt32Number flags) {
  const cmsContext context = LcmsContext();
  if (context == nullptr || icc.size() > limits::kMaxIccProfileBytes || !IsWhole(icc)) return {};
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
