/*
 * Runs one call-back call without any view. start names the number, places Call and writes the
 * call record. The guarded Call replies then move the state through change, which tells the
 * owner's callback. Call and CancelCall go to Errands, so they outlive the attempt, but the reply
 * handlers come from scope_ and do nothing once it has gone. After beginClosing or finish,
 * replies, redial and hangUp change nothing.
 */
#include "calling/CallAttempt.h"

#include <cstdint>
#include <limits>

#include "model/CallHistoryDBHelper.h"
#include "model/CallHistoryModel.h"
#include "model/NumberAttribution.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "service/CallModuleData.h"
#include "service/Errands.h"
#include "text/DateHelpers.h"
#include "wiring/AnalyticsHelper.h"

namespace vk {

namespace {

constexpr const char* kCallTimePattern = "yyyy-MM-dd HH:mm:ss";

// The integer the number's leading decimal digits spell: 0 without any, the
// largest value when they overflow (no service number is that long).
std::int64_t leadingDigitsValue(const std::string& number) {
    std::int64_t value = 0;
    for (char c : number) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        // The check comes before the multiply: value*10+digit passes the maximum exactly when
        // value is above (max-digit)/10, so nothing overflows. "123-4" gives 123, and "+86" gives
        // 0.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::numeric_limits<std::int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::shared_ptr<CallAttempt> CallAttempt::make(StateChanged changed) {
    // The constructor can only be reached with a Key, which only the class can make, so every
    // attempt is owned by a shared_ptr before the scope is bound to it.
    auto attempt = std::make_shared<CallAttempt>(Key{}, std::move(changed));
    attempt->scope_.bindOwner(attempt);
    return attempt;
}

CallAttempt::CallAttempt(Key, StateChanged changed) : changed_(std::move(changed)) {}

void CallAttempt::setName(const std::optional<std::string>& name) {
    name_ = name && !name->empty() ? *name : std::string(kStrangerName);
}

void CallAttempt::start(const std::string& number) {
    number_ = number;
    // Only an unnamed or stranger number is looked up. The answer goes through setName, so an
    // absent or empty answer keeps the stranger name.
    if (name_.empty() || name_ == kStrangerName) setName(NumberAttribution::publicMobile(leadingDigitsValue(number)));

    call(number);

    // The record is written once here and never on redial, before any reply, with type and minutes
    // 0. A failed insert only logs; the call still goes on.
    CallHistoryModel record;
    record.CallNoName = name_;
    record.CallNo = number;
    record.CallTime = DateHelpers::toString(Clock::current().now(), kCallTimePattern);
    record.Type = 0;
    record.Minute = 0;
    if (!CallHistoryDBHelper::sharedCallHistoryDBHelper().insertRecordIntoTableWith(record))
        log::warning("calling overlay: the call record could not be stored");
}

void CallAttempt::call(const std::string& number) {
    AnalyticsHelper::event(kClickCallEvent);
    // The user's errand: a call once placed reaches the service even when the
    // overlay closes at once (the hang-up's CancelCall follows it); only what
    // the reply shows is the attempt's.
    Errands::keep(CallModuleData::requestCallWithPhoneNo(
        number, [] {}, scope_.guard([this](const std::optional<RootModel>&) { succeeded(); }),
        scope_.guard([this](const std::string&, std::int32_t) { failed(); })));
}

void CallAttempt::succeeded() {
    if (closing_) return;
    change(State::Waiting);
}

void CallAttempt::failed() {
    if (closing_) return;
    change(State::Failed);
}

void CallAttempt::redial() {
    if (closing_) return;
    change(State::Dialling);
    call(number_);
}

bool CallAttempt::hangUp() {
    if (closing_) return false;
    Errands::keep(CallModuleData::requestCancelCallStart(nullptr, nullptr, nullptr));
    return true;
}

void CallAttempt::finish() {
    closing_ = true;
    state_ = State::Closed;
}

void CallAttempt::change(State state) {
    state_ = state;
    if (changed_) changed_(state);
}

} // namespace vk
