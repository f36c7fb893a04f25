#pragma once

namespace vk {

// A font of the system family at a size in points. The family is one CJK
// capable sans font chosen by the renderer.
struct Font {
    enum class Weight { Regular, Bold };

    double size = 17;
    Weight weight = Weight::Regular;

    bool operator==(const Font&) const = default;

    static constexpr Font system(double size) { return {size, Weight::Regular}; }
    static constexpr Font bold(double size) { return {size, Weight::Bold}; }
};

} // namespace vk
