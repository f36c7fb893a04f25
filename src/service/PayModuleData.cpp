#include "service/PayModuleData.h"

namespace vk {

void PayModuleData::requestProductListStart(StartBlock start, SuccessBlock<std::vector<ProductModel>> success,
                                            FailureBlock failure) {
    run(start);
    send<std::vector<ProductModel>>("ProductList", withCommonKeys({}), reply::rows<ProductModel>, std::move(success),
                                    std::move(failure));
}

void PayModuleData::requestCreateOrder(const std::string& productId, StartBlock start,
                                       SuccessBlock<std::optional<OrderModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("ProductID", productId);
    send<std::optional<OrderModel>>("QueryOrder", withCommonKeys(std::move(own)), reply::modelOrNo<OrderModel>,
                                    std::move(success), std::move(failure));
}

void PayModuleData::requestCheckOrder(const std::string& orderNo, StartBlock start,
                                      SuccessBlock<std::optional<OrderModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("OrderNo", orderNo);
    send<std::optional<OrderModel>>("CheckOrder", withCommonKeys(std::move(own)), reply::modelOrNo<OrderModel>,
                                    std::move(success), std::move(failure));
}

void PayModuleData::requestMoneyPay(const std::string& productId, StartBlock start,
                                    SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("ProductID", productId);
    send<std::optional<RootModel>>("MoneyPay", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

void PayModuleData::requestCardPay(const std::string& cardNo, StartBlock start,
                                   SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("CardNo", cardNo);
    send<std::optional<RootModel>>("CardPay", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

void PayModuleData::requestPayList(std::int64_t payType, std::int64_t currentPage, StartBlock start,
                                   SuccessBlock<std::optional<PayRecordModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setInteger("PayType", payType);
    own.setInteger("CurrentPage", currentPage);
    send<std::optional<PayRecordModel>>("PayList", withCommonKeys(std::move(own)), reply::modelOrNo<PayRecordModel>,
                                        std::move(success), std::move(failure));
}

} // namespace vk
