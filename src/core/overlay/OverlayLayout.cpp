#include "core/overlay/OverlayLayout.h"

#include <cmath>

namespace OverlayLayout {

qsizetype screenIndex(const QPointF& containing, const QList<QRectF>& screenFrames)
{
    const double x = containing.x();
    const double y = containing.y();
    for (qsizetype i = 0; i < screenFrames.size(); ++i) {
        // Closed on all four edges, so a point on the seam of two screens belongs to the
        // first of them rather than to neither.
        const QRectF r = screenFrames.at(i).normalized();
        if (r.x() <= x && x <= r.x() + r.width() && r.y() <= y && y <= r.y() + r.height())
            return i;
    }
    return 0;
}

QRectF frame(const QSizeF& size, const QRectF& in, double bottomOffset)
{
    const QRectF area = in.normalized();
    const double midX = area.x() + area.width() / 2;
    const double x = std::round(midX - size.width() / 2);
    const double y = area.y() + bottomOffset;
    return QRectF(x, y, size.width(), size.height());
}

} // namespace OverlayLayout
