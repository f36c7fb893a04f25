#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/TimerHandle.h"

namespace vk {

class HttpTask;

// The work an owner (a screen, a view) starts and that must end with it:
// the requests it keeps, its timers and its notification observers. When
// the scope goes (with its owner) or is cancelled, the requests are
// cancelled (their replies are not read), the timers stop and the
// observers are removed; a block the scope guarded does nothing from then
// on. While a guarded block runs, the owner the scope is bound to is kept
// alive, so the block may use the owner through `this`, even when what it
// does lets the last other hold on the owner go.
//
//     scope().keep(ADShareModuleData::requestRuleWithAdvertPosID(
//         AdvertPosShareRule, nullptr, scope().guard([this](const auto& rule) { showRule(rule); }), nullptr));
//     scope().after(3, [this] { hideTip(); });
//     scope().observe(Application::DidBecomeActiveNotification, [this](const Notification&) { refresh(); });
//
// Main thread only, the guarded blocks included. A misuse stops the program
// with a message that names the mend (see misuse()): any use off the main
// thread, and guarding a block, starting a timer or observing while the
// owner cannot be bound yet (a view's or controller's scope used in its
// constructor, before make() has given it an owner to bind).
class Scope {
public:
    Scope() = default;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // The object a guarded block keeps alive while it runs. Controllers and
    // views bind their scope to themselves. An empty `owner` (weak_from_this()
    // in a constructor) leaves the scope waiting for its owner: guarded
    // blocks, timers and observers are a misuse until a later bindOwner.
    void bindOwner(std::weak_ptr<const void> owner);
    bool awaitsOwner() const { return awaitingOwner_; }

    // `block`, run only while the scope lives and has not been cancelled.
    template <class Block>
    auto guard(Block block) const {
        checkGuarding("guard a block");
        // Callable with exactly the arguments `block` takes, so a guarded
        // block converts to the one std::function it fits.
        return [alive = std::weak_ptr<const Life>(life()), block = std::move(block)](auto&&... args)
                   requires std::invocable<const Block&, decltype(args)...>
        {
            const Pass pass(alive);
            if (pass) block(std::forward<decltype(args)>(args)...);
        };
    }

    // `block` while the scope lives and has not been cancelled, else
    // `otherwise`: for work that outlives its owner (a user's errand), whose
    // answer the owner takes while it is there and something longer-lived
    // takes once it has gone.
    template <class Block, class Otherwise>
    auto guardOr(Block block, Otherwise otherwise) const {
        checkGuarding("guard a block");
        return [alive = std::weak_ptr<const Life>(life()), block = std::move(block),
                otherwise = std::move(otherwise)](auto&&... args)
                   requires std::invocable<const Block&, decltype(args)...> &&
                            std::invocable<const Otherwise&, decltype(args)...>
        {
            {
                const Pass pass(alive);
                if (pass) {
                    block(std::forward<decltype(args)>(args)...);
                    return;
                }
            }
            otherwise(std::forward<decltype(args)>(args)...);
        };
    }

    // Keeps a request the owner sent (a command's handle): it is cancelled
    // when the scope goes. A null request (one refused before it was sent)
    // is let be.
    void keep(std::shared_ptr<HttpTask> request);

    // The one form of timer: runs `block` once after `seconds` on the main
    // run loop, unless the scope goes first. Common-mode timers fire while
    // a scroll view is dragged, default-mode ones wait until it stops.
    void after(double seconds, std::function<void()> block, Timer::Modes modes = Timer::Modes::Common);
    // Runs `block` every `seconds` until the scope goes. An owner that stops
    // or restarts a timer itself holds it in a TimerHandle member instead,
    // with a block from guard().
    void every(double seconds, std::function<void()> block, Timer::Modes modes = Timer::Modes::Common);
    // Keeps a timer made elsewhere: it stops when the scope goes.
    void keepTimer(std::shared_ptr<Timer> timer);

    // Hears `name` (from `sender`, or from anyone) until the scope goes.
    void observe(const std::string& name, NotificationCenter::Block block, const void* sender = nullptr);
    // Keeps an observer token made elsewhere.
    void keepObserver(NotificationCenter::Token token);

    // Cancels the requests, stops the timers, removes the observers; blocks
    // guarded before do nothing. The scope can be used again afterwards.
    void cancel();

    // What the scope holds now (finished requests and fired timers are let
    // go as new work comes).
    size_t requestCount() const;
    size_t timerCount() const;

private:
    struct Life {
        std::weak_ptr<const void> owner;
        bool bound = false;
    };
    // Held while a guarded block runs: open while the scope lives and its
    // owner (when bound) does, and then keeps the owner. Out of line, so
    // that each guarded block compiles to a call rather than to its own
    // copy of the checks.
    class Pass {
    public:
        explicit Pass(const std::weak_ptr<const Life>& alive);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return open_; }

    private:
        std::shared_ptr<const void> owner_;
        bool open_ = false;
    };
    const std::shared_ptr<Life>& life() const;
    void pruneFinished();
    // Stops the program when the scope is used off the main thread.
    static void checkThread(const char* use);
    // As checkThread, and also while the owner is awaited.
    void checkGuarding(const char* use) const;

    mutable std::shared_ptr<Life> life_;
    std::weak_ptr<const void> owner_;
    bool bound_ = false;
    bool awaitingOwner_ = false;
    std::vector<std::shared_ptr<HttpTask>> requests_;
    std::vector<TimerHandle> timers_;
    std::vector<NotificationCenter::Token> observers_;
};

} // namespace vk
