// What a window last showed. Its paints are drawn here and then copied onto the window, so an
// exposure that the window procedure cannot be asked about (it turned the paint away, or the
// thread is busy elsewhere) is answered with the window's own pixels.
#pragma once

#include <QImage>
#include <QRegion>

class QWidget;

namespace win32::ui {

class LastFrame {
 public:
  // The picture a paint of the widget draws into: the widget's size and pixel ratio, holding
  // what earlier paints left (a resized widget keeps its top-left part).
  QImage* Canvas(const QWidget& widget);
  // The paint of `region` is over: that part of the canvas is now what the window shows.
  void Completed(const QRegion& region) { painted_ += region; }
  // Inside the widget's paint event: copies what the frame holds of `region` onto it. Parts
  // never painted are left to the toolkit.
  void ShowOn(QWidget* widget, const QRegion& region) const;

 private:
  QImage image_;
  QRegion painted_;
};

}  // namespace win32::ui
