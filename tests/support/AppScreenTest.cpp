/*
 * Applies the app's appearance after the base UI test setup.
 */
#include "support/AppScreenTest.h"

#include "app/AppAppearance.h"

namespace vk::test {

void AppScreenTest::SetUp() {
    UiTest::SetUp();
    AppAppearance::apply();
}

} // namespace vk::test
