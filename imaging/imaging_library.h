// The imaging library's lifetime, and finding an encoder by MIME type.
#pragma once

#include "platform/gdiplus/gdiplus.h"

// Fills the start-up record (version 1, no debug callback, background thread and external
// codecs not suppressed) and starts the library. The result only decides whether
// ShutdownImaging is made; it is never reported.
bool StartImaging(GdiplusStartupInput& startupInput, ULONG_PTR& token);
void ShutdownImaging(bool started, ULONG_PTR token);

// The position of the first encoder whose MIME type equals mimeType exactly (case-sensitive,
// unit by unit), with its class id copied into clsid; -1, and clsid untouched, otherwise.
// The library's list is read anew on every call.
INT FindEncoder(const WCHAR* mimeType, CLSID* clsid);
