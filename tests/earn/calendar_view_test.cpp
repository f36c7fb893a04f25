/*
 * Tests the calendar view on its own: its size and day layout for every month shape, its title and
 * week header, how day marks follow the list of day texts, and the reminder switch with its
 * delegate calls and login gate. Each date is built at noon of a day in the device's zone and
 * passed to the view with its origin. The view lays itself out when it is made, so most checks
 * read frames and tagged subviews right after make.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "common/DateHelpers.h"
#include "earn/CalendarView.h"
#include "model/UserGlobal.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

// Noon of a day in the device's time zone.
double noonOf(int year, unsigned month, unsigned day) {
    char text[32];
    // The fixed pattern is the one dateWithDateString parses; value() expects that parse to
    // succeed.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u 12:00:00", year, month, day);
    return DateHelpers::dateWithDateString(text).value();
}

struct RecordingDelegate : CalendarViewDelegate {
    std::vector<bool> calls;
    // Records each call's selected value in order, so a test can compare the whole sequence at
    // once.
    void remindBtnClicked(CalendarView&, bool selected) override { calls.push_back(selected); }
};

class CalendarViewTest : public ServiceTest {};

TEST_F(CalendarViewTest, HeightsForEveryMonthLengthAndFirstWeekday) {
    using namespace std::chrono;
    // For each length of month, one month starting on each weekday.
    int checked = 0;
    // Four month lengths times seven first weekdays give 28 shapes. Thirty years of months contain
    // them all, and the loops stop once all have been checked.
    for (int y = 2015; y <= 2044 && checked < 4 * 7; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            const year_month ym{year{y}, month{m}};
            const unsigned length = static_cast<unsigned>(year_month_day_last{ym / last}.day());
            const unsigned first = weekday{sys_days{ym / 1}}.c_encoding();  // 0 Sunday
            // Being static, the set lasts across iterations; a shape already seen is skipped.
            static std::set<std::pair<unsigned, unsigned>> seen;
            if (!seen.insert({length, first}).second) continue;
            ++checked;
            SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m));
            auto calendar = View::make<CalendarView>(Point{0, 85}, noonOf(y, m, 15));
            EXPECT_EQ(calendar->daysInMonth(), length);
            // The view numbers weekdays from 1 for Sunday, one more than c_encoding.
            EXPECT_EQ(calendar->weekdayOfFirst(), static_cast<int>(first) + 1);
            // Rows count from 0. A 31-day month starting on Saturday (first 6) ends in row
            // (6+30)/7 = 5, so its height is 120 + 35 × 5 = 295.
            const unsigned lastRow = (first + length - 1) / 7;
            EXPECT_DOUBLE_EQ(calendar->frame().height, 120 + 35.0 * lastRow);
            EXPECT_DOUBLE_EQ(calendar->frame().width, 320);
            EXPECT_DOUBLE_EQ(calendar->frame().y, 85);
            // Day 1 in its weekday's column of the first row; the last day in the last row.
            const double column = 300.0 / 7;
            auto* one = calendar->viewWithTag(CalendarView::dayTag(1));
            ASSERT_NE(one, nullptr);
            EXPECT_NEAR(one->frame().x, 10 + first * column, 1e-9);
            EXPECT_DOUBLE_EQ(one->frame().y, 80);
            auto* lastDay = calendar->viewWithTag(CalendarView::dayTag(static_cast<int>(length)));
            ASSERT_NE(lastDay, nullptr);
            EXPECT_DOUBLE_EQ(lastDay->frame().y, 80 + 35.0 * lastRow);
            // No tag exists past the month's last day.
            EXPECT_EQ(calendar->viewWithTag(CalendarView::dayTag(static_cast<int>(length) + 1)), nullptr);
        }
    }
    EXPECT_EQ(checked, 4 * 7);
}

TEST_F(CalendarViewTest, TitleAndWeekHeaderFromSunday) {
    auto calendar = View::make<CalendarView>(Point{0, 0}, noonOf(2026, 1, 5));
    EXPECT_EQ(calendar->titleLabel()->text(), "2026年01月05日");
    // The title stands in a 120-point box at the top left, and a date shows whole in it.
    const Rect title = calendar->titleLabel()->frame();
    EXPECT_DOUBLE_EQ(title.x, 10);
    EXPECT_DOUBLE_EQ(title.y, 0);
    EXPECT_DOUBLE_EQ(title.width, 120);
    EXPECT_DOUBLE_EQ(title.height, 40);
    // sizeThatFits in a wide box gives the date's natural width, which must fit in the 120-point
    // frame.
    EXPECT_LE(calendar->titleLabel()->sizeThatFits(Size{1000, 40}).width, title.width);
    const char* days[] = {"日", "一", "二", "三", "四", "五", "六"};
    std::vector<std::string> shown;
    for (const auto& sub : calendar->subviews()) {
        auto* label = dynamic_cast<Label*>(sub.get());
        // The week header labels are picked out by their y of 53 alone and read in subview order.
        if (label && sub->frame().y == 53) shown.push_back(label->text());
    }
    EXPECT_EQ(shown, std::vector<std::string>(std::begin(days), std::end(days)));
}

TEST_F(CalendarViewTest, MarksFollowTheTwoDigitDayTextsAndAreReplacedEachTime) {
    auto calendar = View::make<CalendarView>(Point{0, 0}, noonOf(2026, 1, 5));  // 31 days
    struct Case {
        std::vector<std::string> days;
        std::vector<int> marked;
    };
    // Marks match whole day texts: a one-digit day needs its leading zero, a repeat marks once,
    // and texts outside 01 to 31 are ignored.
    const Case cases[] = {
        {{"05", "10", "31"}, {5, 10, 31}},
        {{"5"}, {}},                              // below 10 the day carries a leading zero
        {{"03", "03", "17"}, {3, 17}},            // duplicates mark once
        {{"00", "32", "45", "-1", "ab", ""}, {}}, // outside the month: nothing
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.days));
        // Each call replaces the previous marks, so every case checks all 31 days and not only its
        // own.
        calendar->setSelectedDays(c.days);
        for (int day = 1; day <= 31; ++day) {
            const bool expected = std::find(c.marked.begin(), c.marked.end(), day) != c.marked.end();
            auto* cell = dynamic_cast<Button*>(calendar->viewWithTag(CalendarView::dayTag(day)));
            auto* mark = calendar->viewWithTag(CalendarView::markTag(day));
            ASSERT_NE(cell, nullptr);
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(calendar->isDayMarked(day), expected) << day;
            // A marked day has a white title and a mark with visible alpha; an unmarked day has
            // neither.
            EXPECT_EQ(cell->currentTitleColor() == Color::whiteColor(), expected) << day;
            EXPECT_EQ(mark->backgroundColor().alpha > 0, expected) << day;
        }
    }
}

TEST_F(CalendarViewTest, TheReminderSwitchMovesOnTapsAndFromOutside) {
    auto window = View::make<Window>();
    window->makeKeyAndVisible();
    auto calendar = View::make<CalendarView>(Point{0, 100}, noonOf(2026, 1, 5));
    window->addSubview(calendar);
    auto delegate = std::make_shared<RecordingDelegate>();
    calendar->setDelegate(delegate);
    // The switch's tap path needs a logged-in user; the end of the test logs out to see that gate.
    logIn(sampleUser());

    struct Step {
        const char* name;
        bool tap;           // else set from outside
        bool value;         // for a set
        bool on;            // after the step
        std::vector<bool> calls;
    };
    // A set from outside moves the switch without calling the delegate. Each tap flips it and adds
    // one call with the new value.
    const Step steps[] = {
        {"set on", false, true, true, {}},
        {"set on again", false, true, true, {}},
        {"tap", true, false, false, {false}},
        {"tap", true, false, true, {false, true}},
        {"set off", false, false, false, {false, true}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.tap) { ASSERT_TRUE(ui.tap(calendar->switchBtn().get())); }
        else calendar->setRemindBtnSelected(s.value);
        // Waiting the switch's duration lets the knob finish moving before its x is read.
        advance(CalendarView::kSwitchSeconds);
        EXPECT_EQ(calendar->isRemindBtnSelected(), s.on);
        EXPECT_DOUBLE_EQ(calendar->switchBtn()->frame().x, s.on ? CalendarView::kKnobOn : CalendarView::kKnobOff);
        // The track shows white(0.868) exactly when the switch is off.
        EXPECT_EQ(calendar->switchTrack()->backgroundColor() == Color::white(0.868f), !s.on);
        EXPECT_EQ(delegate->calls, s.calls);
    }

    // A tap anywhere on the track turns the switch, the knob's side or the other.
    const Rect track = calendar->switchTrack()->convertRect(calendar->switchTrack()->bounds(), nullptr);
    struct Spot {
        const char* name;
        double x;  // across the track, 0 to 1
        bool on;   // after the tap
    };
    const Spot spots[] = {{"the right end, knob on the left", 0.9, true}, {"the left end, knob on the right", 0.1, false},
                          {"the middle", 0.5, true}, {"the middle again", 0.5, false}};
    // Starting from off, the taps alternate on and off wherever they land on the track.
    calendar->setRemindBtnSelected(false);
    advance(CalendarView::kSwitchSeconds);
    delegate->calls.clear();
    std::vector<bool> calls;
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.name);
        ASSERT_TRUE(ui.tapAt({track.x + track.width * spot.x, track.y + track.height / 2}));
        advance(CalendarView::kSwitchSeconds);
        calls.push_back(spot.on);
        EXPECT_EQ(calendar->isRemindBtnSelected(), spot.on);
        EXPECT_EQ(delegate->calls, calls) << "one call per tap";
    }

    // Nobody logged in: the gate, and the switch stays.
    UserGlobal::sharedUserGlobal().reset();
    // With no user, the tap path leaves the switch off and makes no delegate call, so the count
    // stays at the four spot taps.
    calendar->switchBtnClicked();
    advance(1);
    EXPECT_FALSE(calendar->isRemindBtnSelected());
    EXPECT_EQ(delegate->calls.size(), std::size(spots));
}

} // namespace
} // namespace vk::test
