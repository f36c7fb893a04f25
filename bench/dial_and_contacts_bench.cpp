// The dial tab's lists over large address books:
//  - the dial screen's matches for one keystroke over 10,000 contact numbers
//    and 2,000 call records (target: under 1 ms);
//  - opening the contact list with 10,000 contacts, from the tap to its
//    first frame (target: under 50 ms);
//  - one frame of that list scrolled to the middle (target: under 2 ms);
//  - reading and grouping 1,000, 10,000 and 100,000 people (target: the
//    100,000 figure at most 10 times the 10,000 one).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PaintCheck.h"
#include "PhoneWindow.h"
#include "call/DialMatchList.h"
#include "contacts/ABDataManager.h"
#include "contacts/AddressBookViewController.h"
#include "platform/core/Memory.h"
#include "platform/device/AddressBookStore.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// As the app does at start: freed memory is kept for the next read.
const bool memoryKept = (vk::keepFreedMemoryForReuse(), true);

using namespace vk;

// Builds the same `count` people on every call, since the generator is seeded with 11. About one
// in ten draws gets a Latin first name and a Latin name plus "s" as last name; the rest get a
// family and a given name from the lists. Each phone is "13" followed by nine digits from
// 100000000 to 999999999, so a draw of 5 gives "13100000005".
std::vector<AddressBookPerson> makePeople(int count) {
    const char* families[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱",
                              "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "曾", "单", "查"};
    const char* givens[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰",
                            "娟", "涛", "明", "超", "霞", "平", "刚", "建华", "志强", "晓东", "海燕"};
    const char* latin[] = {"Anna", "Ben", "Chris", "Diana", "Eric", "Fiona", "George", "Helen", "Ivan", "Julia"};
    std::mt19937 random(11);
    std::vector<AddressBookPerson> people(static_cast<std::size_t>(count));
    for (auto& p : people) {
        if (random() % 10 == 0) {
            p.firstName = latin[random() % std::size(latin)];
            p.lastName = std::string(latin[random() % std::size(latin)]) + "s";
        } else {
            p.lastName = families[random() % std::size(families)];
            p.firstName = givens[random() % std::size(givens)];
        }
        p.phones.push_back({phone_label::mobile, "13" + std::to_string(100000000 + random() % 900000000)});
    }
    return people;
}

// An address-book file of `count` people, written once per process.
class Books {
public:
    // Runs at process exit, because the only instance is the function-local static in books(), and
    // removes every folder written during the run.
    ~Books() {
        std::error_code ignored;
        for (const auto& [count, folder] : folders_) std::filesystem::remove_all(folder, ignored);
    }
    // The first call for a count makes a temporary folder, points the store at it, fills it with
    // makePeople(count) and saves, aborting on any failure. Later calls for the same count reuse
    // that file, so the benchmarks sharing a count read identical data.
    void use(int count) {
        auto found = folders_.find(count);
        if (found == folders_.end()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "velkor-dial-bench-XXXXXX").string();
            if (!mkdtemp(pattern.data())) std::abort();
            found = folders_.emplace(count, pattern).first;
            configure(found->second);
            auto store = AddressBookStore::open();
            if (!store) std::abort();
            for (auto& person : makePeople(count)) store->addPerson(person);
            if (!store->save()) std::abort();
        }
        // Runs on every call, not only after writing, because another count may have been
        // configured since. AddressBookStore::open reads whichever file was configured last.
        configure(found->second);
    }

private:
    static void configure(const std::filesystem::path& folder) {
        AddressBookConfiguration configuration;
        configuration.file = folder / "AddressBook.vcf";
        configuration.authorization = AddressBookAuthorization::Authorized;
        AddressBookStore::configure(configuration);
    }
    std::map<int, std::filesystem::path> folders_;
};

// A function-local static, so the files outlive every benchmark and are deleted once at exit.
Books& books() {
    static Books instance;
    return instance;
}

// Contact numbers start with "13" and call records with "15", both from a generator seeded with 5,
// so the lists are identical on every run. Only search() and count() are timed, because the lists
// are filled before the loop.
void BM_DialMatchesPerKeystroke(benchmark::State& state) {
    std::mt19937 random(5);
    std::vector<DialContact> contacts;
    for (int i = 0; i < 10000; ++i) contacts.push_back({"联系人" + std::to_string(i), "13" + std::to_string(100000000 + random() % 900000000)});
    std::vector<CallHistoryModel> records;
    for (int i = 0; i < 2000; ++i) {
        CallHistoryModel record;
        record.CallNoName = "张三";
        record.CallNo = "15" + std::to_string(100000000 + random() % 900000000);
        record.CallTime = "2026-12-14 10:00:00";
        records.push_back(record);
    }
    DialMatchList list;
    list.setRecords(records);
    list.setContacts(contacts);
    // The argument is typed as digits, so Arg(138) searches for "138". The three arguments stand
    // for one, three and four keystrokes.
    const std::string typed = std::to_string(state.range(0));
    std::size_t rows = 0;
    for (auto _ : state) {
        list.search(typed);
        rows = list.count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DialMatchesPerKeystroke)->Arg(1)->Arg(138)->Arg(1385)->Unit(benchmark::kMicrosecond);

void BM_ReadAndGroupPeople(benchmark::State& state) {
    books().use(static_cast<int>(state.range(0)));
    std::size_t models = 0;
    for (auto _ : state) {
        ABDataManager manager;
        manager.readAddBookList(
            [&](const std::vector<ABGroup>& groups) {
                // Reset on each call so the counter holds the people in the last grouping, not a
                // sum over iterations.
                models = 0;
                for (const auto& group : groups) models += group.people.size();
            },
            [&](const std::optional<std::string>&) { state.SkipWithError("no access"); });
    }
    state.counters["models"] = static_cast<double>(models);
    // Together with Complexity(), lets the library fit the times at 1,000, 10,000 and 100,000
    // people. The goal is for the 100,000 figure to be at most ten times the 10,000 one.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadAndGroupPeople)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The part of the reading above that is the address book's own: opening the
// file and sorting the people by name, without making models or groups.
void BM_OpenAndSortPeople(benchmark::State& state) {
    books().use(static_cast<int>(state.range(0)));
    std::size_t people = 0;
    for (auto _ : state) {
        auto book = AddressBookStore::open();
        if (!book) {
            state.SkipWithError("no book");
            break;
        }
        people = book->peopleSortedByName().size();
    }
    state.counters["people"] = static_cast<double>(people);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenAndSortPeople)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The contact list in a window of the phone's size.
struct ContactScreen {
    // Members initialise in declaration order. screen must come before phone, which is built from
    // it, and buffer after phone, which it is read from.
    std::shared_ptr<AddressBookViewController> screen = std::make_shared<AddressBookViewController>();
    vk::bench::PhoneWindow phone{screen};
    cairo_surface_t* buffer = phone.buffer;

    void render() { phone.render(); }
};

void BM_OpenContactListToFirstFrame(benchmark::State& state) {
    books().use(10000);
    // A new screen each iteration, so the time covers building the controller and its first
    // render.
    for (auto _ : state) {
        ContactScreen contacts;
        contacts.render();
        benchmark::DoNotOptimize(contacts.screen->model().personCount());
        // The paint check is excluded from the time.
        state.PauseTiming();
        vk::bench::requirePainted(state, contacts.buffer);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenContactListToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ContactListFrameInTheMiddle(benchmark::State& state) {
    books().use(10000);
    ContactScreen contacts;
    auto& table = *contacts.screen->MainTableView();
    // Centres the visible part on the middle of the list: offset = contentHeight/2 − viewHeight/2.
    // For example, a 600,000-point list in a 504-point view gives 299,748.
    table.setContentOffset({0, table.contentSize().height / 2 - table.bounds().height / 2});
    // Rendered once before the loop, so the timed frames all draw at the new offset rather than
    // including the first draw after the scroll.
    contacts.render();
    for (auto _ : state) {
        contacts.render();
        // Keeps the writes into the buffer from being dropped as unused.
        benchmark::ClobberMemory();
    }
    // Checked once after the loop, outside the timed frames.
    vk::bench::requirePainted(state, contacts.buffer);
}
BENCHMARK(BM_ContactListFrameInTheMiddle)->Unit(benchmark::kMillisecond);

} // namespace
