#include "platform/ui/Scope.h"

#include <algorithm>

#include "platform/net/HttpTask.h"

namespace vk {

Scope::~Scope() { cancel(); }

void Scope::bindOwner(std::weak_ptr<const void> owner) {
    owner_ = std::move(owner);
    bound_ = true;
    if (life_) {
        life_->owner = owner_;
        life_->bound = true;
    }
}

Scope::Pass::Pass(const std::weak_ptr<const Life>& alive) {
    const auto life = alive.lock();
    if (!life) return;
    owner_ = life->owner.lock();
    open_ = !life->bound || owner_;
}

Scope::Pass::~Pass() = default;

const std::shared_ptr<Scope::Life>& Scope::life() const {
    if (!life_) life_ = std::make_shared<Life>(Life{owner_, bound_});
    return life_;
}

void Scope::pruneFinished() {
    std::erase_if(requests_, [](const auto& task) { return task->isFinished(); });
    std::erase_if(timers_, [](const auto& timer) { return !timer || !timer->isValid(); });
}

void Scope::send(const std::function<void()>& issue) {
    HttpTask::Collector collect([this](std::shared_ptr<HttpTask> task) { keepRequest(std::move(task)); });
    issue();
}

void Scope::keepRequest(std::shared_ptr<HttpTask> task) {
    if (!task) return;
    pruneFinished();
    requests_.push_back(std::move(task));
}

void Scope::after(double seconds, std::function<void()> block, Timer::Modes modes) {
    keepTimer(Timer::scheduled(seconds, false, [block = guard(std::move(block))](Timer&) { block(); }, modes));
}

void Scope::every(double seconds, std::function<void()> block, Timer::Modes modes) {
    keepTimer(Timer::scheduled(seconds, true, [block = guard(std::move(block))](Timer&) { block(); }, modes));
}

void Scope::keepTimer(std::shared_ptr<Timer> timer) {
    if (!timer) return;
    pruneFinished();
    timers_.emplace_back(std::move(timer));
}

void Scope::observe(const std::string& name, NotificationCenter::Block block, const void* sender) {
    keepObserver(NotificationCenter::defaultCenter().addObserver(name, sender, guard(std::move(block))));
}

void Scope::keepObserver(NotificationCenter::Token token) {
    // A token owns its observer even when it points at nothing.
    observers_.push_back(std::move(token));
}

void Scope::cancel() {
    // Guarded blocks go dead first, so nothing below can reach the owner.
    life_.reset();
    auto requests = std::exchange(requests_, {});
    for (auto& task : requests) task->cancel();
    auto timers = std::exchange(timers_, {});
    timers.clear();
    observers_.clear();
}

size_t Scope::requestCount() const {
    return std::count_if(requests_.begin(), requests_.end(), [](const auto& task) { return !task->isFinished(); });
}

size_t Scope::timerCount() const {
    return std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return timer && timer->isValid(); });
}

} // namespace vk
