#pragma once

#include <cstddef>
#include <memory>

#include "service/Errand.h"

namespace vk {

class HttpTask;

// The app's one errand owner: what the user asked the service to do belongs
// here, not to the screen that asked. A screen hands an errand's handle
// over where it sends it:
//
//     Errands::keep(PayModuleData::requestMoneyPay(productId, nullptr, answer, errandFailure(*this)));
//
// The owner never cancels what it keeps, so the request is sent even when
// its screen has gone before it left, and its reply is read. The reply's
// blocks decide what shows: the part that shows over the window (a result
// alert, a message, the account read again) is not guarded, the part that
// updates the screen's views comes from the screen's scope().guard and is
// skipped once the screen has gone. Main thread.
class Errands {
public:
    static void keep(Errand errand);
    // A fetch sent for an errand (the account read again after a recharge
    // or a credit; the sign wall's next picture, which credits the one
    // tapped): it is the errand's, not any screen's.
    static void keepFollowUp(std::shared_ptr<HttpTask> request);

    // The errands and follow-ups not yet answered.
    static size_t underWay();

    // Tests: cancels what is under way, as a fresh process starts.
    static void resetForTesting();
};

} // namespace vk
