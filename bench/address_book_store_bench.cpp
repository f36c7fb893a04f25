// The address book at scale: parsing and opening books of 1,000, 10,000 and
// 100,000 people, and saving people added to a book. Each must grow linearly
// with the book: 100,000 people at most ten times 10,000; saving 1,000
// changes to a book of 40,000 under 50 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/core/Memory.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/VCard.h"
#include "platform/storage/FileIO.h"

namespace {

using namespace vk;

// As the app does at start.
const bool memoryKept = (keepFreedMemoryForReuse(), true);

AddressBookPerson makePerson(std::mt19937& random, int i) {
    static const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "欧阳", "司马"};
    static const char* given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "桂英"};
    static const char* latin[] = {"Alice", "Bob", "Carol", "David", "Emma", "Frank", "Grace", "Henry"};
    AddressBookPerson p;
    if (i % 10 == 0) {
        p.firstName = latin[random() % 8];
        p.lastName = latin[random() % 8] + std::string("son");
    } else {
        p.lastName = family[random() % 12];
        p.firstName = given[random() % 11];
    }
    const int phones = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < phones; ++k)
        p.phones.push_back({k == 0 ? phone_label::mobile : phone_label::home,
                            "+86 1" + std::to_string(3000000000LL + random() % 999999999)});
    return p;
}

// A vCard text of `count` people, every tenth card without a record id as
// other programs write them.
const std::string& bookText(int count) {
    static std::map<int, std::string> made;
    auto& text = made[count];
    if (!text.empty()) return text;
    std::mt19937 random(42);
    std::vector<AddressBookPerson> people;
    people.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        people.push_back(makePerson(random, i));
        people.back().recordId = i % 10 == 3 ? 0 : i + 1;
    }
    text = VCard::write(people, NameOrder::LastNameFirst);
    return text;
}

// A folder of its own with the book file; the store reads it.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        AddressBookConfiguration configuration;
        configuration.file = file();
        configuration.authorization = AddressBookAuthorization::Authorized;
        AddressBookStore::configure(configuration);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path file() const { return folder_ / "AddressBook.vcf"; }
    void write(const std::string& text) const {
        if (!writeFileAtomically(file(), text)) std::abort();
    }

private:
    std::filesystem::path folder_;
};

void BM_ParseBook(benchmark::State& state) {
    const std::string& text = bookText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto file = VCard::read(text);
        benchmark::DoNotOptimize(file.people.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseBook)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening a view: the file read, every card parsed, ids given to cards
// without one.
void BM_OpenBook(benchmark::State& state) {
    Folder folder;
    folder.write(bookText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto store = AddressBookStore::open();
        if (!store || store->people().size() != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("people missing");
            break;
        }
        benchmark::DoNotOptimize(store.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenBook)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Saving `added` people added to a book of `existing`: the file read again,
// the changes applied, the file written.
void BM_SaveAddedPeople(benchmark::State& state) {
    const int existing = static_cast<int>(state.range(0));
    const int added = static_cast<int>(state.range(1));
    Folder folder;
    std::mt19937 random(7);
    for (auto _ : state) {
        state.PauseTiming();
        folder.write(existing > 0 ? bookText(existing) : std::string());
        auto store = AddressBookStore::open();
        for (int i = 0; i < added; ++i) {
            AddressBookPerson p = makePerson(random, i);
            if (!store->addPerson(p)) std::abort();
        }
        state.ResumeTiming();
        if (!store->save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * added);
}
BENCHMARK(BM_SaveAddedPeople)
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({0, 40000})
    ->Args({40000, 1000})
    ->Unit(benchmark::kMillisecond);

} // namespace
