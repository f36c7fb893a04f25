#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace vk {

class Button;
class CalendarView;
class Label;

// Told when the person turns the sign-in reminder on or off.
class CalendarViewDelegate {
public:
    virtual ~CalendarViewDelegate() = default;
    virtual void remindBtnClicked(CalendarView& calendar, bool selected) {
        (void)calendar;
        (void)selected;
    }
};

// The month of a given day (today by default): a title with the date, the
// reminder switch beside it, a week header from Sunday to Saturday and one
// cell per day; the days in the selected list are marked. The view sets
// its own width (the screen's) and height (from the rows the month takes).
// Main thread only.
class CalendarView : public View {
public:
    // Tags of day d (from 1): its cell and its round mark.
    static int dayTag(int day) { return 999 + day; }
    static int markTag(int day) { return 1999 + day; }
    static constexpr double kKnobOff = 5;
    static constexpr double kKnobOn = 21;
    static constexpr double kSwitchSeconds = 0.2;

    // The month that holds `date` (seconds since 1970, device time zone).
    explicit CalendarView(Point origin, double date);
    // The current month.
    explicit CalendarView(Point origin);

    std::int64_t daysInMonth() const { return daysInMonth_; }
    // 1 Sunday to 7 Saturday.
    int weekdayOfFirst() const { return weekdayOfFirst_; }

    // The day texts to mark: "01" to "09", then "10" to "31" (exactly so).
    void setSelectedDays(std::vector<std::string> days);
    const std::vector<std::string>& selectedDays() const { return selectedDays_; }
    bool isDayMarked(int day) const;

    // The reminder switch. A tap goes through the login gate, then moves
    // the knob and tells the delegate; setRemindBtnSelected only moves it.
    void switchBtnClicked();
    void setRemindBtnSelected(bool selected);
    bool isRemindBtnSelected() const;

    void setDelegate(std::weak_ptr<CalendarViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<Button>& switchBtn() const { return switchBtn_; }
    // The switch: the track takes a tap anywhere on it, the knob on it too.
    const std::shared_ptr<Button>& switchTrack() const { return track_; }

private:
    void build(double date);
    void updateUI();
    void moveKnob(bool on);

    std::int64_t daysInMonth_ = 0;
    int weekdayOfFirst_ = 1;
    std::vector<std::string> selectedDays_;
    std::weak_ptr<CalendarViewDelegate> delegate_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> track_;
    std::shared_ptr<Button> switchBtn_;
};

} // namespace vk
