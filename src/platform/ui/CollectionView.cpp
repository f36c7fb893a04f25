/*
 * Keeps cells only for the items in the visible window. layoutSubviews asks the flow layout which
 * index paths and headers fall in the rectangle at the presentation offset, sends the rest to the
 * reuse pool and asks the data source for the missing ones. Setting a layout, data source or
 * delegate, or a change of bounds size, only marks the layout unprepared, and the next
 * layoutSubviews prepares it again. The scroll view reports touches as begin, abandon and tap;
 * these drive highlight and selection, which are kept by index path so they outlast the cells
 * being recycled.
 */
#include "platform/ui/CollectionView.h"

#include <set>

#include "platform/core/Log.h"

namespace vk {

namespace {
}

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

CollectionView::~CollectionView() = default;

// A null layout is ignored, so layout_, which the constructor also fills, is never null.
void CollectionView::setLayout(std::shared_ptr<CollectionViewFlowLayout> layout) {
    if (!layout) return;
    layout_ = std::move(layout);
    prepared_ = false;
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    prepared_ = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    delegate_ = delegate;
    // The scroll view keeps its own weak pointer to the same object; if the delegate has already
    // expired, it gets an empty one.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    prepared_ = false;
    setNeedsLayout();
}

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
    pool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath& indexPath) {
    (void)indexPath;
    // made tells whether the pool built the cell with the factory, and only then is the identifier
    // written into it.
    bool made = false;
    auto cell = pool_.take(identifier, made);
    if (cell && made) cell->reuseIdentifier_ = identifier;
    return cell;
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) { pool_.put(cell); }

void CollectionView::recycleAll() {
    // The map is taken out first so cells_ is already empty while the cells go to the pool;
    // headers are only detached, not pooled.
    auto cells = std::move(cells_);
    cells_.clear();
    for (auto& [ip, cell] : cells) recycle(cell);
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    headers_.clear();
}

void CollectionView::reloadData() {
    selected_.reset();
    highlighted_.reset();
    recycleAll();
    // The layout is prepared at once rather than at the next layout, so numberOfSections,
    // numberOfItems and the frame queries answer for the new data right after the call.
    prepareLayout();
    setNeedsLayout();
}

void CollectionView::prepareLayout() {
    prepared_ = true;
    layout_->prepare(*this);
    setContentSize(layout_->contentSize());
}

void CollectionView::boundsSizeDidChange() {
    ScrollView::boundsSizeDidChange();
    // The layout's extent across the scroll axis comes from the bounds, so a new size needs a new
    // prepare.
    prepared_ = false;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& ip) const {
    auto it = cells_.find(ip);
    return it == cells_.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    // A linear scan over the cells on screen; a pooled cell has no index path.
    for (const auto& [ip, c] : cells_)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAt(Point p) const {
    // The near-zero rectangle only narrows the layout's answer to the items around the point;
    // contains then keeps the one whose frame holds it.
    for (const auto& ip : layout_->indexPathsInRect({p.x, p.y, 1e-9, 1e-9}))
        if (layout_->frameForItem(ip).contains(p)) return ip;
    return std::nullopt;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    Rect b = bounds();
    // Only cells the collection holds count, so an item whose cell the data source refused is
    // never visible.
    for (const auto& [ip, c] : cells_)
        if (layout_->frameForItem(ip).intersects(b)) out.push_back(ip);
    return out;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    // at cannot fail here: every path came from cells_.
    for (const auto& ip : indexPathsForVisibleItems()) out.push_back(cells_.at(ip));
    return out;
}

std::shared_ptr<View> CollectionView::headerView(int section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

void CollectionView::deselectItem(const IndexPath& ip) {
    // Only the current selection can be cleared, and the delegate is not told.
    if (!selected_ || *selected_ != ip) return;
    selected_.reset();
    if (auto cell = cellForItem(ip)) cell->setSelected(false);
}

void CollectionView::layoutSubviews() {
    if (!prepared_) prepareLayout();
    Rect b = bounds();
    // What shows now (mid-animation too: the scroll view lays out each frame).
    Point shown = presentationContentOffset();
    std::vector<Rect> windows{{shown.x, shown.y, b.width, b.height}};

    std::set<IndexPath> needed;
    std::set<int> headers;
    for (const Rect& w : windows) {
        for (const auto& ip : layout_->indexPathsInRect(w)) needed.insert(ip);
        for (int s : layout_->headersInRect(w)) headers.insert(s);
    }
    // Cells whose items left the window go to the pool and lose their entry.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (needed.count(it->first)) {
            ++it;
        } else {
            recycle(it->second);
            it = cells_.erase(it);
        }
    }
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (headers.count(it->first)) {
            ++it;
        } else {
            it->second->removeFromSuperview();
            it = headers_.erase(it);
        }
    }

    // Without a data source no new cells or headers appear, but the cells kept above still get
    // their frames below.
    auto ds = dataSource_.lock();
    for (const auto& ip : needed) {
        if (!ds) break;
        if (cells_.count(ip)) continue;
        auto cell = ds->cellForItem(*this, ip);
        if (!cell) continue;
        // A cell the collection already shows at another path is refused, so no cell object stands
        // at two paths; this place is asked for again at the next layout.
        if (cell->superview() == this && indexPathForCell(cell.get())) {
            log::warning("CollectionView: the data source returned a cell that is already in use");
            continue;
        }
        insertSubview(cell, 0);
        // Written both ways, so the cell shows exactly whether this path is the selection.
        cell->setSelected(selected_ && *selected_ == ip);
        cells_[ip] = cell;
    }
    for (int s : headers) {
        if (!ds || headers_.count(s)) continue;
        if (auto v = ds->viewForHeader(*this, s)) {
            addSubview(v);
            headers_[s] = v;
        }
    }
    // Every kept cell and header gets its frame again, since a new prepare may have moved it.
    for (auto& [ip, cell] : cells_) cell->setFrame(layout_->frameForItem(ip));
    for (auto& [s, v] : headers_) v->setFrame(layout_->frameForHeader(s));
    ScrollView::layoutSubviews();
}

// ---- touches ------------------------------------------------------------------------

void CollectionView::unhighlight() {
    if (!highlighted_) return;
    // The highlighted cell may have been recycled since; the record is cleared either way.
    if (auto cell = cellForItem(*highlighted_)) cell->setHighlighted(false);
    highlighted_.reset();
}

void CollectionView::contentTouchBegan(Point point) {
    touchItem_ = indexPathForItemAt(point);
    if (touchItem_ && allowsSelection_) {
        if (auto cell = cellForItem(*touchItem_)) {
            cell->setHighlighted(true);
            highlighted_ = touchItem_;
        }
        const IndexPath item = *touchItem_;  // the delegate may reload
        if (auto dl = delegate_.lock()) dl->didHighlightItem(*this, item);
    }
}

void CollectionView::contentTouchAbandoned() {
    unhighlight();
    touchItem_.reset();
}

void CollectionView::contentTapped(Point point) {
    // Keeps the collection alive through the delegate calls below, which might drop the last other
    // reference to it.
    auto keep = weak_from_this().lock();
    unhighlight();
    auto ip = indexPathForItemAt(point);
    // Selection needs the lift on the item the finger went down on; a drag from one item to
    // another selects nothing.
    bool same = ip && touchItem_ && *ip == *touchItem_;
    touchItem_.reset();
    if (!same || !allowsSelection_) return;
    auto dl = delegate_.lock();
    // Tapping the current selection again keeps it and reports didSelectItem again without a
    // deselect; a different item first deselects the old one, delegate included.
    if (selected_ && *selected_ != *ip) {
        IndexPath old = *selected_;
        selected_.reset();
        if (auto cell = cellForItem(old)) cell->setSelected(false);
        if (dl) dl->didDeselectItem(*this, old);
    }
    selected_ = ip;
    if (auto cell = cellForItem(*ip)) cell->setSelected(true);
    if (dl) dl->didSelectItem(*this, *ip);
}

} // namespace vk
