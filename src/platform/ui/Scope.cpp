/*
 * Ties requests, timers and notification observers to an owner on the main thread and ends them
 * all together. Blocks handed to timers and observers are guarded against a shared Life record
 * holding a weak pointer to the owner; a Pass made when such a block runs checks that record, so a
 * block whose scope was cancelled or whose owner has gone is shut out. bindOwner must come before
 * any guarded work, and every use outside the main thread is reported as misuse.
 */
#include "platform/ui/Scope.h"

#include <algorithm>

#include "platform/core/Misuse.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpTask.h"

namespace vk {

namespace {

// Whether the pointer was never given an object (as weak_from_this() in a
// constructor), rather than given one that has gone since.
bool pointsAtNothing(const std::weak_ptr<const void>& owner) {
    // Two weak pointers are equivalent under owner_before only when they share a control block; an
    // empty one shares none, so this holds only for a pointer never given an object.
    const std::weak_ptr<const void> none;
    return !owner.owner_before(none) && !none.owner_before(owner);
}

} // namespace

Scope::~Scope() {
    checkThread("end with its owner");
    cancel();
}

void Scope::checkThread(const char* use) {
    if (RunLoop::main().isMainThread()) return;
    misuse(std::string("a Scope was asked to ") + use +
           " off the main thread. A scope, its blocks and its owner belong to the main thread: "
           "hand the work over with Queue::main().async first.");
}

void Scope::checkGuarding(const char* use) const {
    checkThread(use);
    if (!awaitingOwner_) return;
    misuse(std::string("a Scope was asked to ") + use +
           " before its owner was bound (the owner is still in its constructor, so the block would never run). "
           "Do it once the object is made: in viewDidLoad, in a setup method called after make(), or when the "
           "view is added.");
}

void Scope::bindOwner(std::weak_ptr<const void> owner) {
    checkThread("bind its owner");
    // An owner taken during its constructor is empty, so the scope waits, and checkGuarding
    // refuses timers and observers until a real owner is bound.
    awaitingOwner_ = pointsAtNothing(owner);
    if (awaitingOwner_) return;
    owner_ = std::move(owner);
    bound_ = true;
    // A Life made before binding is updated so blocks already guarded see the owner too.
    if (life_) {
        life_->owner = owner_;
        life_->bound = true;
    }
}

Scope::Pass::Pass(const std::weak_ptr<const Life>& alive) {
    if (!RunLoop::main().isMainThread()) {
        misuse("a block guarded by a Scope was run off the main thread. Its owner belongs to the main thread: "
               "call the block through Queue::main().async.");
    }
    // Once cancel() has reset the Life, the lock fails and the pass stays shut.
    const auto life = alive.lock();
    if (!life) return;
    owner_ = life->owner.lock();
    // Open when no owner was ever bound, or when the owner still exists; owner_ then holds it
    // alive while the block runs.
    open_ = !life->bound || owner_;
}

Scope::Pass::~Pass() = default;

const std::shared_ptr<Scope::Life>& Scope::life() const {
    // Made on first need from the owner bound so far; cancel() drops it, and the next use makes a
    // fresh one.
    if (!life_) life_ = std::make_shared<Life>(Life{owner_, bound_});
    return life_;
}

void Scope::pruneFinished() {
    // Keeps the lists from growing with finished requests and timers that are no longer valid; run
    // before each addition.
    std::erase_if(requests_, [](const auto& task) { return task->isFinished(); });
    std::erase_if(timers_, [](const auto& timer) { return !timer || !timer->isValid(); });
}

void Scope::keep(std::shared_ptr<HttpTask> request) {
    checkThread("keep a request");
    if (!request) return;
    pruneFinished();
    requests_.push_back(std::move(request));
}

void Scope::after(double seconds, std::function<void()> block, Timer::Modes modes) {
    checkGuarding("start a timer");
    keepTimer(Timer::scheduled(seconds, false, [block = guard(std::move(block))](Timer&) { block(); }, modes));
}

void Scope::every(double seconds, std::function<void()> block, Timer::Modes modes) {
    checkGuarding("start a timer");
    keepTimer(Timer::scheduled(seconds, true, [block = guard(std::move(block))](Timer&) { block(); }, modes));
}

void Scope::keepTimer(std::shared_ptr<Timer> timer) {
    checkThread("keep a timer");
    if (!timer) return;
    pruneFinished();
    timers_.emplace_back(std::move(timer));
}

void Scope::observe(const std::string& name, NotificationCenter::Block block, const void* sender) {
    checkGuarding("observe a notification");
    keepObserver(NotificationCenter::defaultCenter().addObserver(name, sender, guard(std::move(block))));
}

void Scope::keepObserver(NotificationCenter::Token token) {
    checkThread("keep an observer");
    // A token owns its observer even when it points at nothing.
    observers_.push_back(std::move(token));
}

void Scope::cancel() {
    checkThread("cancel its work");
    // Guarded blocks go dead first, so nothing below can reach the owner.
    life_.reset();
    // The member list is emptied before the tasks are told to cancel, and the tasks are cancelled
    // from the local copy.
    auto requests = std::exchange(requests_, {});
    for (auto& task : requests) task->cancel();
    auto timers = std::exchange(timers_, {});
    timers.clear();
    observers_.clear();
}

size_t Scope::requestCount() const {
    checkThread("count its requests");
    // Finished requests can still be held until the next prune, so only unfinished ones are
    // counted.
    return std::count_if(requests_.begin(), requests_.end(), [](const auto& task) { return !task->isFinished(); });
}

size_t Scope::timerCount() const {
    checkThread("count its timers");
    return std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return timer && timer->isValid(); });
}

} // namespace vk
