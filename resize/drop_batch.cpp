/*
 * Carries one drop from the size dialog through PlanOutput to ResizeImageFile, path by path, with
 * busy set from before the dialog opens until the drop handle is released.
 */
#include "resize/drop_batch.h"

#include "app/main_window.h"
#include "app/new_size_dialog.h"
#include "imaging/image_resize.h"
#include "resize/output_plan.h"
#include "resize/resize_settings.h"

namespace {
constexpr UINT kDropFileCount = 0xFFFFFFFF;
constexpr INT_PTR kDialogConfirmed = 1;
}  // namespace

void MainWindow::HandleDrop(HDROP drop) {
  busy = 1;
  const INT count = static_cast<INT>(DragQueryFileA(drop, kDropFileCount, nullptr, 0));

  ResizeSettings settings;  // filled by the dialog on OK, read only then
  const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(kNewSizeDialogId), window,
                                         NewSizeDialogProc, reinterpret_cast<LPARAM>(&settings));
  if (result == kDialogConfirmed) {
    char path[kDropPathBuffer];
    for (INT i = 0; i < count; ++i) {
      // Without a buffer the call returns the length less its terminator, so 1023 bytes still fit
      // and 1024 do not.
      const UINT length = DragQueryFileA(drop, static_cast<UINT>(i), nullptr, 0);
      if (length >= kDropPathBuffer) continue;
      DragQueryFileA(drop, static_cast<UINT>(i), path, kDropPathBuffer);
      const OutputPlan plan = PlanOutput(path);
      ResizeImageFile(plan, settings);
    }
  }
  // Reached after a cancelled dialog too, so the handle is released either way.
  DragFinish(drop);
  busy = 0;
}
