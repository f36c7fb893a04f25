#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/ABGroupSlice.h"
#include "model/DialContact.h"

namespace vk {

class ContactSearchIndex;

// Reads the address book for a screen off the main thread: once access is
// granted (asked for first when the user has not decided), the book is read,
// ordered and grouped on the global queue, and the screen takes what is
// ready on the main queue. A large book never holds the main thread: the
// groups come in slices of at most kSliceModels models, each slice a task
// of the main queue of its own, with the screen's other work between them.
// The handlers run on the main queue; a screen guards them with its scope.
class AddressBookLoader {
public:
    static constexpr std::size_t kSliceModels = 2000;

    struct Handlers {
        // Each slice, in order.
        std::function<void(ABGroupSlice)> slice;
        // After the last slice: the index of the models for searching.
        std::function<void(std::shared_ptr<const ContactSearchIndex>)> done;
        // No access (ABDataManager::kNoAccessText), or why the book cannot be
        // read; no slice comes.
        std::function<void(const std::string&)> failed;
    };
    // From the main thread.
    static void loadGroups(Handlers handlers);

    // Every number of the book with the name shown for it, in the order of
    // the contact list, handed to `done` on the main queue; nothing comes
    // when there is no access or the book cannot be read.
    static void loadNumbers(std::function<void(std::vector<DialContact>)> done);

    // The slices of the groups, in order, each of at most `models` models; a
    // group cut in two has room for all its models in its first part.
    static std::vector<ABGroupSlice> slices(std::vector<ABGroup> groups, std::size_t models);
};

} // namespace vk
