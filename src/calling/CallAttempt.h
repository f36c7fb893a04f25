#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Scope.h"

namespace vk {

// One call-back call as the calling overlay places it, without any view:
// the name shown for the number, the Call and CancelCall commands, the
// "ClickCall" event, the call record, and the state the overlay shows.
//
//   event                        state       effect
//   start(number)                Dialling    ClickCall, Call, one call record
//   Call succeeded               Waiting     told
//   Call failed                  Failed      told
//   redial()                     Dialling    told, ClickCall, Call (no record)
//   hangUp()                     -           CancelCall, not waited for
//   beginClosing()               (closing)   -
//   finish()                     Closed      -
//
// Once closing (beginClosing or finish) replies and taps change nothing.
// Call and CancelCall are the user's errands (Errands): sent and read also
// after the attempt has gone, which then shows nothing of them. Main
// thread.
class CallAttempt : public std::enable_shared_from_this<CallAttempt> {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class State { Dialling, Waiting, Failed, Closed };
    // Told of Waiting, Failed and (on redial) Dialling.
    using StateChanged = std::function<void(State)>;

    static constexpr const char* kStrangerName = "陌生人";
    static constexpr const char* kClickCallEvent = "ClickCall";

    static std::shared_ptr<CallAttempt> make(StateChanged changed);
    CallAttempt(Key, StateChanged changed);

    // Absent or empty gives "陌生人".
    void setName(const std::optional<std::string>& name);
    const std::string& name() const { return name_; }
    const std::string& number() const { return number_; }

    // Keeps the number, names a carrier's service number when no name was
    // given, places the call and writes the call record (before any reply).
    void start(const std::string& number);
    // Records "ClickCall" and sends Call for the number.
    void call(const std::string& number);
    // Back to dialling and Call again; nothing once closing.
    void redial();
    // CancelCall; false (nothing sent) once closing.
    bool hangUp();
    // Closing begins without CancelCall.
    void beginClosing() { closing_ = true; }
    // Closed.
    void finish();

    State state() const { return state_; }
    bool isClosing() const { return closing_; }

private:
    void succeeded();
    void failed();
    void change(State state);

    // Hands out the blocks that read the Call replies.
    Scope scope_;
    StateChanged changed_;
    std::string name_ = kStrangerName;
    std::string number_;
    State state_ = State::Dialling;
    bool closing_ = false;
};

} // namespace vk
