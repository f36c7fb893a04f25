#pragma once

#include "platform/ui/Responder.h"

namespace vk {

// A view whose content scrolls. The touch dispatch uses it for the mouse
// wheel and to let a scroll view take over a drag that began on one of its
// subviews (a button or a cell inside a list).
class Scrollable {
public:
    virtual ~Scrollable() = default;

    // The wheel: move the content by dy points (positive shows content
    // further down). Returns whether the content moved.
    virtual bool scrollBy(double dy) = 0;

    // Asked on each move of a touch that began in a descendant of this view,
    // nearest scroll view first, until one answers true. Answering true
    // claims the drag: the descendant's touch is cancelled, this view gets
    // touchesBegan (at the move's previous location) and touchesMoved for
    // this move, then the rest of the touch. The Touch's view is then this
    // view. A touch that began on the scroll view itself is never offered:
    // it reaches touchesBegan/Moved/Ended directly.
    virtual bool shouldClaimDrag(const Touch& touch) { (void)touch; return false; }
};

} // namespace vk
