/*
 * Lists the two payment ways in a non-scrolling table and tracks which one is selected.
 * dataSource_ gives each row's title, and titleArray_ gives the icon name at the same index. The
 * reward-balance row also shows the logged-in user's balance, and a tick image marks
 * selectedIndex_. create wires the view as data source and delegate once it exists. It also
 * reloads the table on every user-info notification, so the balance text stays current.
 */
#include "pay/PaySelectWayView.h"

#include "model/UserGlobal.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "service/ServiceNames.h"
#include "widgets/ImageHelpers.h"
#include "widgets/Theme.h"

namespace vk {

namespace {

constexpr double kWayMarkSize = 30;
constexpr double kWayMarkRightGap = 15;
constexpr double kBalanceX = 130;
constexpr double kBalanceWidth = 150;

// A way: icon and title, the grey balance label and the tick at the right.
class PaySelectWayCell : public TableViewCell {
public:
    PaySelectWayCell() : TableViewCell(Style::Default, PaySelectWayView::kCellIdentifier) {
        setSelectionStyle(SelectionStyle::Default);
        balance_ = View::make<Label>(Rect{kBalanceX, 0, kBalanceWidth, PaySelectWayView::kRowHeight});
        balance_->setFont(Font::system(14));
        balance_->setTextColor(Color::gray());
        contentView()->addSubview(balance_);
        mark_ = View::make<ImageView>(Rect{0, 0, kWayMarkSize, kWayMarkSize});
        // The mark is added to the cell itself rather than to contentView, so it is placed against
        // the full cell bounds.
        addSubview(mark_);
    }

    Label& balance() { return *balance_; }
    ImageView& mark() { return *mark_; }

    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        Rect b = bounds();
        // The mark keeps 15 points from the right edge and is centred vertically: in a 375 by 50
        // cell it lands at x 330, y 10.
        mark_->setFrame({b.width - kWayMarkRightGap - kWayMarkSize, (b.height - kWayMarkSize) / 2, kWayMarkSize, kWayMarkSize});
        balance_->setFrame({kBalanceX, 0, kBalanceWidth, b.height});
    }

private:
    std::shared_ptr<Label> balance_;
    std::shared_ptr<ImageView> mark_;
};

} // namespace

std::shared_ptr<PaySelectWayView> PaySelectWayView::create(const Rect& frame) {
    auto view = View::make<PaySelectWayView>(frame);
    view->mainTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(view));
    view->mainTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(view));
    view->mainTableView_->reloadData();
    view->scope().observe(notification::userInfoChanged,
                          [table = view->mainTableView_.get()](const Notification&) { table->reloadData(); });
    return view;
}

PaySelectWayView::PaySelectWayView(const Rect& frame) : View(frame) {
    mainTableView_ = View::make<TableView>(Rect{0, 0, frame.width, frame.height});
    mainTableView_->setScrollEnabled(false);
    mainTableView_->setRowHeight(kRowHeight);
    mainTableView_->registerCell(kCellIdentifier, [] { return View::make<PaySelectWayCell>(); });
    addSubview(mainTableView_);
}

PaySelectWayView::~PaySelectWayView() = default;

void PaySelectWayView::layoutSubviews() {
    View::layoutSubviews();
    mainTableView_->setFrame(bounds());
}

std::string PaySelectWayView::balanceText() {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    // With no logged-in user the balance is an empty string, so the reward row shows no amount.
    if (!user) return {};
    return Theme::yuan(user->Money);
}

int PaySelectWayView::numberOfRows(TableView&, int) { return static_cast<int>(dataSource_.size()); }

std::shared_ptr<TableViewCell> PaySelectWayView::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource_.size()) return nullptr;
    auto cell = std::dynamic_pointer_cast<PaySelectWayCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = View::make<PaySelectWayCell>();
    const auto row = static_cast<size_t>(indexPath.row);
    cell->textLabel()->setText(dataSource_[row]);
    // titleArray_ holds image names parallel to dataSource_, read at the same index.
    cell->imageView()->setImage(Image::named(titleArray_[row]));
    // Only the reward-balance row shows a balance; any other row's label is cleared, because cells
    // are reused.
    cell->balance().setText(indexPath.row == kRewardBalance ? balanceText() : std::string());
    if (indexPath.row == selectedIndex_) {
        cell->mark().setImage(Image::named("payicon_selected"));
    } else {
        // Unselected rows use the normal icon tinted grey.
        cell->mark().setImage(ImageHelpers::changeImageColor(Image::named("payicon_normal"), Color::gray()));
    }
    return cell;
}

double PaySelectWayView::heightForRow(TableView&, const IndexPath&) { return kRowHeight; }

void PaySelectWayView::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    // Deselecting comes first, so the tap highlight clears even for a row that is then ignored.
    tableView.deselectRow(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataSource_.size()) return;
    selectedIndex_ = indexPath.row;
    // Reloading repaints both the old and the new tick.
    tableView.reloadData();
}

} // namespace vk
