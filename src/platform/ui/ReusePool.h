#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vk {

// Spare cells of a list by reuse identifier, and the factories that make a
// cell when an identifier has none to spare. `Cell` is a view with
// reuseIdentifier() and prepareForReuse().
template <class Cell>
class ReusePool {
public:
    using Factory = std::function<std::shared_ptr<Cell>()>;
    static constexpr std::size_t kLimit = 64;  // spare cells kept per identifier

    void registerFactory(const std::string& identifier, Factory factory) {
        factories_[identifier] = std::move(factory);
    }

    // A spare cell made ready for reuse; else a new one from the factory
    // (`made` tells which); nullptr when there is neither.
    std::shared_ptr<Cell> take(const std::string& identifier, bool& made) {
        made = false;
        auto& spare = spare_[identifier];
        if (!spare.empty()) {
            auto cell = spare.back();
            spare.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto it = factories_.find(identifier);
        if (it == factories_.end() || !it->second) return nullptr;
        made = true;
        return it->second();
    }

    // Takes the cell off screen and keeps it when it has an identifier and
    // the identifier's spares are not full.
    void put(const std::shared_ptr<Cell>& cell) {
        cell->removeFromSuperview();
        if (cell->reuseIdentifier().empty()) return;
        auto& spare = spare_[cell->reuseIdentifier()];
        if (spare.size() < kLimit) spare.push_back(cell);
    }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> spare_;
};

} // namespace vk
