#include "service/BaseModuleData.h"

#include "platform/core/Queue.h"
#include "service/UserModuleData.h"

namespace vk {

void BaseModuleData::scheduleAccountRefresh() {
    Queue::main().after(kAccountRefreshDelay, [] { UserModuleData::requestAccountInfo(); });
}

} // namespace vk
