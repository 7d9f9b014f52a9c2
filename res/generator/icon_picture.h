// The program icon: the skin's bull's-eye on a small white rounded square.
#pragma once

#include <QByteArray>
#include <QImage>

// The 32 x 32 design drawn at size x size pixels, premultiplied ARGB; pixels outside the
// rounded square are transparent. At 32 it is the icon resource's picture.
QImage DrawIcon(int size = 32);

// The same design as an SVG document, for the desktop's scalable icon.
QByteArray IconSvg();
