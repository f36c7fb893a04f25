#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace vk {

// A vertical list of rows in sections, asked of a data source and a delegate
// (both held weakly). Only the rows in view have cells: cells that leave the
// view go to a pool by reuse identifier, and dequeueReusableCell hands them
// out again. Plain tables keep the header of the top section pinned while its
// rows pass under it; grouped tables set their sections apart on a grey
// ground. Index paths out of range are safe everywhere: queries answer
// nothing (nullptr, nullopt, an empty rect), commands do nothing.
//
// Touches on rows (which cells pass up) select on a tap; a left swipe on a
// row that the data source lets edit reveals a red delete button, and a tap
// on it calls commitDelete. A drag scrolls (ScrollView).
class TableView : public ScrollView {
public:
    enum class Style { Plain, Grouped };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    static constexpr double defaultRowHeight = 44;
    // Width of the section index bar at the right edge.
    static constexpr double sectionIndexWidth = 15;

    // The light grey ground of grouped tables (also used by screens behind lists).
    static Color groupedBackgroundColor();

    explicit TableView(const Rect& frame = {}, Style style = Style::Plain);
    ~TableView() override;

    Style style() const { return style_; }

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // Also the scroll delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return delegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // Heights used for automaticDimension headers and footers; negative
    // (the default): by style and title.
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    // Views above the first section and below the last, full width, at
    // their own height (set the view again after changing its height).
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the table behind the rows and stays put while they scroll.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color color);
    Color sectionIndexColor() const { return sectionIndexColor_; }
    void setSectionIndexColor(Color color);
    Color sectionIndexBackgroundColor() const { return sectionIndexBackground_; }
    void setSectionIndexBackgroundColor(Color color);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    // The title of the button a swipe reveals ("删除" unless set).
    const std::string& deleteButtonTitle() const { return deleteTitle_; }
    void setDeleteButtonTitle(std::string title);

    // Cells. A registered factory makes a cell when the pool is empty;
    // without one dequeueReusableCell returns nullptr then.
    void registerCell(const std::string& identifier, CellFactory factory);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    // Asks the data source again for everything; clears the selection.
    void reloadData();
    // After the data source removed these rows: the table shows the rest.
    void deleteRows(const std::vector<IndexPath>& indexPaths);

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRows(int section) const;

    // The cell showing the row, while it is in view.
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // The row at a point in content coordinates (not headers, not gaps).
    std::optional<IndexPath> indexPathForRowAt(Point point) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    // Content coordinates; empty when out of range.
    Rect rectForRow(const IndexPath& indexPath) const;
    Rect rectForSection(int section) const;
    Rect rectForHeader(int section) const;
    Rect rectForFooter(int section) const;
    // The header or footer view of a section in view.
    std::shared_ptr<View> headerView(int section) const;
    std::shared_ptr<View> footerView(int section) const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selects without telling the delegate.
    void selectRow(const IndexPath& indexPath, bool animated, ScrollPosition position = ScrollPosition::None);
    void deselectRow(const IndexPath& indexPath, bool animated);

    void scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated);
    // Brings the section's header to the top of the visible area.
    void scrollToSection(int section, bool animated);

    // Swipe to delete.
    std::optional<IndexPath> indexPathForRevealedDeleteButton() const { return revealed_; }
    void hideDeleteButton(bool animated);

    // The index bar at the right edge (nullptr while there are no titles).
    View* sectionIndexView() const;
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }

    void layoutSubviews() override;

protected:
    void contentTouchBegan(Point point) override;
    void contentTouchAbandoned() override;
    void contentTapped(Point point) override;
    bool beginsSwipe(Point translation) override;
    void swipeMoved(Point translation) override;
    void swipeEnded(Point translation, bool cancelled) override;
    bool ignoresTouch(const Touch& touch) override;
    void contentOffsetDidChange() override;

private:
    struct Section {
        int rows = 0;
        double top = 0;  // where the header starts
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // rows + 1 entries: each row's top, then the rows' end
        double bottom() const { return rowTops.back() + footerHeight; }
        std::string title;
    };

    void rebuildGeometry();
    void recycleAllCells();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    bool validIndexPath(const IndexPath& ip) const;
    std::vector<IndexPath> rowsIn(double top, double bottom) const;
    double cellWidth() const;
    void layoutHeadersAndFooters(const std::vector<Rect>& windows);
    std::shared_ptr<View> makeTitleView(const std::string& title, Size size) const;
    void layoutIndexBar(Point offset);
    void indexTouched(int index);
    void indexReleased();
    void selectByTap(const IndexPath& ip);
    void placeFixedViews(Point offset);

    Style style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = defaultRowHeight;
    double sectionHeaderHeight_ = -1;
    double sectionFooterHeight_ = -1;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    Color separatorColor_;
    Color sectionIndexColor_;
    Color sectionIndexBackground_ = Color::clear();
    bool allowsSelection_ = true;
    std::string deleteTitle_;

    bool loaded_ = false;
    std::vector<Section> sections_;
    double tableHeaderHeight_ = 0;
    std::vector<std::string> indexTitles_;
    std::shared_ptr<View> indexBar_;

    ReusePool<TableViewCell> pool_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::map<int, std::shared_ptr<View>> footers_;

    std::optional<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;
    std::optional<IndexPath> touchRow_;
    bool touchDismissedSwipe_ = false;
    std::optional<IndexPath> revealed_;
    std::optional<IndexPath> swipeRow_;
    double swipeBase_ = 0;
};

} // namespace vk
