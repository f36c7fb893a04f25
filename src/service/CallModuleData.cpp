#include "service/CallModuleData.h"

#include <map>
#include <mutex>

#include "contacts/ABDataManager.h"

namespace vk {

namespace {

std::mutex readerMutex;
CallModuleData::AddressBookReader customReader;

std::vector<CallModuleData::AddressBookEntry> readDeviceAddressBook() {
    std::vector<CallModuleData::AddressBookEntry> entries;
    ABDataManager manager;
    // With access granted the reading answers at once, on this thread; an
    // answer that has to wait for the user is not waited for.
    manager.readAddBookList(
        [&entries](const std::vector<ABGroup>& groups) {
            for (const auto& group : groups) {
                for (const auto& person : group.people) {
                    if (person.phoneNumber) entries.push_back({*person.phoneNumber, person.compositeName});
                }
            }
        },
        nullptr);
    return entries;
}

std::vector<CallModuleData::AddressBookEntry> readAddressBook() {
    CallModuleData::AddressBookReader reader;
    {
        std::lock_guard lock(readerMutex);
        reader = customReader;
    }
    return reader ? reader() : readDeviceAddressBook();
}

} // namespace

void CallModuleData::setAddressBookReader(AddressBookReader reader) {
    std::lock_guard lock(readerMutex);
    customReader = std::move(reader);
}

void CallModuleData::requestCallWithPhoneNo(const std::string& phoneNo, StartBlock start,
                                            SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("PhoneNo", phoneNo);
    send<std::optional<RootModel>>("Call", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

void CallModuleData::requestCancelCallStart(StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                            FailureBlock failure) {
    run(start);
    send<std::optional<RootModel>>("CancelCall", withCommonKeys({}), reply::modelOrNo<RootModel>, std::move(success),
                                   std::move(failure));
}

void CallModuleData::requestCallHistory(StartBlock start, SuccessBlock<std::vector<CallHistoryModel>> success,
                                        FailureBlock failure) {
    run(start);
    send<std::vector<CallHistoryModel>>(
        "CallHistory", withCommonKeys({}),
        [](const nlohmann::json& reply) {
            auto records = reply::rows<CallHistoryModel>(reply);
            if (records.empty()) return records;
            // Later entries replace earlier ones: the last match wins.
            std::map<std::string, std::optional<std::string>> names;
            for (auto& entry : readAddressBook()) names[entry.phoneNumber] = std::move(entry.compositeName);
            for (auto& record : records) {
                if (auto it = names.find(record.CallNo); it != names.end()) record.CallNoName = it->second;
            }
            return records;
        },
        std::move(success), std::move(failure));
}

void CallModuleData::requestSendGiftWithPhoneNo(const std::string& phoneNo, std::int64_t minute, StartBlock start,
                                                SuccessBlock<std::optional<RootModel>> success,
                                                FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("PhoneNo", phoneNo);
    own.setInteger("Minute", minute);
    send<std::optional<RootModel>>(
        "SendGift", withCommonKeys(std::move(own)),
        [](const nlohmann::json& reply) {
            auto model = reply::modelOrNo<RootModel>(reply);
            scheduleAccountRefresh();
            return model;
        },
        std::move(success), std::move(failure));
}

void CallModuleData::requestMinuteListWithPage(std::int64_t page, std::uint64_t minuteType, StartBlock start,
                                               SuccessBlock<std::optional<DetailedBillModel>> success,
                                               FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setInteger("CurrentPage", page);
    own.setUnsigned("MinuteType", minuteType);
    send<std::optional<DetailedBillModel>>("MinuteList", withCommonKeys(std::move(own)),
                                           reply::modelOrNo<DetailedBillModel>, std::move(success),
                                           std::move(failure));
}

void CallModuleData::requestTaskAdvertListWithPage(std::int64_t page, std::uint64_t state, StartBlock start,
                                                   SuccessBlock<std::optional<DetailedTaskModel>> success,
                                                   FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setInteger("CurrentPage", page);
    own.setUnsigned("State", state);
    send<std::optional<DetailedTaskModel>>("TaskAdvertList", withCommonKeys(std::move(own)),
                                           reply::modelOrNo<DetailedTaskModel>, std::move(success),
                                           std::move(failure));
}

} // namespace vk
