#pragma once

#include "platform/ui/Button.h"

namespace vk {

// A button with its image on top, centred, and its title below it across
// the whole width, `pad` points under the image.
class UIButtonVertical : public Button {
public:
    using Button::Button;

    double pad() const { return pad_; }
    void setPad(double pad);

    void layoutSubviews() override;

private:
    double pad_ = 0;
};

} // namespace vk
