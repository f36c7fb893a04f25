/*
 * Tests for KeyboardManager, the shared object that moves a screen's root content up while a text
 * input is editing. The fixture nests a form 100 points down inside content that fills a 320 x 568
 * screen. The move is made by shifting the content's bounds origin by just enough to keep the
 * input's bottom 10 points above a keyboard 216 tall. It is undone when editing ends, when the
 * manager is disabled or when the input goes away. Touches outside text inputs end editing while
 * the manager is on.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "UiTestSupport.h"

using namespace vk;

namespace {

// A 320 x 568 screen whose root content holds a form.
class KeyboardTest : public vk::test::UiTest {
protected:
    std::shared_ptr<View> screen = View::make(Rect{0, 0, 320, 568});
    std::shared_ptr<View> content = View::make(Rect{0, 0, 320, 568});
    // The form starts 100 down, so a field at y inside it ends at 100 + y + 30 on the screen.
    std::shared_ptr<View> form = View::make(Rect{0, 100, 320, 468});
    // The same shared manager serves every test, so SetUp enables it afresh each time.
    KeyboardManager& keyboard = KeyboardManager::shared();

    void SetUp() override {
        UiTest::SetUp();
        screen->addSubview(content);
        content->addSubview(form);
        keyboard.setEnabled(true);
    }

    std::shared_ptr<TextField> fieldAt(double yInForm) {
        // Fields are 30 tall, and each call adds a new one to the form.
        auto f = View::make<TextField>(Rect{15, yInForm, 290, 30});
        form->addSubview(f);
        return f;
    }
};

} // namespace

TEST_F(KeyboardTest, ContentMovesUpJustEnoughToShowTheFieldAboveTheKeyboard) {
    // The keyboard's top is at 568 - 216 = 352; a field's bottom must sit 10 above it.
    struct Case {
        double yInForm;
        double shift;
    };
    const Case cases[] = {
        {50, 0},         // bottom at 180: clear of the keyboard
        {212, 0},        // bottom at 342: exactly 10 above it
        {300, 88},       // bottom at 430
        {420, 208},      // bottom at 550
        {500, 216},      // never more than the keyboard's height
    };
    for (const auto& c : cases) {
        auto field = fieldAt(c.yInForm);
        field->becomeFirstResponder();
        EXPECT_TRUE(keyboard.isKeyboardVisible());
        // The shift is bottom + 10 - 352, no less than 0 and no more than 216. For example, 430 +
        // 10 - 352 = 88.
        EXPECT_DOUBLE_EQ(keyboard.shift(), c.shift) << c.yInForm;
        // The move is in the content's bounds origin, so resetting its frame below leaves it in
        // place.
        EXPECT_DOUBLE_EQ(content->bounds().y, c.shift);
        advance(KeyboardManager::animationDuration + 0.01);
        // After the animation, the presented origin has caught up with the model value, which was
        // set at once.
        EXPECT_DOUBLE_EQ(content->presentationBoundsOrigin().y, c.shift);
        double bottom = field->convertRect(field->bounds(), screen.get()).maxY();
        EXPECT_DOUBLE_EQ(bottom, 100 + c.yInForm + 30 - c.shift);
        // The window lays its root view out again: the move stays.
        content->setFrame(screen->bounds());
        EXPECT_DOUBLE_EQ(field->convertRect(field->bounds(), screen.get()).maxY(), bottom);

        field->resignFirstResponder();
        EXPECT_FALSE(keyboard.isKeyboardVisible());
        EXPECT_DOUBLE_EQ(content->bounds().y, 0);
        // Each case removes its field, so the next case starts with only its own field in the
        // form.
        field->removeFromSuperview();
    }
}

TEST_F(KeyboardTest, MovingFromFieldToFieldKeepsTheContentsOriginalPlace) {
    auto low = fieldAt(400);
    auto lower = fieldAt(420);
    auto high = fieldAt(20);
    low->becomeFirstResponder();
    // The field at 400 ends at 530, and 530 + 10 - 352 = 188. The field at 420 gives 208, and the
    // one at 20 needs no move.
    EXPECT_DOUBLE_EQ(content->bounds().y, 188);
    lower->becomeFirstResponder();
    EXPECT_DOUBLE_EQ(content->bounds().y, 208);
    high->becomeFirstResponder();
    EXPECT_DOUBLE_EQ(content->bounds().y, 0);
    low->becomeFirstResponder();
    high->resignFirstResponder();  // not the one editing: nothing moves
    EXPECT_DOUBLE_EQ(content->bounds().y, 188);
    low->resignFirstResponder();
    EXPECT_DOUBLE_EQ(content->bounds().y, 0);
}

TEST_F(KeyboardTest, TextViewsAreKeptInViewToo) {
    auto notes = View::make<TextView>(Rect{0, 300, 320, 100});
    form->addSubview(notes);
    notes->becomeFirstResponder();
    // The text view's bottom is 100 + 300 + 100 = 500.
    EXPECT_DOUBLE_EQ(content->bounds().y, (500 + 10 - 352));
    notes->resignFirstResponder();
    EXPECT_DOUBLE_EQ(content->bounds().y, 0);
}

TEST_F(KeyboardTest, ATouchOutsideTheFieldEndsEditingButOneOnTheFieldOrAnotherInputDoesNot) {
    auto field = fieldAt(300);
    auto other = fieldAt(350);
    auto button = View::make<Button>(Rect{15, 10, 100, 40});
    form->addSubview(button);
    field->becomeFirstResponder();

    // A touch on the editing field or on another text field keeps editing. A button ends it and
    // puts the content back, and so does a touch that hits nothing (null).
    keyboard.touchBegan(field.get());
    EXPECT_TRUE(field->isFirstResponder());
    keyboard.touchBegan(other.get());
    EXPECT_TRUE(field->isFirstResponder());
    keyboard.touchBegan(button.get());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_DOUBLE_EQ(content->bounds().y, 0);

    field->becomeFirstResponder();
    keyboard.touchBegan(nullptr);
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(KeyboardTest, DisabledItMovesNothingAndLeavesTouchesAlone) {
    keyboard.setEnabled(false);
    auto field = fieldAt(420);
    field->becomeFirstResponder();
    EXPECT_TRUE(keyboard.isKeyboardVisible());
    EXPECT_DOUBLE_EQ(content->bounds().y, 0);
    // With the manager off, even a touch on the bare form leaves the field editing.
    keyboard.touchBegan(form.get());
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(KeyboardTest, DisablingWhileMovedPutsTheContentBack) {
    auto field = fieldAt(420);
    field->becomeFirstResponder();
    EXPECT_GT(content->bounds().y, 0);
    keyboard.setEnabled(false);
    EXPECT_DOUBLE_EQ(content->bounds().y, 0);
}

TEST_F(KeyboardTest, AFieldThatGoesAwayWhileEditingPutsTheContentBack) {
    auto field = fieldAt(420);
    field->becomeFirstResponder();
    field->removeFromSuperview();
    field.reset();
    EXPECT_DOUBLE_EQ(content->bounds().y, 0);
    EXPECT_FALSE(keyboard.isKeyboardVisible());
}
