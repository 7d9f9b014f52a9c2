// The program's resource ids, stated once: the resource script (velmora.rc) includes this
// header, and so does the code that loads the resources and reads the dialog's controls.
// Only `#define NAME NUMBER` lines: the resource compiler reads no more (tools/rc).
#pragma once

#define IDD_NEW_SIZE 104
#define IDC_WIDTH 1001
#define IDC_HEIGHT 1002
#define IDC_PRESERVE_RATIO 1003
#define IDB_SKIN 109
#define IDI_PROGRAM 113
