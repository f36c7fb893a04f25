#include "earn/DetailedTaskTableView.h"

#include <utility>

#include "service/CallModuleData.h"

namespace vk {

std::shared_ptr<DetailedTaskTableView> DetailedTaskTableView::create(const Rect& frame, std::uint64_t type) {
    auto view = View::make<DetailedTaskTableView>(frame, type);
    view->start();
    return view;
}

DetailedTaskTableView::DetailedTaskTableView(const Rect& frame, std::uint64_t type)
    : DetailedListView(frame), type_(type) {}

void DetailedTaskTableView::send(std::int64_t page, PageHandler success, FailureHandler failure) {
    CallModuleData::requestTaskAdvertListWithPage(
        page, type_, nullptr,
        [success = std::move(success)](const std::optional<DetailedTaskModel>& model) {
            if (!model) return success(std::nullopt);
            Page shown{model->page, model->total, {}};
            shown.lines.reserve(model->DetailedList.size());
            for (const auto& row : model->DetailedList) shown.lines.push_back({row.Name, row.Money, row.CreateTime});
            success(std::move(shown));
        },
        std::move(failure));
}

} // namespace vk
