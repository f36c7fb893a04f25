#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "service/NetworkHelper.h"
#include "service/RequestParams.h"

namespace vk {

// Base of the command classes. Every command method takes, last, a start
// block (run at once, before anything is built), a success block (main
// queue; what it receives is in ReplyShapes.h and on each method) and a
// failure block (main queue; message and code, see NetworkHelper). Each may
// be empty. Commands are sent from the main thread.
class BaseModuleData {
public:
    using StartBlock = std::function<void()>;
    using FailureBlock = NetworkHelper::Failure;
    template <class T>
    using SuccessBlock = std::function<void(const T&)>;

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

    // A command in one call: runs `start`, adds the common keys after the
    // command's own keys, reads a reply with result 1 in the shape that T
    // names (see reply::read), runs `after` on the value and hands it to
    // `success`.
    template <class T>
    static void command(const std::string& name, RequestParams own, const StartBlock& start,
                        SuccessBlock<T> success, FailureBlock failure, std::type_identity_t<After<T>> after = {}) {
        commandEndingWith<T>(name, std::move(own), {}, start, std::move(success), std::move(failure),
                             std::move(after));
    }

    // As command(), and then `last` is set over the common keys (a key
    // already there keeps its place, a new one comes at the end).
    template <class T>
    static void commandEndingWith(const std::string& name, RequestParams own, const RequestParams& last,
                                  const StartBlock& start, SuccessBlock<T> success, FailureBlock failure,
                                  std::type_identity_t<After<T>> after = {}) {
        run(start);
        RequestParams params = withCommonKeys(std::move(own));
        for (const auto& [key, value] : last.entries()) params.set(key, value);
        send<T>(name, params, reader<T>(std::move(after)), std::move(success), std::move(failure));
    }

    // The `after` of SignIn, SendGift and ViewPic: one AccountInfo request
    // refreshes the held user's balances 3 seconds later (see
    // kAccountRefreshDelay).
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

    // Posts `command` with `params` (own and common keys already in) and
    // hands the handle's whole value to `success`.
    template <class Items>
    static void send(const std::string& command, const RequestParams& params, NetworkHelper::Handle<Items> handle,
                     SuccessBlock<Items> success, FailureBlock failure) {
        NetworkHelper::requestForModule<Items>(command, params, std::move(handle), std::move(success),
                                               std::move(failure));
    }

    // As send(), but `success` receives what `pick` takes from the value
    // (the first or last element).
    template <class Items, class Element, class Pick>
    static void sendPicking(const std::string& command, const RequestParams& params,
                            NetworkHelper::Handle<Items> handle, Pick pick, SuccessBlock<Element> success,
                            FailureBlock failure) {
        NetworkHelper::Success<Items> passOn;
        if (success) {
            passOn = [success = std::move(success), pick = std::move(pick)](const Items& items) {
                success(pick(items));
            };
        }
        NetworkHelper::requestForModule<Items>(command, params, std::move(handle), std::move(passOn),
                                               std::move(failure));
    }

    // Queues the delayed AccountInfo (any thread; it is sent from the main
    // thread, without blocks).
    static void scheduleAccountRefresh();

    // Own keys first, then the common keys.
    static RequestParams withCommonKeys(RequestParams own) {
        NetworkHelper::insertUserInfoToDictionary(own);
        return own;
    }
};

} // namespace vk
