#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace vk {

// Items in sections placed by a flow layout, asked of a data source and a
// delegate (both held weakly). Only the items in view have cells: cells that
// leave the view go to a pool by reuse identifier and come back through
// dequeueReusableCell. A tap on an item selects it (the delegate hears of the
// finger going down on it first). Index paths out of range
// are safe: queries answer nothing, commands do nothing.
class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    // A new flow layout when none is given.
    explicit CollectionView(const Rect& frame = {}, std::shared_ptr<CollectionViewFlowLayout> layout = nullptr);
    ~CollectionView() override;

    const std::shared_ptr<CollectionViewFlowLayout>& layout() const { return layout_; }
    void setLayout(std::shared_ptr<CollectionViewFlowLayout> layout);

    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    // Also the scroll delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return delegate_.lock(); }

    // The factory makes a cell when the identifier's pool is empty.
    void registerCell(const std::string& identifier, CellFactory factory);
    // A spare cell, else a new one from the factory; nullptr for an
    // identifier never registered with an empty pool.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                            const IndexPath& indexPath);

    // Asks the data source and the layout again; clears the selection. A
    // finger already down stays on its index path: lifted there, it still
    // selects it.
    void reloadData();
    int numberOfSections() const { return layout_->numberOfSections(); }
    int numberOfItems(int section) const { return layout_->numberOfItems(section); }

    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    // The item at a point in content coordinates.
    std::optional<IndexPath> indexPathForItemAt(Point point) const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::shared_ptr<View> headerView(int section) const;

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    std::optional<IndexPath> indexPathForSelectedItem() const { return selected_; }
    void deselectItem(const IndexPath& indexPath);

    void layoutSubviews() override;

protected:
    void boundsSizeDidChange() override;
    void contentTouchBegan(Point point) override;
    void contentTouchAbandoned() override;
    void contentTapped(Point point) override;

private:
    void prepareLayout();
    void recycleAll();
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);
    void unhighlight();

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    bool prepared_ = false;
    bool allowsSelection_ = true;
    ReusePool<CollectionViewCell> pool_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;
    std::optional<IndexPath> touchItem_;
};

} // namespace vk
