#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AppModel.h"
#include "model/PicAdvertModel.h"
#include "model/RootModel.h"
#include "model/ShareWayModel.h"
#include "service/BaseModuleData.h"

namespace vk {

// Where a picture ad or a rule text is shown (AdvertPosID).
enum AdvertPos : std::int32_t {
    AdvertPosDialBanner = 1,
    AdvertPosCallingView = 2,
    AdvertPosEarnGrid = 3,
    AdvertPosShake = 4,
    AdvertPosSignIn = 5,
    AdvertPosSignWall = 6,
    AdvertPosWithdrawRule = 10,
    AdvertPosShareRule = 11,
    AdvertPosInviteCodeHelp = 12,
    AdvertPosMallRule = 13,
};

// Sharing, picture ads and rule texts.
class ADShareModuleData : public BaseModuleData {
public:
    // PicAdvertList's Sn meaning "the first list of the position": no Sn is sent.
    static constexpr std::int64_t kFirstList = -1;

    // ShareURL with ShareType (1 WeChat friend, 2 QQ friend, 4 WeChat
    // moments, 5 Qzone, 7 SMS), shape B.
    static Errand requestShareURLWithShareType(std::int32_t shareType, StartBlock start,
                                               SuccessBlock<std::optional<ShareWayModel>> success,
                                               FailureBlock failure);
    // AppAdvertList (shape C).
    static Fetch requestAppAdvertList(StartBlock start, SuccessBlock<std::vector<AppModel>> success,
                                      FailureBlock failure);
    // DownloadApp with AppID (shape B).
    static Errand requestDownloadAppWithAppID(const std::string& appId, StartBlock start,
                                              SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // SmsShare with PhoneNo (shape B).
    static Errand requestSmsShareWithPhoneNo(const std::string& phoneNo, StartBlock start,
                                             SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // PicAdvertList with AdvertPosID, Sn (left out for kFirstList) and Inch,
    // the screen class of the phone (shape C). A sign wall page after the
    // first credits the picture shown before it: its reply with result 1
    // also asks for AccountInfo 3 seconds later, as ViewPic's does.
    static Fetch requestPicAdvertListWithAdvertPosID(std::int32_t advertPosId, std::int64_t sn, StartBlock start,
                                                     SuccessBlock<std::vector<PicAdvertModel>> success,
                                                     FailureBlock failure);
    // ViewPic with PicID (shape B); result 1 also asks for AccountInfo
    // 3 seconds later.
    static Errand requestViewPicWithPicID(std::int64_t picId, StartBlock start,
                                          SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // RuleList with AdvertPosID (shape B); the model's tip is the rule text.
    static Fetch requestRuleWithAdvertPosID(std::int32_t advertPosId, StartBlock start,
                                            SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
};

} // namespace vk
