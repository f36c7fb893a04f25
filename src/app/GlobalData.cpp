#include "app/GlobalData.h"

namespace vk {

GlobalData& GlobalData::sharedGlobalData() {
    // Made once, thread-safely, and kept for the whole run.
    static GlobalData* shared = new GlobalData();
    return *shared;
}

} // namespace vk
