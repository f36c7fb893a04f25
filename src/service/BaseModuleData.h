#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "service/Errand.h"
#include "service/ErrandCommands.h"
#include "service/NetworkHelper.h"
#include "service/RequestParams.h"

namespace vk {

class HttpTask;

// Base of the command classes. Every command method takes, last, a start
// block (run at once, before anything is built), a success block (main
// queue; what it receives is in ReplyShapes.h and on each method) and a
// failure block (main queue; message and code, see NetworkHelper). Each may
// be empty. Commands are sent from the main thread.
//
// Every command method returns the handle of its request, and the caller
// says there who owns it: a fetch goes to the scope of the screen it fills
// (scope().keep(...)), cancelled with the screen; an errand (ErrandCommands.h)
// to the app's errand owner (Errands::keep(...)). A null fetch handle, or an
// errand that was not sent, is a request the network gate refused.
class BaseModuleData {
public:
    using StartBlock = std::function<void()>;
    using FailureBlock = NetworkHelper::Failure;
    template <class T>
    using SuccessBlock = std::function<void(const T&)>;
    // The handle of a fetch.
    using Fetch = std::shared_ptr<HttpTask>;

    // Seconds after a SignIn, SendGift or ViewPic reply with result 1 at
    // which one AccountInfo request refreshes the held user's balances.
    static constexpr double kAccountRefreshDelay = 3;

    // Whether a request may go out; always true.
    bool shouldRequest() const { return true; }

protected:
    // What a command does with its value on the global queue, before the
    // success block gets it (stores it, asks for more).
    template <class T>
    using After = std::function<void(T&)>;

    // A fetch in one call: runs `start`, adds the common keys after the
    // command's own keys, reads a reply with result 1 in the shape that T
    // names (see reply::read), runs `after` on the value and hands it to
    // `success`.
    template <class T>
    static Fetch fetch(FetchCommand command, RequestParams own, const StartBlock& start, SuccessBlock<T> success,
                       FailureBlock failure, std::type_identity_t<After<T>> after = {}) {
        return sendCommand<T>(command.name, std::move(own), {}, start, std::move(success), std::move(failure),
                              std::move(after));
    }

    // An errand, sent as fetch() sends.
    template <class T>
    static Errand errand(ErrandCommand command, RequestParams own, const StartBlock& start, SuccessBlock<T> success,
                         FailureBlock failure, std::type_identity_t<After<T>> after = {}) {
        return {command.name, sendCommand<T>(command.name, std::move(own), {}, start, std::move(success),
                                             std::move(failure), std::move(after))};
    }

    // As errand(), and then `last` is set over the common keys (a key
    // already there keeps its place, a new one comes at the end).
    template <class T>
    static Errand errandEndingWith(ErrandCommand command, RequestParams own, const RequestParams& last,
                                   const StartBlock& start, SuccessBlock<T> success, FailureBlock failure) {
        return {command.name,
                sendCommand<T>(command.name, std::move(own), last, start, std::move(success), std::move(failure), {})};
    }

    // The `after` of SignIn, SendGift and ViewPic: one AccountInfo request
    // refreshes the held user's balances 3 seconds later (see
    // kAccountRefreshDelay); the errand owner keeps it.
    struct RefreshAccountLater {
        template <class T>
        void operator()(const T&) const {
            scheduleAccountRefresh();
        }
    };
    static constexpr RefreshAccountLater refreshAccountLater{};

    // Reads the shape that T names, then runs `after`. Defined in
    // service/CommandReplies.h, which the sources that send commands
    // include (it brings in the JSON reading).
    template <class T>
    static NetworkHelper::Handle<T> reader(After<T> after);

    static void run(const StartBlock& start) {
        if (start) start();
    }

    // As fetch(), but `success` receives what `pick` takes from the value
    // (the first or last element). `params` hold the own and common keys.
    template <class Items, class Element, class Pick>
    static Fetch fetchPicking(FetchCommand command, const RequestParams& params, NetworkHelper::Handle<Items> handle,
                              Pick pick, SuccessBlock<Element> success, FailureBlock failure) {
        NetworkHelper::Success<Items> passOn;
        if (success) {
            passOn = [success = std::move(success), pick = std::move(pick)](const Items& items) {
                success(pick(items));
            };
        }
        return NetworkHelper::requestForModule<Items>(command.name, params, std::move(handle), std::move(passOn),
                                                      std::move(failure));
    }

    // Queues the delayed AccountInfo (any thread; it is sent from the main
    // thread, without blocks, and kept by the errand owner).
    static void scheduleAccountRefresh();

    // Own keys first, then the common keys.
    static RequestParams withCommonKeys(RequestParams own) {
        NetworkHelper::insertUserInfoToDictionary(own);
        return own;
    }

private:
    template <class T>
    static std::shared_ptr<HttpTask> sendCommand(const char* command, RequestParams own, const RequestParams& last,
                                                 const StartBlock& start, SuccessBlock<T> success, FailureBlock failure,
                                                 After<T> after) {
        run(start);
        RequestParams params = withCommonKeys(std::move(own));
        for (const auto& [key, value] : last.entries()) params.set(key, value);
        return NetworkHelper::requestForModule<T>(command, params, reader<T>(std::move(after)), std::move(success),
                                                  std::move(failure));
    }
};

} // namespace vk
