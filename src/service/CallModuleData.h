#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/DetailedBillModel.h"
#include "model/DetailedTaskModel.h"
#include "model/RootModel.h"
#include "platform/json/SchemaFwd.h"
#include "service/BaseModuleData.h"

namespace vk {

// What the CallHistory rows are read into: a reply model with the dialled
// number and the name shown for it.
template <class Record>
concept CallRecordRow = json::Model<Record> && requires(Record record) {
    { record.CallNo } -> std::convertible_to<std::string>;
    record.CallNoName = std::optional<std::string>();
};

// Call-back calls, and the bill and task lists.
class CallModuleData : public BaseModuleData {
public:
    // Call with PhoneNo (shape B): the server rings the user back.
    static Errand requestCallWithPhoneNo(const std::string& phoneNo, StartBlock start,
                                         SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // CancelCall (shape B).
    static Errand requestCancelCallStart(StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                         FailureBlock failure);
    // CallHistory (shape C) in rows of the call screens' record type (a
    // model with CallNo and an optional CallNoName). Each row whose CallNo
    // is exactly an address-book number takes that person's name as
    // CallNoName (the last match wins). With a lambda, name the type:
    //   CallModuleData::requestCallHistory<CallHistoryModel>(...).
    // The calling source includes service/CommandReplies.h.
    template <CallRecordRow Record>
    static Fetch requestCallHistory(StartBlock start, SuccessBlock<std::vector<Record>> success, FailureBlock failure);
    // SendGift with PhoneNo and Minute (shape B); result 1 also asks for
    // AccountInfo 3 seconds later.
    static Errand requestSendGiftWithPhoneNo(const std::string& phoneNo, std::int64_t minute, StartBlock start,
                                             SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // MinuteList with CurrentPage and MinuteType (1 self-earned, 2 through
    // fans, 3 withdrawals), shape B; success receives its one element.
    static Fetch requestMinuteListWithPage(std::int64_t page, std::uint64_t minuteType, StartBlock start,
                                           SuccessBlock<std::optional<DetailedBillModel>> success,
                                           FailureBlock failure);
    // TaskAdvertList with CurrentPage and State (0 under review, 1 passed,
    // 2 rejected), shape B; success receives its one element.
    static Fetch requestTaskAdvertListWithPage(std::int64_t page, std::uint64_t state, StartBlock start,
                                               SuccessBlock<std::optional<DetailedTaskModel>> success,
                                               FailureBlock failure);

private:
    // Names by number from the installed reader; the last entry wins.
    static std::map<std::string, std::optional<std::string>> addressBookNames();
};

template <CallRecordRow Record>
BaseModuleData::Fetch CallModuleData::requestCallHistory(StartBlock start, SuccessBlock<std::vector<Record>> success,
                                                         FailureBlock failure) {
    return fetch<std::vector<Record>>("CallHistory", {}, start, std::move(success), std::move(failure),
                                      [](std::vector<Record>& records) {
                                          if (records.empty()) return;
                                          auto names = addressBookNames();
                                          for (auto& record : records) {
                                              if (auto it = names.find(record.CallNo); it != names.end())
                                                  record.CallNoName = it->second;
                                          }
                                      });
}

} // namespace vk
