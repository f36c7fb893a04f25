/*
 * Reads the address book off the main thread once access is granted, and hands the results back as
 * tasks of the main queue. loadGroups reads the groups, builds the search index from them, cuts
 * them with slices(), and gives deliverNext a Delivery that feeds one slice per main-queue task,
 * then calls done with the index. loadNumbers reads each person's name and cleaned numbers, then
 * flattens them in name order into DialContacts for a single callback. Both load methods keep
 * their callbacks behind a shared_ptr, because each of withAccess's two lambdas captures them.
 */
#include "contacts/AddressBookLoader.h"

#include <deque>
#include <iterator>

#include "common/StringHelpers.h"
#include "contacts/ContactSearchIndex.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/device/AddressBookStore.h"

namespace vk {

namespace {

// What a reading hands to the main queue, one slice per task.
struct Delivery {
    // Consumed from the front by deliverNext, one slice per call.
    std::deque<ABGroupSlice> slices;
    std::shared_ptr<const ContactSearchIndex> index;
    AddressBookLoader::Handlers handlers;
};

// Each call hands over at most one slice and posts itself again, and the captured shared_ptr keeps
// the Delivery alive between tasks. Once the deque is empty, done gets the index, so done always
// follows the last slice, and a book with no slices gets done on the first call.
void deliverNext(const std::shared_ptr<Delivery>& delivery) {
    if (delivery->slices.empty()) {
        if (delivery->handlers.done) delivery->handlers.done(std::move(delivery->index));
        return;
    }
    ABGroupSlice slice = std::move(delivery->slices.front());
    delivery->slices.pop_front();
    if (delivery->handlers.slice) delivery->handlers.slice(std::move(slice));
    // The next slice on a later turn: the screen draws and takes touches
    // between them.
    Queue::main().async([delivery] { deliverNext(delivery); });
}

// Runs `read` on the global queue once access is granted; `refused` on the
// main queue otherwise.
void withAccess(std::function<void()> read, std::function<void()> refused) {
    ABDataManager manager;
    manager.CheckAddressBookAuthorization(
        [read = std::move(read), refused = std::move(refused)](bool granted) mutable {
            if (!granted) {
                Queue::main().async(std::move(refused));
                return;
            }
            Queue::global().async(std::move(read));
        });
}

} // namespace

std::vector<ABGroupSlice> AddressBookLoader::slices(std::vector<ABGroup> groups, std::size_t models) {
    // With a limit of 0, room would go back to 0 after every reset, count would stay 0, and the
    // do-loop below would never end.
    models = std::max<std::size_t>(models, 1);
    std::vector<ABGroupSlice> slices;
    ABGroupSlice current;
    std::size_t room = models;
    for (ABGroup& group : groups) {
        std::size_t taken = 0;
        const std::size_t size = group.people.size();
        // The body runs even for a group of no people, so that group still gets a part with its
        // key. For a limit of 2000 and groups A (1500) and B (1200): A fills 1500 and leaves room
        // 500. B's first part takes 500 and closes the first slice. B's 700 left then open a
        // second slice that is marked continuesGroup.
        do {
            if (room == 0) {
                slices.push_back(std::move(current));
                current = ABGroupSlice();
                room = models;
            }
            const std::size_t count = std::min(room, size - taken);
            ABGroup& part = current.groups.emplace_back();
            part.key = group.key;
            if (taken == 0) {
                part.people.reserve(size);
            } else if (current.groups.size() == 1) {
                current.continuesGroup = true;
            }
            part.people.insert(part.people.end(),
                               std::make_move_iterator(group.people.begin() + static_cast<std::ptrdiff_t>(taken)),
                               std::make_move_iterator(group.people.begin() + static_cast<std::ptrdiff_t>(taken + count)));
            taken += count;
            room -= count;
        } while (taken < size);
        // Releases the moved-from people's storage right away, so the input and the slices do not
        // both hold a book's worth of capacity.
        std::vector<ABPersonModel>().swap(group.people);
    }
    if (!current.groups.empty()) slices.push_back(std::move(current));
    return slices;
}

void AddressBookLoader::loadGroups(Handlers handlers) {
    auto shared = std::make_shared<Handlers>(std::move(handlers));
    withAccess(
        [shared] {
            auto read = ABDataManager::readGroupsNow();
            if (!read) {
                // The error text is copied into the task, and no slice or done follows a failed
                // read.
                Queue::main().async([shared, why = read.error().message] {
                    if (shared->failed) shared->failed(why);
                });
                return;
            }
            auto delivery = std::make_shared<Delivery>();
            delivery->index = ContactSearchIndex::make(read.value());
            auto made = slices(std::move(read).value(), kSliceModels);
            delivery->slices.assign(std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
            // The handlers leave the shared holder here, on the global queue, before any
            // main-queue delivery is posted.
            delivery->handlers = std::move(*shared);
            Queue::main().async([delivery] { deliverNext(delivery); });
        },
        [shared] {
            // withAccess already posts this to the main queue.
            if (shared->failed) shared->failed(ABDataManager::kNoAccessText);
        });
}

void AddressBookLoader::loadNumbers(std::function<void(std::vector<DialContact>)> done) {
    auto shared = std::make_shared<std::function<void(std::vector<DialContact>)>>(std::move(done));
    withAccess(
        [shared] {
            // Each person's name and cleaned numbers, in the book's order, then
            // in name order: no model is made.
            struct Numbers {
                std::optional<std::string> compositeName;
                std::vector<std::string> numbers;
            };
            const NameOrder format = AddressBookStore::configuration().compositeNameFormat;
            std::vector<Numbers> people;
            std::size_t count = 0;
            // The visitor runs once per person, and the returned order is a list of indexes into
            // `people`. Summing into count lets the flattened vector reserve its exact size.
            auto order = ABDataManager::readInNameOrder([&](AddressBookPerson&& person) {
                Numbers& entry = people.emplace_back();
                std::string name = person.compositeName(format);
                if (!name.empty()) entry.compositeName = std::move(name);
                entry.numbers.reserve(person.phones.size());
                for (const auto& phone : person.phones)
                    entry.numbers.push_back(StringHelpers::cleanedPhoneNumber(phone.number));
                count += entry.numbers.size();
            });
            // A failed read is only logged, so `done` is never called.
            if (!order) {
                log::warning("contacts: " + order.error().message);
                return;
            }
            std::vector<DialContact> contacts;
            contacts.reserve(count);
            for (std::size_t at : order.value()) {
                Numbers& entry = people[at];
                for (auto& number : entry.numbers) contacts.push_back({entry.compositeName, std::move(number)});
                // Each entry's numbers are freed as soon as they are moved out.
                std::vector<std::string>().swap(entry.numbers);
            }
            std::vector<Numbers>().swap(people);
            Queue::main().async([shared, contacts = std::move(contacts)]() mutable {
                if (*shared) (*shared)(std::move(contacts));
            });
        },
        [] {});
}

} // namespace vk
