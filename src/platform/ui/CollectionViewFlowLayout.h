#pragma once

#include <vector>

#include "platform/render/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace vk {

class CollectionView;

// Places items in lines, line after line, section after section. Vertical
// scrolling fills rows from left to right and stacks them downwards;
// horizontal scrolling fills columns from top to bottom and places them
// side by side. Within a section: the header (its height, or its width when
// horizontal), the section's top inset, the lines separated by at least the
// line spacing, the bottom inset. A line takes as many items as fit with the
// inter-item spacing; a line of several items spreads them evenly from the
// leading inset to the trailing inset, a line of one item centres it, and
// each item is centred across its line; with alignsLastLineToColumns, a
// section's last line that has room for more items places them where a
// full line of such items would, from the leading inset (a grid's columns).
// Empty sections take their header only. The delegate may give sizes and
// spacings per item and per section.
class CollectionViewFlowLayout {
public:
    enum class ScrollDirection { Vertical, Horizontal };

    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size) { itemSize_ = size; }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) { lineSpacing_ = spacing; }
    double minimumInteritemSpacing() const { return itemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { itemSpacing_ = spacing; }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets inset) { sectionInset_ = inset; }
    // Height of section headers (their width when scrolling horizontally).
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size size) { headerSize_ = size; }
    ScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(ScrollDirection direction) { direction_ = direction; }
    bool alignsLastLineToColumns() const { return lastLineInColumns_; }
    void setAlignsLastLineToColumns(bool aligns) { lastLineInColumns_ = aligns; }

    // Works out every frame for the collection's data and size now.
    void prepare(CollectionView& collectionView);

    Size contentSize() const { return contentSize_; }
    int numberOfSections() const { return sectionCount_; }
    int numberOfItems(int section) const;
    // Content coordinates; empty when out of range (or no header).
    Rect frameForItem(const IndexPath& indexPath) const;
    Rect frameForHeader(int section) const;
    std::vector<IndexPath> indexPathsInRect(const Rect& rect) const;
    std::vector<int> headersInRect(const Rect& rect) const;

private:
    struct Line {
        double start = 0, end = 0;  // along the scrolling axis
        int first = 0, last = 0;    // items [first, last)
        bool operator==(const Line&) const = default;
    };
    // The frames of one section, placed as the first section of a run.
    struct Shape {
        Rect header;
        std::vector<Rect> items;
        std::vector<Line> lines;
    };
    // Consecutive sections laid out alike hold one shape between them: the
    // k-th section of a run stands k strides further along than the first.
    // A long list of equal sections costs one shape, not a record per section.
    struct Run {
        int firstSection = 0;
        int count = 0;
        double start = 0;   // where the first section begins
        double stride = 0;  // from one section's start to the next one's
        double end = 0;     // where the last section ends
        size_t shape = 0;
    };

    const Run* runOf(int section) const;
    double baseOf(const Run& run, int section) const;
    Rect placed(const Rect& r, double base) const;
    // The runs and the sections in them that may reach [lo, hi) along the axis.
    template <class Visit>
    void forSectionsNear(double lo, double hi, Visit visit) const;

    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double itemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerSize_;
    ScrollDirection direction_ = ScrollDirection::Vertical;
    bool lastLineInColumns_ = false;

    std::vector<Shape> shapes_;
    std::vector<Run> runs_;
    int sectionCount_ = 0;
    Size contentSize_;
};

} // namespace vk
