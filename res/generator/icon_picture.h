// The 32 x 32 program icon: the skin's bull's-eye on a small white rounded square.
#pragma once

#include <QImage>

// Premultiplied ARGB; pixels outside the rounded square are transparent.
QImage DrawIcon();
