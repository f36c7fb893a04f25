#include "contacts/ABDataManager.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "common/BaseHelper.h"
#include "common/StringHelpers.h"
#include "contacts/ContactQuery.h"
#include "contacts/PinyinInitialOfCharacter.h"
#include "platform/core/Log.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/NameCollation.h"
#include "platform/device/NameSortKeys.h"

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

} // namespace

ABDataManager::ABDataManager() = default;

ABDataManager::~ABDataManager() = default;

void ABDataManager::CheckAddressBookAuthorization(std::function<void(bool granted)> block) {
    if (AddressBookStore::authorizationStatus() == AddressBookAuthorization::Authorized) {
        if (block) block(true);
        return;
    }
    AddressBookStore::requestAccess(
        [block = std::move(block)](bool granted, const std::optional<std::string>& error) {
            // A request that failed is refused access: the caller hears of it.
            if (error) log::warning("contacts: the access request failed");
            if (block) block(granted && !error);
        });
}

void ABDataManager::withAccess(
    std::function<void(const std::shared_ptr<AddressBookStore>& book, const std::string& openError)> work,
    Failure failure) {
    // The view of the book is taken once access is granted: one taken before
    // would be empty. A manager that has gone meanwhile leaves the work its
    // own view.
    CheckAddressBookAuthorization([work = std::move(work), failure = std::move(failure)](bool granted) {
        if (!granted) {
            if (failure) failure(std::string(kNoAccessText));
            return;
        }
        std::string openError;
        std::shared_ptr<AddressBookStore> book = AddressBookStore::open(&openError);
        if (!book) log::warning("contacts: " + openError);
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
    CheckAddressBookAuthorization([success = std::move(success), failure = std::move(failure)](bool granted) {
        if (!granted) {
            if (failure) failure(std::string(kNoAccessText));
            return;
        }
        auto groups = readGroupsNow();
        if (!groups) log::warning("contacts: " + groups.error().message);
        if (success) success(groups.valueOr({}));
    });
}

namespace {

// The people of the book in the user's name order: the places (in the
// book's order) of a view's people, gone through once for their sort keys,
// each also handed to `look` in the book's order.
std::vector<std::size_t> nameOrder(const AddressBookStore& book, const std::function<void(AddressBookPerson&&)>& look) {
    const AddressBookConfiguration configuration = AddressBookStore::configuration();
    NameSortKeys sortKeys;
    std::size_t read = 0;
    // The collation (megabytes of data) is made only once there is a second
    // person to order; the first waits for it.
    std::shared_ptr<const NameCollation> collation;
    std::optional<AddressBookPerson> first;
    book.forEachRead([&](AddressBookPerson&& person) {
        if (read++ == 0) {
            first = person;
        } else {
            if (!collation) {
                collation = NameCollation::shared(configuration.collationLocale);
                sortKeys.add(*collation, *first, configuration.sortOrdering);
                first.reset();
            }
            sortKeys.add(*collation, person, configuration.sortOrdering);
        }
        look(std::move(person));
    });
    if (collation) return sortKeys.order();
    std::vector<std::size_t> alone(read);
    for (std::size_t i = 0; i < read; ++i) alone[i] = i;
    return alone;
}

} // namespace

Result<std::vector<std::size_t>> ABDataManager::readInNameOrder(const std::function<void(AddressBookPerson&&)>& keep) {
    std::string error;
    auto book = AddressBookStore::open(&error);
    if (!book) return vk::Failure{error};
    return nameOrder(*book, keep);
}

Result<std::vector<ABGroup>> ABDataManager::readGroupsNow() {
    // The book is gone through twice, one person at a time: first for each
    // person's place in name order, group and number of models, then to make
    // the models right into their places in groups made at their final
    // size. Only the book's text, the sort keys (freed before the models are
    // made) and the models are ever held.
    std::string error;
    auto book = AddressBookStore::open(&error);
    if (!book) return vk::Failure{error};
    std::vector<char> keys;                // the group key of each person, in the book's order
    std::vector<std::uint32_t> counts;     // the models of each person: one per number, at least one
    const NameOrder format = book->compositeNameFormat();
    const std::vector<std::size_t> order = nameOrder(*book, [&](AddressBookPerson&& person) {
        std::string name = person.compositeName(format);
        keys.push_back(groupKey(name.empty() ? std::nullopt : std::optional<std::string>(std::move(name))).front());
        counts.push_back(static_cast<std::uint32_t>(std::max<std::size_t>(1, person.phones.size())));
    });

    // Runs of equal keys in name order, each a group; where each person's
    // models go.
    struct Place {
        std::uint32_t group = 0;
        std::uint32_t row = 0;
    };
    std::vector<Place> places(order.size());
    std::vector<ABGroup> groups;
    for (std::size_t at : order) {
        if (groups.empty() || groups.back().key.front() != keys[at]) groups.emplace_back().key = std::string(1, keys[at]);
        auto& people = groups.back().people;
        places[at] = {static_cast<std::uint32_t>(groups.size() - 1), static_cast<std::uint32_t>(people.size())};
        people.resize(people.size() + counts[at]);
    }
    std::vector<char>().swap(keys);
    std::vector<std::uint32_t>().swap(counts);

    std::size_t at = 0;
    book->forEachRead([&](AddressBookPerson&& person) {
        const Place place = places[at++];
        ABPersonModel model = ABPersonModel::initWithRecord(std::move(person), format);
        ABPersonModel* slot = &groups[place.group].people[place.row];
        // Each number but the last gets a copy; the models of one person
        // share its numbers, picture and rarer names.
        for (std::size_t k = 0; k + 1 < model.phone.size(); ++k) {
            *slot = model;
            slot->phoneNumber = StringHelpers::cleanedPhoneNumber(model.phone[k].phoneNumber);
            ++slot;
        }
        if (!model.phone.empty()) model.phoneNumber = StringHelpers::cleanedPhoneNumber(model.phone.back().phoneNumber);
        *slot = std::move(model);
    });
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
    const ContactQuery query(searchText);
    for (const auto& model : models) {
        if (query.matches(model.compositeName, model.phoneNumber)) matches.push_back(model);
    }
    if (success) success(matches);
}

bool ABDataManager::searchResult(std::string_view name, std::string_view text) {
    const icu::UnicodeString whole = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    const icu::UnicodeString prefix = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (whole.length() < prefix.length()) return false;
    return whole.caseCompare(0, prefix.length(), prefix, U_FOLD_CASE_DEFAULT) == 0;
}

std::vector<std::int64_t> ABDataManager::personIDsWithFirstName(const std::string& firstName) {
    std::vector<std::int64_t> ids;
    auto read = AddressBookStore::readEach([&](AddressBookPerson&& person) {
        if (person.firstName == firstName) ids.push_back(person.recordId);
    });
    if (!read) log::warning("contacts: " + read.error().message);
    return ids;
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
