#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/ABDataManager.h"

namespace vk {

// What the contact list shows, apart from how: the groups of the address
// book, and the search state that switches between them and the matches of
// a search text.
class AddressBookListModel {
public:
    static constexpr const char* kPlaceholderFormat = "搜索 | %ld位联系人";

    // New groups end any search.
    void setGroups(std::vector<ABGroup> groups);
    const std::vector<ABGroup>& groups() const { return groups_; }

    // The models of all groups (a person with two numbers counts twice).
    std::size_t personCount() const { return personCount_; }
    // "搜索 | N位联系人" with personCount.
    std::string placeholder() const;

    // One change of the search text. Trimmed of white space at both ends:
    // empty shows the groups again; otherwise the candidates are the last
    // matches when the text extends the last search text and matches the
    // same fields (numbers and names, or names only) as it, else every model
    // of every group, and the models whose number contains the text (when
    // it is an integer) or whose name contains it without regard to case
    // become the matches.
    void search(std::string_view text);

    // True while the groups are shown, false while the matches are.
    bool isNeedGroup() const { return !oldSearchText_.has_value(); }
    // The trimmed text of the search the matches belong to; none while the
    // groups are shown.
    const std::optional<std::string>& oldSearchText() const { return oldSearchText_; }
    const std::vector<ABPersonModel>& searchResults() const { return results_; }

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
    std::vector<ABGroup> groups_;
    std::size_t personCount_ = 0;
    std::optional<std::string> oldSearchText_;
    std::vector<ABPersonModel> results_;
};

} // namespace vk
