// The whole work on one dropped file: load, measure, size, draw, save, release.
#pragma once

#include "resize/output_plan.h"
#include "resize/resize_settings.h"

// Nothing is reported: a file that does not load is passed over, and no later failure leaves
// by any way but an ordinary return.
void ResizeImageFile(const OutputPlan& plan, const ResizeSettings& settings);
