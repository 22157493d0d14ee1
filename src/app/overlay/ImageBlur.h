#pragma once
// A soft blur for glows and shadows: three passes of a box blur come close to a Gaussian.
#include <QImage>

namespace ImageBlur {

// Blurs an image in place (turning it premultiplied ARGB) like a Gaussian of the given
// standard deviation in pixels; below half a pixel it stays as it is.
void blur(QImage& image, double sigma);

} // namespace ImageBlur
