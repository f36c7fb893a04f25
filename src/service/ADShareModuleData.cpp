#include "service/ADShareModuleData.h"

#include <utility>

#include "common/BaseHelper.h"

namespace vk {

void ADShareModuleData::requestShareURLWithShareType(std::int32_t shareType, StartBlock start,
                                                     SuccessBlock<std::optional<ShareWayModel>> success,
                                                     FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setUnsigned("ShareType", static_cast<std::uint32_t>(shareType));
    send<std::optional<ShareWayModel>>("ShareURL", withCommonKeys(std::move(own)), reply::modelOrNo<ShareWayModel>,
                                       std::move(success), std::move(failure));
}

void ADShareModuleData::requestAppAdvertList(StartBlock start, SuccessBlock<std::vector<AppModel>> success,
                                             FailureBlock failure) {
    run(start);
    send<std::vector<AppModel>>("AppAdvertList", withCommonKeys({}), reply::rows<AppModel>, std::move(success),
                                std::move(failure));
}

void ADShareModuleData::requestDownloadAppWithAppID(const std::string& appId, StartBlock start,
                                                    SuccessBlock<std::optional<RootModel>> success,
                                                    FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("AppID", appId);
    send<std::optional<RootModel>>("DownloadApp", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

void ADShareModuleData::requestSmsShareWithPhoneNo(const std::string& phoneNo, StartBlock start,
                                                   SuccessBlock<std::optional<RootModel>> success,
                                                   FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("PhoneNo", phoneNo);
    send<std::optional<RootModel>>("SmsShare", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

void ADShareModuleData::requestPicAdvertListWithAdvertPosID(std::int32_t advertPosId, std::int64_t sn,
                                                            StartBlock start,
                                                            SuccessBlock<std::vector<PicAdvertModel>> success,
                                                            FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setUnsigned("AdvertPosID", static_cast<std::uint32_t>(advertPosId));
    if (sn != kFirstList) own.setInteger("Sn", sn);
    own.setInteger("Inch", BaseHelper::inch());
    send<std::vector<PicAdvertModel>>("PicAdvertList", withCommonKeys(std::move(own)), reply::rows<PicAdvertModel>,
                                      std::move(success), std::move(failure));
}

void ADShareModuleData::requestViewPicWithPicID(std::int64_t picId, StartBlock start,
                                                SuccessBlock<std::optional<RootModel>> success,
                                                FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setInteger("PicID", picId);
    send<std::optional<RootModel>>(
        "ViewPic", withCommonKeys(std::move(own)),
        [](const nlohmann::json& reply) {
            auto model = reply::modelOrNo<RootModel>(reply);
            scheduleAccountRefresh();
            return model;
        },
        std::move(success), std::move(failure));
}

void ADShareModuleData::requestRuleWithAdvertPosID(std::int32_t advertPosId, StartBlock start,
                                                   SuccessBlock<std::optional<RootModel>> success,
                                                   FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setUnsigned("AdvertPosID", static_cast<std::uint32_t>(advertPosId));
    send<std::optional<RootModel>>("RuleList", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

} // namespace vk
