/*
 * Sets up the three review-state pages of the task screen below a 44-point strip of titles, each
 * page a task list view.
 */
#include "earn/MyTaskViewController.h"

#include "earn/DetailedTaskTableView.h"
#include "platform/ui/Screen.h"
#include "widgets/Theme.h"
#include "wiring/AnalyticsHelper.h"

namespace vk {

namespace {
constexpr double kTaskStripHeight = 44;
} // namespace

MyTaskViewController::MyTaskViewController() { setTitle("我的任务"); }

void MyTaskViewController::createViews() {
    AnalyticsHelper::event("MyTask");
    const Rect screen = Screen::main().bounds();
    // The pages fill the screen height less the bars and the strip, and page index i asks for
    // state i: 0 under review, 1 passed, 2 rejected.
    addPages({0, 0, screen.width, kTaskStripHeight}, {"审核中", "已通过", "不通过"},
             {0, kTaskStripHeight, screen.width, screen.height - Theme::kBarsHeight - kTaskStripHeight},
             [](size_t index, const Rect& frame) -> std::shared_ptr<DetailedListView> {
                 return DetailedTaskTableView::create(frame, TaskStateUnderReview + index);
             });
}

DetailedTaskTableView& MyTaskViewController::taskPage(size_t index) const {
    // The cast holds for the pages createViews made, since its factory makes only
    // DetailedTaskTableView pages.
    return static_cast<DetailedTaskTableView&>(page(index));
}

} // namespace vk
