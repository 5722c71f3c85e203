#pragma once
// A subview floating over the text view (the format toolbar) that takes the mouse only in some rectangles of its
// own; elsewhere the text view keeps its pointer handling.
#include <QList>
#include <QRectF>

namespace pelko {

class FloatingOverlay
{
public:
    virtual ~FloatingOverlay() = default;
    // In the overlay's own coordinates.
    virtual QList<QRectF> activeRects() const = 0;
};

} // namespace pelko
