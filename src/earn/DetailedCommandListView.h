#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "earn/DetailedListView.h"

namespace vk {

// A DetailedListView that pages through one service command. `Command`
// names it: `Model` (the paged reply: page, total, DetailedList), `send`
// (page, type, success with the optional model, failure) and `line` (what a
// row shows).
template <class Command>
class DetailedCommandListView : public DetailedListView {
public:
    // Made with its list; the first request goes out at once.
    static std::shared_ptr<DetailedCommandListView> create(const Rect& frame, std::uint64_t type) {
        auto view = View::make<DetailedCommandListView>(frame, type);
        view->start();
        return view;
    }

    DetailedCommandListView(const Rect& frame, std::uint64_t type) : DetailedListView(frame), type_(type) {}

    // The list's kind as the command sends it.
    std::uint64_t type() const { return type_; }

protected:
    std::shared_ptr<HttpTask> send(std::int64_t page, PageHandler success, FailureHandler failure) override {
        return Command::send(
            page, type_,
            [success = std::move(success)](const std::optional<typename Command::Model>& model) {
                if (!model) return success(std::nullopt);
                Page shown{model->page, model->total, {}};
                shown.lines.reserve(model->DetailedList.size());
                for (const auto& row : model->DetailedList) shown.lines.push_back(Command::line(row));
                success(std::move(shown));
            },
            std::move(failure));
    }

private:
    std::uint64_t type_;
};

} // namespace vk
