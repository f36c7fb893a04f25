/*
 * A modal account picker: a dimmed button covering the screen holds a white box with a title, a
 * coloured line and a table of accounts. create() builds the picker and attaches it to the key
 * window. showSelectRoleViewWithRoles stores the rows and the block, resizes the box, and makes
 * the picker its own table data source and delegate. A row choice and a tap on the backdrop both
 * end in finish, which detaches the picker and then calls the block with the row or kNoChoice.
 * pickAccount turns that row index back into an account or a cancellation.
 */
#include "account/SelectRoleView.h"

#include <algorithm>

#include "common/ImageHelpers.h"
#include "common/RealLineView.h"
#include "common/Theme.h"
#include "model/UserGlobal.h"
#include "platform/core/Queue.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace vk {

namespace {

constexpr double kMarkSize = 30;
// The mark's right edge sits this far in from the cell's right edge.
constexpr double kMarkRightGap = 15;

// A default row with a 30 x 30 mark at its right end.
class SelectRoleCell : public TableViewCell {
public:
    // The cell carries kCellIdentifier, so the table's dequeueReusableCell can hand it back for
    // reuse.
    SelectRoleCell() : TableViewCell(Style::Default, SelectRoleView::kCellIdentifier) {
        mark_ = View::make<ImageView>(Rect{0, 0, kMarkSize, kMarkSize});
        addSubview(mark_);
    }

    ImageView& mark() { return *mark_; }

    // Example on a 375 x 50 cell: the mark lands at x = 375 - 15 - 30 = 330, y = (50 - 30) / 2 =
    // 10, and the text may reach at most x = 325.
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        Rect b = bounds();
        mark_->setFrame({b.width - kMarkRightGap - kMarkSize, (b.height - kMarkSize) / 2, kMarkSize, kMarkSize});
        // The text stops before the mark.
        Rect text = textLabel()->frame();
        double end = mark_->frame().x - 5;
        // The width is clamped at zero, so text starting right of the mark's left edge gets an
        // empty frame instead of a negative width.
        if (text.maxX() > end) textLabel()->setFrame({text.x, text.y, std::max(0.0, end - text.x), text.height});
    }

private:
    std::shared_ptr<ImageView> mark_;
};

} // namespace

std::shared_ptr<SelectRoleView> SelectRoleView::create() {
    auto picker = View::make<SelectRoleView>();
    if (Window* key = Application::shared().keyWindow()) key->addSubview(picker);
    return picker;
}

void SelectRoleView::pickAccount(std::vector<UserModel> accounts, std::function<void(const UserModel&)> chosen,
                                 std::function<void()> cancelled) {
    // The copy is taken before the call because the lambda below moves `accounts`, and the order
    // in which call arguments are evaluated is unspecified.
    auto rows = accounts;
    create()->showSelectRoleViewWithRoles(
        rows, [accounts = std::move(accounts), chosen = std::move(chosen),
               cancelled = std::move(cancelled)](std::int64_t row) {
            // kNoChoice (-1) fails the first test and reaches `cancelled`. With three accounts,
            // row 2 gives accounts[2], and any row of 3 or more is treated as a cancellation.
            if (row >= 0 && std::size_t(row) < accounts.size()) {
                if (chosen) chosen(accounts[std::size_t(row)]);
            } else if (cancelled) {
                cancelled();
            }
        });
}

// The picker itself is the backdrop button, sized to the whole screen, and its touch-up action is
// the dismissal.
SelectRoleView::SelectRoleView() : Button(Screen::main().bounds()) {
    setBackgroundColor(Color::black().withAlpha(0.3f));

    containerView_ = View::make();
    containerView_->setBackgroundColor(Color::whiteColor());
    addSubview(containerView_);

    titleLabel_ = View::make<Label>();
    titleLabel_->setBackgroundColor(Color::whiteColor());
    titleLabel_->setTextColor(Theme::primary());
    titleLabel_->setText(kTitle);
    containerView_->addSubview(titleLabel_);

    mainTableView_ = View::make<TableView>();
    mainTableView_->setRowHeight(kRowHeight);
    // The factory lets the table build a SelectRoleCell whenever it has no reusable one.
    mainTableView_->registerCell(kCellIdentifier, [] { return View::make<SelectRoleCell>(); });
    containerView_->addSubview(mainTableView_);

    // Here dataSource_ is still empty, so the box is only the header and the line.
    // showSelectRoleViewWithRoles lays it out again once the rows are known.
    layoutBox();
    // The cast is valid because the action is registered on this picker itself.
    addAction(ControlEvent::TouchUpInside, [](Control& control) {
        static_cast<SelectRoleView&>(control).clickedSelf();
    });
}

SelectRoleView::~SelectRoleView() = default;

void SelectRoleView::showSelectRoleViewWithRoles(const std::vector<UserModel>& roles, SelectBlock block) {
    dataSource_ = roles;
    selectBlock_ = std::move(block);
    layoutBox();
    // shared_from_this needs the picker to be owned by a shared_ptr, as it is when built through
    // create().
    auto self = shared_from_this();
    mainTableView_->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
    mainTableView_->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
    mainTableView_->reloadData();
}

// Example on a 375 x 667 screen with 5 rows: min(5, 3) = 3 gives listHeight 150 and width 315, and
// the box is placed at y = (667 - 150) / 2 = 258.5 with height 150 + 48 + 2 = 200.
void SelectRoleView::layoutBox() {
    Rect screen = Screen::main().bounds();
    double listHeight = double(std::min<size_t>(dataSource_.size(), kVisibleRows)) * kRowHeight;
    double width = screen.width - 2 * kBoxInset;
    containerView_->setFrame({kBoxInset, (screen.height - listHeight) / 2, width,
                              listHeight + kHeaderHeight + kLineHeight});
    titleLabel_->setFrame({0, 0, width, kHeaderHeight});
    // The line is rebuilt on every layout, so the old one is removed first; otherwise repeated
    // calls would stack lines.
    if (line_) line_->removeFromSuperview();
    line_ = View::make<RealLineView>(Rect{0, kHeaderHeight, width, kLineHeight}, Theme::primary());
    containerView_->addSubview(line_);
    mainTableView_->setFrame({0, kHeaderHeight + kLineHeight, width, listHeight});
}

void SelectRoleView::clickedSelf() { finish(kNoChoice); }

void SelectRoleView::didTouchUpInside(const Touch& touch) {
    // The touch names the view it began in weakly; only a tap on the dimmed
    // backdrop itself closes the picker.
    if (touch.view.lock().get() != this) return;
    Button::didTouchUpInside(touch);
}

void SelectRoleView::finish(std::int64_t row) {
    // The window may hold the last reference: keep the picker (and the table
    // that may be reporting this very tap) alive until the current pass of
    // the run loop is over.
    std::shared_ptr<View> keep = shared_from_this();
    // The empty task captures `keep`, so the main queue holds a reference until the task has run.
    Queue::main().async([keep] {});
    SelectBlock block = selectBlock_;
    removeFromSuperview();
    // The block runs only after the picker has left the window, so a caller that opens another
    // screen does not find the picker still on top.
    if (block) block(row);
}

int SelectRoleView::numberOfRows(TableView&, int) { return int(dataSource_.size()); }

std::shared_ptr<TableViewCell> SelectRoleView::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    // An index outside the rows yields no cell.
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataSource_.size()) return nullptr;
    // A dequeued cell of another type fails the cast, and a fresh SelectRoleCell replaces it.
    auto cell = std::dynamic_pointer_cast<SelectRoleCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = View::make<SelectRoleCell>();
    const UserModel& role = dataSource_[size_t(indexPath.row)];
    cell->textLabel()->setText(role.SellerName);
    // The account in use: its merchant of its phone number (logging into
    // another number, no row is the one in use).
    auto current = UserGlobal::sharedUserGlobal().userModel();
    // Both the seller and the consumer number must match. With no user held, every row gets the
    // grey unselected mark.
    if (current && role.SellerID == current->SellerID && role.ConsumerNo == current->ConsumerNo) {
        cell->mark().setImage(Image::named("payicon_selected"));
    } else {
        cell->mark().setImage(ImageHelpers::changeImageColor(Image::named("payicon_normal"), Color::gray()));
    }
    return cell;
}

double SelectRoleView::heightForRow(TableView&, const IndexPath&) { return kRowHeight; }

void SelectRoleView::didSelectRow(TableView&, const IndexPath& indexPath) {
    // The same bounds as cellForRow, so finish only ever receives an index that pickAccount can
    // map to an account.
    if (indexPath.row < 0 || size_t(indexPath.row) >= dataSource_.size()) return;
    finish(indexPath.row);
}

} // namespace vk
