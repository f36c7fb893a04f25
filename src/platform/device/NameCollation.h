#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device/AddressBookPerson.h"

namespace vk {

// Sorts people by name the way the phone's contacts order them: by the
// index letter of the name's first character (leading marks skipped), "A"
// to "Z" with Han characters by their pinyin reading and Latin names by
// their letter, "#" for anything else after "Z"; within a letter by ICU's
// collation for the locale ("zh_CN": Chinese names in pinyin order). The
// family names of familyNameInitial sort by their family-name reading.
//
// Within a letter, names compare as they are read out: Chinese characters
// by their pinyin without tones, so that Latin and Chinese names interleave
// ("Lee" before 罗, read "luo"); names that read alike then by the locale's
// own order.
//
// A person sorts by the name parts in the given order (family name first:
// family, given, middle), skipping empty ones; without any, by the
// organization, then the card's display name. People without any name come
// last. Equal names keep the order of their record ids.
class NameCollation {
public:
    // Falls back to the root collation when the locale has none.
    explicit NameCollation(const std::string& locale);
    // The one collation of the locale in this process, made on first use
    // (safe on any thread; its const use is thread-safe).
    static std::shared_ptr<const NameCollation> shared(const std::string& locale);
    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

    // The index letter of a character read as a family name otherwise than
    // commonly ('Z' for 曾 and 查, 'X' 解, 'Q' 仇, 'P' 朴, 'N' 能, 'Y' 乐,
    // 'S' 单); 0 for any other character.
    static char familyNameInitial(char32_t character);

    // How many collations this process has made: each reads megabytes of
    // collation data.
    static size_t made();

    // Bytes that compare (as unsigned bytes) in name order.
    std::string sortKey(const AddressBookPerson& person, NameOrder order) const;
    // The same bytes, appended to `key`.
    void appendSortKey(std::string& key, const AddressBookPerson& person, NameOrder order) const;
    // The positions of the people in name order.
    std::vector<size_t> order(const std::vector<AddressBookPerson>& people, NameOrder order) const;
    void sort(std::vector<AddressBookPerson>& people, NameOrder order) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vk
