/*
 * These tests check editing behaviour in TextField, TextView and PlaceholderTextView. They cover
 * per-keyboard character filtering, maximum lengths counted in characters, secure-entry masking,
 * placeholders, deleting whole characters, first-responder handoff on taps with its editing
 * events, the clear button, return handling, left-view layout and text-view growth. The fixture
 * puts a 280 by 30 field at (20, 100) inside a 320 by 480 root, so tapAt in root coordinates at y
 * 115 hits it. Table cases make a fresh field each so that settings do not carry over.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "UiTestSupport.h"

using namespace vk;
using vk::test::tapAt;

namespace {

class TextFieldTest : public vk::test::UiTest {
protected:
    std::shared_ptr<View> root = View::make(Rect{0, 0, 320, 480});
    // Spans x 20 to 300 and y 100 to 130 in root coordinates, which the tap points in the tests
    // below rely on.
    std::shared_ptr<TextField> field = View::make<TextField>(Rect{20, 100, 280, 30});
    void SetUp() override {
        UiTest::SetUp();
        // Added after UiTest::SetUp, so the field joins a root built in the prepared environment.
        root->addSubview(field);
    }
};

} // namespace

TEST_F(TextFieldTest, KeyboardTypesLetOnlyTheirCharactersThrough) {
    using K = TextField::KeyboardType;
    struct Case {
        K type;
        std::vector<std::string> typed;
        std::string expected;
    };
    // Default drops only the tab and DEL control characters. NumberPad keeps ASCII digits only, so
    // "8a", "-", "+86" and " 9" add 8, nothing, 86 and 9 for 138869. PhonePad also keeps +, * and
    // #. DecimalPad keeps a single point: "1.2.3" becomes "1.23", and a comma is refused.
    const Case cases[] = {
        {K::Default, {"ab", "1 2", "号码"}, "ab1 2号码"},
        {K::Default, {"a\tb\x7f", "c"}, "abc"},
        {K::NumberPad, {"13", "8a", "-", "+86", " 9"}, "138869"},
        {K::NumberPad, {"１２"}, ""},  // full-width digits are not digits here
        {K::PhonePad, {"+86", "138", "*#", "-x"}, "+86138*#"},
        {K::DecimalPad, {"12", ".", "5", ".", "0"}, "12.50"},
        {K::DecimalPad, {"1.2.3"}, "1.23"},
        {K::DecimalPad, {"abc", ","}, ""},
    };
    for (const auto& c : cases) {
        auto f = View::make<TextField>(Rect{0, 0, 200, 30});
        f->setKeyboardType(c.type);
        for (const auto& t : c.typed) f->insertText(t);
        EXPECT_EQ(f->text(), c.expected) << "keyboard " << int(c.type);
    }
}

TEST_F(TextFieldTest, MaxLengthStopsTypingButNotTextSetFromCode) {
    struct Case {
        std::optional<size_t> max;
        std::vector<std::string> typed;
        std::string expected;
        int changes;
    };
    // With a limit of 11, "1381234567" fills ten characters and only the "8" of "89" fits, yet
    // both inserts changed the text, so two events fire. A full field drops input silently. The
    // four CJK characters count as four although each takes three UTF-8 bytes. A limit of 0 takes
    // nothing and reports nothing.
    const Case cases[] = {
        {std::nullopt, {"1234567890123"}, "1234567890123", 1},
        {11, {"1381234567", "89"}, "13812345678", 2},
        {11, {"13812345678", "9"}, "13812345678", 1},  // the full field reports nothing
        {4, {"话费充值卡"}, "话费充值", 1},            // characters, not bytes
        {0, {"a"}, "", 0},
    };
    for (const auto& c : cases) {
        auto f = View::make<TextField>(Rect{0, 0, 200, 30});
        f->setMaxLength(c.max);
        int changes = 0;
        f->addAction(ControlEvent::EditingChanged, [&](Control&) { ++changes; });
        for (const auto& t : c.typed) f->insertText(t);
        EXPECT_EQ(f->text(), c.expected);
        EXPECT_EQ(changes, c.changes);
    }
    // setText bypasses the limit: six characters stay in a field capped at three.
    auto f = View::make<TextField>(Rect{0, 0, 200, 30});
    f->setMaxLength(3);
    f->setText("123456");
    EXPECT_EQ(f->text(), "123456");
}

TEST_F(TextFieldTest, TextViewMaxLengthStopsTypingButNotTextSetFromCode) {
    struct Case {
        std::optional<size_t> max;
        std::vector<std::string> typed;
        std::string expected;
        int changes;
    };
    // TextView keeps the newline. Five characters of CJK text fit under a limit of 5. The \x01 and
    // \x7f are dropped before counting, so "cd" adds only "c". Each emoji counts as one character.
    const Case cases[] = {
        {std::nullopt, {"第一行\n第二行"}, "第一行\n第二行", 1},
        {5, {"意见", "反馈内容"}, "意见反馈内", 2},        // characters, not bytes
        {3, {"ab\x01\x7f", "cd"}, "abc", 2},             // control characters count for nothing
        {2, {"😀😀😀"}, "😀😀", 1},
        {2, {"ab", "c"}, "ab", 1},                       // the full view reports nothing
    };
    for (const auto& c : cases) {
        auto view = View::make<TextView>(Rect{0, 0, 320, 200});
        view->setMaxLength(c.max);
        int changes = 0;
        view->addAction(ControlEvent::EditingChanged, [&](Control&) { ++changes; });
        for (const auto& t : c.typed) view->insertText(t);
        EXPECT_EQ(view->text(), c.expected);
        EXPECT_EQ(changes, c.changes);
    }
    auto view = View::make<TextView>(Rect{0, 0, 320, 200});
    view->setMaxLength(3);
    view->setText("123456");
    EXPECT_EQ(view->text(), "123456");
}

TEST_F(TextFieldTest, SecureEntryNeverShowsOrReportsItsText) {
    // When the field is empty, the placeholder shows unmasked even with secure entry on.
    field->setSecureTextEntry(true);
    field->setPlaceholder("请输入密码");
    EXPECT_EQ(field->displayedText(), "请输入密码");
    field->insertText("pässw0rd");
    EXPECT_EQ(field->text(), "pässw0rd");
    std::string shown = field->displayedText();
    // One bullet per character: "pässw0rd" has eight characters though ä takes two bytes. Deleting
    // one leaves seven, and turning secure entry off shows the real remaining text.
    EXPECT_EQ(shown, "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(shown.find("p"), std::string::npos);
    field->deleteBackward();
    EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
    field->setSecureTextEntry(false);
    EXPECT_EQ(field->displayedText(), "pässw0r");
}

TEST_F(TextFieldTest, PlaceholderShowsOnlyWhileTheFieldIsEmpty) {
    field->setPlaceholder("请输入手机号");
    EXPECT_TRUE(field->isShowingPlaceholder());
    EXPECT_EQ(field->displayedText(), "请输入手机号");
    field->insertText("1");
    EXPECT_FALSE(field->isShowingPlaceholder());
    EXPECT_EQ(field->displayedText(), "1");
    field->deleteBackward();
    // Emptying the field by deletion brings the placeholder back, and text set from code hides it
    // again.
    EXPECT_TRUE(field->isShowingPlaceholder());
    field->setText("138");
    EXPECT_FALSE(field->isShowingPlaceholder());
}

TEST_F(TextFieldTest, DeleteBackwardRemovesWholeCharacters) {
    // The emoji's four bytes go in one delete, then the three-byte character, then the "a". The
    // last delete, on an empty field, leaves it empty.
    field->insertText("a号😀");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "a号");
    field->deleteBackward();
    EXPECT_EQ(field->text(), "a");
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, TapMakesItTheFirstResponderWithEditingEventsInOrder) {
    std::vector<std::string> events;
    field->addAction(ControlEvent::EditingDidBegin, [&](Control&) { events.push_back("begin"); });
    field->addAction(ControlEvent::EditingChanged, [&](Control&) { events.push_back("changed"); });
    field->addAction(ControlEvent::EditingDidEnd, [&](Control&) { events.push_back("end"); });
    auto other = View::make<TextField>(Rect{20, 200, 280, 30});
    root->addSubview(other);

    // tapAt returns the view that was hit, and (100, 115) lies inside the field's frame.
    EXPECT_EQ(tapAt(*root, {100, 115}), field.get());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    field->insertText("x");
    tapAt(*root, {100, 215});
    EXPECT_TRUE(other->isFirstResponder());
    // "end" comes from the tap on the other field, which takes over as first responder.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "end"}));

    field->setEnabled(false);
    // A disabled field ignores the tap, so the other field keeps first-responder status.
    tapAt(*root, {100, 115});
    EXPECT_TRUE(other->isFirstResponder());
}

TEST_F(TextFieldTest, LeavingTheScreenEndsEditingAndAGoneFieldLeavesNoFirstResponder) {
    int ended = 0;
    field->addAction(ControlEvent::EditingDidEnd, [&](Control&) { ++ended; });
    field->becomeFirstResponder();
    // Leaving the view tree resigns first responder and fires EditingDidEnd exactly once.
    field->removeFromSuperview();
    EXPECT_EQ(Responder::firstResponder(), nullptr);
    EXPECT_EQ(ended, 1);

    auto temp = View::make<TextField>(Rect{0, 0, 100, 30});
    temp->becomeFirstResponder();
    EXPECT_TRUE(KeyboardManager::shared().isKeyboardVisible());
    // Destroying the field while it is first responder clears the first responder and hides the
    // keyboard.
    temp.reset();
    EXPECT_EQ(Responder::firstResponder(), nullptr);
    EXPECT_FALSE(KeyboardManager::shared().isKeyboardVisible());
}

TEST_F(TextFieldTest, ClearButtonShowsPerModeOnlyWithTextAndATapOnItEmptiesTheField) {
    using M = TextField::ViewMode;
    struct Case {
        M mode;
        bool editing;
        bool shown;
    };
    // The button shows only with text in the field and a mode that matches the editing state:
    // Always regardless, WhileEditing only when editing, UnlessEditing only when not editing, and
    // Never not at all.
    const Case cases[] = {
        {M::Never, true, false},         {M::Always, false, true},        {M::Always, true, true},
        {M::WhileEditing, true, true},   {M::WhileEditing, false, false}, {M::UnlessEditing, false, true},
        {M::UnlessEditing, true, false},
    };
    for (const auto& c : cases) {
        // Each case starts from not editing, so only the case's own editing flag decides the
        // state.
        Responder::clearFirstResponder();
        field->setText("138");
        field->setClearButtonMode(c.mode);
        if (c.editing) field->becomeFirstResponder();
        EXPECT_EQ(field->isClearButtonShown(), c.shown) << int(c.mode) << " editing " << c.editing;
        field->setText("");
        // With no text, the button is hidden whatever the mode.
        EXPECT_FALSE(field->isClearButtonShown());
    }

    Responder::clearFirstResponder();
    field->setClearButtonMode(M::Always);
    field->setText("13812345678");
    int changes = 0;
    field->addAction(ControlEvent::EditingChanged, [&](Control&) { ++changes; });
    Rect clear = field->clearButtonRect(field->bounds());
    // The text area ends at or before the clear button's left edge, so text never runs under it.
    EXPECT_LE(field->textRect(field->bounds()).maxX(), clear.x);
    // tapAt takes root coordinates, so the button's centre is converted from field to root space.
    Point onClear = field->convertPoint(clear.center(), root.get());
    tapAt(*root, onClear);
    EXPECT_EQ(field->text(), "");
    // Clearing fires one EditingChanged, and the tap also makes the field first responder.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(TextFieldTest, ALineBreakIsTheReturnKeyAndIsNotInserted) {
    int returns = 0;
    field->setReturnHandler([&](TextField& f) {
        ++returns;
        // The handler sees "abc", so it runs only after the rest of the inserted string is in the
        // field, and the line break itself is never stored.
        EXPECT_EQ(f.text(), "abc");
    });
    field->insertText("ab\nc");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(returns, 1);
}

TEST_F(TextFieldTest, TheTextStartsAfterTheLeftView) {
    auto icon = View::make(Rect{0, 0, 25, 25});
    field->setLeftView(icon);
    field->layoutIfNeeded();
    // The 25-point icon is centred in the 30-point-high field: (30 - 25) / 2 = 2.5. The text
    // starts right after its 25-point width.
    EXPECT_DOUBLE_EQ(icon->frame().y, 2.5);
    EXPECT_DOUBLE_EQ(field->textRect(field->bounds()).x, 25);
}

TEST_F(TextFieldTest, TextViewTakesLineBreaksAndOnlyWhenEditable) {
    auto view = View::make<TextView>(Rect{0, 0, 320, 200});
    root->addSubview(view);
    int changes = 0;
    view->addAction(ControlEvent::EditingChanged, [&](Control&) { ++changes; });
    // (100, 100) lies inside the text view's 320 by 200 frame.
    tapAt(*root, {100, 100});
    EXPECT_TRUE(view->isFirstResponder());
    view->insertText("第一行\n第二行");
    view->deleteBackward();
    EXPECT_EQ(view->text(), "第一行\n第二");
    // One event for the insert and one for the delete, which removed the last character along with
    // its three bytes.
    EXPECT_EQ(changes, 2);

    view->setEditable(false);
    // Becoming non-editable resigns first responder. After that, inserts are ignored and taps no
    // longer make the view first responder.
    EXPECT_FALSE(view->isFirstResponder());
    view->insertText("x");
    EXPECT_EQ(view->text(), "第一行\n第二");
    tapAt(*root, {100, 100});
    EXPECT_FALSE(view->isFirstResponder());
}

TEST_F(TextFieldTest, PlaceholderTextViewShowsItsPlaceholderOnlyWhileEmpty) {
    auto view = View::make<PlaceholderTextView>(Rect{0, 0, 320, 200});
    view->setPlaceholder("请详细描述需要反馈的问题");
    EXPECT_TRUE(view->isShowingPlaceholder());
    EXPECT_EQ(view->displayedText(), "请详细描述需要反馈的问题");
    view->insertText("闪退");
    EXPECT_FALSE(view->isShowingPlaceholder());
    EXPECT_EQ(view->displayedText(), "闪退");
    // Emptying the text from code brings the placeholder back.
    view->setText("");
    EXPECT_TRUE(view->isShowingPlaceholder());
}

TEST_F(TextFieldTest, TextViewGrowsWithItsText) {
    auto view = View::make<TextView>(Rect{0, 0, 200, 40});
    view->setText("一");
    // A zero height asks for the height needed at width 200. Forty characters wrap onto more lines
    // and need more height than one.
    double one = view->sizeThatFits({200, 0}).height;
    view->setText("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    EXPECT_GT(view->sizeThatFits({200, 0}).height, one);
}
