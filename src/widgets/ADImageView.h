#pragma once

#include "platform/ui/ImageView.h"

namespace vk {

// The picture of one ad, in the banner's pages and the earning panel's
// slots. Its owner tells it whether the ad's cover flag is up; the picture
// is shown as it is either way (no cover is drawn over it).
class ADImageView : public ImageView {
public:
    ADImageView();
    explicit ADImageView(const Rect& frame);

    bool showLayer() const { return showLayer_; }
    void setShowLayer(bool show) { showLayer_ = show; }

private:
    bool showLayer_ = false;
};

} // namespace vk
