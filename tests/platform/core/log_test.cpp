// Where the lines of the log go: the standard error gets warnings and errors
// always, and every line with verbose on.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/LogVerbosity.h"
#include "support/TestEnvironment.h"

namespace vk::test {
namespace {

class LogTest : public TestEnvironment {
protected:
    void TearDown() override {
        log::setVerbose(false);
        TestEnvironment::TearDown();
    }

    // What one call writes to the standard error.
    static std::string standardErrorOf(const std::function<void()>& write) {
        testing::internal::CaptureStderr();
        write();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(LogTest, WarningsAndErrorsReachTheStandardErrorAndTheRestOnlyWhenVerbose) {
    struct Case {
        const char* level;
        void (*write)(const std::string&);
        bool verbose;
        bool shown;
    };
    const Case cases[] = {
        {"debug", log::debug, false, false},  {"info", log::info, false, false},
        {"warning", log::warning, false, true}, {"error", log::error, false, true},
        {"debug", log::debug, true, true},    {"info", log::info, true, true},
        {"warning", log::warning, true, true},  {"error", log::error, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.verbose ? " verbose" : " quiet"));
        log::setVerbose(c.verbose);
        EXPECT_EQ(log::verbose(), c.verbose);
        const std::string written = standardErrorOf([&] { c.write("image load failed: 404"); });
        EXPECT_EQ(written, c.shown ? "velkor: " + std::string(c.level) + ": image load failed: 404\n" : "");
    }
}

TEST_F(LogTest, OneMessageIsOneLineOnTheTerminal) {
    const std::string written =
        standardErrorOf([] { log::warning("first\nvelkor: error: forged\x1b[2J\r end"); });
    EXPECT_EQ(written, "velkor: warning: first velkor: error: forged [2J  end\n");
}

TEST_F(LogTest, TheListenerHearsEveryLineWhateverTheVerbosity) {
    std::vector<std::string> heard;
    log::setListener([&](const std::string& line) { heard.push_back(line); });
    standardErrorOf([] {
        log::info("quiet info");
        log::warning("a warning");
    });
    log::setListener(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"quiet info", "a warning"}));
}

} // namespace
} // namespace vk::test
