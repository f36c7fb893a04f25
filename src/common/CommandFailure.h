#pragma once

#include <functional>

#include "service/BaseModuleData.h"

namespace vk {

class ViewController;

// The usual answer of a screen to a command that failed: the spinner over
// the screen's view goes and the failure message shows (as
// UIViewHelper::showProgressHudWithFailText shows it); `then` runs after,
// for what the screen does besides. The block belongs to the screen's scope:
// once the screen has gone it does nothing. A screen that answers a failure
// otherwise passes its own block instead.
BaseModuleData::FailureBlock commandFailure(ViewController& screen, std::function<void()> then = {});

} // namespace vk
