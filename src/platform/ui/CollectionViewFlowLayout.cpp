#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.h"

namespace vk {

namespace {

constexpr double kFitSlack = 1e-6;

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
    sections_.clear();
    lines_.clear();
    auto ds = cv.dataSource();
    auto dl = cv.collectionDelegate();
    bool vertical = direction_ == ScrollDirection::Vertical;
    Rect b = cv.bounds();
    EdgeInsets ci = cv.contentInset();
    double fullAcross = std::max(0.0, vertical ? b.width - ci.left - ci.right : b.height - ci.top - ci.bottom);
    // A rectangle from positions along and across the scrolling axis.
    auto rect = [vertical](double along, double across, double alongSize, double acrossSize) {
        return vertical ? Rect{across, along, acrossSize, alongSize} : Rect{along, across, alongSize, acrossSize};
    };

    int count = ds ? std::max(0, ds->numberOfSections(cv)) : 0;
    double along = 0;
    for (int s = 0; s < count; ++s) {
        Section sec;
        int items = std::max(0, ds->numberOfItems(cv, s));
        EdgeInsets in = dl ? dl->insetForSection(cv, *this, s) : sectionInset_;
        double lineGap = sane(dl ? dl->minimumLineSpacing(cv, *this, s) : lineSpacing_);
        double itemGap = sane(dl ? dl->minimumInteritemSpacing(cv, *this, s) : itemSpacing_);
        Size header = dl ? dl->referenceSizeForHeader(cv, *this, s) : headerSize_;
        double headerExtent = sane(vertical ? header.height : header.width);
        if (headerExtent > 0) sec.header = rect(along, 0, headerExtent, fullAcross);
        along += headerExtent;
        if (items == 0) {
            sections_.push_back(std::move(sec));
            continue;
        }
        double before = vertical ? in.top : in.left, after = vertical ? in.bottom : in.right;
        double lead = vertical ? in.left : in.top, trail = vertical ? in.right : in.bottom;
        double available = std::max(0.0, fullAcross - lead - trail);
        along += before;

        std::vector<Size> sizes(static_cast<size_t>(items));
        for (int i = 0; i < items; ++i) {
            Size sz = dl ? dl->sizeForItem(cv, *this, {s, i}) : itemSize_;
            sizes[size_t(i)] = {sane(sz.width), sane(sz.height)};
        }
        auto acrossOf = [&](int i) { return vertical ? sizes[size_t(i)].width : sizes[size_t(i)].height; };
        auto alongOf = [&](int i) { return vertical ? sizes[size_t(i)].height : sizes[size_t(i)].width; };
        sec.items.resize(size_t(items));

        int i = 0;
        while (i < items) {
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
            double gap = n > 1 ? std::max(itemGap, (available - sum) / (n - 1)) : 0;
            double across = n > 1 ? lead : lead + std::max(0.0, (available - sum) / 2);
            for (int k = i; k < j; ++k) {
                double offsetAlong = (thickness - alongOf(k)) / 2;
                sec.items[size_t(k)] = rect(along + offsetAlong, across, alongOf(k), acrossOf(k));
                across += acrossOf(k) + gap;
            }
            lines_.push_back({along, along + thickness, s, i, j});
            along += thickness;
            i = j;
            if (i < items) along += lineGap;
        }
        along += after;
        sections_.push_back(std::move(sec));
    }
    contentSize_ = vertical ? Size{fullAcross, along} : Size{along, fullAcross};
}

int CollectionViewFlowLayout::numberOfItems(int section) const {
    if (section < 0 || section >= int(sections_.size())) return 0;
    return int(sections_[size_t(section)].items.size());
}

Rect CollectionViewFlowLayout::frameForItem(const IndexPath& ip) const {
    if (ip.row < 0 || ip.row >= numberOfItems(ip.section)) return {};
    return sections_[size_t(ip.section)].items[size_t(ip.row)];
}

Rect CollectionViewFlowLayout::frameForHeader(int section) const {
    if (section < 0 || section >= int(sections_.size())) return {};
    return sections_[size_t(section)].header;
}

std::vector<IndexPath> CollectionViewFlowLayout::indexPathsInRect(const Rect& r) const {
    std::vector<IndexPath> out;
    bool vertical = direction_ == ScrollDirection::Vertical;
    double lo = vertical ? r.minY() : r.minX(), hi = vertical ? r.maxY() : r.maxX();
    auto it = std::upper_bound(lines_.begin(), lines_.end(), lo, [](double v, const Line& l) { return v < l.end; });
    for (; it != lines_.end() && it->start < hi; ++it)
        for (int i = it->first; i < it->last; ++i) {
            const Rect& f = sections_[size_t(it->section)].items[size_t(i)];
            if (f.intersects(r)) out.push_back({it->section, i});
        }
    return out;
}

std::vector<int> CollectionViewFlowLayout::headersInRect(const Rect& r) const {
    std::vector<int> out;
    for (size_t s = 0; s < sections_.size(); ++s)
        if (sections_[s].header.intersects(r)) out.push_back(int(s));
    return out;
}

} // namespace vk
