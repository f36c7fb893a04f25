#include "earn/DetailedBillTableView.h"

#include <utility>

#include "service/CallModuleData.h"

namespace vk {

std::shared_ptr<DetailedBillTableView> DetailedBillTableView::create(const Rect& frame, std::uint64_t type) {
    auto view = View::make<DetailedBillTableView>(frame, type);
    view->start();
    return view;
}

DetailedBillTableView::DetailedBillTableView(const Rect& frame, std::uint64_t type)
    : DetailedListView(frame), type_(type) {}

void DetailedBillTableView::send(std::int64_t page, PageHandler success, FailureHandler failure) {
    CallModuleData::requestMinuteListWithPage(
        page, type_, nullptr,
        [success = std::move(success)](const std::optional<DetailedBillModel>& model) {
            if (!model) return success(std::nullopt);
            Page shown{model->page, model->total, {}};
            shown.lines.reserve(model->DetailedList.size());
            for (const auto& row : model->DetailedList) shown.lines.push_back({row.Name, row.Minute, row.PayTime});
            success(std::move(shown));
        },
        std::move(failure));
}

} // namespace vk
