// What librsvg reads from files the first time it draws, read ahead of time: GLib's types,
// gdk-pixbuf's list of loaders (for pictures a document carries as data: URLs), and
// fontconfig's configuration and caches with the faces of the generic families, so that a
// document's text can be drawn where no file may be opened any more.
#pragma once

namespace gdiplus {

// Draws a small document with text in the generic families and embedded PNG, JPEG and GIF
// pictures, once per process; later calls do nothing.
void PrepareSvg();

// Pango keeps a font map per thread, and a new one opens its font files anew, which a
// sandboxed worker cannot: a drawing on any thread uses the one PrepareSvg warmed up.
void UsePreparedFonts();

}  // namespace gdiplus
