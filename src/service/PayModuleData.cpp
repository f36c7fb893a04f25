/*
 * Maps each payment call to one service command with its own parameter keys and passes the
 * caller's blocks through unchanged. Creating an order, checking it, and the two payments are
 * errands, listed in kErrandCommands and returned as an Errand for the app's errand owner. The
 * product list and the payment records are fetches, whose handles a screen keeps and may cancel.
 */
#include "service/PayModuleData.h"

#include "service/CommandReplies.h"

namespace vk {

BaseModuleData::Fetch PayModuleData::requestProductListStart(StartBlock start,
                                                             SuccessBlock<std::vector<ProductModel>> success,
                                                             FailureBlock failure) {
    // ProductList sends no keys of its own, only an empty parameter list.
    return fetch("ProductList", {}, start, std::move(success), std::move(failure));
}

Errand PayModuleData::requestCreateOrder(const std::string& productId, StartBlock start,
                                         SuccessBlock<std::optional<OrderModel>> success, FailureBlock failure) {
    // The product ID goes as text under ProductID; the same key is used by MoneyPay.
    return errand("QueryOrder", {{"ProductID", productId}}, start, std::move(success), std::move(failure));
}

Errand PayModuleData::requestCheckOrder(const std::string& orderNo, StartBlock start,
                                        SuccessBlock<std::optional<OrderModel>> success, FailureBlock failure) {
    return errand("CheckOrder", {{"OrderNo", orderNo}}, start, std::move(success), std::move(failure));
}

Errand PayModuleData::requestMoneyPay(const std::string& productId, StartBlock start,
                                      SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    return errand("MoneyPay", {{"ProductID", productId}}, start, std::move(success), std::move(failure));
}

Errand PayModuleData::requestCardPay(const std::string& cardNo, StartBlock start,
                                     SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    return errand("CardPay", {{"CardNo", cardNo}}, start, std::move(success), std::move(failure));
}

BaseModuleData::Fetch PayModuleData::requestPayList(std::int64_t payType, std::int64_t currentPage, StartBlock start,
                                                    SuccessBlock<std::optional<PayRecordModel>> success,
                                                    FailureBlock failure) {
    // Both values are sent as integer keys, with no range check here.
    return fetch("PayList", {{"PayType", payType}, {"CurrentPage", currentPage}}, start, std::move(success),
                 std::move(failure));
}

} // namespace vk
