/*
 * Holds the single presenter through which request sheets are shown. show returns the presenter's
 * close function, or an empty one when no presenter is set.
 */
#include "platform/clients/OutsideAppScreen.h"

namespace vk {

namespace {
OutsideAppScreen::Presenter& presenter() {
    static auto* slot = new OutsideAppScreen::Presenter();
    return *slot;
}
} // namespace

void OutsideAppScreen::setPresenter(Presenter newPresenter) { presenter() = std::move(newPresenter); }

bool OutsideAppScreen::hasPresenter() { return static_cast<bool>(presenter()); }

OutsideAppScreen::Close OutsideAppScreen::show(OutsideAppRequest request) {
    if (!presenter()) return nullptr;
    auto present = presenter();  // the presenter may replace itself
    return present(std::move(request));
}

} // namespace vk
