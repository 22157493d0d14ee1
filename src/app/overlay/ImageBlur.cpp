/*
 * Blurs by running a sliding box average over the rows and then the columns, three times over.
 */
#include "app/overlay/ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ImageBlur {

namespace {

// One box pass along a line of `count` pixels `stride` apart, the edges padded with clear.
void boxLine(QRgb* line, int count, int stride, int radius, std::vector<QRgb>& scratch)
{
    // The line is overwritten from its start while the sum still has to subtract old values, so
    // those are read from a copy.
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = line[i * stride];
    const int window = 2 * radius + 1;
    int sum[4] = {0, 0, 0, 0};
    const auto add = [&](int index, int sign) {
        if (index < 0 || index >= count)
            return;
        const QRgb p = scratch[index];
        sum[0] += sign * qAlpha(p);
        sum[1] += sign * qRed(p);
        sum[2] += sign * qGreen(p);
        sum[3] += sign * qBlue(p);
    };
    // Preloads all but the last pixel of the first window. With radius 1, alphas 0, 90, 0 become
    // 30, 30, 30.
    for (int i = -radius; i < radius; ++i)
        add(i, 1);
    for (int i = 0; i < count; ++i) {
        add(i + radius, 1);
        line[i * stride] =
            qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
        add(i - radius, -1);
    }
}

} // namespace

void blur(QImage& image, double sigma)
{
    // Three box passes of radius r spread like a Gaussian of variance r (r + 1).
    const int radius = static_cast<int>(std::lround(std::sqrt(sigma * sigma + 0.25) - 0.5));
    // A sigma of 3 gives 2.54, so radius 3; below about 0.87 the radius is 0 and even the format
    // stays.
    if (radius <= 0 || image.isNull())
        return;
    // Averaging premultiplied values keeps the colour of clear pixels from bleeding in.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    std::vector<QRgb> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(bits + y * stride, w, 1, radius, scratch);
        for (int x = 0; x < w; ++x)
            boxLine(bits + x, h, stride, radius, scratch);
    }
}

} // namespace ImageBlur
