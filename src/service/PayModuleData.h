#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/OrderModel.h"
#include "model/PayRecordModel.h"
#include "model/ProductModel.h"
#include "model/RootModel.h"
#include "service/BaseModuleData.h"

namespace vk {

// Recharge of talk time and the payment records.
class PayModuleData : public BaseModuleData {
public:
    // ProductList (shape C).
    static Fetch requestProductListStart(StartBlock start, SuccessBlock<std::vector<ProductModel>> success,
                                         FailureBlock failure);
    // QueryOrder with ProductID (shape A): a new order for the product.
    static Errand requestCreateOrder(const std::string& productId, StartBlock start,
                                     SuccessBlock<std::optional<OrderModel>> success, FailureBlock failure);
    // CheckOrder with OrderNo (shape A): State 1 means paid.
    static Errand requestCheckOrder(const std::string& orderNo, StartBlock start,
                                    SuccessBlock<std::optional<OrderModel>> success, FailureBlock failure);
    // MoneyPay with ProductID (shape A): pays with the reward balance.
    static Errand requestMoneyPay(const std::string& productId, StartBlock start,
                                  SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // CardPay with CardNo (shape A): a prepaid card.
    static Errand requestCardPay(const std::string& cardNo, StartBlock start,
                                 SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // PayList with PayType (the record list sends -1) and CurrentPage
    // (shape B).
    static Fetch requestPayList(std::int64_t payType, std::int64_t currentPage, StartBlock start,
                                SuccessBlock<std::optional<PayRecordModel>> success, FailureBlock failure);
};

} // namespace vk
