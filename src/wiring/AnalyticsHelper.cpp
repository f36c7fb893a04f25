/*
 * Forwards each named event unchanged to the shared analytics client.
 */
#include "wiring/AnalyticsHelper.h"

#include "platform/clients/AnalyticsClient.h"

namespace vk {

void AnalyticsHelper::event(const std::string& name) { AnalyticsClient::shared().event(name); }

} // namespace vk
