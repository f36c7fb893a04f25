/*
 * Builds the recharge screen: a scrolling page with phone row, product grid, payment ways and
 * confirm button, and a hidden card page with phone, card-number field and its own button,
 * switched by a page selector. confirmBtnClicked routes a tap to a reward-balance payment, a card
 * payment or an Alipay order. The first two end in rechargeAnswer, while the Alipay path stores
 * the order in order_, hands it to AliPayManager and asks the server for its state. Each return to
 * the foreground checks order_ again until a paid answer naming it clears it.
 */
#include "pay/PrepayViewController.h"

#include <utility>

#include "model/UserGlobal.h"
#include "pay/AliPayManager.h"
#include "pay/PayRecordViewController.h"
#include "pay/PaySelectMoneyView.h"
#include "pay/PaySelectWayView.h"
#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "service/Errands.h"
#include "service/PayModuleData.h"
#include "service/UserModuleData.h"
#include "widgets/ImageHelpers.h"
#include "widgets/KZTPageSelectView.h"
#include "widgets/QVValueImageView.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/CommandFailure.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

// kGridHeight leaves room for two 50-point product rows with their gaps.
constexpr double kSelectorHeight = 44;
constexpr double kRowTop = 10;
constexpr double kRowHeight = 45;
constexpr double kLabelX = 15;
constexpr double kGridHeight = 130;
constexpr double kWaysHeight = 99;
constexpr double kButtonGap = 40;
constexpr double kButtonSide = 10;
constexpr double kPrepayButtonHeight = 50;
constexpr double kScrollTail = 100;

// A read-only row with the logged-in user's phone number.
std::shared_ptr<QVValueImageView> makePhoneRow(double width) {
    // The row's text field is disabled and grey; it shows ConsumerNo, or stays empty when no user
    // is logged in.
    auto row = View::make<QVValueImageView>(Rect{0, kRowTop, width, kRowHeight}, "", [] {});
    auto user = UserGlobal::sharedUserGlobal().userModel();
    row->textField()->setText(user ? user->ConsumerNo : std::string());
    row->textField()->setTextColor(Color::gray());
    row->textField()->setEnabled(false);
    return row;
}

std::shared_ptr<Button> makeConfirmButton(double width, double y, int tag) {
    // The button spans the width less 10 points on each side.
    auto button = View::make<Button>(Rect{kButtonSide, y, width - 2 * kButtonSide, kPrepayButtonHeight});
    button->setTitle("确定充值");
    button->setTitleColor(Color::whiteColor());
    button->setBackgroundImage(ImageHelpers::imageWithColor(Theme::primary()));
    button->setCornerRadius(5);
    button->setClipsToBounds(true);
    // The tag is how the one shared action set in createEvents tells the two buttons apart.
    button->setTag(tag);
    return button;
}

std::shared_ptr<Label> makeSectionLabel(double width, double y, const char* text) {
    auto label = View::make<Label>(Rect{kLabelX, y, width - kLabelX, kRowHeight});
    label->setText(text);
    return label;
}

} // namespace

PrepayViewController::PrepayViewController() { setTitle(kTitle); }

void PrepayViewController::createViews() {
    view()->setBackgroundColor(Theme::groupedBackground());
    navigationItem().setRightBarButtonItem(BarButtonItem::withImage(
        Image::named("payRecord"), BarButtonItem::Style::Plain, scope().guard([this] { rightItemClicked(); })));

    AnalyticsHelper::event("FeeBalance");

    // Each return to the foreground re-checks the held order; requestCheckOrderState does nothing
    // while order_ is empty.
    scope().observe(Application::DidBecomeActiveNotification,
                    [this](const Notification&) { requestCheckOrderState(); });

    View& root = *view();
    // The screen below the status and navigation bars (pushed, no tab bar).
    const Rect screen = Screen::main().bounds();
    const double W = screen.width;
    const double H = screen.height - Theme::kBarsHeight;

    pageSelectView_ = View::make<KZTPageSelectView>(Rect{0, 0, W, kSelectorHeight});
    pageSelectView_->setBackgroundColor(Color::whiteColor());
    pageSelectView_->setIndicatorColor(Theme::primary());
    pageSelectView_->setSelectedTitleColor(Theme::primary());
    pageSelectView_->setNormalTitleColor(Color::black());
    pageSelectView_->setTitlesArray({"充值交费", "充值卡支付"});
    // dynamic_pointer_cast gives the selector this controller as its delegate, and yields null if
    // the controller is not a KZTPageSelectViewDelegate.
    pageSelectView_->setDelegate(std::dynamic_pointer_cast<KZTPageSelectViewDelegate>(shared_from_this()));
    root.addSubview(pageSelectView_);

    // Both pages share this frame below the selector, and only one of them is shown at a time.
    const Rect pageFrame{0, kSelectorHeight, W, H - kSelectorHeight};

    // The first page: phone, products, ways and the button, scrolling.
    thirdPayContainerView_ = View::make<ScrollView>(pageFrame);
    thirdPayContainerView_->setShowsHorizontalScrollIndicator(false);
    root.addSubview(thirdPayContainerView_);
    phoneViewInThirdPay_ = makePhoneRow(W);
    thirdPayContainerView_->addSubview(phoneViewInThirdPay_);
    // Each piece is placed at the end y of the piece above plus the given gap, so changing one
    // height moves everything below it.
    paySelectMoneyLbl_ = makeSectionLabel(W, ViewHelpers::getEndYwith(*phoneViewInThirdPay_, 0), "充值金额");
    thirdPayContainerView_->addSubview(paySelectMoneyLbl_);
    selectMoneyView_ = PaySelectMoneyView::create({0, ViewHelpers::getEndYwith(*paySelectMoneyLbl_, 0), W, kGridHeight});
    thirdPayContainerView_->addSubview(selectMoneyView_);
    payWayLbl_ = makeSectionLabel(W, ViewHelpers::getEndYwith(*selectMoneyView_, 0), "支付方式");
    thirdPayContainerView_->addSubview(payWayLbl_);
    selectPayWayView_ = PaySelectWayView::create({0, ViewHelpers::getEndYwith(*payWayLbl_, 0), W, kWaysHeight});
    thirdPayContainerView_->addSubview(selectPayWayView_);
    confirmBtnInThirdPay_ = makeConfirmButton(W, ViewHelpers::getEndYwith(*selectPayWayView_, kButtonGap), kThirdPayTag);
    thirdPayContainerView_->addSubview(confirmBtnInThirdPay_);
    // The content ends kScrollTail below the button, so the button can scroll clear of the bottom
    // edge.
    thirdPayContainerView_->setContentSize({W, ViewHelpers::getEndYwith(*confirmBtnInThirdPay_, kScrollTail)});

    // The card page, hidden at first.
    cardPayContainerView_ = View::make(pageFrame);
    cardPayContainerView_->setHidden(true);
    root.addSubview(cardPayContainerView_);
    phoneViewInCardPay_ = makePhoneRow(W);
    cardPayContainerView_->addSubview(phoneViewInCardPay_);
    cardNumViewInCardPay_ = View::make<QVValueImageView>(
        Rect{0, ViewHelpers::getEndYwith(*phoneViewInCardPay_, -1), W, kRowHeight}, "", [] {});
    cardNumViewInCardPay_->textField()->setPlaceholder("请输入充值卡号");
    cardPayContainerView_->addSubview(cardNumViewInCardPay_);
    confirmBtnInCardPay_ = makeConfirmButton(W, ViewHelpers::getEndYwith(*cardNumViewInCardPay_, kButtonGap), kCardPayTag);
    cardPayContainerView_->addSubview(confirmBtnInCardPay_);

    // Products are requested last, once selectMoneyView_ exists to receive them.
    requestProductList();
}

void PrepayViewController::createEvents() {
    // One guarded action serves both buttons, and confirmBtnClicked tells them apart by tag.
    const Control::Action confirm = scope().guard([this](Control& sender) { confirmBtnClicked(sender.tag()); });
    confirmBtnInThirdPay_->addAction(ControlEvent::TouchUpInside, confirm);
    confirmBtnInCardPay_->addAction(ControlEvent::TouchUpInside, confirm);
}

// Each accessor calls view() first, so the views exist before the member is dereferenced.
KZTPageSelectView& PrepayViewController::pageSelectView() { return (view(), *pageSelectView_); }
ScrollView& PrepayViewController::thirdPayContainerView() { return (view(), *thirdPayContainerView_); }
View& PrepayViewController::cardPayContainerView() { return (view(), *cardPayContainerView_); }
QVValueImageView& PrepayViewController::phoneViewInThirdPay() { return (view(), *phoneViewInThirdPay_); }
QVValueImageView& PrepayViewController::phoneViewInCardPay() { return (view(), *phoneViewInCardPay_); }
QVValueImageView& PrepayViewController::cardNumViewInCardPay() { return (view(), *cardNumViewInCardPay_); }
PaySelectMoneyView& PrepayViewController::selectMoneyView() { return (view(), *selectMoneyView_); }
PaySelectWayView& PrepayViewController::selectPayWayView() { return (view(), *selectPayWayView_); }
Button& PrepayViewController::confirmBtnInThirdPay() { return (view(), *confirmBtnInThirdPay_); }
Button& PrepayViewController::confirmBtnInCardPay() { return (view(), *confirmBtnInCardPay_); }

void PrepayViewController::rightItemClicked() {
    // Without a navigation controller the tap does nothing.
    if (auto* navigation = navigationController())
        navigation->push(ViewController::make<PayRecordViewController>(), true);
}

void PrepayViewController::pageSelectViewDidChangeSelectIndex(KZTPageSelectView&, int selectIndex) {
    const bool first = selectIndex == 1;
    thirdPayContainerView_->setHidden(!first);
    cardPayContainerView_->setHidden(first);
}

void PrepayViewController::hideLoading() {
    // viewIfLoaded is used so that hiding the HUD from a late answer does not load the view.
    if (auto* root = viewIfLoaded()) UIViewHelper::hideProgressHudInView(*root);
}

void PrepayViewController::requestProductList() {
    UIViewHelper::showProgressLoadingInView(*view());
    scope().keep(PayModuleData::requestProductListStart(
        nullptr, scope().guard([this](const std::vector<ProductModel>& products) {
            hideLoading();
            // The products are also kept in productList_, since selectedProduct reads the product
            // at the grid's selected row from it.
            productList_ = products;
            selectMoneyView_->reloadDataWithData(productList_);
        }),
        commandFailure(*this)));
}

std::optional<ProductModel> PrepayViewController::selectedProduct() const {
    // With the grid at row 0 and no products yet, this returns nullopt, and the confirm button
    // only warns.
    const int row = selectMoneyView_->selectedRow();
    if (row < 0 || static_cast<size_t>(row) >= productList_.size()) return std::nullopt;
    return productList_[static_cast<size_t>(row)];
}

void PrepayViewController::confirmBtnClicked(int tag) {
    view();
    // Any tag other than kThirdPayTag is taken as the card page.
    if (tag != kThirdPayTag) {
        if (cardNumViewInCardPay_->textField()->text().empty()) {
            UIViewHelper::showWarningWithStatus(kEmptyCardWarning);
            return;
        }
        AnalyticsHelper::event("CardPay");
        requestCardPay();
        return;
    }
    const int way = selectPayWayView_->selectedIndex();
    // A selection that is neither way does nothing, without a warning.
    if (way != PaySelectWayView::kRewardBalance && way != PaySelectWayView::kAlipay) return;
    if (!selectedProduct()) {
        UIViewHelper::showWarningWithStatus(kNoProductWarning);
        return;
    }
    if (way == PaySelectWayView::kRewardBalance) {
        AnalyticsHelper::event("SJPay");
        requestMoneyPay();
    } else {
        AnalyticsHelper::event("WechatPay");
        requestCreateOrder();
    }
}

void PrepayViewController::showResult(const std::string& message) {
    auto alert = View::make<AlertView>(kResultTitle, message, kResultButton);
    alert->show();
}

void PrepayViewController::requestMoneyPay() {
    auto product = selectedProduct();
    if (!product) return;
    UIViewHelper::showProgressLoadingInView(*view());
    // rechargeAnswer(nullptr) adds nothing on success beyond the result alert and the account
    // refresh.
    Errands::keep(
        PayModuleData::requestMoneyPay(product->ProductId, nullptr, rechargeAnswer(nullptr), errandFailure(*this)));
}

void PrepayViewController::requestCardPay() {
    UIViewHelper::showProgressLoadingInView(*view());
    // On a successful card payment the card field is cleared; the lambda takes the controller as
    // an argument and runs only from rechargeAnswer's guarded part.
    auto emptyCardNumber = [](PrepayViewController& self) { self.cardNumViewInCardPay_->textField()->setText(""); };
    Errands::keep(PayModuleData::requestCardPay(cardNumViewInCardPay_->textField()->text(), nullptr,
                                                rechargeAnswer(emptyCardNumber), errandFailure(*this)));
}

BaseModuleData::SuccessBlock<std::optional<RootModel>> PrepayViewController::rechargeAnswer(
    std::function<void(PrepayViewController&)> paid) {
    // Only this guarded part touches the screen: it hides the HUD and, on success, runs paid.
    std::function<void(bool)> onScreen = scope().guard([this, paid = std::move(paid)](bool succeeded) {
        hideLoading();
        if (succeeded && paid) paid(*this);
    });
    return [onScreen = std::move(onScreen)](const std::optional<RootModel>& reply) {
        // Success needs a reply whose result is 1. A result of 0 shows the failure alert, and no
        // reply at all shows nothing.
        const bool succeeded = reply && reply->result == 1;
        onScreen(succeeded);
        if (!reply) return;
        showResult(succeeded ? kRechargeSucceeded : kRechargeFailed);
        // A success also asks for the account info again, kept as a follow-up errand.
        if (succeeded) Errands::keepFollowUp(UserModuleData::requestAccountInfo());
    };
}

void PrepayViewController::requestCreateOrder() {
    auto product = selectedProduct();
    if (!product) return;
    UIViewHelper::showProgressLoadingInView(*view());
    // Handing the order to the Alipay app is the screen's: a user who has left
    // before the order came pays nothing.
    Errands::keep(PayModuleData::requestCreateOrder(
        product->ProductId, nullptr, scope().guard([this](const std::optional<OrderModel>& order) {
            // An empty order answer only hides the HUD.
            if (!order) {
                hideLoading();
                return;
            }
            // checkServiceOrder must accept the order before anything else; its error message goes
            // to the log, and the user sees kSigningFailedMessage.
            if (auto accepted = AliPayManager::checkServiceOrder(*order); !accepted) {
                // An order that cannot be written truthfully is neither paid
                // nor held, so no later return to the app asks about it.
                log::warning("alipay: order refused: " + accepted.error().message);
                hideLoading();
                UIViewHelper::showErrorWithStatus(AliPayManager::kSigningFailedMessage);
                return;
            }
            // order_ is set before the way check, so requestCheckOrderState can ask about this
            // order on the next return to the foreground.
            order_ = *order;
            if (selectPayWayView_->selectedIndex() != PaySelectWayView::kAlipay) {
                // The way changed while the order was on its way: no payment.
                hideLoading();
                return;
            }
            // Once the Alipay app has the order the payment is the user's: its
            // answer is taken also after the screen has gone.
            AliPayManager::shareAliPayManager().payWithOrder(
                *order, scope().guardOr(
                            [this](int status, const std::optional<std::string>& message) {
                                // While the screen lives, paymentFinished handles the client's
                                // status.
                                paymentFinished(status, message);
                            },
                            [orderNo = order->OrderNo](int status, const std::optional<std::string>& message) {
                                // After the screen is gone, a paid status checks the order by its
                                // number alone, and any other status shows the client's message.
                                if (status == AliPayManager::kPaid) checkPaidOrder(orderNo);
                                else UIViewHelper::showErrorWithStatus(message.value_or(""));
                            }));
        }),
        errandFailure(*this)));
}

void PrepayViewController::paymentFinished(int status, const std::optional<std::string>& message) {
    // A paid status keeps the HUD up until the order check answers in orderAnswered.
    if (status == AliPayManager::kPaid) {
        requestCheckOrderState();
        return;
    }
    hideLoading();
    UIViewHelper::showErrorWithStatus(message.value_or(""));
}

void PrepayViewController::requestCheckOrderState() {
    if (!order_) return;
    // The number is copied, so the answer is matched against the order asked about even if order_
    // changes meanwhile. After the screen is gone, the fallback still shows the answer without
    // touching order_.
    const std::string orderNo = order_->OrderNo;
    Errands::keep(PayModuleData::requestCheckOrder(
        orderNo, [] {},
        scope().guardOr([this, orderNo](const std::optional<OrderModel>& reply) { orderAnswered(orderNo, reply); },
                        [orderNo](const std::optional<OrderModel>& reply) { showOrderAnswer(orderNo, reply); }),
        errandFailure(*this)));
}

void PrepayViewController::checkPaidOrder(const std::string& orderNo) {
    Errands::keep(PayModuleData::requestCheckOrder(
        orderNo, [] {}, [orderNo](const std::optional<OrderModel>& reply) { showOrderAnswer(orderNo, reply); },
        [](const std::string& message, std::int32_t code) {
            // With no screen to use, a failure shows as a fail HUD with its message and code.
            UIViewHelper::showProgressHudWithFailText(message, code);
        }));
}

void PrepayViewController::orderAnswered(const std::string& orderNo, const std::optional<OrderModel>& reply) {
    // The HUD is hidden before any check, so even an ignored answer ends the loading.
    hideLoading();
    // Only the held order's answer counts: a second answer for an order
    // already reported paid shows nothing again.
    if (!reply || !order_ || order_->OrderNo != orderNo) return;
    // Paid: let the order go, so later returns ask nothing.
    if (reply->State == OrderModel::kStatePaid && reply->OrderNo == orderNo) order_.reset();
    showOrderAnswer(orderNo, reply);
}

void PrepayViewController::showOrderAnswer(const std::string& orderNo, const std::optional<OrderModel>& reply) {
    // No reply shows nothing.
    if (!reply) return;
    // A paid answer counts only when it names the order asked about; an
    // answer about any other order leaves this one unpaid.
    if (reply->State == OrderModel::kStatePaid && reply->OrderNo == orderNo) {
        showResult(kRechargeSucceeded);
        // The success path also refreshes the account info, as rechargeAnswer does.
        Errands::keepFollowUp(UserModuleData::requestAccountInfo());
    } else {
        // For example, asking about order A and getting a paid reply for order B shows
        // kOrderUnpaid.
        showResult(kOrderUnpaid);
    }
}

} // namespace vk
