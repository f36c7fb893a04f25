/*
 * Logs the misuse as an error, then aborts.
 */
#include "platform/core/Misuse.h"

#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace vk {

void misuse(std::string_view what) {
    log::error("misuse: " + std::string(what));
    std::abort();
}

} // namespace vk
