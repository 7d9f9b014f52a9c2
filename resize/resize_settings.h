// What the user asked for in one drop, and the rule that turns a source size into the size
// of the output bitmap.
#pragma once

#include <cstdint>

// Filled by the New Size dialog on OK; one per drop. Any 32-bit value may arrive.
struct ResizeSettings {
  std::int32_t width;
  std::int32_t height;
  std::int32_t preserveRatio;  // nonzero: keep the source's proportions
};

struct TargetSize {
  std::int32_t width;
  std::int32_t height;
};

// With the ratio kept, the setting for the source's longer side governs (height for a square)
// and the other side follows the source's proportions; otherwise the settings are the size.
// Never fails: zero, negative and huge sizes are handed on as computed.
TargetSize ComputeTargetSize(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                             const ResizeSettings& settings);
