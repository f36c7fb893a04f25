/*
 * Runs the built app program as a child process and checks that --help lists every option, and
 * that an unknown or malformed option ends the program with exit code 2 and a message. run()
 * builds a shell command without the settings and display variables, sends both output streams to
 * files under the test's data root, and returns them with the exit code.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/storage/FileIO.h"
#include "support/TestEnvironment.h"

#ifndef VELKOR_APP_PATH
#error "VELKOR_APP_PATH must name the app's program"
#endif

namespace vk::test {
namespace {

// The app's program started with a command line and no settings at all.
class CommandLineTest : public TestEnvironment {
protected:
    struct Run {
        int exitCode = -1;
        std::string out, err;
    };
    Run run(const std::string& arguments) {
        const auto out = dataRoot / "out.txt", err = dataRoot / "err.txt";
        // Settings and display variables are removed so that the caller's session cannot change
        // the result; the arguments are pasted unquoted, so the shell splits them into words.
        const std::string command = "env -u VELKOR_SETTINGS -u DISPLAY -u WAYLAND_DISPLAY '" +
                                    std::string(VELKOR_APP_PATH) + "' " + arguments + " >'" + out.string() +
                                    "' 2>'" + err.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        Run result;
        // A program killed by a signal leaves exitCode at -1.
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        // A missing output file reads as empty.
        result.out = readFile(out).value_or("");
        result.err = readFile(err).value_or("");
        return result;
    }
};

TEST_F(CommandLineTest, HelpPrintsEveryOptionAndEnds) {
    const auto help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    for (const char* option : {"--settings PATH", "--headless", "--snapshot DIR", "--snapshot-every SECONDS",
                               "--run-for SECONDS", "--screen WxH@S", "--verbose", "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing from:\n" << help.out;
}

TEST_F(CommandLineTest, AnOptionTheAppDoesNotKnowEndsItWithAMessage) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"--bogus", "velkor: unknown option --bogus\n"},
        {"--headless --run-for soon", "velkor: --run-for needs seconds, not soon\n"},
        {"--snapshot", "velkor: --snapshot needs a value\n"},
        {"--verbose --bogus", "velkor: unknown option --bogus\n"},
        {"--verbose=1", "velkor: unknown option --verbose=1\n"},
    };
    for (const auto& c : cases) {
        const auto refused = run(c.arguments);
        EXPECT_EQ(refused.exitCode, 2) << c.arguments;
        EXPECT_EQ(refused.out, "") << c.arguments;
        // Every refusal is its message followed by the same hint line, on standard error only.
        EXPECT_EQ(refused.err, std::string(c.message) + "Try 'velkor --help' for the options.\n") << c.arguments;
    }
}

} // namespace
} // namespace vk::test
