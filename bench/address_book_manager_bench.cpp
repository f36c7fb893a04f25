// The contact screens over a book of 10,000 people: reading the book into
// models grouped by initial (target: under 30 ms, from the file on), and one
// search over all models as the user types a key (target: under 1 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "contacts/ABDataManager.h"
#include "platform/core/Memory.h"
#include "platform/device/AddressBookStore.h"

namespace {

// As the app does at start: freed memory is kept for the next read.
const bool memoryKept = (vk::keepFreedMemoryForReuse(), true);

using namespace vk;

// Each of the 10,000 people goes through addPerson into the saved file, so the grouped models
// should add up to this count.
constexpr int kPeople = 10000;

// Mostly Chinese names, a tenth Latin ones, one to three numbers each.
std::vector<AddressBookPerson> makePeople() {
    // Indexing with std::size lets names be added here without touching the loop.
    const char* families[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱",
                              "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "曾", "单", "查"};
    const char* givens[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰",
                            "娟", "涛", "明", "超", "霞", "平", "刚", "建华", "志强", "晓东", "海燕"};
    const char* latin[] = {"Anna", "Ben", "Chris", "Diana", "Eric", "Fiona", "George", "Helen", "Ivan", "Julia"};
    std::mt19937 random(7);
    std::vector<AddressBookPerson> people(kPeople);
    for (int i = 0; i < kPeople; ++i) {
        AddressBookPerson& p = people[static_cast<std::size_t>(i)];
        // Indices 9, 19, 29 and so on, one in ten, get Latin names.
        if (i % 10 == 9) {
            p.firstName = latin[random() % std::size(latin)];
            // The family name is a Latin name plus "s", for example "Ben" + "s" = "Bens".
            p.lastName = std::string(latin[random() % std::size(latin)]) + "s";
        } else {
            p.lastName = families[random() % std::size(families)];
            p.firstName = givens[random() % std::size(givens)];
        }
        const int numbers = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < numbers; ++k) {
            // The added value is 100000000 to 999999999, always nine digits: the first two numbers
            // read like "+86 13100000000", the third like "010-100000000".
            std::string number = (k == 2 ? "010-" : "+86 13") + std::to_string(100000000 + random() % 900000000);
            p.phones.push_back({k == 0 ? phone_label::mobile : phone_label::home, number});
        }
    }
    return people;
}

class Book {
public:
    // The file does not exist yet; the store is configured first, then opened, filled and saved,
    // so every later read finds the saved book.
    Book() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor-contacts-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        AddressBookConfiguration configuration;
        configuration.file = folder_ / "AddressBook.vcf";
        configuration.authorization = AddressBookAuthorization::Authorized;
        AddressBookStore::configure(configuration);
        auto store = AddressBookStore::open();
        for (auto& person : makePeople()) store->addPerson(person);
        // A failed save aborts, since no benchmark here could measure anything without the file.
        if (!store || !store->save()) std::abort();
    }
    ~Book() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

Book& book() {
    // Built once on first use, shared by every benchmark in the program, and removed at exit.
    static Book instance;
    return instance;
}

// The result holds the groups only if the success callback has run by the time readAddBookList
// returns; any failure ends the program.
std::vector<ABGroup> readGroups() {
    std::vector<ABGroup> result;
    ABDataManager manager;
    manager.readAddBookList([&](const std::vector<ABGroup>& groups) { result = groups; },
                            [](const std::optional<std::string>&) { std::abort(); });
    return result;
}

void BM_ReadAndGroupTenThousandPeople(benchmark::State& state) {
    book();
    std::size_t models = 0;
    for (auto _ : state) {
        // A new manager on each iteration, so nothing read before is reused inside the manager.
        ABDataManager manager;
        manager.readAddBookList(
            [&](const std::vector<ABGroup>& groups) {
                // Reset inside the callback so the counter is one read's total, not a sum over
                // iterations.
                models = 0;
                for (const auto& group : groups) models += group.people.size();
                benchmark::DoNotOptimize(groups.data());
            },
            [&](const std::optional<std::string>&) { state.SkipWithError("no access"); });
    }
    // Reported beside the time to show how many models the figure covers.
    state.counters["models"] = static_cast<double>(models);
}
BENCHMARK(BM_ReadAndGroupTenThousandPeople)->Unit(benchmark::kMillisecond);

// One keystroke's search over every model of the book.
void BM_SearchPerKeystroke(benchmark::State& state, std::string text) {
    // The book must exist before readGroups reads it.
    book();
    std::vector<ABPersonModel> models;
    // The returned vector lives until the loop ends, so its models can be moved out; all of this
    // stays outside the timing.
    for (auto& group : readGroups())
        for (auto& model : group.people) models.push_back(std::move(model));
    std::size_t found = 0;
    for (auto _ : state) {
        // Only the search is timed; found keeps the last match count for the counter.
        ABDataManager::searchPersonWithArrayOfPersonMode(
            models, text, [&](const std::vector<ABPersonModel>& matches) { found = matches.size(); });
    }
    state.counters["models"] = static_cast<double>(models.size());
    state.counters["matches"] = static_cast<double>(found);
}
// The three captures run the same search with a digit key, a Chinese key and a Latin key; each
// name's suffix says which.
BENCHMARK_CAPTURE(BM_SearchPerKeystroke, digits, std::string("1385"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchPerKeystroke, chinese, std::string("张伟"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SearchPerKeystroke, latin, std::string("an"))->Unit(benchmark::kMicrosecond);

} // namespace
