/*
 * Checks that ButtonHelpers keeps one block per button. Each handleControlEvent call replaces the
 * stored block, sendActions runs it for the registered events, callActionBlock runs it directly,
 * and storing a null block clears it.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "support/TestEnvironment.h"
#include "wiring/ButtonHelpers.h"

using namespace vk;

namespace {
class ButtonHelpersTest : public vk::test::TestEnvironment {};
} // namespace

TEST_F(ButtonHelpersTest, OneBlockPerButtonTheLatestWins) {
    auto button = View::make<Button>(Rect{0, 0, 100, 40});
    int first = 0, second = 0;
    ButtonHelpers::handleControlEvent(*button, ControlEvent::TouchUpInside, [&] { ++first; });
    button->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(first, 1);

    // Registering again replaces the first block, so the next touch counts only in second.
    ButtonHelpers::handleControlEvent(*button, ControlEvent::TouchUpInside, [&] { ++second; });
    button->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    ButtonHelpers::callActionBlock(*button);
    EXPECT_EQ(second, 2);
    button->sendActions(ControlEvent::TouchDown);  // not registered
    EXPECT_EQ(second, 2);
}

TEST_F(ButtonHelpersTest, OtherEventsRunTheBlockOncePerEvent) {
    auto button = View::make<Button>(Rect{0, 0, 100, 40});
    int runs = 0;
    // Registering twice for the same pair of events still runs the block once per event sent, not
    // once per registration.
    ButtonHelpers::handleControlEvent(*button, ControlEvent::TouchDown | ControlEvent::TouchUpInside, [&] { ++runs; });
    ButtonHelpers::handleControlEvent(*button, ControlEvent::TouchDown | ControlEvent::TouchUpInside, [&] { ++runs; });
    button->sendActions(ControlEvent::TouchDown);
    EXPECT_EQ(runs, 1);
    button->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(runs, 2);
}

TEST_F(ButtonHelpersTest, StoringNoBlockRemovesTheEarlierOne) {
    auto button = View::make<Button>(Rect{0, 0, 100, 40});
    int runs = 0;
    ButtonHelpers::callActionBlock(*button);  // none yet: nothing happens
    ButtonHelpers::handleControlEvent(*button, ControlEvent::TouchUpInside, [&] { ++runs; });
    // A null block drops the stored one; after that neither the event nor callActionBlock runs
    // anything.
    ButtonHelpers::handleControlEvent(*button, ControlEvent::TouchUpInside, nullptr);
    button->sendActions(ControlEvent::TouchUpInside);
    ButtonHelpers::callActionBlock(*button);
    EXPECT_EQ(runs, 0);
}
