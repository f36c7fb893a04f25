#include "contacts/AddressBookListModel.h"

#include "common/BaseHelper.h"
#include "common/StringHelpers.h"

namespace vk {

void AddressBookListModel::setGroups(std::vector<ABGroup> groups) {
    groups_ = std::move(groups);
    personCount_ = 0;
    for (const auto& group : groups_) personCount_ += group.people.size();
    oldSearchText_.reset();
    results_.clear();
}

std::string AddressBookListModel::placeholder() const {
    return "搜索 | " + std::to_string(personCount_) + "位联系人";
}

void AddressBookListModel::search(std::string_view text) {
    std::string trimmed = StringHelpers::trimWithSpaceWithtext(text);
    if (trimmed.empty()) {
        oldSearchText_.reset();
        results_.clear();
        return;
    }
    std::vector<ABPersonModel> found;
    auto take = [&found](const std::vector<ABPersonModel>& matches) { found = matches; };
    // A number-like text matches numbers as well as names, any other text
    // names only.
    auto matchesNumbers = [](const std::string& searched) { return BaseHelper::isPureNumandCharacters(searched); };
    if (oldSearchText_ && trimmed.starts_with(*oldSearchText_) &&
        matchesNumbers(trimmed) == matchesNumbers(*oldSearchText_)) {
        // Whatever matches the longer text in the same fields matches its
        // beginning too.
        ABDataManager::searchPersonWithArrayOfPersonMode(results_, trimmed, take);
    } else {
        std::vector<ABPersonModel> all;
        all.reserve(personCount_);
        for (const auto& group : groups_) all.insert(all.end(), group.people.begin(), group.people.end());
        ABDataManager::searchPersonWithArrayOfPersonMode(all, trimmed, take);
    }
    results_ = std::move(found);
    oldSearchText_ = std::move(trimmed);
}

const ABPersonModel* AddressBookListModel::modelAt(int section, int row) const {
    if (section < 0 || row < 0) return nullptr;
    if (!isNeedGroup()) {
        if (section != 0 || static_cast<std::size_t>(row) >= results_.size()) return nullptr;
        return &results_[static_cast<std::size_t>(row)];
    }
    if (static_cast<std::size_t>(section) >= groups_.size()) return nullptr;
    const auto& people = groups_[static_cast<std::size_t>(section)].people;
    if (static_cast<std::size_t>(row) >= people.size()) return nullptr;
    return &people[static_cast<std::size_t>(row)];
}

const std::vector<std::string>& AddressBookListModel::sectionIndexTitles() {
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> letters;
        for (char c = 'A'; c <= 'Z'; ++c) letters.emplace_back(1, c);
        return letters;
    }();
    return titles;
}

int AddressBookListModel::sectionForIndexLetter(std::string_view letter) const {
    // The nearest letter after the touched one, else the nearest before it.
    int later = -1;
    int earlier = -1;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        const std::string& key = groups_[i].key;
        if (key == letter) return static_cast<int>(i);
        if (key == "#") continue;
        if (key > letter) {
            if (later < 0 || key < groups_[static_cast<std::size_t>(later)].key) later = static_cast<int>(i);
        } else if (earlier < 0 || key > groups_[static_cast<std::size_t>(earlier)].key) {
            earlier = static_cast<int>(i);
        }
    }
    return later >= 0 ? later : earlier;
}

} // namespace vk
