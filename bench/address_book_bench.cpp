// Reading the address book: 10,000 people from a vCard file, parsed and put
// in name order. The contact screens then group them; the whole read and
// grouping must stay under 30 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/device/AddressBookStore.h"
#include "platform/device/VCard.h"
#include "platform/storage/FileIO.h"

namespace {

using namespace vk;

// The open-and-sort benchmark checks that the sorted list holds exactly this many people, so
// makeBook must write a card for each one.
constexpr int kPeople = 10000;

// A book like a phone's: mostly Chinese names, some Latin ones, one to three
// numbers each, a few pictures.
std::string makeBook() {
    const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高",
                            "林", "何", "郭", "马", "罗", "曾", "欧阳", "司马"};
    const char* given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟",
                           "涛", "明", "超", "秀兰", "霞", "平", "刚", "桂英"};
    const char* latin[] = {"Alice", "Bob", "Carol", "David", "Emma", "Frank", "Grace", "Henry"};
    // The fixed seed makes every run parse the same text.
    std::mt19937 random(42);
    std::vector<AddressBookPerson> people;
    people.reserve(kPeople);
    for (int i = 0; i < kPeople; ++i) {
        AddressBookPerson p;
        p.recordId = i + 1;
        // Every tenth person, starting with the first, gets Latin names; the family name is a
        // Latin name plus "son", for example "Bob" + "son" = "Bobson".
        if (i % 10 == 0) {
            p.firstName = latin[random() % 8];
            p.lastName = latin[random() % 8] + std::string("son");
        } else {
            p.lastName = family[random() % 23];
            p.firstName = given[random() % 23];
        }
        // random() % 3 is 0 to 2, so each person has one to three numbers.
        int phones = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < phones; ++k)
            p.phones.push_back({k == 0 ? phone_label::mobile : phone_label::home,
                                "+86 1" + std::to_string(3000000000LL + random() % 999999999)});
        // A hundred of the 10,000 people get a 2,008-byte picture: the eight PNG signature bytes,
        // taken by explicit length, followed by 2,000 filler bytes.
        if (i % 100 == 0) p.imageData = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(2000, 'p');
        people.push_back(std::move(p));
    }
    return VCard::write(people, NameOrder::LastNameFirst);
}

class Book {
public:
    Book() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is
        // passed and then read back as the folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        text_ = makeBook();
        // The store is configured only after the file is written, so every open() in the
        // benchmarks reads the full book.
        if (!writeFileAtomically(folder_ / "AddressBook.vcf", text_)) std::abort();
        AddressBookConfiguration configuration;
        configuration.file = folder_ / "AddressBook.vcf";
        configuration.authorization = AddressBookAuthorization::Authorized;
        AddressBookStore::configure(configuration);
    }
    ~Book() {
        // The error_code form keeps a failed cleanup at program exit from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& text() const { return text_; }

private:
    std::filesystem::path folder_;
    std::string text_;
};

Book& book() {
    // A function-local static is built on the first call, shared by both benchmarks, and removed
    // at exit.
    static Book instance;
    return instance;
}

void BM_ParseTenThousandCards(benchmark::State& state) {
    const std::string& text = book().text();
    for (auto _ : state) {
        // Only the parse is timed; the text is already in memory, so no file is read.
        auto people = VCard::parse(text);
        benchmark::DoNotOptimize(people.data());
    }
    // Bytes processed are iterations times the text size, so the report gives parse throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseTenThousandCards)->Unit(benchmark::kMillisecond);

// What the contact list does: open the book and take everyone in name order.
void BM_OpenAndSortTenThousandPeople(benchmark::State& state) {
    // Called before the loop so that building and writing the book stays outside the timing.
    book();
    for (auto _ : state) {
        // A fresh store is opened on every iteration, so the file read is part of each measured
        // pass.
        auto store = AddressBookStore::open();
        auto people = store->peopleSortedByName();
        // SkipWithError marks the run as failed but does not end the loop by itself.
        if (people.size() != kPeople) state.SkipWithError("people missing");
        benchmark::DoNotOptimize(people.data());
    }
}
BENCHMARK(BM_OpenAndSortTenThousandPeople)->Unit(benchmark::kMillisecond);

} // namespace
