/*
 * Builds the platform's refresh header and footer with the texts from the header table and
 * attaches them as subviews of the table. They are found again later by scanning the subviews for
 * their type, so the table holds no pointers of its own. The header's last-update time is read
 * from and written back to the user defaults under one key. Every begin, end, hide and show call
 * looks its control up first and does nothing when none is attached.
 */
#include "widgets/QVRefreshTableView.h"

#include "platform/core/Clock.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "text/DateHelpers.h"

namespace vk {

namespace {

// The prefix that starts every last-update line; it is not a printf format.
constexpr const char* kLastUpdatedFormat = "最后更新：";
constexpr const char* kNoRecordText = "无记录";
constexpr const char* kTodayPrefix = "今天 ";

// Returns the first subview whose dynamic type is Control, or nullptr. The initialisers remove an
// earlier control before adding a new one, so normally only one can match.
template <class Control>
std::shared_ptr<Control> attached(const View& table) {
    for (const auto& sub : table.subviews()) {
        if (auto control = std::dynamic_pointer_cast<Control>(sub)) return control;
    }
    return nullptr;
}

} // namespace

std::string QVRefreshTableView::lastUpdatedText(std::optional<double> time, double now) {
    std::string text = kLastUpdatedFormat;
    if (!time) return text + kNoRecordText;
    // The day test compares both times formatted as year-month-day, so the same day in another
    // year falls through to the later cases.
    if (DateHelpers::toString(*time, "yyyy-MM-dd") == DateHelpers::toString(now, "yyyy-MM-dd"))
        return text + kTodayPrefix + DateHelpers::toString(*time, "HH:mm");
    if (DateHelpers::year(*time) == DateHelpers::year(now)) return text + DateHelpers::toString(*time, "MM-dd HH:mm");
    return text + DateHelpers::toString(*time, "yyyy-MM-dd HH:mm");
}

void QVRefreshTableView::initDownPullRefreshWithBlock(Block block) {
    if (auto old = refreshHeader()) old->removeFromSuperview();
    auto header = View::make<RefreshHeader>(std::move(block));
    header->setTitle(kHeaderIdleText, RefreshControl::State::Idle);
    header->setTitle(kHeaderPullingText, RefreshControl::State::Pulling);
    header->setTitle(kHeaderRefreshingText, RefreshControl::State::Refreshing);
    // The stored time and the changed callback below use the same key, so a refresh's time
    // reappears after a restart.
    header->setLastUpdatedTime(UserDefaults::standard()->doubleValue(kLastUpdatedTimeKey));
    // The current time is read each time the line is built, not once when the header is made.
    header->setLastUpdatedTextProvider(
        [](std::optional<double> time) { return lastUpdatedText(time, Clock::current().now()); });
    header->setLastUpdatedTimeChanged(
        [](double time) { UserDefaults::standard()->setDouble(kLastUpdatedTimeKey, time); });
    addSubview(header);
}

void QVRefreshTableView::initUpPullRefreshWithBlock(Block block) {
    if (auto old = refreshFooter()) old->removeFromSuperview();
    auto footer = View::make<RefreshFooter>(std::move(block));
    footer->setTitle(kFooterIdleText, RefreshControl::State::Idle);
    footer->setTitle(kFooterPullingText, RefreshControl::State::Pulling);
    footer->setTitle(kFooterLoadingText, RefreshControl::State::Refreshing);
    footer->setTitle(kFooterNoMoreDataText, RefreshControl::State::NoMoreData);
    addSubview(footer);
}

std::shared_ptr<RefreshHeader> QVRefreshTableView::refreshHeader() const { return attached<RefreshHeader>(*this); }

std::shared_ptr<RefreshFooter> QVRefreshTableView::refreshFooter() const { return attached<RefreshFooter>(*this); }

// Resetting the footer here means a list that had reached its end can load more pages after the
// header refresh.
void QVRefreshTableView::headerEndRefreshing() {
    if (auto footer = refreshFooter()) footer->resetNoMoreData();
    if (auto header = refreshHeader()) header->endRefreshing();
}

void QVRefreshTableView::footerEndRefreshing() {
    if (auto footer = refreshFooter()) footer->endRefreshing();
}

void QVRefreshTableView::noticeNoMoreData() {
    if (auto footer = refreshFooter()) footer->noticeNoMoreData();
}

void QVRefreshTableView::resetNoMoreData() {
    if (auto footer = refreshFooter()) footer->resetNoMoreData();
}

void QVRefreshTableView::headerBeginRefreshing() {
    if (auto header = refreshHeader()) header->beginRefreshing();
}

void QVRefreshTableView::footerBeginRefreshing() {
    if (auto footer = refreshFooter()) footer->beginRefreshing();
}

void QVRefreshTableView::hiddenTableViewHeader() {
    headerEndRefreshing();
    if (auto header = refreshHeader()) header->setHidden(true);
}

void QVRefreshTableView::hiddenTableViewFooter() {
    footerEndRefreshing();
    if (auto footer = refreshFooter()) footer->setHidden(true);
}

void QVRefreshTableView::showTableViewFooter() {
    if (auto footer = refreshFooter()) footer->setHidden(false);
}

} // namespace vk
