/*
 * Lays out a scrolling list of sections and rows from a data source and delegate held weakly,
 * creating cells only for the rows that show. rebuildGeometry() asks both for counts and heights
 * and stores each section's top, header and footer heights and row tops. The geometry queries and
 * layoutSubviews() read only those stored numbers. layoutSubviews() recycles cells that left the
 * window, asks the data source for new ones, places headers, footers and the section index, and
 * pins plain headers. The touch hooks track one touched row through highlight, tap selection, and
 * a horizontal swipe that reveals a delete button, which a tap then commits through the data
 * source.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/Log.h"
#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {

// Default header and footer heights, used when neither the delegate nor the set section heights
// give one.
constexpr double kPlainTitleHeaderHeight = 22;
constexpr double kGroupedTitleHeaderHeight = 38;
constexpr double kGroupedHeaderGap = 18;
constexpr double kGroupedFooterGap = 10;
constexpr double kIndexEntryMaxHeight = 16;

// The letters at the right edge; touching one shows its section.
class SectionIndexBar : public View {
public:
    std::vector<std::string> titles;
    Color color;
    std::function<void(int)> onTouch;
    std::function<void()> onRelease;

    // Entries are at most 16 high and centred as a block. For a 600-high bar with 10 titles, entry
    // = 16 and top = 220, so y = 230 gives index 0; touches above or below clamp to the first or
    // last entry.
    int indexAt(double y) const {
        int n = int(titles.size());
        if (n == 0) return -1;
        double h = bounds().height;
        double entry = std::min(kIndexEntryMaxHeight, h / n);
        double top = (h - entry * n) / 2;
        return std::clamp(int(std::floor((y - top) / entry)), 0, n - 1);
    }

    void touchesBegan(const Touch& touch) override { touched(touch); }
    void touchesMoved(const Touch& touch) override { touched(touch); }
    void touchesEnded(const Touch& touch) override { released(touch); }
    void touchesCancelled(const Touch& touch) override { released(touch); }

    // Uses the same entry height and top as indexAt, so the drawn titles line up with the touch
    // hit areas.
    void draw(Painter& painter, const Rect& b) override {
        int n = int(titles.size());
        if (n == 0) return;
        double entry = std::min(kIndexEntryMaxHeight, b.height / n);
        double top = b.y + (b.height - entry * n) / 2;
        TextStyle style;
        style.font = Font::bold(11);
        style.color = color;
        style.alignment = TextAlignment::Center;
        for (int i = 0; i < n; ++i) {
            auto layout = TextLayout::make(titles[size_t(i)], style, b.width);
            double y = top + i * entry + (entry - layout->size().height) / 2;
            painter.drawText(*layout, {b.x, y});
        }
    }

private:
    // The bar keeps itself alive while the callback runs, in case the callback removes it.
    void released(const Touch& touch) {
        (void)touch;
        if (onRelease) {
            auto keep = weak_from_this().lock();
            onRelease();
        }
    }
    void touched(const Touch& touch) {
        int i = indexAt(touch.locationIn(this).y);
        if (i >= 0 && onTouch) {
            auto keep = weak_from_this().lock();
            onTouch(i);
        }
    }
};

} // namespace

// Without an override, every row takes the table's rowHeight().
double TableViewDelegate::heightForRow(TableView& tableView, const IndexPath& indexPath) {
    (void)indexPath;
    return tableView.rowHeight();
}

Color TableView::groupedBackgroundColor() { return Color::rgba(0.937f, 0.937f, 0.957f); }

// The style is fixed at construction and picks the background colour and the default header and
// footer sizes.
TableView::TableView(const Rect& frame, Style style)
    : ScrollView(frame),
      style_(style),
      separatorColor_(Color::rgba(0.78f, 0.78f, 0.8f)),
      sectionIndexColor_(Color::rgba(0, 0.48f, 1)),
      deleteTitle_("删除") {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == Style::Grouped ? groupedBackgroundColor() : Color::whiteColor());
}

TableView::~TableView() = default;

// ---- configuration ---------------------------------------------------------------

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Geometry is built again at the next layout, not now.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = delegate;
    // The same object also receives scroll callbacks; if it has already expired, the scroll view
    // gets an empty delegate.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    // Negative heights become 0; a loaded table rebuilds at once, which also resets selection and
    // recycles cells.
    rowHeight_ = std::max(0.0, height);
    if (loaded_) reloadData();
}

void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = height;
    if (loaded_) reloadData();
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = height;
    if (loaded_) reloadData();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    // The old view leaves the hierarchy; geometry is rebuilt because the header's height shifts
    // every section.
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    if (loaded_) rebuildGeometry();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) rebuildGeometry();
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // The background goes at index 0, below cells, headers and the index bar.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    setNeedsLayout();
}

void TableView::setSeparatorColor(Color color) {
    separatorColor_ = color;
    setNeedsLayout();
}

void TableView::setSectionIndexColor(Color color) {
    sectionIndexColor_ = color;
    // indexBar_ is set only in rebuildGeometry, and always to a SectionIndexBar, which this cast
    // relies on.
    if (auto* bar = static_cast<SectionIndexBar*>(indexBar_.get())) {
        bar->color = color;
        bar->setNeedsDisplay();
    }
}

void TableView::setSectionIndexBackgroundColor(Color color) {
    sectionIndexBackground_ = color;
    if (indexBar_) indexBar_->setBackgroundColor(color);
}

void TableView::setDeleteButtonTitle(std::string title) {
    deleteTitle_ = std::move(title);
    // Cells created later get the title when layoutSubviews adds them.
    for (auto& [ip, cell] : cells_) cell->setDeleteButtonTitle(deleteTitle_);
}

View* TableView::sectionIndexView() const { return indexBar_.get(); }

// ---- cells ----------------------------------------------------------------------

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
    pool_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    bool made = false;
    return pool_.take(identifier, made);
}

// Cells go back to the pool kept by identifier, where dequeueReusableCell can take them again.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) { pool_.put(cell); }

void TableView::recycleAllCells() {
    // cells_ is moved out first, so recycling works from a local copy while the member is already
    // empty.
    auto cells = std::move(cells_);
    cells_.clear();
    for (auto& [ip, cell] : cells) recycle(cell);
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
}

// ---- data -----------------------------------------------------------------------

void TableView::reloadData() {
    // All row state goes, since index paths may not mean the same rows after a reload.
    revealed_.reset();
    swipeRow_.reset();
    touchRow_.reset();
    highlighted_.reset();
    selected_.reset();
    recycleAllCells();
    rebuildGeometry();
    setNeedsLayout();
}

// The data source must already have dropped the rows, because reloadData asks it again. The
// selection survives only if it was not deleted, and it moves up by the deleted rows above it in
// its section: with row 5 selected and rows 1 and 3 deleted, it becomes row 3.
void TableView::deleteRows(const std::vector<IndexPath>& indexPaths) {
    hideDeleteButton(false);
    std::optional<IndexPath> selected = selected_;
    if (selected) {
        int above = 0;
        for (const auto& ip : indexPaths) {
            if (ip == *selected) {
                selected.reset();
                break;
            }
            if (ip.section == selected->section && ip.row < selected->row) ++above;
        }
        if (selected) selected->row -= above;
    }
    reloadData();
    if (selected && validIndexPath(*selected)) selected_ = selected;
}

void TableView::rebuildGeometry() {
    // Set first, so setters called during the rebuild see a loaded table.
    loaded_ = true;
    auto ds = dataSource_.lock();
    auto dl = delegate_.lock();
    std::vector<Section> sections;
    // Content starts below the table header view, which keeps its own height.
    double y = tableHeaderView_ ? std::max(0.0, tableHeaderView_->frame().height) : 0;
    tableHeaderHeight_ = y;
    int count = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
    // NaN, infinite, zero or negative heights all count as 0.
    auto sane = [](double h) { return std::isfinite(h) && h > 0 ? h : 0.0; };
    for (int s = 0; s < count; ++s) {
        Section sec;
        sec.rows = std::max(0, ds->numberOfRows(*this, s));
        sec.title = ds->titleForHeader(*this, s);
        double hh = dl ? dl->heightForHeader(*this, s) : TableViewDelegate::automaticDimension;
        // A negative height falls back to sectionHeaderHeight_ if that is not negative, else to
        // the style's default: plain gives 22 with a title and 0 without, grouped gives 38 or an
        // 18 gap.
        if (hh < 0) {
            if (sectionHeaderHeight_ >= 0) hh = sectionHeaderHeight_;
            else if (style_ == Style::Plain) hh = sec.title.empty() ? 0 : kPlainTitleHeaderHeight;
            else hh = sec.title.empty() ? kGroupedHeaderGap : kGroupedTitleHeaderHeight;
        }
        double fh = dl ? dl->heightForFooter(*this, s) : TableViewDelegate::automaticDimension;
        if (fh < 0) {
            if (sectionFooterHeight_ >= 0) fh = sectionFooterHeight_;
            else fh = style_ == Style::Plain ? 0 : kGroupedFooterGap;
        }
        // For a plain titled section of two 44-high rows at y = 100, the header ends at 122, rows
        // start at 122 and 166, and the rows end at 210.
        sec.top = y;
        sec.headerHeight = sane(hh);
        y += sec.headerHeight;
        // rowTops holds rows + 1 entries; the last one is where the rows end and the footer
        // begins.
        sec.rowTops.reserve(size_t(sec.rows) + 1);
        for (int r = 0; r < sec.rows; ++r) {
            sec.rowTops.push_back(y);
            y += sane(dl ? dl->heightForRow(*this, {s, r}) : rowHeight_);
        }
        // Even an empty section has this end entry, so rowTops.back() is always valid.
        sec.rowTops.push_back(y);
        sec.footerHeight = sane(fh);
        y += sec.footerHeight;
        sections.push_back(std::move(sec));
    }
    sections_ = std::move(sections);
    if (tableFooterView_) y += std::max(0.0, tableFooterView_->frame().height);

    // An empty title list removes the index bar; a non-empty one creates it once and refreshes its
    // titles and colours.
    indexTitles_ = ds ? ds->sectionIndexTitles(*this) : std::vector<std::string>{};
    if (indexTitles_.empty()) {
        if (indexBar_) indexBar_->removeFromSuperview();
        indexBar_.reset();
    } else {
        if (!indexBar_) {
            auto bar = View::make<SectionIndexBar>();
            // The bar's callbacks hold the table weakly, because the table owns the bar as a
            // subview.
            std::weak_ptr<View> weak = weakSelf();
            bar->onTouch = [weak](int i) {
                if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->indexTouched(i);
            };
            bar->onRelease = [weak] {
                if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->indexReleased();
            };
            indexBar_ = bar;
            addSubview(indexBar_);
        }
        auto* bar = static_cast<SectionIndexBar*>(indexBar_.get());
        bar->titles = indexTitles_;
        bar->color = sectionIndexColor_;
        bar->setBackgroundColor(sectionIndexBackground_);
        bar->setNeedsDisplay();
    }
    // Height is the sum of all sections plus the header and footer views; width follows the
    // current bounds.
    setContentSize({bounds().width, y});
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= int(sections_.size())) return 0;
    return sections_[size_t(section)].rows;
}

bool TableView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[size_t(ip.section)].rows;
}

// ---- geometry queries -------------------------------------------------------------

double TableView::cellWidth() const {
    // Cells leave room for the index bar when it exists.
    return std::max(0.0, bounds().width - (indexBar_ ? sectionIndexWidth : 0));
}

Rect TableView::rectForRow(const IndexPath& ip) const {
    if (!validIndexPath(ip)) return {};
    const Section& s = sections_[size_t(ip.section)];
    double top = s.rowTops[size_t(ip.row)];
    // A row's height is the gap to the next row top, so the end entry in rowTops serves the last
    // row.
    return {0, top, bounds().width, s.rowTops[size_t(ip.row) + 1] - top};
}

Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& s = sections_[size_t(section)];
    return {0, s.top, bounds().width, s.bottom() - s.top};
}

Rect TableView::rectForHeader(int section) const {
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& s = sections_[size_t(section)];
    return {0, s.top, bounds().width, s.headerHeight};
}

Rect TableView::rectForFooter(int section) const {
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& s = sections_[size_t(section)];
    return {0, s.rowTops.back(), bounds().width, s.footerHeight};
}

// Collects the rows that overlap the span from top to bottom, using binary search over sections
// sorted by position.
std::vector<IndexPath> TableView::rowsIn(double top, double bottom) const {
    std::vector<IndexPath> rows;
    // The first section that ends below `top`.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), top,
                               [](double y, const Section& s) { return y < s.bottom(); });
    for (; it != sections_.end() && it->top < bottom; ++it) {
        const auto& tops = it->rowTops;
        // Searches row ends (rowTops from entry 1): with tops {0, 44, 88, 132} and top = 50, the
        // first end past 50 is 88, so first = 1.
        int first = int(std::upper_bound(tops.begin() + 1, tops.end(), top) - (tops.begin() + 1));
        int section = int(it - sections_.begin());
        for (int r = first; r < it->rows && tops[size_t(r)] < bottom; ++r) rows.push_back({section, r});
    }
    return rows;
}

std::optional<IndexPath> TableView::indexPathForRowAt(Point p) const {
    if (p.x < 0 || p.x >= bounds().width) return std::nullopt;
    // A tiny span finds the candidate rows around p.y, then the exact half-open test picks one.
    for (const auto& ip : rowsIn(p.y, p.y + 1e-9)) {
        Rect r = rectForRow(ip);
        if (p.y >= r.y && p.y < r.maxY()) return ip;
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) const {
    auto it = cells_.find(ip);
    return it == cells_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [ip, c] : cells_)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    Rect b = bounds();
    for (const auto& [ip, c] : cells_)
        if (rectForRow(ip).intersects(b)) out.push_back(ip);
    return out;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    // at() cannot fail, since every path comes from cells_.
    for (const auto& ip : indexPathsForVisibleRows()) out.push_back(cells_.at(ip));
    return out;
}

std::shared_ptr<View> TableView::headerView(int section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerView(int section) const {
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

// ---- selection and scrolling ------------------------------------------------------

void TableView::selectRow(const IndexPath& ip, bool animated, ScrollPosition position) {
    if (!validIndexPath(ip)) return;
    // Only the previous row's cell is deselected; the delegate is not told.
    if (selected_ && *selected_ != ip)
        if (auto old = cellForRow(*selected_)) old->setSelected(false, animated);
    selected_ = ip;
    if (auto cell = cellForRow(ip)) cell->setSelected(true, animated);
    if (position != ScrollPosition::None) scrollToRow(ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
    // Does nothing unless ip is the selected row.
    if (!selected_ || *selected_ != ip) return;
    selected_.reset();
    if (auto cell = cellForRow(ip)) cell->setSelected(false, animated);
}

void TableView::scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated) {
    if (!validIndexPath(ip)) return;
    Rect r = rectForRow(ip);
    Rect b = bounds();
    EdgeInsets in = contentInset();
    double visibleTop = b.y + in.top;
    double visibleHeight = b.height - in.top - in.bottom;
    double y = b.y;
    // Top and Bottom align the row to the inset edges and Middle centres it; None scrolls only as
    // far as needed, or keeps the offset if the row already shows.
    switch (position) {
    case ScrollPosition::Top: y = r.y - in.top; break;
    case ScrollPosition::Middle: y = r.midY() - in.top - visibleHeight / 2; break;
    case ScrollPosition::Bottom: y = r.maxY() - b.height + in.bottom; break;
    case ScrollPosition::None:
        if (r.y < visibleTop) y = r.y - in.top;
        else if (r.maxY() > visibleTop + visibleHeight) y = r.maxY() - b.height + in.bottom;
        break;
    }
    // Clamping stops rows near the ends from scrolling past the content.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({b.x, y}, animated);
}

void TableView::scrollToSection(int section, bool animated) {
    if (section < 0 || section >= int(sections_.size())) return;
    Rect b = bounds();
    double y = sections_[size_t(section)].top - contentInset().top;
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({b.x, y}, animated);
}

void TableView::indexTouched(int index) {
    auto ds = dataSource_.lock();
    if (!ds || index < 0 || index >= int(indexTitles_.size())) return;
    // The data source maps the title to a section; out-of-range results are ignored by
    // scrollToSection.
    int section = ds->sectionForSectionIndexTitle(*this, indexTitles_[size_t(index)], index);
    scrollToSection(section, false);
}

void TableView::indexReleased() {
    if (auto delegate = delegate_.lock()) delegate->sectionIndexTouchEnded(*this);
}

// ---- layout -------------------------------------------------------------------------

void TableView::layoutSubviews() {
    // Geometry is built lazily at the first layout after a data source, delegate or reload change.
    if (!loaded_) rebuildGeometry();
    Rect b = bounds();
    if (contentSize().width != b.width) setContentSize({b.width, contentSize().height});
    // What shows now (mid-animation too: the scroll view lays out each frame).
    Point shown = presentationContentOffset();
    // Only the rows in this window get cells; headers and footers use the same window.
    std::vector<Rect> windows{{shown.x, shown.y, b.width, b.height}};

    std::set<IndexPath> needed;
    for (const Rect& w : windows)
        for (const auto& ip : rowsIn(w.y, w.maxY())) needed.insert(ip);

    // A cell that is being swiped stays even off screen, so the swipe can finish; a recycled
    // revealed row loses its revealed state.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (needed.count(it->first) || (swipeRow_ && it->first == *swipeRow_)) {
            ++it;
        } else {
            if (revealed_ && it->first == *revealed_) revealed_.reset();
            recycle(it->second);
            it = cells_.erase(it);
        }
    }

    auto ds = dataSource_.lock();
    // New cells go just above our background view, so they stay under headers and the index bar.
    size_t cellIndex = backgroundView_ && backgroundView_->superview() == this ? 1 : 0;
    for (const auto& ip : needed) {
        if (!ds) break;
        if (cells_.count(ip)) continue;
        auto cell = ds->cellForRow(*this, ip);
        if (!cell) continue;
        // A cell already showing another row is skipped instead of being moved.
        if (cell->superview() == this && indexPathForCell(cell.get())) {
            log::warning("TableView: the data source returned a cell that is already in use");
            continue;
        }
        insertSubview(cell, cellIndex);
        cell->setDeleteButtonTitle(deleteTitle_);
        // A reused cell may carry an old selection, so its state is set from selected_.
        cell->setSelected(selected_ && *selected_ == ip);
        cells_[ip] = cell;
    }

    // Every cell, old or new, is framed again, since widths and row tops may have changed.
    double width = cellWidth();
    bool lines = separatorStyle_ != SeparatorStyle::None;
    for (auto& [ip, cell] : cells_) {
        Rect r = rectForRow(ip);
        cell->setFrame({0, r.y, width, r.height});
        // The separator's third argument is true only for a grouped section's last row.
        bool last = ip.row == sections_[size_t(ip.section)].rows - 1;
        cell->setSeparator(lines, separatorColor_, style_ == Style::Grouped && last);
    }

    layoutHeadersAndFooters(windows);
    if (tableHeaderView_) tableHeaderView_->setFrame({0, 0, b.width, tableHeaderHeight_});
    if (tableFooterView_) {
        double top = sections_.empty() ? tableHeaderHeight_ : sections_.back().bottom();
        tableFooterView_->setFrame({0, top, b.width, tableFooterView_->frame().height});
    }
    placeFixedViews(shown);
    ScrollView::layoutSubviews();
}

void TableView::layoutHeadersAndFooters(const std::vector<Rect>& windows) {
    auto dl = delegate_.lock();
    double width = cellWidth();
    Point shown = presentationContentOffset();
    // The pin line is the top of the visible area, below the content inset.
    double pinY = shown.y + contentInset().top;
    std::set<int> visible;
    for (const Rect& w : windows) {
        auto it = std::upper_bound(sections_.begin(), sections_.end(), w.y,
                                   [](double y, const Section& s) { return y < s.bottom(); });
        for (; it != sections_.end() && it->top < w.maxY(); ++it) visible.insert(int(it - sections_.begin()));
    }
    // Removes views of sections that left the window, then asks the delegate for views of sections
    // that came in, and falls back to a title view for headers. Zero-height headers and footers
    // get no view.
    auto sync = [&](std::map<int, std::shared_ptr<View>>& views, bool header) {
        for (auto it = views.begin(); it != views.end();) {
            if (visible.count(it->first)) {
                ++it;
            } else {
                it->second->removeFromSuperview();
                it = views.erase(it);
            }
        }
        for (int s : visible) {
            const Section& sec = sections_[size_t(s)];
            double h = header ? sec.headerHeight : sec.footerHeight;
            if (h <= 0 || views.count(s)) continue;
            std::shared_ptr<View> v = dl ? (header ? dl->viewForHeader(*this, s) : dl->viewForFooter(*this, s)) : nullptr;
            if (!v && header && !sec.title.empty()) v = makeTitleView(sec.title, {width, h});
            if (!v) continue;
            addSubview(v);
            views[s] = v;
        }
    };
    sync(headers_, true);
    sync(footers_, false);
    for (auto& [s, v] : headers_) {
        const Section& sec = sections_[size_t(s)];
        double y = sec.top;
        // Plain tables pin the header while its rows pass under it.
        if (style_ == Style::Plain) y = std::max(sec.top, std::min(pinY, sec.rowTops.back() - sec.headerHeight));
        v->setFrame({0, y, width, sec.headerHeight});
        // Headers go on top of cells, so rows pass under a pinned header.
        bringSubviewToFront(v.get());
    }
    for (auto& [s, v] : footers_) {
        const Section& sec = sections_[size_t(s)];
        v->setFrame({0, sec.rowTops.back(), width, sec.footerHeight});
    }
}

std::shared_ptr<View> TableView::makeTitleView(const std::string& title, Size size) const {
    auto view = View::make(Rect{0, 0, size.width, size.height});
    auto label = View::make<Label>();
    label->setText(title);
    if (style_ == Style::Plain) {
        view->setBackgroundColor(Color::white(0.97f));
        label->setFont(Font::bold(14));
        label->setTextColor(Color::white(0.2f));
        label->setFrame({15, 0, std::max(0.0, size.width - 30), size.height});
    } else {
        label->setFont(Font::system(13));
        label->setTextColor(Color::rgba(0.43f, 0.43f, 0.45f));
        double h = std::min(size.height, 22.0);
        // Grouped titles sit at the bottom, 6 above it when the header is taller than 28: a
        // 38-high header puts a 22-high label at y = 10.
        label->setFrame({15, size.height - h - (size.height > 28 ? 6 : 0), std::max(0.0, size.width - 30), h});
    }
    view->addSubview(label);
    return view;
}

// The background and index bar are placed at the content offset, so they stay still on screen
// while the content scrolls under them.
void TableView::placeFixedViews(Point offset) {
    Rect b = bounds();
    if (backgroundView_) {
        backgroundView_->setFrame({offset.x, offset.y, b.width, b.height});
        sendSubviewToBack(backgroundView_.get());
    }
    if (indexBar_) {
        EdgeInsets in = contentInset();
        indexBar_->setFrame({offset.x + b.width - sectionIndexWidth, offset.y + in.top, sectionIndexWidth,
                             std::max(0.0, b.height - in.top - in.bottom)});
        bringSubviewToFront(indexBar_.get());
    }
}

void TableView::contentOffsetDidChange() {
    // The index bar and the background stay put at once, not only at the next layout.
    placeFixedViews(presentationContentOffset());
}

// ---- touches ------------------------------------------------------------------------

bool TableView::ignoresTouch(const Touch& touch) {
    // Touches on the index bar belong to the bar, not to row selection or swiping.
    auto v = touch.view.lock();
    return indexBar_ && v && v->isDescendantOf(indexBar_.get());
}

// Each touch starts by recording its row; a revealed delete button changes what the touch may do.
void TableView::contentTouchBegan(Point point) {
    touchDismissedSwipe_ = false;
    touchRow_ = indexPathForRowAt(point);
    // A touch on the revealed row itself neither highlights nor closes, so it may tap the button
    // or swipe it shut.
    if (revealed_) {
        // A touch elsewhere puts a revealed delete button away and does nothing else.
        if (!touchRow_ || *touchRow_ != *revealed_) {
            hideDeleteButton(true);
            touchDismissedSwipe_ = true;
        }
        return;
    }
    if (touchRow_ && allowsSelection_) {
        if (auto cell = cellForRow(*touchRow_)) {
            cell->setHighlighted(true);
            highlighted_ = touchRow_;
        }
    }
}

void TableView::contentTouchAbandoned() {
    if (highlighted_) {
        if (auto cell = cellForRow(*highlighted_)) cell->setHighlighted(false);
        highlighted_.reset();
    }
    if (revealed_ && !swipeRow_) hideDeleteButton(true);
}

void TableView::contentTapped(Point point) {
    // The table keeps itself alive while data source and delegate callbacks run.
    auto keep = weak_from_this().lock();
    if (highlighted_) {
        if (auto cell = cellForRow(*highlighted_)) cell->setHighlighted(false);
        highlighted_.reset();
    }
    if (touchDismissedSwipe_) return;
    if (revealed_) {
        IndexPath ip = *revealed_;
        auto cell = cellForRow(ip);
        bool onButton = false;
        if (cell) {
            Rect f = cell->frame();
            // The tap point is moved into the cell's coordinates before testing the button frame.
            onButton = cell->deleteButtonFrame().contains({point.x - f.x, point.y - f.y});
        }
        // A tap on the button closes it without animation and commits the delete; a tap elsewhere
        // on the row only closes it.
        hideDeleteButton(!onButton);
        if (onButton)
            if (auto ds = dataSource_.lock()) ds->commitDelete(*this, ip);
        return;
    }
    auto ip = indexPathForRowAt(point);
    // Selection needs the tap to end on the row where the touch began.
    if (!ip || !touchRow_ || *ip != *touchRow_ || !allowsSelection_) return;
    selectByTap(*ip);
}

void TableView::selectByTap(const IndexPath& ip) {
    auto dl = delegate_.lock();
    // selected_ is cleared before didDeselectRow, so the delegate sees no selection during that
    // call.
    if (selected_ && *selected_ != ip) {
        IndexPath old = *selected_;
        selected_.reset();
        if (auto cell = cellForRow(old)) cell->setSelected(false);
        if (dl) dl->didDeselectRow(*this, old);
    }
    selected_ = ip;
    if (auto cell = cellForRow(ip)) cell->setSelected(true);
    if (dl) dl->didSelectRow(*this, ip);
}

// t is the drag's translation. A swipe starts only when it is mostly horizontal and past
// dragThreshold, the content cannot scroll sideways, and the touched row has a cell.
bool TableView::beginsSwipe(Point t) {
    if (!touchRow_ || touchDismissedSwipe_) return false;
    if (std::abs(t.x) <= dragThreshold || std::abs(t.x) <= std::abs(t.y)) return false;
    if (canScrollHorizontally()) return false;
    bool isRevealed = revealed_ && *revealed_ == *touchRow_;
    if (!isRevealed) {
        // A closed row opens only with a leftward drag on a row the data source can edit; a
        // revealed row may be dragged either way.
        if (t.x > 0) return false;
        auto ds = dataSource_.lock();
        if (!ds || !ds->canEditRow(*this, *touchRow_)) return false;
    }
    if (!cellForRow(*touchRow_)) return false;
    swipeRow_ = touchRow_;
    // A revealed row starts from its open offset, so the drag continues from where the cell
    // already sits.
    swipeBase_ = isRevealed ? -TableViewCell::deleteButtonWidth : 0;
    return true;
}

void TableView::swipeMoved(Point t) {
    if (!swipeRow_) return;
    // The offset stays between fully open (-deleteButtonWidth) and closed (0).
    if (auto cell = cellForRow(*swipeRow_))
        cell->setSwipeOffset(std::clamp(swipeBase_ + t.x, -TableViewCell::deleteButtonWidth, 0.0), false);
}

void TableView::swipeEnded(Point t, bool cancelled) {
    (void)t;
    if (!swipeRow_) return;
    IndexPath ip = *swipeRow_;
    swipeRow_.reset();
    touchRow_.reset();
    auto cell = cellForRow(ip);
    // It snaps open past half the button width: with a width of 80, an offset of -41 opens and -39
    // closes. A cancel always closes.
    bool open = !cancelled && cell && cell->swipeOffset() < -TableViewCell::deleteButtonWidth / 2;
    if (cell) cell->setSwipeOffset(open ? -TableViewCell::deleteButtonWidth : 0, true);
    if (open) revealed_ = ip;
    else revealed_.reset();
}

// The cell closes if it still exists; the revealed state is cleared either way.
void TableView::hideDeleteButton(bool animated) {
    if (!revealed_) return;
    if (auto cell = cellForRow(*revealed_)) cell->setSwipeOffset(0, animated);
    revealed_.reset();
}

} // namespace vk
