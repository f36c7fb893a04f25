/*
 * Checks that the general pasteboard reads and writes through a desktop clipboard once it is
 * connected to one, and goes back to its in-memory texts when the connection is cleared.
 * FakeClipboard holds one optional text and counts writes. Its connection() gives the pasteboard a
 * reader lambda and a writer lambda that both capture this. The fixture's TearDown disconnects and
 * then clears the shared general pasteboard, so no test sees another test's state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/device/Pasteboard.h"

using namespace vk;

namespace {

// A desktop clipboard of one text.
struct FakeClipboard {
    std::optional<std::string> text;
    int writes = 0;
    // Both lambdas capture this, so the returned connection is only usable while this
    // FakeClipboard lives; the test disconnects before the fake goes out of scope.
    Pasteboard::SystemClipboard connection() {
        return {[this] { return text; },
                [this](const std::string& t) {
                    text = t;
                    ++writes;
                }};
    }
};

class PasteboardTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Disconnect before clear() so the shared pasteboard keeps no lambdas that capture a
        // FakeClipboard the test body has already destroyed.
        Pasteboard::general().setSystemClipboard({});
        Pasteboard::general().clear();
    }
};

TEST_F(PasteboardTest, ConnectedToTheDesktopClipboardItReadsAndWritesIt) {
    Pasteboard& board = Pasteboard::general();
    board.setStrings({"memory one", "memory two"});
    FakeClipboard desktop;
    board.setSystemClipboard(desktop.connection());

    struct Case {
        std::optional<std::string> clipboard;
        std::vector<std::string> strings;
    };
    // No clipboard text and an empty text both read as no strings, so string() is nullopt. Any
    // other text reads as a one-element list. The in-memory texts set above are not seen while
    // connected.
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"13800138000", {"13800138000"}},
        {"copied in another program", {"copied in another program"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard.value_or("<none>"));
        desktop.text = c.clipboard;
        EXPECT_EQ(board.strings(), c.strings);
        EXPECT_EQ(board.string(), c.strings.empty() ? std::nullopt : std::optional<std::string>(c.strings[0]));
    }

    // One setString must reach the desktop clipboard as exactly one write.
    board.setString("10086");
    EXPECT_EQ(desktop.text, "10086");
    EXPECT_EQ(desktop.writes, 1);

    // Disconnected: the in-memory texts again, the clipboard left alone.
    board.setSystemClipboard({});
    board.setStrings({"a", "b"});
    EXPECT_EQ(board.strings(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(desktop.text, "10086");
}

} // namespace
