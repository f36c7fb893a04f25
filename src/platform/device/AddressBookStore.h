#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Result.h"
#include "platform/device/AddressBookPerson.h"
#include "platform/device/VCard.h"

namespace vk {

enum class AddressBookAuthorization { NotDetermined, Restricted, Denied, Authorized };

// "notDetermined", "restricted", "denied", "authorized".
std::optional<AddressBookAuthorization> addressBookAuthorizationFromText(std::string_view text);

// How the phone's address book is set up for the app. The app fills it from
// its settings; tests set it.
struct AddressBookConfiguration {
    // The vCard file; empty: AppPaths addressBookFile.
    std::filesystem::path file;
    AddressBookAuthorization authorization = AddressBookAuthorization::NotDetermined;
    // What the user answers when the app asks for access: grant, deny, or
    // the request fails with an error (the state stays undetermined).
    enum class Answer { Grant, Deny, Fail };
    Answer accessAnswer = Answer::Grant;
    // The user's name order for sorting and for the composite name.
    NameOrder sortOrdering = NameOrder::LastNameFirst;
    NameOrder compositeNameFormat = NameOrder::LastNameFirst;
    std::string collationLocale = "zh_CN";
    // The largest file that is read: a larger one is neither read nor
    // written (a phone's book of 100,000 people takes 13 MB).
    std::uintmax_t largestFileBytes = 32u * 1024 * 1024;
};

// One view of the address book, like the phone's address-book object: it
// reads the book when opened (its people when first asked for); adds,
// changes and removals stay in this view
// until save() writes them. save() applies them to the book as it is on disk
// at that moment (so two views saving one after the other lose nothing) and
// writes the file atomically. Record ids are unique in the process and are
// given when a person is added; a card without one gets one in memory that
// every view of the same file shares, and keeps it when the card is saved.
//
// Reading never writes. Saving keeps the file as it was except for what
// changed: cards nobody changed, text outside cards and every line the book
// does not use stay byte for byte. A file that cannot be read as an address
// book (no card in it, or not readable at all) is never written over: it is
// moved aside (to "AddressBook.vcf.unreadable", ".unreadable.1", ...) and
// the failure says so. A file larger than the configuration's largest is left as it is
// and refused with a message that says so. Reading and saving take time
// linear in the book. Temporary files of saves that a stopped program left
// behind are removed at the first reading in a process.
//
// Without authorisation a view is empty and changes fail. One view serves one
// caller at a time; views on different threads are safe.
class AddressBookStore {
public:
    static void configure(AddressBookConfiguration configuration);
    static AddressBookConfiguration configuration();
    // Back to the default configuration.
    static void resetConfiguration();

    static AddressBookAuthorization authorizationStatus();
    // Asks the user for access when undetermined. The completion runs on the
    // main queue: (true, none) when access is granted, (false, none) when
    // refused, (false, reason) when the request failed.
    using AccessCompletion = std::function<void(bool granted, std::optional<std::string> error)>;
    static void requestAccess(AccessCompletion completion);

    // A view of the book as it is now; an absent file is an empty book.
    // nullptr, with the reason in `error`, when the file cannot be read.
    static std::shared_ptr<AddressBookStore> open(std::string* error = nullptr);

    // Reads the book once to list it, without a view: every person, in the
    // book's order and with the record id a view gives it, goes to `each`
    // and is dropped when `each` returns, so the reading holds the file's
    // text and one person at a time. Fails, saying why, as open() does;
    // without authorisation nobody is read.
    static Status<> readEach(const std::function<void(AddressBookPerson&&)>& each);

    NameOrder sortOrdering() const { return sortOrdering_; }
    NameOrder compositeNameFormat() const { return compositeNameFormat_; }
    std::string compositeName(const AddressBookPerson& person) const;

    // The people of the book as this view read it, one at a time in the
    // book's order with their record ids, each dropped when `each` returns:
    // a large book can be gone through more than once without its people
    // being held. The view's own changes are not among them.
    void forEachRead(const std::function<void(AddressBookPerson&&)>& each) const;
    // In the book's own order. The people are read when first asked for:
    // a view that only adds, changes or removes people holds the file's text
    // and where each card stands, never every person.
    const std::vector<AddressBookPerson>& people() const;
    // The people in the user's name order (see NameCollation): pointers into
    // this view, valid until it changes or goes away.
    std::vector<const AddressBookPerson*> peopleSortedByName() const;
    std::optional<AddressBookPerson> person(std::int64_t recordId) const;

    // Gives the person a new record id (written into `person`) and adds it.
    Status<> addPerson(AddressBookPerson& person);
    // Replaces the person with the same record id.
    Status<> updatePerson(const AddressBookPerson& person);
    Status<> removePerson(std::int64_t recordId);

    bool hasUnsavedChanges() const { return !changes_.empty(); }
    // Writes the changes; on failure they stay unsaved and the reason returns.
    Status<> save();
    // Drops unsaved changes and reads the book again.
    Status<> revert();

private:
    struct Change {
        enum class Kind { Add, Update, Remove } kind;
        AddressBookPerson person;  // Add, Update
        std::int64_t recordId = 0;  // Remove
    };

    // The file as this view read it: its text, where each card stands and
    // the record id of each card. A save that finds the file as it was
    // applies the changes to these instead of reading the book again.
    struct Reading {
        std::string text;
        std::vector<VCardSpan> cards;
        std::vector<std::int64_t> ids;
    };

    AddressBookStore() = default;
    bool authorized() const;
    // The reading of the file (bookMutex held): none for an absent or empty
    // file; a failure when it cannot be read (moved aside) or is too large.
    static Result<std::optional<Reading>> loadReading(const std::filesystem::path& file, std::uintmax_t largest);
    // Takes a reading of the file (none: an empty book) as the view's book.
    void adopt(std::optional<Reading> reading);
    // Applies one change to the people read.
    void apply(const Change& change) const;
    void reindex() const;

    std::filesystem::path file_;
    std::uintmax_t largestFileBytes_ = 0;
    NameOrder sortOrdering_ = NameOrder::LastNameFirst;
    NameOrder compositeNameFormat_ = NameOrder::LastNameFirst;
    std::string collationLocale_;
    std::vector<Change> changes_;
    std::optional<Reading> read_;  // none when the file was absent or the view has saved
    std::unordered_map<std::int64_t, std::size_t> cardOf_;  // record id -> its card in read_
    // After a save: the people are the file's, read when asked for.
    bool stale_ = false;
    // The people with the changes, once asked for.
    mutable std::optional<std::vector<AddressBookPerson>> people_;
    mutable std::unordered_map<std::int64_t, std::size_t> index_;  // record id -> place in people_
};

} // namespace vk
