/*
 * Holds the contact list's groups and the search over them. Groups arrive whole through setGroups,
 * or in slices between startLoading and finishLoading. Either path ends with a ContactSearchIndex
 * that maps flat positions to a group and a row. A search text is trimmed, remembered in typed_
 * and matched against that index, and the matched positions are kept in results_.
 */
#include "contacts/AddressBookListModel.h"

#include <iterator>

#include "common/StringHelpers.h"
#include "contacts/ContactQuery.h"
#include "contacts/ContactSearchIndex.h"

namespace vk {

void AddressBookListModel::setGroups(std::vector<ABGroup> groups) {
    // startLoading clears the count and the search state first, so personCount_ is summed from
    // zero and any search ends.
    startLoading();
    groups_ = std::move(groups);
    for (const auto& group : groups_) personCount_ += group.people.size();
    loading_ = false;
    index_ = ContactSearchIndex::make(groups_);
}

void AddressBookListModel::startLoading() {
    groups_.clear();
    personCount_ = 0;
    loading_ = true;
    index_.reset();
    typed_.clear();
    oldSearchText_.reset();
    results_.reset();
}

void AddressBookListModel::appendSlice(ABGroupSlice slice) {
    auto group = slice.groups.begin();
    // The slice's first group is appended to the last group only when the slice says it continues
    // and a last group exists. Otherwise every group of the slice becomes a new section.
    if (slice.continuesGroup && group != slice.groups.end() && !groups_.empty()) {
        // The reading made room for the whole group in its first part.
        auto& people = groups_.back().people;
        personCount_ += group->people.size();
        people.insert(people.end(), std::make_move_iterator(group->people.begin()),
                      std::make_move_iterator(group->people.end()));
        ++group;
    }
    for (; group != slice.groups.end(); ++group) {
        personCount_ += group->people.size();
        groups_.push_back(std::move(*group));
    }
}

std::optional<AddressBookListModel::Search> AddressBookListModel::finishLoading(
    std::shared_ptr<const ContactSearchIndex> index) {
    loading_ = false;
    // A null index means none was built off the main thread, so one is built here from the
    // finished groups.
    index_ = index ? std::move(index) : ContactSearchIndex::make(groups_);
    if (typed_.empty()) return std::nullopt;
    return beginSearch(typed_);
}

std::string AddressBookListModel::placeholder() const {
    return "搜索 | " + std::to_string(personCount_) + "位联系人";
}

void AddressBookListModel::search(std::string_view text) {
    if (auto pending = beginSearch(text)) applySearch(*pending, matches(*pending));
}

std::optional<AddressBookListModel::Search> AddressBookListModel::beginSearch(std::string_view text) {
    std::string trimmed = StringHelpers::trimWithSpaceWithtext(text);
    // typed_ is set before the loading check so that finishLoading can search a text typed while
    // the list loaded.
    typed_ = trimmed;
    if (trimmed.empty()) {
        oldSearchText_.reset();
        results_.reset();
        return std::nullopt;
    }
    if (loading_ || !index_) return std::nullopt;
    Search search{std::move(trimmed), index_, nullptr};
    // A number-like text matches numbers as well as names, any other text
    // names only. Whatever matches the longer text in the same fields
    // matches its beginning too.
    const ContactQuery now(search.text);
    // For example, after "li" matched 40 models, "lin" is matched only against those 40, because
    // ContactQuery gives both texts the same fields.
    if (oldSearchText_ && search.text.starts_with(*oldSearchText_) &&
        now.searchesNumbers() == ContactQuery(*oldSearchText_).searchesNumbers())
        search.candidates = results_;
    return search;
}

std::vector<std::uint32_t> AddressBookListModel::matches(const Search& search) {
    if (!search.index) return {};
    return search.index->match(ContactQuery(search.text), search.candidates.get());
}

bool AddressBookListModel::applySearch(const Search& search, std::vector<std::uint32_t> matches) {
    // A different text means a later search came meanwhile. A different index means the list was
    // reloaded and the positions no longer refer to it. Either way the matches are dropped.
    if (search.text != typed_ || search.index != index_) return false;
    results_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(matches));
    oldSearchText_ = search.text;
    return true;
}

std::vector<ABPersonModel> AddressBookListModel::searchResults() const {
    std::vector<ABPersonModel> models;
    if (!results_) return models;
    models.reserve(results_->size());
    for (std::uint32_t position : *results_)
        if (const ABPersonModel* model = modelAtPosition(position)) models.push_back(*model);
    return models;
}

const ABPersonModel* AddressBookListModel::modelAtPosition(std::uint32_t position) const {
    // The index maps the position to a group and a row; the checks give nullptr when that place
    // lies outside the current groups.
    if (!index_ || position >= index_->size()) return nullptr;
    const auto [group, row] = index_->place(position);
    if (group >= groups_.size() || row >= groups_[group].people.size()) return nullptr;
    return &groups_[group].people[row];
}

const ABPersonModel* AddressBookListModel::modelAt(int section, int row) const {
    if (section < 0 || row < 0) return nullptr;
    if (!isNeedGroup()) {
        // While searching there is one section, and its rows are the matches in order. results_ is
        // non-null here because row is below searchResultCount().
        if (section != 0 || static_cast<std::size_t>(row) >= searchResultCount()) return nullptr;
        return modelAtPosition((*results_)[static_cast<std::size_t>(row)]);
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
        // Keys compare as strings, and "#" was skipped, so it is never chosen. Only a strictly
        // closer key replaces the current pick, so a recurring key keeps its first group. For
        // example, groups "B", "D" and "#" give "D" for the letter "C", and also "D" (the nearest
        // earlier) for "E".
        if (key > letter) {
            if (later < 0 || key < groups_[static_cast<std::size_t>(later)].key) later = static_cast<int>(i);
        } else if (earlier < 0 || key > groups_[static_cast<std::size_t>(earlier)].key) {
            earlier = static_cast<int>(i);
        }
    }
    return later >= 0 ? later : earlier;
}

} // namespace vk
