#pragma once

#include <functional>

#include "service/BaseModuleData.h"

namespace vk {

class ViewController;

// The usual answer of a screen to a fetch that failed: the spinner over
// the screen's view goes and the failure message shows (as
// UIViewHelper::showProgressHudWithFailText shows it); `then` runs after,
// for what the screen does besides. The block belongs to the screen's scope:
// once the screen has gone it does nothing. A screen that answers a failure
// otherwise passes its own block instead.
BaseModuleData::FailureBlock commandFailure(ViewController& screen, std::function<void()> then = {});

// The same for an errand (Errands): the failure message shows over the
// window whatever is in front, also after the screen has gone; only hiding
// the screen's spinner and `then` belong to the screen and are skipped once
// it has gone.
BaseModuleData::FailureBlock errandFailure(ViewController& screen, std::function<void()> then = {});

} // namespace vk
