#pragma once

namespace vk {

// The look the app gives every screen: navigation bars in the primary
// colour with white items and titles and no hairline under them, and the
// light status bar.
class AppAppearance {
public:
    // Sets the bars' appearance for every screen shown from now on.
    static void apply();
};

} // namespace vk
