#pragma once

#include <memory>
#include <vector>

#include "model/ProductModel.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/View.h"

namespace vk {

class CollectionView;

// The recharge products as a grid of boxes, three to a row (a last row of
// fewer stays in the columns from the left), each showing the product's
// name markup; the selected box is filled with the primary colour. Two rows
// show at once; more scroll inside the grid.
class PaySelectMoneyView : public View, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    static constexpr double kItemHeight = 50;
    static constexpr double kItemSpacing = 5;
    static constexpr double kLineSpacing = 10;
    static constexpr double kInset = 10;
    static constexpr const char* kCellIdentifier = "PaySelectMoneyCell";

    static std::shared_ptr<PaySelectMoneyView> create(const Rect& frame);
    explicit PaySelectMoneyView(const Rect& frame);
    ~PaySelectMoneyView() override;

    // Shows these products instead (the selected position stays).
    void reloadDataWithData(std::vector<ProductModel> products);
    const std::vector<ProductModel>& dataSource() const { return dataSource_; }
    // The selected position, 0 at first.
    int selectedRow() const { return selectedRow_; }
    const std::shared_ptr<CollectionView>& mainCollectionView() const { return mainCollectionView_; }

    // CollectionViewDataSource / CollectionViewDelegate
    int numberOfItems(CollectionView& collectionView, int section) override;
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView,
                                                    const IndexPath& indexPath) override;
    void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) override;

    void layoutSubviews() override;

private:
    std::vector<ProductModel> dataSource_;
    std::shared_ptr<CollectionView> mainCollectionView_;
    int selectedRow_ = 0;
};

} // namespace vk
