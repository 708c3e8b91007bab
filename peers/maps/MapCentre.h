#pragma once

#include <QPoint>
#include <QRect>

// The pixel a map shows its place at, for the host that draws the map and for the windows that
// move it. Both sides must count it alike: a window that took another pixel than the host would
// move the map by that difference at every step it takes from the centre, and the place shown
// would creep a pixel's worth of arc each time. QRect::center() rounds down from the last pixel
// ((Width - 1) / 2); the map's centre is half its size from its first pixel.
[[nodiscard]] constexpr int MapCentreOf(int Extent)
{
    return Extent / 2;
}

[[nodiscard]] inline QPoint MapCentre(const QRect& Area)
{
    return Area.topLeft() + QPoint(MapCentreOf(Area.width()), MapCentreOf(Area.height()));
}
