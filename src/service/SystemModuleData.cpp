/*
 * Builds the system commands on BaseModuleData: each wraps one named command and its keys in a
 * fetch or an errand, passing the caller's start, success and failure blocks through unchanged.
 */
#include "service/SystemModuleData.h"

#include "platform/storage/UserDefaults.h"
#include "service/CommandReplies.h"
#include "service/ServiceNames.h"

namespace vk {

BaseModuleData::Fetch SystemModuleData::requestWelcomePic(StartBlock start,
                                                          SuccessBlock<std::optional<WelcomePicModel>> success,
                                                          FailureBlock failure) {
    // The last block is handed each decoded reply; an empty result stores nothing, otherwise the
    // picture's Pic is written to the standard defaults and flushed at once.
    return fetch("WelcomePic", {}, start, std::move(success), std::move(failure),
                 [](const std::optional<WelcomePicModel>& picture) {
                     if (!picture) return;
                     auto defaults = UserDefaults::standard();
                     defaults->setText(defaults_key::welcomePic, picture->Pic);
                     defaults->synchronize();
                 });
}

BaseModuleData::Fetch SystemModuleData::requestCheckUpgradeWithVersion(
    const std::string& version, StartBlock start, SuccessBlock<std::optional<UpdateVersionModel>> success,
    FailureBlock failure) {
    // Version goes out exactly as given; the reply decodes to an optional UpdateVersionModel.
    return fetch("CheckUpgrade", {{"Version", version}}, start, std::move(success), std::move(failure));
}

Errand SystemModuleData::requestFeedbackWithText(const std::string& text, StartBlock start,
                                                 SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    return errand("Feedback", {{"Question", text}}, start, std::move(success), std::move(failure));
}

} // namespace vk
