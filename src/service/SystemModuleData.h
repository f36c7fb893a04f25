#pragma once

#include <optional>
#include <string>

#include "model/RootModel.h"
#include "model/UpdateVersionModel.h"
#include "model/WelcomePicModel.h"
#include "service/BaseModuleData.h"

namespace vk {

// Launch picture, upgrade check and feedback.
class SystemModuleData : public BaseModuleData {
public:
    // WelcomePic (shape B). A reply that makes a picture stores its `Pic`
    // under the user default "WelcomePic" before the success block runs.
    static Fetch requestWelcomePic(StartBlock start, SuccessBlock<std::optional<WelcomePicModel>> success,
                                   FailureBlock failure);
    // CheckUpgrade with Version (shape B); result 1 offers an upgrade.
    static Fetch requestCheckUpgradeWithVersion(const std::string& version, StartBlock start,
                                                SuccessBlock<std::optional<UpdateVersionModel>> success,
                                                FailureBlock failure);
    // Feedback with Question (shape B).
    static Errand requestFeedbackWithText(const std::string& text, StartBlock start,
                                          SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
};

} // namespace vk
