#include "platform/device/AddressBookStore.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/device/NameCollation.h"
#include "platform/device/VCard.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {

const char* const notAuthorizedText = "没有访问通讯录的权限";
const char* const noSuchPersonText = "不存在该联系人";
const char* const cannotReadText = "通讯录无法读取";
const char* const cannotSaveText = "通讯录无法保存";
const char* const requestFailedText = "无法请求通讯录权限";

std::mutex configurationMutex;
AddressBookConfiguration currentConfiguration;

// Guards the file and the record-id counter.
std::mutex bookMutex;
std::int64_t nextRecordId = 1;

std::filesystem::path bookFile(const AddressBookConfiguration& configuration) {
    return configuration.file.empty() ? AppPaths::current().addressBookFile() : configuration.file;
}

// Reads the book (bookMutex held). Cards without a usable record id get one,
// and the file is written back at once so that every view sees the same ids.
std::optional<std::vector<AddressBookPerson>> loadBook(const std::filesystem::path& file, NameOrder format) {
    std::error_code code;
    if (!std::filesystem::exists(file, code) && !code) return std::vector<AddressBookPerson>();
    std::optional<std::string> content = readFile(file);
    if (!content) {
        log::error("address book: cannot read " + file.string());
        return std::nullopt;
    }
    std::vector<AddressBookPerson> people = VCard::parse(*content);
    std::unordered_set<std::int64_t> seen;
    seen.reserve(people.size());
    bool assigned = false;
    for (auto& person : people) {
        if (person.recordId > 0 && seen.insert(person.recordId).second) {
            nextRecordId = std::max(nextRecordId, person.recordId + 1);
        } else {
            person.recordId = 0;
        }
    }
    for (auto& person : people) {
        if (person.recordId != 0) continue;
        person.recordId = nextRecordId++;
        assigned = true;
    }
    if (assigned && !writeFileAtomically(file, VCard::write(people, format)))
        log::warning("address book: cannot store the new record ids in " + file.string());
    return people;
}

auto findPerson(std::vector<AddressBookPerson>& people, std::int64_t recordId) {
    return std::find_if(people.begin(), people.end(), [&](const auto& p) { return p.recordId == recordId; });
}

} // namespace

std::optional<AddressBookAuthorization> addressBookAuthorizationFromText(std::string_view text) {
    if (text == "notDetermined") return AddressBookAuthorization::NotDetermined;
    if (text == "restricted") return AddressBookAuthorization::Restricted;
    if (text == "denied") return AddressBookAuthorization::Denied;
    if (text == "authorized") return AddressBookAuthorization::Authorized;
    return std::nullopt;
}

void AddressBookStore::configure(AddressBookConfiguration configuration) {
    std::lock_guard lock(configurationMutex);
    currentConfiguration = std::move(configuration);
}

AddressBookConfiguration AddressBookStore::configuration() {
    std::lock_guard lock(configurationMutex);
    return currentConfiguration;
}

void AddressBookStore::resetConfiguration() { configure({}); }

AddressBookAuthorization AddressBookStore::authorizationStatus() {
    std::lock_guard lock(configurationMutex);
    return currentConfiguration.authorization;
}

void AddressBookStore::requestAccess(AccessCompletion completion) {
    // The user answers the prompt on the main thread.
    Queue::main().async([completion = std::move(completion)] {
        bool granted = false;
        std::optional<std::string> error;
        {
            std::lock_guard lock(configurationMutex);
            AddressBookAuthorization& status = currentConfiguration.authorization;
            if (status == AddressBookAuthorization::NotDetermined) {
                switch (currentConfiguration.accessAnswer) {
                case AddressBookConfiguration::Answer::Grant: status = AddressBookAuthorization::Authorized; break;
                case AddressBookConfiguration::Answer::Deny: status = AddressBookAuthorization::Denied; break;
                case AddressBookConfiguration::Answer::Fail: error = requestFailedText; break;
                }
            }
            granted = status == AddressBookAuthorization::Authorized;
        }
        log::info(std::string("address book: access ") + (granted ? "granted" : error ? "request failed" : "refused"));
        if (completion) completion(granted, std::move(error));
    });
}

std::shared_ptr<AddressBookStore> AddressBookStore::open(std::string* error) {
    AddressBookConfiguration configuration = AddressBookStore::configuration();
    std::shared_ptr<AddressBookStore> store(new AddressBookStore());
    store->file_ = bookFile(configuration);
    store->sortOrdering_ = configuration.sortOrdering;
    store->compositeNameFormat_ = configuration.compositeNameFormat;
    store->collationLocale_ = configuration.collationLocale;
    if (configuration.authorization != AddressBookAuthorization::Authorized) return store;

    std::lock_guard lock(bookMutex);
    auto people = loadBook(store->file_, store->compositeNameFormat_);
    if (!people) {
        if (error) *error = cannotReadText;
        return nullptr;
    }
    store->people_ = std::move(*people);
    return store;
}

bool AddressBookStore::authorized() const {
    return authorizationStatus() == AddressBookAuthorization::Authorized;
}

std::string AddressBookStore::compositeName(const AddressBookPerson& person) const {
    return person.compositeName(compositeNameFormat_);
}

std::vector<const AddressBookPerson*> AddressBookStore::peopleSortedByName() const {
    // One collator per locale for the whole process; its const use is
    // thread-safe.
    static std::mutex collationMutex;
    static std::vector<std::pair<std::string, std::shared_ptr<NameCollation>>> collations;
    std::shared_ptr<NameCollation> collation;
    {
        std::lock_guard lock(collationMutex);
        for (auto& [locale, made] : collations)
            if (locale == collationLocale_) collation = made;
        if (!collation) {
            collation = std::make_shared<NameCollation>(collationLocale_);
            collations.emplace_back(collationLocale_, collation);
        }
    }
    std::vector<const AddressBookPerson*> sorted;
    sorted.reserve(people_.size());
    for (size_t i : collation->order(people_, sortOrdering_)) sorted.push_back(&people_[i]);
    return sorted;
}

std::optional<AddressBookPerson> AddressBookStore::person(std::int64_t recordId) const {
    for (const auto& p : people_)
        if (p.recordId == recordId) return p;
    return std::nullopt;
}

std::optional<std::string> AddressBookStore::addPerson(AddressBookPerson& person) {
    if (!authorized()) return notAuthorizedText;
    {
        std::lock_guard lock(bookMutex);
        person.recordId = nextRecordId++;
    }
    people_.push_back(person);
    changes_.push_back({Change::Kind::Add, person, 0});
    return std::nullopt;
}

std::optional<std::string> AddressBookStore::updatePerson(const AddressBookPerson& person) {
    if (!authorized()) return notAuthorizedText;
    auto found = findPerson(people_, person.recordId);
    if (found == people_.end()) return noSuchPersonText;
    *found = person;
    changes_.push_back({Change::Kind::Update, person, 0});
    return std::nullopt;
}

std::optional<std::string> AddressBookStore::removePerson(std::int64_t recordId) {
    if (!authorized()) return notAuthorizedText;
    auto found = findPerson(people_, recordId);
    if (found == people_.end()) return noSuchPersonText;
    people_.erase(found);
    changes_.push_back({Change::Kind::Remove, {}, recordId});
    return std::nullopt;
}

void AddressBookStore::apply(std::vector<AddressBookPerson>& people, const Change& change) {
    std::int64_t id = change.kind == Change::Kind::Remove ? change.recordId : change.person.recordId;
    auto found = findPerson(people, id);
    switch (change.kind) {
    case Change::Kind::Add:
        if (found != people.end()) *found = change.person;
        else people.push_back(change.person);
        break;
    case Change::Kind::Update:
        // Another view may have removed the person meanwhile.
        if (found != people.end()) *found = change.person;
        break;
    case Change::Kind::Remove:
        if (found != people.end()) people.erase(found);
        break;
    }
}

std::optional<std::string> AddressBookStore::save() {
    if (!authorized()) return notAuthorizedText;
    if (changes_.empty()) return std::nullopt;
    std::lock_guard lock(bookMutex);
    auto people = loadBook(file_, compositeNameFormat_);
    if (!people) return cannotReadText;
    for (const auto& change : changes_) apply(*people, change);
    std::error_code why;
    if (!writeFileAtomically(file_, VCard::write(*people, compositeNameFormat_), &why)) {
        log::error("address book: cannot save " + file_.string() + ": " + why.message());
        return cannotSaveText;
    }
    log::info("address book: saved " + std::to_string(people->size()) + " people");
    people_ = std::move(*people);
    changes_.clear();
    return std::nullopt;
}

std::optional<std::string> AddressBookStore::revert() {
    changes_.clear();
    people_.clear();
    if (!authorized()) return std::nullopt;
    std::lock_guard lock(bookMutex);
    auto people = loadBook(file_, compositeNameFormat_);
    if (!people) return cannotReadText;
    people_ = std::move(*people);
    return std::nullopt;
}

} // namespace vk
