#pragma once

#include "support/UiDriver.h"

namespace vk::test {

// A test of the app's screens: the UI world with the look the app gives
// every screen (its navigation bars and light status bar), so that what the
// tests see and put in the gallery is what the app shows.
class AppScreenTest : public UiTest {
protected:
    void SetUp() override;
};

} // namespace vk::test
