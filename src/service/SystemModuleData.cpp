#include "service/SystemModuleData.h"

#include "platform/storage/UserDefaults.h"
#include "service/ServiceNames.h"

namespace vk {

void SystemModuleData::requestWelcomePic(StartBlock start, SuccessBlock<std::optional<WelcomePicModel>> success,
                                         FailureBlock failure) {
    run(start);
    send<std::optional<WelcomePicModel>>(
        "WelcomePic", withCommonKeys({}),
        [](const nlohmann::json& reply) {
            auto picture = reply::modelOrNo<WelcomePicModel>(reply);
            if (picture) {
                auto defaults = UserDefaults::standard();
                defaults->setText(defaults_key::welcomePic, picture->Pic);
                defaults->synchronize();
            }
            return picture;
        },
        std::move(success), std::move(failure));
}

void SystemModuleData::requestCheckUpgradeWithVersion(const std::string& version, StartBlock start,
                                                      SuccessBlock<std::optional<UpdateVersionModel>> success,
                                                      FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("Version", version);
    send<std::optional<UpdateVersionModel>>("CheckUpgrade", withCommonKeys(std::move(own)),
                                            reply::modelOrNo<UpdateVersionModel>, std::move(success),
                                            std::move(failure));
}

void SystemModuleData::requestFeedbackWithText(const std::string& text, StartBlock start,
                                               SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("Question", text);
    send<std::optional<RootModel>>("Feedback", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

} // namespace vk
