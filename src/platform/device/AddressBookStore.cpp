#include "platform/device/AddressBookStore.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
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
const char* const tooLargeFormat = "通讯录文件过大（%s，最多读取 %s），未读取";

// A temporary file of a save this old is no save in progress.
constexpr std::chrono::seconds kStaleTemporaryAge{60};

std::mutex configurationMutex;
AddressBookConfiguration currentConfiguration;

// Guards the file and the record-id counter.
std::mutex bookMutex;
std::int64_t nextRecordId = 1;

std::filesystem::path bookFile(const AddressBookConfiguration& configuration) {
    return configuration.file.empty() ? AppPaths::current().addressBookFile() : configuration.file;
}

// Ids given to cards that carry none (or one an earlier card already
// has), by the card's bytes and its place among cards of the same bytes:
// every view of an unchanged file sees the same ids without the file being
// written (bookMutex held).
std::unordered_map<std::uint64_t, std::vector<std::int64_t>> givenIds;

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// A size as the user reads it: "50.3 MB", "32 MB", "12 KB", "64 字节".
std::string sizeText(std::uintmax_t bytes) {
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%ju 字节", bytes);
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1024.0);
    } else {
        const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
        std::snprintf(text, sizeof text, megabytes == static_cast<double>(static_cast<std::uintmax_t>(megabytes))
                                             ? "%.0f MB"
                                             : "%.1f MB",
                      megabytes);
    }
    return text;
}

// A book larger than is read: left as it is, and the user told why.
Failure tooLarge(const std::filesystem::path& file, std::uintmax_t size, std::uintmax_t largest) {
    char text[160];
    std::snprintf(text, sizeof text, tooLargeFormat, sizeText(size).c_str(), sizeText(largest).c_str());
    log::error("address book: " + file.string() + " holds " + std::to_string(size) +
               " bytes, more than a book is read; it is neither read nor written");
    return Failure{text};
}

// Moves a file that cannot be read as an address book out of the way; the
// failure tells the user where it went.
Failure unreadable(const std::filesystem::path& file, const std::string& why) {
    auto aside = moveAside(file);
    if (!aside) {
        log::error("address book: " + file.string() + " " + why + "; " + aside.error().message);
        return Failure{cannotReadText};
    }
    log::error("address book: " + file.string() + " " + why + "; moved to " + aside.value().string());
    return Failure{std::string(cannotReadText) + "，原文件已另存为 " + aside.value().filename().string()};
}

// The file's text (bookMutex held): none for an absent file; a failure that
// says why for a file that cannot be read (moved aside) or is larger than a
// book is read (left as it is).
Result<std::optional<std::string>> loadText(const std::filesystem::path& file, std::uintmax_t largest) {
    // Temporary files of saves that a stopped program left behind go at the
    // first reading in this process.
    static std::set<std::filesystem::path> cleaned;
    if (cleaned.insert(file).second) {
        if (const std::size_t removed = removeStaleTemporaryFiles(file, kStaleTemporaryAge))
            log::warning("address book: removed " + std::to_string(removed) + " unfinished saves");
    }
    std::error_code code;
    if (!std::filesystem::exists(file, code) && !code) return std::optional<std::string>();
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (!code && size > largest) return tooLarge(file, size, largest);
    std::optional<std::string> content = readFile(file);
    if (!content) return unreadable(file, "cannot be read");
    if (content->size() > largest) return tooLarge(file, content->size(), largest);
    return content;
}

// The record id of each card (bookMutex held): the one it carries when no
// card before it carries the same; else the one every view of the file
// gives that card, by its bytes and its place among cards of the same bytes.
std::vector<std::int64_t> recordIds(std::string_view text, const std::vector<VCardSpan>& cards,
                                    const std::vector<std::int64_t>& carried) {
    std::vector<std::int64_t> ids(cards.size(), 0);
    std::unordered_set<std::int64_t> seen;
    seen.reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const std::int64_t id = carried[i];
        if (id > 0 && seen.insert(id).second) {
            ids[i] = id;
            nextRecordId = std::max(nextRecordId, id + 1);
        }
    }
    std::unordered_map<std::uint64_t, std::size_t> occurrences;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (ids[i] != 0) continue;
        const VCardSpan span = cards[i];
        const std::uint64_t key = std::hash<std::string_view>()(text.substr(span.begin, span.end - span.begin));
        std::vector<std::int64_t>& given = givenIds[key];
        const std::size_t nth = occurrences[key]++;
        if (nth < given.size() && !seen.contains(given[nth])) {
            ids[i] = given[nth];
        } else {
            ids[i] = nextRecordId++;
            if (nth < given.size()) given[nth] = ids[i];
            else given.push_back(ids[i]);
        }
        seen.insert(ids[i]);
    }
    return ids;
}

} // namespace

// The book's text, where its cards stand and their record ids, without
// reading the people (bookMutex held); none for an absent or empty file.
Result<std::optional<AddressBookStore::Reading>> AddressBookStore::loadReading(const std::filesystem::path& file, std::uintmax_t largest) {
    auto text = loadText(file, largest);
    if (!text) return text.error();
    if (!text.value() || text.value()->empty()) return std::optional<Reading>();
    Reading reading;
    reading.text = std::move(*text.value());
    const std::vector<VCardCardId> cards = VCard::scanRecordIds(reading.text);
    if (cards.empty() && !blank(reading.text)) return unreadable(file, "holds no card");
    std::vector<std::int64_t> carried;
    reading.cards.reserve(cards.size());
    carried.reserve(cards.size());
    for (const auto& card : cards) {
        reading.cards.push_back(card.span);
        carried.push_back(card.recordId);
    }
    reading.ids = recordIds(reading.text, reading.cards, carried);
    return std::optional<Reading>(std::move(reading));
}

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
    store->largestFileBytes_ = configuration.largestFileBytes;
    store->sortOrdering_ = configuration.sortOrdering;
    store->compositeNameFormat_ = configuration.compositeNameFormat;
    store->collationLocale_ = configuration.collationLocale;
    if (configuration.authorization != AddressBookAuthorization::Authorized) return store;

    std::lock_guard lock(bookMutex);
    auto reading = loadReading(store->file_, store->largestFileBytes_);
    if (!reading) {
        if (error) *error = reading.error().message;
        return nullptr;
    }
    store->adopt(std::move(reading).value());
    return store;
}

Status<> AddressBookStore::readEach(const std::function<void(AddressBookPerson&&)>& each) {
    std::string error;
    auto book = open(&error);
    if (!book) return Failure{error};
    book->forEachRead(each);
    return {};
}

void AddressBookStore::forEachRead(const std::function<void(AddressBookPerson&&)>& each) const {
    if (!read_) return;
    std::size_t at = 0;
    VCard::forEach(read_->text, [&](AddressBookPerson&& person, VCardSpan) {
        person.recordId = at < read_->ids.size() ? read_->ids[at] : 0;
        ++at;
        each(std::move(person));
    });
}

void AddressBookStore::adopt(std::optional<Reading> reading) {
    read_ = std::move(reading);
    people_.reset();
    index_.clear();
    stale_ = false;
    cardOf_.clear();
    if (!read_) return;
    cardOf_.reserve(read_->ids.size());
    for (std::size_t i = 0; i < read_->ids.size(); ++i) cardOf_.emplace(read_->ids[i], i);
}

const std::vector<AddressBookPerson>& AddressBookStore::people() const {
    if (people_) return *people_;
    std::vector<AddressBookPerson> people;
    if (read_) {
        people = VCard::read(read_->text).people;
        for (std::size_t i = 0; i < people.size() && i < read_->ids.size(); ++i) people[i].recordId = read_->ids[i];
    } else if (stale_) {
        // After a save: the book as it is on disk now.
        std::lock_guard lock(bookMutex);
        if (auto reading = loadReading(file_, largestFileBytes_); reading && reading.value()) {
            people = VCard::read(reading.value()->text).people;
            for (std::size_t i = 0; i < people.size() && i < reading.value()->ids.size(); ++i)
                people[i].recordId = reading.value()->ids[i];
        }
    }
    people_ = std::move(people);
    for (const Change& change : changes_) apply(change);
    reindex();
    return *people_;
}

void AddressBookStore::apply(const Change& change) const {
    std::vector<AddressBookPerson>& people = *people_;
    if (change.kind == Change::Kind::Add) {
        people.push_back(change.person);
        return;
    }
    const std::int64_t id = change.kind == Change::Kind::Remove ? change.recordId : change.person.recordId;
    auto found = std::find_if(people.begin(), people.end(), [id](const AddressBookPerson& p) { return p.recordId == id; });
    if (found == people.end()) return;
    if (change.kind == Change::Kind::Remove) people.erase(found);
    else *found = change.person;
}

bool AddressBookStore::authorized() const {
    return authorizationStatus() == AddressBookAuthorization::Authorized;
}

void AddressBookStore::reindex() const {
    index_.clear();
    if (!people_) return;
    index_.reserve(people_->size());
    for (std::size_t i = 0; i < people_->size(); ++i) index_.emplace((*people_)[i].recordId, i);
}

std::string AddressBookStore::compositeName(const AddressBookPerson& person) const {
    return person.compositeName(compositeNameFormat_);
}

std::vector<const AddressBookPerson*> AddressBookStore::peopleSortedByName() const {
    const std::vector<AddressBookPerson>& people = this->people();
    // No one or one alone is in order already: the collator (megabytes of
    // collation data) is made only once there is something to order.
    if (people.size() < 2) {
        std::vector<const AddressBookPerson*> alone;
        for (const auto& person : people) alone.push_back(&person);
        return alone;
    }
    const std::shared_ptr<const NameCollation> collation = NameCollation::shared(collationLocale_);
    std::vector<const AddressBookPerson*> sorted;
    sorted.reserve(people.size());
    for (size_t i : collation->order(people, sortOrdering_)) sorted.push_back(&people[i]);
    return sorted;
}

std::optional<AddressBookPerson> AddressBookStore::person(std::int64_t recordId) const {
    if (!people_ && !stale_) {
        // Without the people: this view's last change of the person, else
        // the person's card as read.
        for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
            if (change->kind == Change::Kind::Remove) {
                if (change->recordId == recordId) return std::nullopt;
            } else if (change->person.recordId == recordId) {
                return change->person;
            }
        }
        auto card = cardOf_.find(recordId);
        if (card == cardOf_.end()) return std::nullopt;
        const VCardSpan span = read_->cards[card->second];
        std::vector<AddressBookPerson> read = VCard::parse(std::string_view(read_->text).substr(span.begin, span.end - span.begin));
        if (read.empty()) return std::nullopt;
        read.front().recordId = recordId;
        return std::move(read.front());
    }
    people();
    auto found = index_.find(recordId);
    if (found == index_.end()) return std::nullopt;
    return (*people_)[found->second];
}

Status<> AddressBookStore::addPerson(AddressBookPerson& person) {
    if (!authorized()) return Failure{notAuthorizedText};
    {
        std::lock_guard lock(bookMutex);
        person.recordId = nextRecordId++;
    }
    changes_.push_back({Change::Kind::Add, person, 0});
    if (people_) {
        index_.emplace(person.recordId, people_->size());
        people_->push_back(person);
    }
    return {};
}

Status<> AddressBookStore::updatePerson(const AddressBookPerson& person) {
    if (!authorized()) return Failure{notAuthorizedText};
    if (!this->person(person.recordId)) return Failure{noSuchPersonText};
    changes_.push_back({Change::Kind::Update, person, 0});
    if (people_) (*people_)[index_.at(person.recordId)] = person;
    return {};
}

Status<> AddressBookStore::removePerson(std::int64_t recordId) {
    if (!authorized()) return Failure{notAuthorizedText};
    if (!person(recordId)) return Failure{noSuchPersonText};
    changes_.push_back({Change::Kind::Remove, {}, recordId});
    if (people_) {
        people_->erase(people_->begin() + static_cast<std::ptrdiff_t>(index_.at(recordId)));
        reindex();
    }
    return {};
}

Status<> AddressBookStore::save() {
    if (!authorized()) return Failure{notAuthorizedText};
    if (changes_.empty()) return {};
    std::lock_guard lock(bookMutex);
    // The book as it is on disk now. While it is still the file this view
    // read, the view's own reading of it serves and its people are what the
    // save leaves; else the file is read again and the changes go over it.
    const bool unchanged = [this] {
        if (!read_) return false;
        std::optional<std::string> now = readFile(file_);
        return now && *now == read_->text;
    }();
    Reading fresh;
    if (!unchanged) {
        auto loaded = loadReading(file_, largestFileBytes_);
        if (!loaded) return loaded.error();
        if (loaded.value()) fresh = std::move(*loaded.value());
    }
    const Reading& now = unchanged ? *read_ : fresh;
    const std::string_view text = now.text;
    const std::vector<VCardSpan>& cards = now.cards;
    const std::vector<std::int64_t>& ids = now.ids;

    // The changes, by record id, over the book as it is now: the last change
    // of a person holds.
    enum class State : unsigned char { same, changed, removed };
    std::vector<State> states(ids.size(), State::same);
    std::vector<const AddressBookPerson*> changedTo(ids.size(), nullptr);
    std::unordered_map<std::int64_t, std::size_t> where;
    where.reserve(ids.size() + changes_.size());
    for (std::size_t i = 0; i < ids.size(); ++i) where.emplace(ids[i], i);
    std::vector<const AddressBookPerson*> added;  // nullptr: added, then removed again
    std::unordered_map<std::int64_t, std::size_t> addedAt;
    for (const auto& change : changes_) {
        const std::int64_t id = change.kind == Change::Kind::Remove ? change.recordId : change.person.recordId;
        if (auto found = where.find(id); found != where.end()) {
            const std::size_t i = found->second;
            if (change.kind == Change::Kind::Remove) {
                states[i] = State::removed;
            } else if (states[i] != State::removed || change.kind == Change::Kind::Add) {
                changedTo[i] = &change.person;
                states[i] = State::changed;
            }
        } else if (auto fresh = addedAt.find(id); fresh != addedAt.end()) {
            // A person this view added and then changed or removed.
            if (change.kind == Change::Kind::Remove) added[fresh->second] = nullptr;
            else if (added[fresh->second]) added[fresh->second] = &change.person;
        } else if (change.kind == Change::Kind::Add) {
            addedAt.emplace(id, added.size());
            added.push_back(&change.person);
        }
        // An update or removal of a person another view removed meanwhile: nothing to do.
    }

    // Everything nobody changed stays byte for byte.
    std::string out;
    out.reserve(text.size() + added.size() * 160);
    std::size_t from = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const VCardSpan span = cards[i];
        out.append(text.substr(from, span.begin - from));
        from = span.end;
        const std::string_view card = text.substr(span.begin, span.end - span.begin);
        switch (states[i]) {
        case State::removed: break;
        case State::same: out.append(card); break;
        case State::changed: VCard::appendChanged(out, *changedTo[i], card, compositeNameFormat_); break;
        }
    }
    out.append(text.substr(from));
    const bool adding = std::any_of(added.begin(), added.end(), [](const AddressBookPerson* p) { return p != nullptr; });
    if (!out.empty() && out.back() != '\n' && adding) out += "\r\n";
    for (const AddressBookPerson* person : added) {
        if (person) VCard::append(out, *person, compositeNameFormat_);
    }

    std::error_code why;
    if (!writeFileAtomically(file_, out, &why)) {
        log::error("address book: cannot save " + file_.string() + ": " + why.message());
        return Failure{cannotSaveText};
    }
    const std::size_t saved =
        static_cast<std::size_t>(std::count_if(states.begin(), states.end(), [](State s) { return s != State::removed; })) +
        static_cast<std::size_t>(std::count_if(added.begin(), added.end(), [](const AddressBookPerson* p) { return p != nullptr; }));
    log::info("address book: saved " + std::to_string(saved) + " people");
    // The view is now the book as saved: its people are read from the file
    // when next asked for.
    changes_.clear();
    adopt(std::nullopt);
    stale_ = true;
    return {};
}

Status<> AddressBookStore::revert() {
    changes_.clear();
    adopt(std::nullopt);
    if (!authorized()) return {};
    std::lock_guard lock(bookMutex);
    auto reading = loadReading(file_, largestFileBytes_);
    if (!reading) return reading.error();
    adopt(std::move(reading).value());
    return {};
}

} // namespace vk
