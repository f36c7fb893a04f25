/*
 * Lays out one month once, from the constructor. The given time is read as local year, month and
 * day, and std::chrono derives the month length and the weekday of the first. The title, reminder
 * switch, weekday header and one cell plus one round mark per day are added. Cells and marks are
 * found again later by tag. updateUI recolours them from selectedDays_. A switch tap passes the
 * login gate, then moves the knob and tells the delegate. setRemindBtnSelected only moves the
 * knob.
 */
#include "earn/CalendarView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "common/DateHelpers.h"
#include "common/RealLineView.h"
#include "common/Theme.h"
#include "common/UIViewHelper.h"
#include "platform/core/Clock.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"

namespace vk {

namespace {

const Color kBlue = Theme::primary();
const Color kTrackOff = Color::white(0.868f);
const Color kLineColor = Color::rgba(0.245f, 0.604f, 1.0f);
const Color kGrey = Color::gray();
constexpr const char* kWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};

// Zero-pads to two digits (7 gives "07"), the form selectedDays_ is compared against.
std::string dayText(int day) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", day);
    return text;
}

} // namespace

// Starts with a zero size; build sets the width and height at its end.
CalendarView::CalendarView(Point origin, double date) : View(Rect{origin.x, origin.y, 0, 0}) { build(date); }

CalendarView::CalendarView(Point origin) : CalendarView(origin, Clock::current().now()) {}

void CalendarView::build(double date) {
    using namespace std::chrono;
    const double width = Screen::main().bounds().width;
    // Seven columns share the width minus a 10-point margin on each side: a width of 375 gives 355
    // / 7, about 50.7 points per column.
    const double column = (width - 20) / 7;
    setBackgroundColor(Color::whiteColor());

    // The day in the device's time zone, then its month by the Gregorian calendar.
    int y = 1970;
    unsigned m = 1;
    unsigned d = 1;
    std::sscanf(DateHelpers::toString(date, "yyyy-MM-dd").c_str(), "%d-%u-%u", &y, &m, &d);
    const year_month first{year{y}, month{m}};
    // The last day of the month, for example the 29th for February 2024.
    const year_month_day_last last{first / std::chrono::last};
    daysInMonth_ = static_cast<std::int64_t>(static_cast<unsigned>(last.day()));
    // c_encoding counts 0 for Sunday to 6 for Saturday; adding 1 gives the 1-to-7 range the header
    // promises.
    weekdayOfFirst_ = static_cast<int>(weekday{sys_days{first / 1}}.c_encoding()) + 1;

    titleLabel_ = View::make<Label>(Rect{10, 0, 120, 40});
    titleLabel_->setFont(Font::system(15));
    titleLabel_->setText(DateHelpers::toString(date, "yyyy年MM月dd日"));
    addSubview(titleLabel_);

    // The reminder switch in the title row: its label, the track and the knob.
    auto remindLabel = View::make<Label>(Rect{width - 126, 0, 60, 40});
    remindLabel->setFont(Font::system(15));
    remindLabel->setTextColor(kGrey);
    remindLabel->setText("签到提醒");
    addSubview(remindLabel);
    // The whole track takes taps, the knob's place or not.
    track_ = View::make<Button>(Rect{width - 61, 4.5, 51, 31});
    track_->setBackgroundColor(kTrackOff);
    track_->setCornerRadius(15);
    track_->setClipsToBounds(true);
    track_->addAction(ControlEvent::TouchUpInside, [this] { switchBtnClicked(); });
    addSubview(track_);
    // Knob x values: 5 when off, 21 when on. 21 + 25 = 46 leaves the same 5-point gap on the right
    // of the 51-point track.
    switchBtn_ = View::make<Button>(Rect{kKnobOff, 2.5, 25, 25});
    switchBtn_->setCornerRadius(12.5);
    switchBtn_->setClipsToBounds(true);
    switchBtn_->setBackgroundColor(Color::whiteColor());
    switchBtn_->setImage(Image::named("vlk_clock_off"), ControlState::Normal);
    switchBtn_->setImage(Image::named("vlk_clock_on"), ControlState::Selected);
    // The knob is this view's own subview: it never outlives the calendar.
    switchBtn_->addAction(ControlEvent::TouchUpInside, [this] { switchBtnClicked(); });
    track_->addSubview(switchBtn_);

    addSubview(std::make_shared<RealLineView>(Rect{10, 40, width - 20, 3}, kLineColor));

    for (int j = 0; j < 7; ++j) {
        auto label = View::make<Label>(Rect{10 + j * column, 53, column, 20});
        label->setFont(Font::system(15));
        label->setAlignment(TextAlignment::Center);
        label->setText(kWeekdays[j]);
        addSubview(label);
    }

    double height = 73;
    for (int day = 1; day <= daysInMonth_; ++day) {
        // t is the day's slot in the grid. If the first is a Wednesday (4), day 1 gets t = 3 (row
        // 0, column 3) and day 5 gets t = 7 (row 1, column 0).
        const int t = day - 1 + (weekdayOfFirst_ - 1);
        auto cell = View::make<Button>(Rect{10 + (t % 7) * column, 80.0 + (t / 7) * 35.0, column, 35});
        cell->setTag(dayTag(day));
        cell->setTitle(std::to_string(day));
        cell->setTitleColor(kGrey);
        cell->setFont(Font::system(15));
        // Day cells take no touches; they only display.
        cell->setUserInteractionEnabled(false);
        addSubview(cell);
        auto mark = View::make<Label>(Rect{0, 0, 25, 25});
        // The 25-point mark is centred on its 35-point cell.
        mark->setCenter(cell->center());
        mark->setTag(markTag(day));
        mark->setCornerRadius(12.5);
        mark->setClipsToBounds(true);
        // Index 0 puts the mark behind every other subview, so the day number draws over its
        // coloured circle.
        insertSubview(mark, 0);
        // Set anew for each day, so the last day fixes the height: the mark bottom is 5 points
        // above its cell bottom, plus 10.
        height = mark->frame().maxY() + 10;
    }
    View::setFrame(Rect{frame().x, frame().y, width, height});
    // Runs only after every cell and mark exist, since updateUI finds them by tag.
    updateUI();
}

void CalendarView::setSelectedDays(std::vector<std::string> days) {
    selectedDays_ = std::move(days);
    updateUI();
}

bool CalendarView::isDayMarked(int day) const {
    // Compares exact strings, so "7" would never mark day 7.
    return std::find(selectedDays_.begin(), selectedDays_.end(), dayText(day)) != selectedDays_.end();
}

void CalendarView::updateUI() {
    for (int day = 1; day <= daysInMonth_; ++day) {
        const bool marked = isDayMarked(day);
        // Cell tags 1000 to 1030 and mark tags 2000 to 2030 never overlap. A missing or non-button
        // view is skipped.
        if (auto* cell = dynamic_cast<Button*>(viewWithTag(dayTag(day))))
            cell->setTitleColor(marked ? Color::whiteColor() : kGrey);
        if (auto* mark = viewWithTag(markTag(day))) mark->setBackgroundColor(marked ? kBlue : Color::clear());
    }
}

bool CalendarView::isRemindBtnSelected() const { return switchBtn_->isSelected(); }

void CalendarView::moveKnob(bool on) {
    // The selected state changes at once, so isRemindBtnSelected reports the new value while the
    // slide is still animating.
    switchBtn_->setSelected(on);
    View::animate(kSwitchSeconds, [this, on] {
        Rect knob = switchBtn_->frame();
        knob.x = on ? kKnobOn : kKnobOff;
        switchBtn_->setFrame(knob);
        track_->setBackgroundColor(on ? kBlue : kTrackOff);
    });
}

void CalendarView::switchBtnClicked() {
    // The new state is computed when the action runs (after login), not at the time of the tap.
    auto remind = scope().guard([this] {
        const bool on = !isRemindBtnSelected();
        moveKnob(on);
        // The delegate (the screen) owns this view: held weakly.
        if (auto delegate = delegate_.lock()) delegate->remindBtnClicked(*this, on);
    });
    UIViewHelper::needLoginFunctionWithAction(std::move(remind), nullptr);
}

void CalendarView::setRemindBtnSelected(bool selected) {
    // Asking for the current state does nothing: no animation and no delegate call.
    if (selected == isRemindBtnSelected()) return;
    moveKnob(selected);
}

} // namespace vk
