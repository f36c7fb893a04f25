/*
 * Drives the dial pad view through taps and long presses, checking after each key the number it
 * keeps, its look, the tone played and what it reports to its delegate. The fixture puts a fresh
 * pad with a recording delegate into a key window. It resets the system sound history and the
 * general pasteboard before and after every test, so tones and pasted text never carry over to the
 * next test. Paste parsing is also tested directly through the static parser, and layout through
 * the key and call button frames and two snapshots.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "call/CallKeyboardView.h"
#include "platform/device/Pasteboard.h"
#include "platform/device/SystemSound.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"

using namespace vk;

namespace {

// Expected number label colours: blue while a number shows, grey for the placeholder. Only red,
// green and blue are compared, through sameColor.
const Color kBlue = Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f);
const Color kGrey = Color::white(0.433f);

struct Report {
    std::string number;
    std::string title;
};

// Keeps every report in call order as the number held after the key and the title that was
// pressed. Tests read back() for the latest report.
struct RecordingOwner : CallKeyboardViewDelegate {
    std::vector<Report> reports;
    void keyButtonClicked(CallKeyboardView&, const std::string& numStr, const std::string& clickedNumStr) override {
        reports.push_back({numStr, clickedNumStr});
    }
};

// Compares each channel within 0.01 and ignores alpha, so a faded colour still matches.
bool sameColor(Color a, Color b) {
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
}

class CallKeyboardViewTest : public vk::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // seenPlays starts at 0, which matches the history only because it is emptied here.
        SystemSound::reset();
        Pasteboard::general().clear();
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
        // The pad is 320 points wide, which the layout test's key width of 320 / 3 depends on.
        pad = CallKeyboardView::create(Rect{0, 200, 320, CallKeyboardView::kHeight});
        owner = std::make_shared<RecordingOwner>();
        pad->setDelegate(owner);
        window->addSubview(pad);
    }
    void TearDown() override {
        Pasteboard::general().clear();
        SystemSound::reset();
        window.reset();
        UiTest::TearDown();
    }

    // The tone names played since the last call, in order.
    std::vector<std::string> tonesPlayed() {
        std::vector<std::string> names;
        const auto history = SystemSound::history();
        // Returns only the plays after the cursor and then moves the cursor to the end. Calling
        // this and ignoring the result therefore throws away older tones before the step under
        // test. Each name is the sound file's name without folder or extension.
        for (std::size_t i = seenPlays; i < history.size(); ++i) {
            names.push_back(std::filesystem::path(history[i].file).stem().string());
        }
        seenPlays = history.size();
        return names;
    }

    // Taps the key of the title ("1".."0", "通讯录", "del") through the screen.
    void press(const std::string& title) {
        // Finds the tag, 0 to 11, whose title matches and taps that button through the UI driver,
        // so the press goes through hit testing like a finger would. A title that is not found
        // fails the test instead of silently tapping nothing.
        const auto& titles = CallKeyboardView::keyTitles();
        for (int tag = 0; tag < 12; ++tag) {
            if (title == titles[tag]) {
                ASSERT_TRUE(ui.tap(pad->keyButton(tag).get())) << title;
                return;
            }
        }
        FAIL() << "no key " << title;
    }

    void expectEmptyLook() {
        // Placeholder look with no number: grey 15-point right-aligned text, and the number bar at
        // alpha 0.7.
        EXPECT_EQ(pad->phoneNum()->text(), "长按粘贴");
        EXPECT_TRUE(sameColor(pad->phoneNum()->textColor(), kGrey));
        EXPECT_EQ(pad->phoneNum()->font().size, 15);
        EXPECT_EQ(pad->phoneNum()->alignment(), TextAlignment::Right);
        EXPECT_DOUBLE_EQ(pad->numberBar()->alpha(), 0.7);
    }
    void expectNumberLook(const std::string& number) {
        // Number look: blue 20-point centred text, and the bar fully opaque.
        EXPECT_EQ(pad->phoneNum()->text(), number);
        EXPECT_TRUE(sameColor(pad->phoneNum()->textColor(), kBlue));
        EXPECT_EQ(pad->phoneNum()->font().size, 20);
        EXPECT_EQ(pad->phoneNum()->alignment(), TextAlignment::Center);
        EXPECT_DOUBLE_EQ(pad->numberBar()->alpha(), 1);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<CallKeyboardView> pad;
    std::shared_ptr<RecordingOwner> owner;
    std::size_t seenPlays = 0;
};

TEST_F(CallKeyboardViewTest, KeySequencesGiveNumberLookToneAndReport) {
    struct Step {
        std::string key;
        std::string number;       // shown and reported after the key
        std::string tone;         // "" for none
    };
    // "del" removes the last digit and plays the pound tone even when nothing is left. The
    // contacts key reports its own title but neither changes the number nor plays a tone.
    const std::vector<Step> steps = {
        {"1", "1", "dtmf-1"},
        {"3", "13", "dtmf-3"},
        {"8", "138", "dtmf-8"},
        {"通讯录", "138", ""},      // keeps the number, no tone
        {"0", "1380", "dtmf-0"},
        {"del", "138", "dtmf-pound"},
        {"del", "13", "dtmf-pound"},
        {"del", "1", "dtmf-pound"},
        {"del", "", "dtmf-pound"},
        {"del", "", "dtmf-pound"},  // on an empty number: still a tone and a report
        {"9", "9", "dtmf-9"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key + " -> " + step.number);
        const std::size_t before = owner->reports.size();
        press(step.key);
        // Each key must bring exactly one report. Its number must equal the pad's number after the
        // key, and its title must be the key's title. At most one tone may play per key.
        ASSERT_EQ(owner->reports.size(), before + 1);
        EXPECT_EQ(owner->reports.back().number, step.number);
        EXPECT_EQ(owner->reports.back().title, step.key);
        EXPECT_EQ(pad->number(), step.number);
        EXPECT_EQ(tonesPlayed(), step.tone.empty() ? std::vector<std::string>{} : std::vector<std::string>{step.tone});
        if (step.number.empty()) {
            expectEmptyLook();
        } else {
            expectNumberLook(step.number);
        }
    }
}

TEST_F(CallKeyboardViewTest, WithoutAnOwnerKeysPlayButLeaveTheNumber) {
    // With the delegate cleared the tone still plays, but the digit is not kept, so the number is
    // only built while a delegate is set.
    pad->setDelegate({});
    press("5");
    EXPECT_EQ(tonesPlayed(), std::vector<std::string>{"dtmf-5"});
    EXPECT_EQ(pad->number(), "");
    expectEmptyLook();
}

TEST_F(CallKeyboardViewTest, CallButtonReportsTheNumberWithoutATone) {
    // The call button reports under its own title with the current number, even an empty one, and
    // plays no tone.
    ASSERT_TRUE(ui.tap("呼叫"));
    ASSERT_EQ(owner->reports.size(), 1u);
    EXPECT_EQ(owner->reports[0].number, "");
    EXPECT_EQ(owner->reports[0].title, "拨号");
    press("7");
    // Discards the tone of "7" so the later check sees only what the call button played.
    tonesPlayed();
    ASSERT_TRUE(ui.tap("呼叫"));
    EXPECT_EQ(owner->reports.back().number, "7");
    EXPECT_EQ(owner->reports.back().title, "拨号");
    EXPECT_TRUE(tonesPlayed().empty());
    EXPECT_EQ(pad->number(), "7");  // the pad never clears itself
}

TEST_F(CallKeyboardViewTest, PasteTakesTheFirstNumberAmongThePasteboardTexts) {
    struct Case {
        std::string name;
        std::vector<std::string> strings;
        std::optional<std::string> taken;
    };
    // Rules these cases fix: white space, inner spaces and hyphens are dropped. A leading +86 is
    // removed, while any other leading plus code keeps its plus. A plus elsewhere, a bare plus,
    // +86 alone, or letters make a text hold no number, and the next text is tried. The first text
    // that yields a number wins; nullopt means none did.
    const Case cases[] = {
        {"empty pasteboard", {}, std::nullopt},
        {"hyphen groups", {"138-0013-8000"}, "13800138000"},
        {"country code", {"+8613800138000"}, "13800138000"},
        {"country code with a space", {"+86 13800138000"}, "13800138000"},
        {"country code in groups", {"+86 137 0000 0000"}, "13700000000"},
        {"China's code only", {"+86"}, std::nullopt},
        {"China's code only, then the next text", {"+86", "10086"}, "10086"},
        {"another country's number stays whole", {"+85212345678"}, "+85212345678"},
        {"another country's number in groups", {"+1 555-0100"}, "+15550100"},
        {"a plus inside is no number", {"138+86", "10010"}, "10010"},
        {"a plus alone is no number", {"+", "10010"}, "10010"},
        {"letters skipped, next text taken", {"call me", "abc123", "10010"}, "10010"},
        {"surrounding white space", {"  13912345678\n"}, "13912345678"},
        {"spaces inside", {"139 1234 5678"}, "13912345678"},
        {"only white space", {"   "}, std::nullopt},
        {"first of several numbers", {"111", "222"}, "111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallKeyboardView::numberFromPasteboardStrings(c.strings), c.taken);
    }
}

TEST_F(CallKeyboardViewTest, LongPressOnTheBarReplacesTheNumberAndReportsPaste) {
    press("5");
    press("5");
    tonesPlayed();
    // The first text holds no number, so the second is taken, with +86, spaces, hyphens and the
    // trailing space removed.
    Pasteboard::general().setStrings({"hello", "+86 138-0013-8000 "});
    ASSERT_TRUE(ui.longPress(pad->phoneNum().get(), 0.5));
    ASSERT_EQ(owner->reports.size(), 3u);  // two keys, one paste
    // The paste replaces the two typed digits rather than being appended to them, and it reports
    // under the paste title.
    EXPECT_EQ(owner->reports.back().number, "13800138000");
    EXPECT_EQ(owner->reports.back().title, "粘贴");
    EXPECT_EQ(pad->number(), "13800138000");
    expectNumberLook("13800138000");
    EXPECT_TRUE(tonesPlayed().empty());
    // A press shorter than 0.4 s pastes nothing.
    Pasteboard::general().setString("10086");
    ASSERT_TRUE(ui.longPress(pad->phoneNum().get(), 0.3));
    EXPECT_EQ(owner->reports.size(), 3u);
    EXPECT_EQ(pad->number(), "13800138000");
    // "del" works on the pasted digits one by one.
    press("del");
    // Eleven pasted digits less one: the paste leaves ordinary digits that "del" shortens.
    EXPECT_EQ(pad->number(), "1380013800");
}

TEST_F(CallKeyboardViewTest, PasteWithoutANumberWarnsAndKeepsTheNumber) {
    press("4");
    // Neither text yields a number: "+86" alone counts as none.
    Pasteboard::general().setStrings({"no number here", "+86"});
    ASSERT_TRUE(ui.longPress(pad->phoneNum().get(), 0.5));
    // An alert with this message shows, and no second report follows.
    EXPECT_NE(ui.find("你的粘贴板没有号码!"), nullptr);
    EXPECT_EQ(owner->reports.size(), 1u);
    EXPECT_EQ(pad->number(), "4");
    expectNumberLook("4");
}

TEST_F(CallKeyboardViewTest, LayoutAndPressedLook) {
    // Twelve keys in a 3 x 4 grid of 50-point rows under the 40-point bar.
    for (int tag = 0; tag < 12; ++tag) {
        SCOPED_TRACE(tag);
        const Rect frame = pad->keyButton(tag)->frame();
        // Tag t sits in column t % 3 and row t / 3. For example, tag 4 ("5") is at x 106.67, y 50.
        EXPECT_NEAR(frame.x, (tag % 3) * 320.0 / 3, 1e-9);
        EXPECT_EQ(frame.y, (tag / 3) * 50.0);
        EXPECT_NEAR(frame.width, 320.0 / 3, 1e-9);
        EXPECT_EQ(frame.height, 50);
    }
    EXPECT_EQ(pad->keyButton(9)->currentTitle(), "通讯录");
    // Digit keys carry an image, while tag 9 shows its title as text.
    EXPECT_NE(pad->keyButton(0)->currentImage(), nullptr);
    const Rect call = pad->callButton()->frame();
    // The call button is centred (30 + 260 + 30 = 320) and starts 7.5 points below the fourth key
    // row, which ends at 4 × 50 = 200.
    EXPECT_EQ(call.x, 30);
    EXPECT_EQ(call.y, 207.5);
    EXPECT_EQ(call.width, 260);
    EXPECT_EQ(call.height, 40);
    ASSERT_FALSE(ui.snapshot("dial_pad_empty").empty());

    press("1");
    press("3");
    press("8");
    // A finger held on "5" shows the pressed look.
    auto five = pad->keyButton(4);
    // Setting the highlight directly gives the held-finger state without a touch sequence. A
    // background image exists only while the key is highlighted.
    five->setHighlighted(true);
    EXPECT_NE(five->currentBackgroundImage(), nullptr);
    ASSERT_FALSE(ui.snapshot("dial_pad_pressed").empty());
    five->setHighlighted(false);
    EXPECT_EQ(five->currentBackgroundImage(), nullptr);
}

} // namespace
