#include "service/Errands.h"

#include "platform/ui/Scope.h"

namespace vk {

namespace {

// Bound to no owner and never cancelled but by the tests; it lives as long
// as the process (an errand may still be answered at exit).
Scope& held() {
    static auto* scope = new Scope();
    return *scope;
}

} // namespace

void Errands::keep(Errand errand) { held().keep(std::move(errand.request_)); }

void Errands::keepFollowUp(std::shared_ptr<HttpTask> request) { held().keep(std::move(request)); }

size_t Errands::underWay() { return held().requestCount(); }

void Errands::resetForTesting() { held().cancel(); }

} // namespace vk
