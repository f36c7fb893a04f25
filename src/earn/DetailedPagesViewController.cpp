/*
 * Owns the title strip and the three list pages for its subclasses: addPages builds the strip,
 * then each page through addPage, and the strip's delegate callback switches which page is
 * visible.
 */
#include "earn/DetailedPagesViewController.h"

#include <utility>
#include <vector>

#include "earn/DetailedListView.h"
#include "widgets/KZTPageSelectView.h"
#include "widgets/Theme.h"

namespace vk {

void DetailedPagesViewController::addStrip(const Rect& frame, const std::array<std::string, 3>& titles) {
    pageSelectView_ = View::make<KZTPageSelectView>(frame);
    pageSelectView_->setBackgroundColor(Color::whiteColor());
    const Color accent = Theme::primary();
    pageSelectView_->setIndicatorColor(accent);
    pageSelectView_->setSelectedTitleColor(accent);
    pageSelectView_->setNormalTitleColor(Color::black());
    pageSelectView_->setTitlesArray(std::vector<std::string>(titles.begin(), titles.end()));
    pageSelectView_->setDelegate(weakSelfAs<DetailedPagesViewController>());
    view()->addSubview(pageSelectView_);
}

void DetailedPagesViewController::addPage(size_t index, std::shared_ptr<DetailedListView> page) {
    // Only page 0 starts visible.
    page->setHidden(index != 0);
    view()->addSubview(page);
    pages_[index] = std::move(page);
}

void DetailedPagesViewController::pageSelectViewDidChangeSelectIndex(KZTPageSelectView&, int selectIndex) {
    // Hiding every page before showing one leaves exactly one visible, whatever was shown before;
    // switching sends no request.
    for (const auto& page : pages_) page->setHidden(true);
    const size_t shown = selectIndex == 1 ? 0 : selectIndex == 2 ? 1 : 2;
    pages_[shown]->setHidden(false);
}

} // namespace vk
