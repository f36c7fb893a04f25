#include "service/PayModuleData.h"

#include "service/CommandReplies.h"

namespace vk {

void PayModuleData::requestProductListStart(StartBlock start, SuccessBlock<std::vector<ProductModel>> success,
                                            FailureBlock failure) {
    command("ProductList", {}, start, std::move(success), std::move(failure));
}

void PayModuleData::requestCreateOrder(const std::string& productId, StartBlock start,
                                       SuccessBlock<std::optional<OrderModel>> success, FailureBlock failure) {
    command("QueryOrder", {{"ProductID", productId}}, start, std::move(success), std::move(failure));
}

void PayModuleData::requestCheckOrder(const std::string& orderNo, StartBlock start,
                                      SuccessBlock<std::optional<OrderModel>> success, FailureBlock failure) {
    command("CheckOrder", {{"OrderNo", orderNo}}, start, std::move(success), std::move(failure));
}

void PayModuleData::requestMoneyPay(const std::string& productId, StartBlock start,
                                    SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    command("MoneyPay", {{"ProductID", productId}}, start, std::move(success), std::move(failure));
}

void PayModuleData::requestCardPay(const std::string& cardNo, StartBlock start,
                                   SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    command("CardPay", {{"CardNo", cardNo}}, start, std::move(success), std::move(failure));
}

void PayModuleData::requestPayList(std::int64_t payType, std::int64_t currentPage, StartBlock start,
                                   SuccessBlock<std::optional<PayRecordModel>> success, FailureBlock failure) {
    command("PayList", {{"PayType", payType}, {"CurrentPage", currentPage}}, start, std::move(success),
            std::move(failure));
}

} // namespace vk
