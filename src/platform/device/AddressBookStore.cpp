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
const char* const tooLargeFormat = "通讯录文件过大（%.1f MB，最多读取 %.0f MB），未读取";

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

struct Book {
    std::string text;  // the file as read
    VCardFile file;
};

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// A book larger than is read: left as it is, and the user told why.
Failure tooLarge(const std::filesystem::path& file, std::uintmax_t size, std::uintmax_t largest) {
    char text[160];
    std::snprintf(text, sizeof text, tooLargeFormat, static_cast<double>(size) / (1024.0 * 1024.0),
                  static_cast<double>(largest) / (1024.0 * 1024.0));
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

// Reads the book (bookMutex held); an absent file is an empty book. Never
// writes the file.
Result<Book> loadBook(const std::filesystem::path& file, std::uintmax_t largest) {
    Book book;
    auto text = loadText(file, largest);
    if (!text) return text.error();
    if (!text.value()) return book;
    book.text = std::move(*text.value());
    book.file = VCard::read(book.text);
    if (book.file.people.empty() && !blank(book.text)) return unreadable(file, "holds no card");
    std::vector<std::int64_t> carried;
    carried.reserve(book.file.people.size());
    for (const auto& person : book.file.people) carried.push_back(person.recordId);
    const std::vector<std::int64_t> ids = recordIds(book.text, book.file.cards, carried);
    for (std::size_t i = 0; i < ids.size(); ++i) book.file.people[i].recordId = ids[i];
    return book;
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
    store->largestFileBytes_ = configuration.largestFileBytes;
    store->sortOrdering_ = configuration.sortOrdering;
    store->compositeNameFormat_ = configuration.compositeNameFormat;
    store->collationLocale_ = configuration.collationLocale;
    if (configuration.authorization != AddressBookAuthorization::Authorized) return store;

    std::lock_guard lock(bookMutex);
    auto book = loadBook(store->file_, store->largestFileBytes_);
    if (!book) {
        if (error) *error = book.error().message;
        return nullptr;
    }
    store->adopt(std::move(book.value().text), std::move(book.value().file));
    return store;
}

Status<> AddressBookStore::readEach(const std::function<void(AddressBookPerson&&)>& each) {
    const AddressBookConfiguration configuration = AddressBookStore::configuration();
    if (configuration.authorization != AddressBookAuthorization::Authorized) return {};
    const std::filesystem::path file = bookFile(configuration);
    std::string text;
    std::vector<std::int64_t> ids;
    {
        std::lock_guard lock(bookMutex);
        auto loaded = loadText(file, configuration.largestFileBytes);
        if (!loaded) return loaded.error();
        if (!loaded.value()) return {};
        text = std::move(*loaded.value());
        const std::vector<VCardCardId> cards = VCard::scanRecordIds(text);
        if (cards.empty() && !blank(text)) return unreadable(file, "holds no card");
        std::vector<VCardSpan> spans;
        std::vector<std::int64_t> carried;
        spans.reserve(cards.size());
        carried.reserve(cards.size());
        for (const auto& card : cards) {
            spans.push_back(card.span);
            carried.push_back(card.recordId);
        }
        ids = recordIds(text, spans, carried);
    }
    std::size_t at = 0;
    VCard::forEach(text, [&](AddressBookPerson&& person, VCardSpan) {
        person.recordId = at < ids.size() ? ids[at] : 0;
        ++at;
        each(std::move(person));
    });
    return {};
}

void AddressBookStore::adopt(std::string text, VCardFile file) {
    people_ = std::move(file.people);
    reindex();
    read_.reset();
    if (text.empty() && file.cards.empty()) return;
    Read read;
    read.text = std::move(text);
    read.cards = std::move(file.cards);
    read.ids.reserve(people_.size());
    for (const auto& person : people_) read.ids.push_back(person.recordId);
    read_ = std::move(read);
}

bool AddressBookStore::authorized() const {
    return authorizationStatus() == AddressBookAuthorization::Authorized;
}

void AddressBookStore::reindex() {
    index_.clear();
    index_.reserve(people_.size());
    for (std::size_t i = 0; i < people_.size(); ++i) index_.emplace(people_[i].recordId, i);
}

std::string AddressBookStore::compositeName(const AddressBookPerson& person) const {
    return person.compositeName(compositeNameFormat_);
}

std::vector<const AddressBookPerson*> AddressBookStore::peopleSortedByName() const {
    // No one or one alone is in order already: the collator (megabytes of
    // collation data) is made only once there is something to order.
    if (people_.size() < 2) {
        std::vector<const AddressBookPerson*> alone;
        for (const auto& person : people_) alone.push_back(&person);
        return alone;
    }
    const std::shared_ptr<const NameCollation> collation = NameCollation::shared(collationLocale_);
    std::vector<const AddressBookPerson*> sorted;
    sorted.reserve(people_.size());
    for (size_t i : collation->order(people_, sortOrdering_)) sorted.push_back(&people_[i]);
    return sorted;
}

std::optional<AddressBookPerson> AddressBookStore::person(std::int64_t recordId) const {
    auto found = index_.find(recordId);
    if (found == index_.end()) return std::nullopt;
    return people_[found->second];
}

Status<> AddressBookStore::addPerson(AddressBookPerson& person) {
    if (!authorized()) return Failure{notAuthorizedText};
    {
        std::lock_guard lock(bookMutex);
        person.recordId = nextRecordId++;
    }
    index_.emplace(person.recordId, people_.size());
    people_.push_back(person);
    changes_.push_back({Change::Kind::Add, person, 0});
    return {};
}

Status<> AddressBookStore::updatePerson(const AddressBookPerson& person) {
    if (!authorized()) return Failure{notAuthorizedText};
    auto found = index_.find(person.recordId);
    if (found == index_.end()) return Failure{noSuchPersonText};
    people_[found->second] = person;
    changes_.push_back({Change::Kind::Update, person, 0});
    return {};
}

Status<> AddressBookStore::removePerson(std::int64_t recordId) {
    if (!authorized()) return Failure{notAuthorizedText};
    auto found = index_.find(recordId);
    if (found == index_.end()) return Failure{noSuchPersonText};
    people_.erase(people_.begin() + static_cast<std::ptrdiff_t>(found->second));
    reindex();
    changes_.push_back({Change::Kind::Remove, {}, recordId});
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
    Book fresh;
    std::vector<std::int64_t> freshIds;
    if (!unchanged) {
        auto loaded = loadBook(file_, largestFileBytes_);
        if (!loaded) return loaded.error();
        fresh = std::move(loaded.value());
        freshIds.reserve(fresh.file.people.size());
        for (const auto& person : fresh.file.people) freshIds.push_back(person.recordId);
    }
    const std::string_view text = unchanged ? std::string_view(read_->text) : std::string_view(fresh.text);
    const std::vector<VCardSpan>& cards = unchanged ? read_->cards : fresh.file.cards;
    const std::vector<std::int64_t>& ids = unchanged ? read_->ids : freshIds;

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
    if (!unchanged) {
        // The people of the book as it was on disk, with the changes.
        std::vector<AddressBookPerson> kept;
        kept.reserve(ids.size() + added.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (states[i] == State::same) kept.push_back(std::move(fresh.file.people[i]));
            else if (states[i] == State::changed) kept.push_back(*changedTo[i]);
        }
        for (const AddressBookPerson* person : added) {
            if (person) kept.push_back(*person);
        }
        people_ = std::move(kept);
        reindex();
    }
    log::info("address book: saved " + std::to_string(people_.size()) + " people");
    read_.reset();
    changes_.clear();
    return {};
}

Status<> AddressBookStore::revert() {
    changes_.clear();
    people_.clear();
    index_.clear();
    read_.reset();
    if (!authorized()) return {};
    std::lock_guard lock(bookMutex);
    auto book = loadBook(file_, largestFileBytes_);
    if (!book) return book.error();
    adopt(std::move(book.value().text), std::move(book.value().file));
    return {};
}

} // namespace vk
