#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/ABPersonModel.h"
#include "platform/core/Result.h"
#include "service/CallModuleData.h"

namespace vk {

class AddressBookStore;

// The people of one initial: key "A" to "Z" or "#", members in the order the
// reading gave them.
struct ABGroup {
    std::string key;
    std::vector<ABPersonModel> people;
};

// The app's access to the phone's address book: asks for access, reads all
// people as models (one per phone number) grouped by initial letter, adds,
// changes and removes people, and searches a list of models.
//
// Each job makes its own manager. When access is already granted an
// operation and its blocks run on the caller's thread; when it has to be
// asked for, the answer and everything after it run on the main queue.
// Every operation calls exactly one of its blocks (an empty block is not
// called); a manager may go away before the answer comes.
class ABDataManager {
public:
    // The message, when there is one ("没有权限", "不存在该用户", or the
    // address book's reason a save failed).
    using Failure = std::function<void(const std::optional<std::string>& message)>;
    using Done = std::function<void()>;

    static constexpr const char* kNoAccessText = "没有权限";
    static constexpr const char* kNoSuchPersonText = "不存在该用户";

    ABDataManager();
    ~ABDataManager();
    ABDataManager(const ABDataManager&) = delete;
    ABDataManager& operator=(const ABDataManager&) = delete;

    // Answers whether the app may use the address book: at once when access
    // is granted, else after asking the user (on the main queue). A failed
    // request answers false. Each operation then takes its own view.
    void CheckAddressBookAuthorization(std::function<void(bool granted)> block);

    // All people in the user's name order, one model per phone number with
    // its cleaned number, grouped by initial. An address book that cannot
    // be read gives no groups; changing it then fails with the reason.
    void readAddBookList(std::function<void(const std::vector<ABGroup>&)> success, Failure failure);
    // The same, read at once on the calling thread (access granted), with
    // the reason when the book cannot be read. Reads the book one person at
    // a time: it holds the file's text and the models, never every person
    // of the book besides. Time linear in the book and its numbers.
    static Result<std::vector<ABGroup>> readGroupsNow();
    // Reads the book one person at a time on the calling thread (access
    // granted): each person goes to `keep`, in the book's order, and the
    // places of the people in the user's name order come back.
    static Result<std::vector<std::size_t>> readInNameOrder(const std::function<void(AddressBookPerson&&)>& keep);
    // The record ids of the people of that first name, read one person at a
    // time on the calling thread (access granted); none when the book
    // cannot be read.
    static std::vector<std::int64_t> personIDsWithFirstName(const std::string& firstName);

    // Every person's number with the name shown for it, read at once on the
    // calling thread (any thread); empty while access still has to be asked
    // or the book cannot be read. The call history's name reader.
    static std::vector<CallModuleData::AddressBookEntry> namedNumbersNow();

    // Adds the person that recordWithPersonModel makes and saves.
    void addPersonWithPersonModel(const ABPersonModel& model, Done success, Failure failure);
    // Removes the person with that record id and saves; "不存在该用户" (and
    // nothing saved) when there is none.
    void deletePersonWithPersonModelID(std::int64_t personModelID, Done success, Failure failure);
    // Gives the person with the model's personModelID the model's first and
    // last name and its numbers (labelled "iphone", "home", then none) and
    // saves; "不存在该用户" when there is none.
    void modifyPersonWithPersonModel(const ABPersonModel& model, Done success, Failure failure);

    // The models, in order, whose number contains the text when the text is
    // an integer, or whose composite name contains it without regard to
    // case. The matches reach `success` before this returns.
    static void searchPersonWithArrayOfPersonMode(const std::vector<ABPersonModel>& models, std::string_view searchText,
                                                  const std::function<void(const std::vector<ABPersonModel>&)>& success);

    // Whether the name begins with the text, letters compared without case;
    // false when the name is shorter than the text.
    static bool searchResult(std::string_view name, std::string_view text);

    // The group key of a composite name. Brackets and other marks are
    // removed first (spaces stay); then the first character decides: "A" to
    // "Z" by its pinyin initial or its letter (PinyinInitialOfCharacter),
    // the family-name reading for 曾 查 (Z), 解 (X), 仇 (Q), 朴 (P), 能 (N),
    // 乐 (Y) and 单 (S), and "#" for anything else, an empty name and none.
    static std::string groupKey(const std::optional<std::string>& compositeName);
    // Consecutive models with the same key form one group; a key can recur.
    static std::vector<ABGroup> groupPeople(std::vector<ABPersonModel> models);

private:
    // Groups the models by the key at the same position.
    static std::vector<ABGroup> groupByKeys(std::vector<ABPersonModel> models, const std::vector<std::string>& keys);
    // After one change to the book (its error, if any): saves the book, then
    // tells the first error or the success.
    static void changeAndSave(AddressBookStore& book, Status<> change, const Done& success,
                              const Failure& failure);
    // Runs `work` with a view of the book once access is granted (nullptr,
    // with the reason, when the book cannot be read); else `failure` with
    // "没有权限".
    void withAccess(
        std::function<void(const std::shared_ptr<AddressBookStore>& book, const std::string& openError)> work,
        Failure failure);
};

} // namespace vk
