/*
 * After kAccountRefreshDelay seconds on the main queue, sends AccountInfo without blocks for
 * Errands::keepFollowUp to hold.
 */
#include "service/BaseModuleData.h"

#include "platform/core/Queue.h"
#include "service/Errands.h"
#include "service/UserModuleData.h"

namespace vk {

void BaseModuleData::scheduleAccountRefresh() {
    Queue::main().after(kAccountRefreshDelay, [] { Errands::keepFollowUp(UserModuleData::requestAccountInfo()); });
}

} // namespace vk
