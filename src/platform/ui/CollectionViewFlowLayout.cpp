/*
 * Computes every frame of a flow layout in one call to prepare and answers frame and hit queries
 * from the result. prepare asks the data source for counts and the delegate, if there is one, for
 * sizes, insets and spacings. It places each section's header and lines along the scrolling axis
 * and folds consecutive sections whose frames differ only by a constant shift into a run that
 * shares one stored shape. Queries find a section's run by binary search and shift the shape's
 * frames by that section's distance from the run's first section. The delegate's default size and
 * spacing methods, defined here too, return the layout's own properties.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.h"

namespace vk {

namespace {

// Lets items that exactly fill a line still fit despite floating-point rounding in the sums.
constexpr double kFitSlack = 1e-6;

// Negative, zero, NaN and infinite sizes and spacings all become 0.
double sane(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

} // namespace

Size CollectionViewDelegate::sizeForItem(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                                         const IndexPath& indexPath) {
    (void)collectionView;
    (void)indexPath;
    return layout.itemSize();
}

EdgeInsets CollectionViewDelegate::insetForSection(CollectionView& collectionView,
                                                   const CollectionViewFlowLayout& layout, int section) {
    (void)collectionView;
    (void)section;
    return layout.sectionInset();
}

double CollectionViewDelegate::minimumLineSpacing(CollectionView& collectionView,
                                                  const CollectionViewFlowLayout& layout, int section) {
    (void)collectionView;
    (void)section;
    return layout.minimumLineSpacing();
}

double CollectionViewDelegate::minimumInteritemSpacing(CollectionView& collectionView,
                                                       const CollectionViewFlowLayout& layout, int section) {
    (void)collectionView;
    (void)section;
    return layout.minimumInteritemSpacing();
}

Size CollectionViewDelegate::referenceSizeForHeader(CollectionView& collectionView,
                                                    const CollectionViewFlowLayout& layout, int section) {
    (void)collectionView;
    (void)section;
    return layout.headerReferenceSize();
}

void CollectionViewFlowLayout::prepare(CollectionView& cv) {
    shapes_.clear();
    runs_.clear();
    sectionCount_ = 0;
    auto ds = cv.dataSource();
    auto dl = cv.collectionDelegate();
    bool vertical = direction_ == ScrollDirection::Vertical;
    Rect b = cv.bounds();
    EdgeInsets ci = cv.contentInset();
    // Items share the bounds across the axis less the content insets, never below 0, and the
    // content size uses the same extent.
    double fullAcross = std::max(0.0, vertical ? b.width - ci.left - ci.right : b.height - ci.top - ci.bottom);
    // A rectangle from positions along and across the scrolling axis.
    auto rect = [vertical](double along, double across, double alongSize, double acrossSize) {
        return vertical ? Rect{across, along, acrossSize, alongSize} : Rect{along, across, alongSize, acrossSize};
    };

    // Without a data source there are no sections, and the content is 0 long along the axis.
    int count = ds ? std::max(0, ds->numberOfSections(cv)) : 0;
    double along = 0;
    // sec and sizes are reused from section to section to keep their storage.
    Shape sec;
    std::vector<Size> sizes;
    for (int s = 0; s < count; ++s) {
        const double sectionStart = along;
        sec.header = {};
        sec.items.clear();
        sec.lines.clear();
        int items = std::max(0, ds->numberOfItems(cv, s));
        EdgeInsets in = dl ? dl->insetForSection(cv, *this, s) : sectionInset_;
        // Spacings are sanitized; insets are used as given.
        double lineGap = sane(dl ? dl->minimumLineSpacing(cv, *this, s) : lineSpacing_);
        double itemGap = sane(dl ? dl->minimumInteritemSpacing(cv, *this, s) : itemSpacing_);
        Size header = dl ? dl->referenceSizeForHeader(cv, *this, s) : headerSize_;
        double headerExtent = sane(vertical ? header.height : header.width);
        // A header spans the whole cross extent from 0, ignoring the section's leading and
        // trailing insets.
        if (headerExtent > 0) sec.header = rect(along, 0, headerExtent, fullAcross);
        along += headerExtent;
        // An empty section gets no insets and no lines, only its header extent.
        if (items > 0) {
            double before = vertical ? in.top : in.left, after = vertical ? in.bottom : in.right;
            double lead = vertical ? in.left : in.top, trail = vertical ? in.right : in.bottom;
            double available = std::max(0.0, fullAcross - lead - trail);
            along += before;

            sizes.assign(static_cast<size_t>(items), Size{});
            for (int i = 0; i < items; ++i) {
                Size sz = dl ? dl->sizeForItem(cv, *this, {s, i}) : itemSize_;
                sizes[size_t(i)] = {sane(sz.width), sane(sz.height)};
            }
            auto acrossOf = [&](int i) { return vertical ? sizes[size_t(i)].width : sizes[size_t(i)].height; };
            auto alongOf = [&](int i) { return vertical ? sizes[size_t(i)].height : sizes[size_t(i)].width; };
            sec.items.resize(size_t(items));

            int i = 0;
            while (i < items) {
                // The first item is always taken, even when it is wider than the room, so every
                // line holds at least one item.
                double used = acrossOf(i);
                int j = i + 1;
                while (j < items && used + itemGap + acrossOf(j) <= available + kFitSlack) {
                    used += itemGap + acrossOf(j);
                    ++j;
                }
                int n = j - i;
                double sum = 0, thickness = 0;
                for (int k = i; k < j; ++k) {
                    sum += acrossOf(k);
                    thickness = std::max(thickness, alongOf(k));
                }
                // Example: available 300, items 90 wide, spacing 10. The line takes three
                // (90+10+90+10+90 = 290; a fourth would make 390), gap = max(10, (300-270)/2) =
                // 15, so with a leading inset of 10 they sit at 10, 115 and 220. A lone item is
                // centred at 10 + (300-90)/2 = 115.
                double gap = n > 1 ? std::max(itemGap, (available - sum) / (n - 1)) : 0;
                double across = n > 1 ? lead : lead + std::max(0.0, (available - sum) / 2);
                if (lastLineInColumns_ && j == items) {
                    // How many items of the line's first size a full line holds.
                    const double first = acrossOf(i), step = first + itemGap;
                    // Continuing: five such items leave a last line of two. more = floor(210/100)
                    // = 2 and fit = 3 > 2, so the gap becomes 15 and the two sit at 10 and 115,
                    // under the columns above, instead of at 10 and 220.
                    const double more = step > 0 ? std::floor((available + kFitSlack - first) / step) : 0;
                    const double fit = 1 + std::max(0.0, more);
                    if (fit > n) {
                        gap = std::max(itemGap, (available - fit * first) / (fit - 1));
                        across = lead;
                    }
                }
                for (int k = i; k < j; ++k) {
                    // Centres the item within the line's thickness, the largest along-extent of
                    // its items.
                    double offsetAlong = (thickness - alongOf(k)) / 2;
                    sec.items[size_t(k)] = rect(along + offsetAlong, across, alongOf(k), acrossOf(k));
                    across += acrossOf(k) + gap;
                }
                sec.lines.push_back({along, along + thickness, i, j});
                along += thickness;
                i = j;
                // The line spacing goes only between lines, not after the last one.
                if (i < items) along += lineGap;
            }
            along += after;
        }

        // Joins the run before it when every frame falls exactly where the
        // run's shape puts it; else starts a run of its own.
        bool joined = false;
        if (!runs_.empty()) {
            Run& run = runs_.back();
            const Shape& shape = shapes_[run.shape];
            // A one-section run takes its stride from this section; a longer run's stride is fixed
            // and must match, because its sections are shifted by whole strides.
            const double stride = run.count == 1 ? sectionStart - run.start : run.stride;
            // Where this section would start relative to the run's first: a run of two with stride
            // 200 gives 400.
            const double shift = double(run.count) * stride;
            bool same = shape.items.size() == sec.items.size() && shape.lines.size() == sec.lines.size() &&
                        (shape.header == Rect{}) == (sec.header == Rect{}) &&
                        (sec.header == Rect{} || placed(shape.header, shift) == sec.header);
            for (size_t k = 0; same && k < sec.items.size(); ++k)
                same = placed(shape.items[k], shift) == sec.items[k];
            for (size_t k = 0; same && k < sec.lines.size(); ++k) {
                const Line& l = shape.lines[k];
                same = Line{l.start + shift, l.end + shift, l.first, l.last} == sec.lines[k];
            }
            if (same) {
                run.stride = stride;
                run.end = along;
                ++run.count;
                joined = true;
            }
        }
        if (!joined) {
            // The shape keeps this section's absolute positions, so a run's first section needs no
            // shift.
            runs_.push_back({s, 1, sectionStart, 0, along, shapes_.size()});
            shapes_.push_back(sec);
        }
    }
    sectionCount_ = count;
    contentSize_ = vertical ? Size{fullAcross, along} : Size{along, fullAcross};
}

Rect CollectionViewFlowLayout::placed(const Rect& r, double shift) const {
    if (shift == 0) return r;
    return direction_ == ScrollDirection::Vertical ? Rect{r.x, r.y + shift, r.width, r.height}
                                                   : Rect{r.x + shift, r.y, r.width, r.height};
}

const CollectionViewFlowLayout::Run* CollectionViewFlowLayout::runOf(int section) const {
    if (section < 0 || section >= sectionCount_) return nullptr;
    // Runs are ordered by first section and cover every section from 0, so the run just before the
    // first one starting after the section holds it.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), section,
                               [](int v, const Run& run) { return v < run.firstSection; });
    return it == runs_.begin() ? nullptr : &*std::prev(it);
}

double CollectionViewFlowLayout::baseOf(const Run& run, int section) const {
    // The k-th section of a run is shifted k strides; a one-section run has stride 0.
    return double(section - run.firstSection) * run.stride;
}

template <class Visit>
void CollectionViewFlowLayout::forSectionsNear(double lo, double hi, Visit visit) const {
    // Run ends never decrease from run to run, so this binary search skips every run ending before
    // lo.
    auto it = std::partition_point(runs_.begin(), runs_.end(), [lo](const Run& run) { return run.end < lo; });
    for (; it != runs_.end() && it->start < hi; ++it) {
        const Run& run = *it;
        const Shape& shape = shapes_[run.shape];
        // A shape with no lines and no header has nothing to find.
        if (shape.lines.empty() && shape.header == Rect{}) continue;
        int from = 0, to = run.count;
        if (run.count > 1 && run.stride > 0) {
            // One section of slack either side: a section may reach past its stride.
            from = std::max(0, int(std::floor((lo - run.start) / run.stride)) - 1);
            to = std::min(run.count, int(std::ceil((hi - run.start) / run.stride)) + 1);
        }
        for (int k = from; k < to; ++k) visit(run, run.firstSection + k);
    }
}

int CollectionViewFlowLayout::numberOfItems(int section) const {
    const Run* run = runOf(section);
    return run ? int(shapes_[run->shape].items.size()) : 0;
}

Rect CollectionViewFlowLayout::frameForItem(const IndexPath& ip) const {
    // numberOfItems is 0 for a section out of range, so runOf below never returns null here.
    if (ip.row < 0 || ip.row >= numberOfItems(ip.section)) return {};
    const Run& run = *runOf(ip.section);
    return placed(shapes_[run.shape].items[size_t(ip.row)], baseOf(run, ip.section));
}

Rect CollectionViewFlowLayout::frameForHeader(int section) const {
    const Run* run = runOf(section);
    if (!run) return {};
    const Rect& header = shapes_[run->shape].header;
    // A missing header stays an empty Rect instead of being shifted, so callers can compare it
    // with Rect{}.
    return header == Rect{} ? header : placed(header, baseOf(*run, section));
}

std::vector<IndexPath> CollectionViewFlowLayout::indexPathsInRect(const Rect& r) const {
    std::vector<IndexPath> out;
    bool vertical = direction_ == ScrollDirection::Vertical;
    double lo = vertical ? r.minY() : r.minX(), hi = vertical ? r.maxY() : r.maxX();
    forSectionsNear(lo, hi, [&](const Run& run, int section) {
        const Shape& shape = shapes_[run.shape];
        const double shift = baseOf(run, section);
        for (const Line& line : shape.lines) {
            // Lines are a coarse filter along the axis; each item of an overlapping line is then
            // tested against the whole rectangle.
            if (line.end + shift <= lo || line.start + shift >= hi) continue;
            for (int i = line.first; i < line.last; ++i)
                if (placed(shape.items[size_t(i)], shift).intersects(r)) out.push_back({section, i});
        }
    });
    return out;
}

std::vector<int> CollectionViewFlowLayout::headersInRect(const Rect& r) const {
    std::vector<int> out;
    bool vertical = direction_ == ScrollDirection::Vertical;
    double lo = vertical ? r.minY() : r.minX(), hi = vertical ? r.maxY() : r.maxX();
    forSectionsNear(lo, hi, [&](const Run&, int section) {
        // Each test looks the section's run up again by binary search.
        if (frameForHeader(section).intersects(r)) out.push_back(section);
    });
    return out;
}

} // namespace vk
