/*
 * Shows the recharge products as a three-column grid of boxes and remembers which one is selected.
 * create builds the view and only then wires it as the grid's data source and delegate, since that
 * needs a shared pointer to the finished view. reloadDataWithData replaces dataSource_ and
 * reloads. cellForItem paints a box filled when its row equals selectedRow_. didSelectItem moves
 * selectedRow_ and reloads, so both the old and the new box repaint.
 */
#include "pay/PaySelectMoneyView.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/RichTextLabel.h"
#include "widgets/Theme.h"

namespace vk {

namespace {

constexpr double kMoneyCornerRadius = 3;

// One product: a bordered box with the product's name markup centred in it.
class PaySelectMoneyCell : public CollectionViewCell {
public:
    PaySelectMoneyCell() {
        box_ = View::make();
        box_->setBorder(1, Theme::primary());
        box_->setCornerRadius(kMoneyCornerRadius);
        // Clipping keeps the background fill inside the rounded corners.
        box_->setClipsToBounds(true);
        contentView()->addSubview(box_);
        label_ = View::make<RichTextLabel>();
        label_->setAlignment(TextAlignment::Center);
        box_->addSubview(label_);
    }

    // Selection swaps the colours: a selected box has a primary fill with white text, any other
    // box a white fill with primary text.
    void show(const ProductModel& product, bool selected) {
        box_->setBackgroundColor(selected ? Theme::primary() : Color::whiteColor());
        label_->setTextColor(selected ? Color::whiteColor() : Theme::primary());
        label_->setText(product.AppName);
        setNeedsLayout();
    }

    RichTextLabel& label() { return *label_; }

    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        Rect b = contentView()->bounds();
        box_->setFrame(b);
        // The label takes its natural size, clamped to the box, and is centred: an 80 by 20 label
        // in a 111 by 50 box lands at x 15.5, y 15.
        Size size = label_->optimumSize(b.width);
        size.width = std::min(size.width, b.width);
        size.height = std::min(size.height, b.height);
        label_->setFrame({(b.width - size.width) / 2, (b.height - size.height) / 2, size.width, size.height});
    }

private:
    std::shared_ptr<View> box_;
    std::shared_ptr<RichTextLabel> label_;
};

} // namespace

std::shared_ptr<PaySelectMoneyView> PaySelectMoneyView::create(const Rect& frame) {
    auto view = View::make<PaySelectMoneyView>(frame);
    view->mainCollectionView_->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(view));
    view->mainCollectionView_->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(view));
    return view;
}

PaySelectMoneyView::PaySelectMoneyView(const Rect& frame) : View(frame) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setMinimumInteritemSpacing(kItemSpacing);
    layout->setMinimumLineSpacing(kLineSpacing);
    // With 10-point line spacing, two 50-point rows take 110 points plus the insets.
    layout->setSectionInset({kInset, kInset, 0, kInset});
    // A last row of one or two products stays in the columns above it.
    layout->setAlignsLastLineToColumns(true);
    mainCollectionView_ = View::make<CollectionView>(Rect{0, 0, frame.width, frame.height}, layout);
    mainCollectionView_->setBackgroundColor(Color::whiteColor());
    mainCollectionView_->registerCell(kCellIdentifier, [] { return View::make<PaySelectMoneyCell>(); });
    addSubview(mainCollectionView_);
    setBackgroundColor(Color::whiteColor());
}

PaySelectMoneyView::~PaySelectMoneyView() = default;

void PaySelectMoneyView::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    mainCollectionView_->setFrame(b);
    // Each item is a third of the width less 40. For 375 points that is about 111.7, and three
    // items with two 5-point gaps take about 345.
    mainCollectionView_->layout()->setItemSize({(b.width - 40) / 3, kItemHeight});
}

void PaySelectMoneyView::reloadDataWithData(std::vector<ProductModel> products) {
    dataSource_ = std::move(products);
    Rect b = bounds();
    // The item size is set here too, so a reload before the next layout pass already uses the
    // current width.
    mainCollectionView_->layout()->setItemSize({(b.width - 40) / 3, kItemHeight});
    mainCollectionView_->reloadData();
}

int PaySelectMoneyView::numberOfItems(CollectionView&, int) { return static_cast<int>(dataSource_.size()); }

std::shared_ptr<CollectionViewCell> PaySelectMoneyView::cellForItem(CollectionView& collectionView,
                                                                    const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource_.size()) return nullptr;
    auto cell = std::dynamic_pointer_cast<PaySelectMoneyCell>(
        collectionView.dequeueReusableCell(kCellIdentifier, indexPath));
    // A dequeued cell of another type yields no cell rather than a fresh one.
    if (!cell) return nullptr;
    cell->show(dataSource_[static_cast<size_t>(indexPath.row)], indexPath.row == selectedRow_);
    return cell;
}

void PaySelectMoneyView::didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {
    // A tap outside the products leaves the selection unchanged.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource_.size()) return;
    selectedRow_ = indexPath.row;
    collectionView.reloadData();
}

} // namespace vk
