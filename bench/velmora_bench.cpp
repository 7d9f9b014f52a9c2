// Runs what one confirmed drop does to its files, without the window or the dialog:
//   velmora_bench WIDTH HEIGHT PRESERVE_RATIO FILE...
// Each file gets NAME_resized.EXT beside it, exactly as a drop would write it.
#include <cstdio>
#include <cstdlib>

#include "app/box_text_number.h"
#include "imaging/image_resize.h"
#include "imaging/imaging_library.h"
#include "resize/output_plan.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT PRESERVE_RATIO FILE...\n", argv[0]);
    return 2;
  }
  const ResizeSettings settings{BoxTextToNumber(argv[1]), BoxTextToNumber(argv[2]),
                                BoxTextToNumber(argv[3]) != 0 ? 1 : 0};
  GdiplusStartupInput input{};
  ULONG_PTR token = 0;
  const bool started = StartImaging(input, token);
  for (int i = 4; i < argc; ++i) {
    const OutputPlan plan = PlanOutput(argv[i]);
    ResizeImageFile(plan, settings);
  }
  ShutdownImaging(started, token);
  return 0;
}
