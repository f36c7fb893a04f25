/*
 * Sends the call, gift and list commands through BaseModuleData's errand and fetch. It also builds
 * the number-to-name map that the CallHistory template's after step applies to rows. SendGift
 * passes refreshAccountLater, so a reply with result 1 schedules an AccountInfo refresh; the other
 * commands here have no after step.
 */
#include "service/CallModuleData.h"

#include "service/AppHooks.h"
#include "service/CommandReplies.h"

namespace vk {

std::map<std::string, std::optional<std::string>> CallModuleData::addressBookNames() {
    // The reader is copied out of AppHooks under its lock, so a reinstall during this call does
    // not affect this read.
    const AppHooks::AddressBookReader reader = AppHooks::addressBook();
    // Keys are the phone numbers exactly as the reader returns them. An entry without a name
    // stores an empty optional, which replaces a name stored earlier for the same number.
    std::map<std::string, std::optional<std::string>> names;
    // With no installed reader the map is empty, so no row gets a name.
    if (!reader) return names;
    // Later entries replace earlier ones: the last match wins.
    for (auto& entry : reader()) names[entry.phoneNumber] = std::move(entry.compositeName);
    return names;
}

Errand CallModuleData::requestCallWithPhoneNo(const std::string& phoneNo, StartBlock start,
                                              SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    return errand("Call", {{"PhoneNo", phoneNo}}, start, std::move(success), std::move(failure));
}

Errand CallModuleData::requestCancelCallStart(StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                              FailureBlock failure) {
    // CancelCall sends only the common keys.
    return errand("CancelCall", {}, start, std::move(success), std::move(failure));
}

Errand CallModuleData::requestSendGiftWithPhoneNo(const std::string& phoneNo, std::int64_t minute, StartBlock start,
                                                  SuccessBlock<std::optional<RootModel>> success,
                                                  FailureBlock failure) {
    return errand("SendGift", {{"PhoneNo", phoneNo}, {"Minute", minute}}, start, std::move(success), std::move(failure),
                  refreshAccountLater);
}

BaseModuleData::Fetch CallModuleData::requestMinuteListWithPage(std::int64_t page, std::uint64_t minuteType,
                                                                StartBlock start,
                                                                SuccessBlock<std::optional<DetailedBillModel>> success,
                                                                FailureBlock failure) {
    // The page goes out as a signed integer and the minute type as an unsigned one, both as given.
    return fetch("MinuteList", {{"CurrentPage", page}, {"MinuteType", minuteType}}, start, std::move(success),
                 std::move(failure));
}

BaseModuleData::Fetch CallModuleData::requestTaskAdvertListWithPage(
    std::int64_t page, std::uint64_t state, StartBlock start, SuccessBlock<std::optional<DetailedTaskModel>> success,
    FailureBlock failure) {
    return fetch("TaskAdvertList", {{"CurrentPage", page}, {"State", state}}, start, std::move(success),
                 std::move(failure));
}

} // namespace vk
