#include "service/SystemModuleData.h"

#include "platform/storage/UserDefaults.h"
#include "service/CommandReplies.h"
#include "service/ServiceNames.h"

namespace vk {

void SystemModuleData::requestWelcomePic(StartBlock start, SuccessBlock<std::optional<WelcomePicModel>> success,
                                         FailureBlock failure) {
    command("WelcomePic", {}, start, std::move(success), std::move(failure),
            [](const std::optional<WelcomePicModel>& picture) {
                if (!picture) return;
                auto defaults = UserDefaults::standard();
                defaults->setText(defaults_key::welcomePic, picture->Pic);
                defaults->synchronize();
            });
}

void SystemModuleData::requestCheckUpgradeWithVersion(const std::string& version, StartBlock start,
                                                      SuccessBlock<std::optional<UpdateVersionModel>> success,
                                                      FailureBlock failure) {
    command("CheckUpgrade", {{"Version", version}}, start, std::move(success), std::move(failure));
}

void SystemModuleData::requestFeedbackWithText(const std::string& text, StartBlock start,
                                               SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    command("Feedback", {{"Question", text}}, start, std::move(success), std::move(failure));
}

} // namespace vk
