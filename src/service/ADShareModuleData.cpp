/*
 * Turns each share, picture-ad and rule command into one request through the base class's fetch or
 * errand. Those run the start block, append the common keys after the keys built here, and read
 * the reply. Errands return an Errand handle for the errand owner, and fetches return a task
 * handle for a screen's scope. Signed position IDs and share types go out as unsigned 32-bit
 * values. ViewPic, and sign wall pages after the first, pass refreshAccountLater, so a reply with
 * result 1 schedules an AccountInfo refresh.
 */
#include "service/ADShareModuleData.h"

#include <utility>

#include "model/DeviceClass.h"
#include "service/CommandReplies.h"

namespace vk {

Errand ADShareModuleData::requestShareURLWithShareType(std::int32_t shareType, StartBlock start,
                                                       SuccessBlock<std::optional<ShareWayModel>> success,
                                                       FailureBlock failure) {
    return errand("ShareURL", {{"ShareType", static_cast<std::uint32_t>(shareType)}}, start, std::move(success),
                  std::move(failure));
}

BaseModuleData::Fetch ADShareModuleData::requestAppAdvertList(StartBlock start,
                                                              SuccessBlock<std::vector<AppModel>> success,
                                                              FailureBlock failure) {
    return fetch("AppAdvertList", {}, start, std::move(success), std::move(failure));
}

Errand ADShareModuleData::requestDownloadAppWithAppID(const std::string& appId, StartBlock start,
                                                      SuccessBlock<std::optional<RootModel>> success,
                                                      FailureBlock failure) {
    return errand("DownloadApp", {{"AppID", appId}}, start, std::move(success), std::move(failure));
}

Errand ADShareModuleData::requestSmsShareWithPhoneNo(const std::string& phoneNo, StartBlock start,
                                                     SuccessBlock<std::optional<RootModel>> success,
                                                     FailureBlock failure) {
    return errand("SmsShare", {{"PhoneNo", phoneNo}}, start, std::move(success), std::move(failure));
}

BaseModuleData::Fetch ADShareModuleData::requestPicAdvertListWithAdvertPosID(
    std::int32_t advertPosId, std::int64_t sn, StartBlock start, SuccessBlock<std::vector<PicAdvertModel>> success,
    FailureBlock failure) {
    // The key order is AdvertPosID, then Sn if any, then Inch; the common keys follow these.
    RequestParams own{{"AdvertPosID", static_cast<std::uint32_t>(advertPosId)}};
    // Only kFirstList (-1) leaves Sn out; 0, 1, 2 and so on are sent as given.
    if (sn != kFirstList) own.setInteger("Sn", sn);
    own.setInteger("Inch", DeviceClass::inch());
    // A later page of the sign wall credits the picture viewed before it:
    // the account is refreshed as after ViewPic.
    if (advertPosId == AdvertPosSignWall && sn > 1)
        return fetch("PicAdvertList", std::move(own), start, std::move(success), std::move(failure),
                     refreshAccountLater);
    // Every other case returns with no after step. On AdvertPosSignWall, sn 2 refreshes the
    // account, while sn 1 or kFirstList does not.
    return fetch("PicAdvertList", std::move(own), start, std::move(success), std::move(failure));
}

Errand ADShareModuleData::requestViewPicWithPicID(std::int64_t picId, StartBlock start,
                                                  SuccessBlock<std::optional<RootModel>> success,
                                                  FailureBlock failure) {
    // refreshAccountLater runs only on a reply read with result 1, before success, so a failed
    // view schedules no refresh.
    return errand("ViewPic", {{"PicID", picId}}, start, std::move(success), std::move(failure), refreshAccountLater);
}

BaseModuleData::Fetch ADShareModuleData::requestRuleWithAdvertPosID(std::int32_t advertPosId, StartBlock start,
                                                                    SuccessBlock<std::optional<RootModel>> success,
                                                                    FailureBlock failure) {
    return fetch("RuleList", {{"AdvertPosID", static_cast<std::uint32_t>(advertPosId)}}, start, std::move(success),
                 std::move(failure));
}

} // namespace vk
