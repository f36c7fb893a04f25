#include "contacts/ABDataManager.h"

#include <algorithm>
#include <mutex>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "common/BaseHelper.h"
#include "common/StringHelpers.h"
#include "contacts/PinyinInitialOfCharacter.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/NameCollation.h"

namespace vk {

namespace {

// Marks removed from a name before its initial is taken (spaces stay).
constexpr char32_t kNameMarks[] = {
    U'[', U']', U'{', U'}', U'（', U'#', U'%', U'-', U'*', U'+', U'=', U'_', U'）', U'\\',
    U'|', U'~', U'(', U'＜', U'＞', U'$', U'^', U'&', U')', U'。', U'，', U',', U'.',
};

bool isNameMark(char32_t c) { return std::find(std::begin(kNameMarks), std::end(kNameMarks), c) != std::end(kNameMarks); }

// The next code point of UTF-8 text at `i` (advancing it); U+FFFD for a
// broken sequence.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    UChar32 c = 0;
    int32_t index = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), c);
    i = static_cast<std::size_t>(index);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// The text with every letter in lower case (one character to one), into
// `out`.
void lowerCaseInto(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++i;
            continue;
        }
        // U+3000 to U+9FFF (kana, CJK ideographs) have no case: copied as they are.
        if (byte >= 0xE3 && byte <= 0xE9 && i + 2 < text.size()) {
            out.append(text.data() + i, 3);
            i += 3;
            continue;
        }
        const UChar32 lower = u_tolower(static_cast<UChar32>(nextCodePoint(text, i)));
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, lower);
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
}

// Whether the name contains `part`, a lower-case ASCII text, with the
// name's ASCII letters compared in lower case. Exact for names without the
// two characters whose lower case is ASCII (U+0130 and U+212A).
bool containsAsciiFolded(std::string_view name, std::string_view part) {
    if (part.empty() || name.size() < part.size()) return false;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    const std::size_t last = name.size() - part.size();
    for (std::size_t i = 0; i <= last; ++i) {
        std::size_t k = 0;
        while (k < part.size() && fold(name[i + k]) == part[k]) ++k;
        if (k == part.size()) return true;
    }
    return false;
}

bool foldsToAscii(std::string_view name) {
    return name.find("\xC4\xB0") != std::string_view::npos || name.find("\xE2\x84\xAA") != std::string_view::npos;
}

// Whether no character of the text has a case (digits, CJK ideographs). A
// text without case occurs in a lower-cased name exactly where it occurs in
// the name, since lower-casing maps only cased characters, to cased ones.
bool isCaseless(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<UChar32>(nextCodePoint(text, i));
        if (u_hasBinaryProperty(c, UCHAR_CASED)) return false;
    }
    return true;
}

// Whether `part` occurs in `text` (false when either is empty), as
// StringHelpers::contains, inlined for the short texts of a search that
// runs over every contact at each keystroke.
bool containsShort(std::string_view text, std::string_view part) {
    if (part.empty() || text.size() < part.size()) return false;
    const char first = part.front();
    const std::size_t last = text.size() - part.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (text[i] == first && std::equal(part.begin() + 1, part.end(), text.begin() + static_cast<std::ptrdiff_t>(i) + 1))
            return true;
    }
    return false;
}

} // namespace

struct ABDataManager::Shared {
    std::mutex mutex;
    // The view of the book of the last authorisation check; nullptr, with
    // the reason, when the book could not be read.
    std::shared_ptr<AddressBookStore> addressBooks;
    std::string openError;
};

ABDataManager::ABDataManager() : shared_(std::make_shared<Shared>()) {}

ABDataManager::~ABDataManager() = default;

void ABDataManager::CheckAddressBookAuthorization(std::function<void(bool granted)> block) {
    // A view opened without access is empty: the view is taken once the
    // answer is known.
    // Weak: the access answer may come after the manager has gone; the view is then not kept.
    auto takeView = [weak = std::weak_ptr<Shared>(shared_)] {
        std::string error;
        auto book = AddressBookStore::open(&error);
        if (!book) log::warning("contacts: " + error);
        if (auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            shared->addressBooks = std::move(book);
            shared->openError = std::move(error);
        }
    };
    if (AddressBookStore::authorizationStatus() == AddressBookAuthorization::Authorized) {
        takeView();
        if (block) block(true);
        return;
    }
    AddressBookStore::requestAccess(
        [takeView, block = std::move(block)](bool granted, const std::optional<std::string>& error) {
            // A request that failed is refused access: the caller hears of it.
            if (error) log::warning("contacts: the access request failed");
            takeView();
            if (block) block(granted && !error);
        });
}

void ABDataManager::withAccess(
    std::function<void(const std::shared_ptr<AddressBookStore>& book, const std::string& openError)> work,
    Failure failure) {
    // Weak, as above: a manager that has gone leaves the work to open the store itself.
    CheckAddressBookAuthorization(
        [weak = std::weak_ptr<Shared>(shared_), work = std::move(work), failure = std::move(failure)](bool granted) {
            if (!granted) {
                if (failure) failure(std::string(kNoAccessText));
                return;
            }
            std::shared_ptr<AddressBookStore> book;
            std::string openError;
            if (auto shared = weak.lock()) {
                std::lock_guard lock(shared->mutex);
                book = shared->addressBooks;
                openError = shared->openError;
            } else {
                book = AddressBookStore::open(&openError);
            }
            work(book, openError);
        });
}

std::string ABDataManager::groupKey(const std::optional<std::string>& compositeName) {
    if (!compositeName) return "#";
    std::string_view name = *compositeName;
    std::size_t i = 0;
    char32_t first = 0;
    while (i < name.size()) {
        char32_t c = nextCodePoint(name, i);
        if (!isNameMark(c)) {
            first = c;
            break;
        }
    }
    if (first == 0) return "#";
    // The first UTF-16 code unit: a lead surrogate beyond the BMP.
    const char16_t unit = first > 0xFFFF ? static_cast<char16_t>(0xD800 + ((first - 0x10000) >> 10))
                                         : static_cast<char16_t>(first);
    const auto initial = static_cast<unsigned char>(PinyinInitialOfCharacter(unit));
    const unsigned char upper = initial & 0xDF;
    if (upper < 'A' || upper > 'Z') return "#";
    // These characters have no case, so "the name begins with it" is the
    // first character being it.
    if (const char family = NameCollation::familyNameInitial(first)) return std::string(1, family);
    return std::string(1, static_cast<char>(upper));
}

std::vector<ABGroup> ABDataManager::groupPeople(std::vector<ABPersonModel> models) {
    std::vector<std::string> keys;
    keys.reserve(models.size());
    for (const auto& model : models) keys.push_back(groupKey(model.compositeName));
    return groupByKeys(std::move(models), keys);
}

void ABDataManager::readAddBookList(std::function<void(const std::vector<ABGroup>&)> success, Failure failure) {
    withAccess(
        [success = std::move(success)](const std::shared_ptr<AddressBookStore>& book, const std::string&) {
            std::vector<ABGroup> groups;
            if (book) groups = readGroups(*book);
            if (success) success(groups);
        },
        std::move(failure));
}

std::vector<ABGroup> ABDataManager::readGroups(const AddressBookStore& book) {
    // In name order each person is a jump through the book, which a large
    // book pays for in memory stalls. So everything that reads a person
    // (the model with its numbers, the group key) is done in the book's own
    // order, and name order only moves finished models into their groups,
    // with the models a few places ahead asked for early.
    const std::vector<AddressBookPerson>& people = book.people();
    std::vector<ABPersonModel> models;  // of each person, in book order
    models.reserve(people.size());
    std::vector<std::string> keys;  // of each person
    keys.reserve(people.size());
    for (const AddressBookPerson& person : people) {
        ABPersonModel& model = models.emplace_back(ABPersonModel::initWithRecord(person, book));
        keys.push_back(groupKey(model.compositeName));
        if (!model.phone.empty()) model.phoneNumber = StringHelpers::cleanedPhoneNumber(model.phone.back().phoneNumber);
    }

    // Runs of people with the same key in name order, each a group (a key
    // can recur), made at its final size: one model per number.
    const std::vector<const AddressBookPerson*> sorted = book.peopleSortedByName();
    std::vector<std::size_t> order;
    order.reserve(sorted.size());
    std::vector<ABGroup> groups;
    std::vector<std::size_t> sizes;
    for (const AddressBookPerson* person : sorted) {
        const auto i = static_cast<std::size_t>(person - people.data());
        order.push_back(i);
        if (groups.empty() || groups.back().key != keys[i]) {
            groups.emplace_back().key = std::move(keys[i]);
            sizes.push_back(0);
        }
        sizes.back() += std::max<std::size_t>(1, models[i].phone.size());
    }
    for (std::size_t g = 0; g < groups.size(); ++g) groups[g].people.reserve(sizes[g]);

    constexpr std::size_t kAhead = 8;
    std::size_t g = 0;
    for (std::size_t j = 0; j < order.size(); ++j) {
        if (j + kAhead < order.size()) prefetchForRead(&models[order[j + kAhead]], sizeof(ABPersonModel));
        while (groups[g].people.size() == sizes[g]) ++g;
        std::vector<ABPersonModel>& members = groups[g].people;
        ABPersonModel& model = models[order[j]];
        // Each number but the last gets a copy with all the person's fields.
        for (std::size_t k = 0; k + 1 < model.phone.size(); ++k) {
            ABPersonModel& each = members.emplace_back(model);
            each.phoneNumber = StringHelpers::cleanedPhoneNumber(model.phone[k].phoneNumber);
        }
        members.push_back(std::move(model));
    }
    return groups;
}

std::vector<ABGroup> ABDataManager::groupByKeys(std::vector<ABPersonModel> models, const std::vector<std::string>& keys) {
    // Runs of equal keys, each a group; a key can recur.
    std::vector<ABGroup> groups;
    std::size_t start = 0;
    while (start < models.size()) {
        std::size_t end = start + 1;
        while (end < models.size() && keys[end] == keys[start]) ++end;
        ABGroup& group = groups.emplace_back();
        group.key = keys[start];
        group.people.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) group.people.push_back(std::move(models[i]));
        start = end;
    }
    return groups;
}

void ABDataManager::changeAndSave(AddressBookStore& book, Status<> change, const Done& success,
                                  const Failure& failure) {
    Status<> done = std::move(change);
    if (done) done = book.save();
    if (!done) {
        if (failure) failure(done.error().message);
        return;
    }
    if (success) success();
}

void ABDataManager::addPersonWithPersonModel(const ABPersonModel& model, Done success, Failure failure) {
    withAccess(
        [record = ABPersonModel::recordWithPersonModel(model), success = std::move(success),
         failure](const std::shared_ptr<AddressBookStore>& book, const std::string& openError) mutable {
            if (!book) {
                if (failure) failure(openError);
                return;
            }
            changeAndSave(*book, book->addPerson(record), success, failure);
        },
        failure);
}

void ABDataManager::deletePersonWithPersonModelID(std::int64_t personModelID, Done success, Failure failure) {
    withAccess(
        [personModelID, success = std::move(success), failure](const std::shared_ptr<AddressBookStore>& book,
                                                                const std::string& openError) {
            if (!book) {
                if (failure) failure(openError);
                return;
            }
            if (!book->person(personModelID)) {
                if (failure) failure(std::string(kNoSuchPersonText));
                return;
            }
            changeAndSave(*book, book->removePerson(personModelID), success, failure);
        },
        failure);
}

void ABDataManager::modifyPersonWithPersonModel(const ABPersonModel& model, Done success, Failure failure) {
    withAccess(
        [model, success = std::move(success), failure](const std::shared_ptr<AddressBookStore>& book,
                                                        const std::string& openError) {
            if (!book) {
                if (failure) failure(openError);
                return;
            }
            std::optional<AddressBookPerson> person = book->person(model.personModelID);
            if (!person) {
                if (failure) failure(std::string(kNoSuchPersonText));
                return;
            }
            person->firstName = model.firstName;
            person->lastName = model.lastName;
            static const char* const labels[] = {phone_label::iphone, phone_label::home};
            person->phones.clear();
            for (std::size_t i = 0; i < model.phone.size(); ++i)
                person->phones.push_back({i < std::size(labels) ? labels[i] : "", model.phone[i].phoneNumber});
            changeAndSave(*book, book->updatePerson(*person), success, failure);
        },
        failure);
}

void ABDataManager::searchPersonWithArrayOfPersonMode(
    const std::vector<ABPersonModel>& models, std::string_view searchText,
    const std::function<void(const std::vector<ABPersonModel>&)>& success) {
    std::vector<ABPersonModel> matches;
    const bool digits = BaseHelper::isPureNumandCharacters(std::string(searchText));
    const bool caseless = isCaseless(searchText);
    std::string text;
    lowerCaseInto(searchText, text);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    std::string name;
    if (!text.empty()) {
        for (const auto& model : models) {
            bool found = digits && model.phoneNumber && containsShort(*model.phoneNumber, searchText);
            if (!found && model.compositeName) {
                if (caseless) {
                    found = containsShort(*model.compositeName, text);
                } else if (ascii && !foldsToAscii(*model.compositeName)) {
                    found = containsAsciiFolded(*model.compositeName, text);
                } else {
                    lowerCaseInto(*model.compositeName, name);
                    found = containsShort(name, text);
                }
            }
            if (found) matches.push_back(model);
        }
    }
    if (success) success(matches);
}

bool ABDataManager::searchResult(std::string_view name, std::string_view text) {
    const icu::UnicodeString whole = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    const icu::UnicodeString prefix = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (whole.length() < prefix.length()) return false;
    return whole.caseCompare(0, prefix.length(), prefix, U_FOLD_CASE_DEFAULT) == 0;
}

std::vector<CallModuleData::AddressBookEntry> ABDataManager::namedNumbersNow() {
    std::vector<CallModuleData::AddressBookEntry> entries;
    ABDataManager manager;
    // With access granted the reading answers at once, on this thread; an
    // answer that has to wait for the user is not waited for.
    manager.readAddBookList(
        [&entries](const std::vector<ABGroup>& groups) {
            for (const auto& group : groups) {
                for (const auto& person : group.people) {
                    if (person.phoneNumber) entries.push_back({*person.phoneNumber, person.compositeName});
                }
            }
        },
        nullptr);
    return entries;
}

} // namespace vk
