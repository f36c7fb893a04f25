#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/OrderModel.h"
#include "model/ProductModel.h"
#include "model/RootModel.h"
#include "platform/core/NotificationCenter.h"
#include "screens/BaseViewController.h"
#include "service/BaseModuleData.h"
#include "widgets/KZTPageSelectViewDelegate.h"

namespace vk {

class Button;
class KZTPageSelectView;
class Label;
class PaySelectMoneyView;
class PaySelectWayView;
class QVValueImageView;
class ScrollView;

// The recharge of talk time ("话费充值"): on the page "充值交费" the user
// picks a product and pays with the reward balance or Alipay; on the page
// "充值卡支付" the user types a prepaid card number. The right bar item
// opens the payment records. An Alipay order is checked with the service
// when the payment reports it paid and whenever the app comes back to the
// foreground while the order is held; a paid order is then let go.
//
// The recharges are the user's errands (Errands): a user who leaves the
// screen while one is on its way still gets its result alert, over whatever
// is in front, and the account read again; a payment the Alipay app reports
// paid after the screen has gone is still checked.
class PrepayViewController : public BaseViewController, public KZTPageSelectViewDelegate {
public:
    static constexpr const char* kTitle = "话费充值";
    static constexpr const char* kResultTitle = "充值结果";
    static constexpr const char* kResultButton = "确定";
    static constexpr const char* kRechargeSucceeded = "充值成功";
    static constexpr const char* kRechargeFailed = "充值失败";
    static constexpr const char* kOrderUnpaid = "订单未支付";
    static constexpr const char* kEmptyCardWarning = "请填写充值卡号";
    static constexpr const char* kNoProductWarning = "请选择充值金额";
    static constexpr int kThirdPayTag = 0;
    static constexpr int kCardPayTag = 1;

    PrepayViewController();

    // The right bar item: pushes the payment records, animated.
    void rightItemClicked();
    // Shows the first page (index 1) or the card page (any other index).
    void pageSelectViewDidChangeSelectIndex(KZTPageSelectView& view, int selectIndex) override;
    // "确定充值" of either page (by the button's tag).
    void confirmBtnClicked(int tag);
    // ProductList, shown in the grid.
    void requestProductList();
    // CheckOrder for the held order; nothing without one.
    void requestCheckOrderState();

    const std::vector<ProductModel>& productList() const { return productList_; }
    const std::optional<OrderModel>& order() const { return order_; }

    KZTPageSelectView& pageSelectView();
    ScrollView& thirdPayContainerView();
    View& cardPayContainerView();
    QVValueImageView& phoneViewInThirdPay();
    QVValueImageView& phoneViewInCardPay();
    QVValueImageView& cardNumViewInCardPay();
    PaySelectMoneyView& selectMoneyView();
    PaySelectWayView& selectPayWayView();
    Button& confirmBtnInThirdPay();
    Button& confirmBtnInCardPay();

protected:
    void createViews() override;
    void createEvents() override;

private:
    void requestMoneyPay();
    void requestCardPay();
    // The answer to a reward-balance or card recharge: the result alert over
    // the window and, once paid, the account read again; on the screen,
    // while it is there, the spinner goes and, once paid, `paid` runs.
    BaseModuleData::SuccessBlock<std::optional<RootModel>> rechargeAnswer(
        std::function<void(PrepayViewController&)> paid);
    void requestCreateOrder();
    // The product at the grid's selected position, if there is one.
    std::optional<ProductModel> selectedProduct() const;
    void paymentFinished(int status, const std::optional<std::string>& message);
    // The screen's answer to CheckOrder: only the held order's answer counts.
    void orderAnswered(const std::string& orderNo, const std::optional<OrderModel>& reply);
    // What a CheckOrder answer shows over the window: "充值成功" (and the
    // account read again) for the order paid, else "订单未支付".
    static void showOrderAnswer(const std::string& orderNo, const std::optional<OrderModel>& reply);
    // CheckOrder for an order paid after the screen has gone.
    static void checkPaidOrder(const std::string& orderNo);
    static void showResult(const std::string& message);
    void hideLoading();

    std::vector<ProductModel> productList_;
    std::optional<OrderModel> order_;
    std::shared_ptr<KZTPageSelectView> pageSelectView_;
    std::shared_ptr<ScrollView> thirdPayContainerView_;
    std::shared_ptr<View> cardPayContainerView_;
    std::shared_ptr<QVValueImageView> phoneViewInThirdPay_, phoneViewInCardPay_, cardNumViewInCardPay_;
    std::shared_ptr<Label> paySelectMoneyLbl_, payWayLbl_;
    std::shared_ptr<PaySelectMoneyView> selectMoneyView_;
    std::shared_ptr<PaySelectWayView> selectPayWayView_;
    std::shared_ptr<Button> confirmBtnInThirdPay_, confirmBtnInCardPay_;
};

} // namespace vk
