#pragma once

#include "earn/DetailedPagesViewController.h"
#include "earn/DetailedTaskTableView.h"

namespace vk {

// "我的任务": the user's tasks on three pages by review state, "审核中",
// "已通过" and "不通过". Opening it sends TaskAdvertList for each page.
class MyTaskViewController : public DetailedPagesViewController {
public:
    MyTaskViewController();

    DetailedTaskTableView& taskPage(size_t index) const;

protected:
    void createViews() override;
};

} // namespace vk
