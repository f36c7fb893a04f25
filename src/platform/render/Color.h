/*
 * A plain RGBA value with constexpr factories for common colours; a default-constructed Color is
 * fully transparent black.
 */
#pragma once

namespace vk {

// A colour of the device RGB space, each channel 0..1, not premultiplied.
struct Color {
    float red = 0, green = 0, blue = 0, alpha = 0;

    bool operator==(const Color&) const = default;

    static constexpr Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
    static constexpr Color white(float w, float a = 1) { return {w, w, w, a}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color whiteColor() { return {1, 1, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    // lightGray and darkGray split the grey range in thirds, at about 0.667 and 0.333.
    static constexpr Color lightGray() { return {2.f / 3, 2.f / 3, 2.f / 3, 1}; }
    static constexpr Color darkGray() { return {1.f / 3, 1.f / 3, 1.f / 3, 1}; }
    static constexpr Color redColor() { return {1, 0, 0, 1}; }

    constexpr Color withAlpha(float a) const { return {red, green, blue, a}; }
    // Any alpha at or below zero counts as clear, whatever the colour channels hold.
    constexpr bool isClear() const { return alpha <= 0; }
};

} // namespace vk
