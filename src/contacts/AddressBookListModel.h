#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/ABDataManager.h"
#include "contacts/ABGroupSlice.h"

namespace vk {

class ContactSearchIndex;

// What the contact list shows, apart from how: the groups of the address
// book, and the search state that switches between them and the matches of
// a search text.
//
// The groups come whole (setGroups) or, from a reading off the main thread,
// in slices (startLoading, appendSlice, finishLoading) that each add a
// bounded number of models. Searching needs the whole list: a text typed
// while it loads is searched once it is there. A search can run in steps,
// its matching off the main thread (beginSearch, matches, applySearch).
class AddressBookListModel {
public:
    static constexpr const char* kPlaceholderFormat = "搜索 | %ld位联系人";

    // New groups end any search.
    void setGroups(std::vector<ABGroup> groups);

    // Empties the list and ends any search; the slices follow.
    void startLoading();
    // Adds the slice's models after those there.
    void appendSlice(ABGroupSlice slice);
    // The list is whole; the index of its models, made off the main thread
    // (nullptr: made here). What to search now when a text was typed while
    // the list loaded.
    struct Search;
    std::optional<Search> finishLoading(std::shared_ptr<const ContactSearchIndex> index);
    bool isLoading() const { return loading_; }

    const std::vector<ABGroup>& groups() const { return groups_; }

    // The models of all groups (a person with two numbers counts twice).
    std::size_t personCount() const { return personCount_; }
    // "搜索 | N位联系人" with personCount.
    std::string placeholder() const;

    // One change of the search text, searched at once. Trimmed of white
    // space at both ends: empty shows the groups again; otherwise the
    // candidates are the last matches when the text extends the last search
    // text and matches the same fields (numbers and names, or names only) as
    // it, else every model of every group, and the models whose number
    // contains the text (when it is an integer) or whose name contains it
    // without regard to case become the matches.
    void search(std::string_view text);

    // The same in steps. beginSearch takes the change: nothing is left to do
    // when it is answered at once (an empty text shows the groups; a list
    // still loading keeps the text for later); else the matching to do,
    // which matches() does on any thread and applySearch() shows, unless a
    // later text came meanwhile (false then, and nothing changes).
    struct Search {
        std::string text;  // trimmed
        std::shared_ptr<const ContactSearchIndex> index;
        std::shared_ptr<const std::vector<std::uint32_t>> candidates;  // nullptr: all
    };
    std::optional<Search> beginSearch(std::string_view text);
    static std::vector<std::uint32_t> matches(const Search& search);
    bool applySearch(const Search& search, std::vector<std::uint32_t> matches);

    // True while the groups are shown, false while the matches are.
    bool isNeedGroup() const { return !oldSearchText_.has_value(); }
    // The trimmed text of the search the matches belong to; none while the
    // groups are shown.
    const std::optional<std::string>& oldSearchText() const { return oldSearchText_; }
    std::size_t searchResultCount() const { return results_ ? results_->size() : 0; }
    // A copy of the matches, in order.
    std::vector<ABPersonModel> searchResults() const;

    // The model at a row: of the group `section` while grouped, of the
    // matches (section 0) while searching. nullptr when out of range.
    const ABPersonModel* modelAt(int section, int row) const;

    // The index letters "A" to "Z".
    static const std::vector<std::string>& sectionIndexTitles();
    // The section a touch on an index letter shows: the first group with that
    // key; for a letter without a group, the first group of the nearest later
    // letter, else of the nearest earlier one; -1 when there is no lettered
    // group at all.
    int sectionForIndexLetter(std::string_view letter) const;

private:
    const ABPersonModel* modelAtPosition(std::uint32_t position) const;

    std::vector<ABGroup> groups_;
    std::size_t personCount_ = 0;
    bool loading_ = false;
    std::shared_ptr<const ContactSearchIndex> index_;
    // The latest trimmed text asked for (empty: none).
    std::string typed_;
    std::optional<std::string> oldSearchText_;
    std::shared_ptr<const std::vector<std::uint32_t>> results_;  // positions in the list
};

} // namespace vk
