#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "call/CallHistoryModel.h"
#include "model/DetailedBillModel.h"
#include "model/DetailedTaskModel.h"
#include "model/RootModel.h"
#include "service/BaseModuleData.h"

namespace vk {

// Call-back calls, and the bill and task lists.
class CallModuleData : public BaseModuleData {
public:
    // One person's number in the address book, with the name shown for it.
    struct AddressBookEntry {
        std::string phoneNumber;
        std::optional<std::string> compositeName;
    };
    // Reads the address book (any thread, synchronously); an empty list when
    // it cannot be read now.
    using AddressBookReader = std::function<std::vector<AddressBookEntry>()>;

    // Call with PhoneNo (shape B): the server rings the user back.
    static void requestCallWithPhoneNo(const std::string& phoneNo, StartBlock start,
                                       SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // CancelCall (shape B).
    static void requestCancelCallStart(StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                       FailureBlock failure);
    // CallHistory (shape C). Each row whose CallNo is exactly an address-book
    // number takes that person's name as CallNoName (the last match wins).
    static void requestCallHistory(StartBlock start, SuccessBlock<std::vector<CallHistoryModel>> success,
                                   FailureBlock failure);
    // SendGift with PhoneNo and Minute (shape B); result 1 also asks for
    // AccountInfo 3 seconds later.
    static void requestSendGiftWithPhoneNo(const std::string& phoneNo, std::int64_t minute, StartBlock start,
                                           SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // MinuteList with CurrentPage and MinuteType (1 self-earned, 2 through
    // fans, 3 withdrawals), shape B; success receives its one element.
    static void requestMinuteListWithPage(std::int64_t page, std::uint64_t minuteType, StartBlock start,
                                          SuccessBlock<std::optional<DetailedBillModel>> success,
                                          FailureBlock failure);
    // TaskAdvertList with CurrentPage and State (0 under review, 1 passed,
    // 2 rejected), shape B; success receives its one element.
    static void requestTaskAdvertListWithPage(std::int64_t page, std::uint64_t state, StartBlock start,
                                              SuccessBlock<std::optional<DetailedTaskModel>> success,
                                              FailureBlock failure);

    // Where CallHistory reads names; nullptr: the phone's address book
    // (through ABDataManager; nothing when access still has to be asked).
    static void setAddressBookReader(AddressBookReader reader);
};

} // namespace vk
