#pragma once

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"

namespace vk::test {

// A fresh world for one test: a manual clock, an empty main run loop, no
// notification observers, a private temporary data root with fresh user
// defaults, an in-memory credential store and test settings.
class TestEnvironment : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the manual clock, firing timers and delays that come due.
    void advance(double seconds);
    // Runs the main loop until done() holds (real time limit in seconds).
    bool runUntil(const std::function<bool()>& done, double limit = 10.0);

    // The settings every test starts with (loopback service, fake keys).
    static nlohmann::json testSettings();

    std::shared_ptr<ManualClock> clock;
    std::filesystem::path dataRoot;
};

} // namespace vk::test
