// A heavy user's phone: the real screens over the sample book of the run
// command (42 people), 10,000 and 100,000 contacts and 100,000 call records,
// each figure beside the model-only figure of the same work from the same
// run. For the screens, Time is what the user waits for (until the screen
// shows the contacts, the matches or the records, off the main thread
// included) and CPU is what the main thread spends meanwhile; the goals are
// on the main thread: opening the list of 10,000 contacts at most 50 ms, a
// search key or a dial-pad key at most 16 ms, and at 100,000 no turn of the
// main thread over 100 ms ("longest_turn_ms", the longest task of the main
// queue while the screen fills).
//   BM_OpenContactList / BM_ModelReadAndGroup       open the contact list
//   BM_SearchKey / BM_ModelSearchKey                type "1" into its search
//   BM_DialKey / BM_ModelDialKey                    type "1" on the dial pad
//   BM_OpenCallRecords / BM_ModelReadRecords        open the call-record list
//   BM_OneContactManyNumbers                        one person of 1,000 or
//       10,000 numbers read and grouped: linear in the numbers
//   BM_PeakMemoryPerContact, BM_PeakMemoryPerRecord the growth of the peak
//       resident memory while the contact list (and the dial screen's
//       numbers) or the call records load, per contact or record, each in a
//       fresh process of its own (goals: 1 KiB and 0.2 KiB)

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HeavyUserData.h"
#include "PaintCheck.h"
#include "PhoneWindow.h"
#include "call/CallRecordViewController.h"
#include "call/DialMatchList.h"
#include "call/MakeCallViewController.h"
#include "contacts/ABDataManager.h"
#include "contacts/AddressBookListModel.h"
#include "contacts/AddressBookLoader.h"
#include "contacts/AddressBookViewController.h"
#include "model/CallHistoryDBHelper.h"
#include "model/UserGlobal.h"
#include "model/UserModel.h"
#include "platform/core/Memory.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/device/AddressBookStore.h"
#include "platform/device/Device.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

extern char** environ;

namespace {

using namespace vk;
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kSampleBook = 42;  // the run command's sample book stands for this count

// The dial screen reads the address book as the app has it do.
MakeCallViewController::Needs dialScreenNeeds() {
    MakeCallViewController::Needs needs;
    needs.readContacts = [](std::function<void(std::vector<DialContact>)> done) {
        AddressBookLoader::loadNumbers(std::move(done));
    };
    return needs;
}

// The world of the screens: settings of a service nobody answers (its
// requests fail at once), the phone's screen, a logged-in user, and a data
// folder per data set (its address book and call records).
class World {
public:
    World() {
        RunLoop::main().adoptCurrentThread();
        keepFreedMemoryForReuse();
        // A measuring process of its own uses the data of the process that
        // started it.
        if (const char* given = std::getenv(kRootVariable)) {
            root_ = given;
            owned_ = false;
        } else {
            std::string pattern = (fs::temp_directory_path() / "velkor-heavy-bench-XXXXXX").string();
            if (!mkdtemp(pattern.data())) std::abort();
            root_ = pattern;
            setenv(kRootVariable, root_.c_str(), 1);
        }
        Settings::install(nlohmann::json::parse(R"({
          "service": {"host": "127.0.0.1", "port": 1, "scheme": "http"},
          "reachability": {"probeHost": "127.0.0.1"},
          "merchant": {"defaultCode": "S22", "hotlines": ["01000000001"]},
          "analytics": {"appKey": "a"}, "push": {"appKey": "p"},
          "sharing": {"appKey": "s", "linkUrl": "http://127.0.0.1/share"},
          "wechat": {"appId": "wx", "appSecret": "s"}, "qq": {"appId": "q", "appKey": "k"},
          "alipay": {"partner": "2088000000000000", "sellerId": "s", "notifyUrl": "http://127.0.0.1/n",
                     "showUrl": "m", "returnScheme": "X", "privateKey": "none"},
          "device": {"model": "iPhone7,1", "systemVersion": "9.0",
                     "screen": {"width": 320, "height": 568, "scale": 2}, "addressBookAuthorization": "authorized"}
        })"));
        DeviceProfile profile;
        profile.model = "iPhone7,1";
        Device::configure(profile);
        UserModel user;
        user.userId = 42;
        user.ConsumerNo = "13800138000";
        user.Password = "x";
        user.Level = 3;
        UserGlobal::sharedUserGlobal().setUserModel(user);
    }
    ~World() {
        Queue::global().waitIdle();
        std::error_code ignored;
        if (owned_) fs::remove_all(root_, ignored);
    }

    // The data folder of `contacts` contacts (kSampleBook: the sample book)
    // and `records` call records, made once.
    void use(int contacts, int records) {
        const std::string name = std::to_string(contacts) + "-" + std::to_string(records);
        const fs::path folder = root_ / name;
        if (!fs::exists(folder)) {
            fs::create_directories(folder / "Documents");
            const fs::path book = folder / "AddressBook.vcf";
            bool made = contacts == kSampleBook ? writeSampleBook(book)
                                                : bench::writeHeavyUserBook(book, bench::heavyUserPeople(contacts));
            if (records > 0) made = made && bench::writeHeavyUserRecords(folder / "Documents" / "CallHistory.sqlite", records);
            if (!made) std::abort();
        }
        AppPaths::install(folder);
        AddressBookConfiguration configuration;
        configuration.file = folder / "AddressBook.vcf";
        configuration.authorization = AddressBookAuthorization::Authorized;
        AddressBookStore::configure(configuration);
    }

private:
    // The run command's sample book (tools/localservice/data).
    static bool writeSampleBook(const fs::path& file) {
        std::ifstream in(fs::path(VELKOR_SOURCE_DIR) / "tools/localservice/data/addressbook.json");
        const auto entries = nlohmann::json::parse(in, nullptr, false);
        if (!entries.is_array()) return false;
        std::vector<AddressBookPerson> people;
        for (const auto& entry : entries) {
            AddressBookPerson& p = people.emplace_back();
            p.lastName = entry.value("last", "");
            p.firstName = entry.value("first", "");
            for (const auto& phone : entry.value("phones", nlohmann::json::array()))
                p.phones.push_back({phone_label::mobile, phone.get<std::string>()});
        }
        return bench::writeHeavyUserBook(file, std::move(people));
    }

    static constexpr const char* kRootVariable = "VELKOR_HEAVY_BENCH_DATA";
    fs::path root_;
    bool owned_ = true;
};

World& world() {
    static World instance;
    return instance;
}

using Phone = bench::PhoneWindow;

// Runs the main queue until `done`, a frame after each turn that did
// something, as the window's loop does; the longest turn (ms) into
// `longest`.
template <class Done>
void runUntil(Phone& phone, Done done, double& longest) {
    const auto limit = Steady::now() + std::chrono::minutes(2);
    while (!done() && Steady::now() < limit) {
        const auto start = Steady::now();
        if (RunLoop::main().runOnce(0.001)) phone.render();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    if (!done()) std::abort();
}

const std::vector<std::int64_t> kContactSets = {kSampleBook, 10000, 100000};

void BM_OpenContactList(benchmark::State& state) {
    world().use(static_cast<int>(state.range(0)), 0);
    double longest = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        auto screen = std::make_shared<AddressBookViewController>();
        Phone phone(screen);
        phone.render();
        runUntil(phone, [&] { return !screen->model().isLoading(); }, longest);
        phone.render();
        shown = screen->model().personCount();
        state.PauseTiming();
        bench::requirePainted(state, phone.buffer);
        state.ResumeTiming();
    }
    state.counters["contacts"] = static_cast<double>(shown);
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_OpenContactList)->ArgsProduct({kContactSets})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelReadAndGroup(benchmark::State& state) {
    world().use(static_cast<int>(state.range(0)), 0);
    std::size_t models = 0;
    for (auto _ : state) {
        auto groups = ABDataManager::readGroupsNow();
        if (!groups) state.SkipWithError("unreadable");
        models = 0;
        for (const auto& group : groups.value()) models += group.people.size();
        benchmark::DoNotOptimize(models);
    }
    state.counters["contacts"] = static_cast<double>(models);
}
BENCHMARK(BM_ModelReadAndGroup)->ArgsProduct({kContactSets})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchKey(benchmark::State& state) {
    world().use(static_cast<int>(state.range(0)), 0);
    auto screen = std::make_shared<AddressBookViewController>();
    Phone phone(screen);
    double longest = 0;
    runUntil(phone, [&] { return !screen->model().isLoading(); }, longest);
    longest = 0;
    std::size_t matches = 0;
    for (auto _ : state) {
        screen->searchBarTextDidChange(*screen->MainSearchBar(), "1");
        phone.render();
        runUntil(phone, [&] { return screen->model().oldSearchText().has_value(); }, longest);
        matches = screen->model().searchResultCount();
        state.PauseTiming();
        screen->searchBarTextDidChange(*screen->MainSearchBar(), "");
        phone.render();
        state.ResumeTiming();
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_SearchKey)->ArgsProduct({kContactSets})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelSearchKey(benchmark::State& state) {
    world().use(static_cast<int>(state.range(0)), 0);
    AddressBookListModel list;
    list.setGroups(ABDataManager::readGroupsNow().valueOr({}));
    std::size_t matches = 0;
    for (auto _ : state) {
        auto search = list.beginSearch("1");
        if (!search) std::abort();
        matches = AddressBookListModel::matches(*search).size();
        benchmark::DoNotOptimize(matches);
        list.beginSearch("");
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_ModelSearchKey)->ArgsProduct({kContactSets})->Unit(benchmark::kMillisecond)->UseRealTime();

// The dial screen with the contacts (range 0) and the call records (range 1).
void BM_DialKey(benchmark::State& state) {
    world().use(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto screen = std::make_shared<MakeCallViewController>(dialScreenNeeds());
    Phone phone(screen);
    double longest = 0;
    // Read: the contacts and records are among the matches of "13".
    auto& pad = *screen->keyboardView();
    pad.keyButtonClicked(0);  // "1"
    pad.keyButtonClicked(2);  // "3"
    runUntil(phone, [&] { return screen->matches().records().size() == static_cast<std::size_t>(state.range(1)) &&
                                 !screen->matches().contacts().empty() && screen->matches().text() == "13"; },
             longest);
    // Typed "3" alone last: the matches of the measured "1" are new ones.
    auto typeAlone = [&](int tag, const char* digit) {
        while (!pad.number().empty()) pad.keyButtonClicked(CallKeyboardView::kDeleteTag);
        pad.keyButtonClicked(tag);
        runUntil(phone, [&] { return screen->matches().text() == digit; }, longest);
    };
    typeAlone(2, "3");
    longest = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        pad.keyButtonClicked(CallKeyboardView::kDeleteTag);
        pad.keyButtonClicked(0);  // "1" on an empty pad
        phone.render();
        runUntil(phone, [&] { return screen->matches().text() == "1"; }, longest);
        rows = screen->matches().count();
        state.PauseTiming();
        typeAlone(2, "3");
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_DialKey)
    ->Args({kSampleBook, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({kSampleBook, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ModelDialKey(benchmark::State& state) {
    world().use(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<DialContact> contacts;
    for (auto& group : ABDataManager::readGroupsNow().valueOr({}))
        for (auto& person : group.people)
            if (person.phoneNumber) contacts.push_back({person.compositeName, *person.phoneNumber});
    const auto records = CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords().valueOr({});
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = DialMatchList::match(records, contacts, "1").size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ModelDialKey)
    ->Args({kSampleBook, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({kSampleBook, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OpenCallRecords(benchmark::State& state) {
    world().use(kSampleBook, static_cast<int>(state.range(0)));
    double longest = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        auto screen = std::make_shared<CallRecordViewController>();
        Phone phone(screen);
        phone.render();
        runUntil(phone, [&] { return screen->isLoaded(); }, longest);
        phone.render();
        shown = static_cast<std::size_t>(screen->tableView()->numberOfRows(0));
    }
    state.counters["records"] = static_cast<double>(shown);
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_OpenCallRecords)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelReadRecords(benchmark::State& state) {
    world().use(kSampleBook, static_cast<int>(state.range(0)));
    std::size_t records = 0;
    for (auto _ : state) {
        records = CallHistoryDBHelper::sharedCallHistoryDBHelper().readAllRecords().valueOr({}).size();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_ModelReadRecords)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneContactManyNumbers(benchmark::State& state) {
    const int numbers = static_cast<int>(state.range(0));
    world().use(kSampleBook, 0);
    const fs::path book = fs::temp_directory_path() / ("velkor-many-numbers-" + std::to_string(getpid()) + ".vcf");
    if (!bench::writeHeavyUserBook(book, bench::heavyUserPeople(1, numbers))) std::abort();
    AddressBookConfiguration configuration;
    configuration.file = book;
    configuration.authorization = AddressBookAuthorization::Authorized;
    AddressBookStore::configure(configuration);
    std::size_t models = 0;
    for (auto _ : state) {
        auto groups = ABDataManager::readGroupsNow();
        models = groups ? groups.value().front().people.size() : 0;
        benchmark::DoNotOptimize(models);
    }
    fs::remove(book);
    state.counters["models"] = static_cast<double>(models);
    state.SetComplexityN(numbers);
}
BENCHMARK(BM_OneContactManyNumbers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// ---- peak memory, each in a process of its own ---------------------------

double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return -1;
}

// In the child: loads the screens over the data set and prints the growth
// of the peak resident memory in bytes per contact or record.
int measurePeak(const std::string& what, int count) {
    const bool records = what == "records";
    // The same screens over the sample book first: their fonts, pictures,
    // sounds and collation, and the heap of each thread that reads.
    auto load = [](int contacts, int recordCount, int expectRecords) {
        world().use(contacts, recordCount);
        double longest = 0;
        auto dial = std::make_shared<MakeCallViewController>(dialScreenNeeds());
        Phone phone(dial);
        dial->viewWillAppear(false);
        dial->keyboardView()->keyButtonClicked(0);  // "1"
        runUntil(phone, [&] { return dial->matches().records().size() == static_cast<std::size_t>(expectRecords) &&
                                     !dial->matches().contacts().empty() && dial->matches().text() == "1"; },
                 longest);
        auto screen = std::make_shared<AddressBookViewController>();
        Phone other(screen);
        runUntil(other, [&] { return !screen->model().isLoading(); }, longest);
        screen->searchBarTextDidChange(*screen->MainSearchBar(), "1");
        runUntil(other, [&] { return screen->model().oldSearchText().has_value(); }, longest);
        auto list = std::make_shared<CallRecordViewController>();
        Phone third(list);
        runUntil(third, [&] { return list->isLoaded(); }, longest);
    };
    load(kSampleBook, 0, 0);
    load(kSampleBook, 0, 0);
    Queue::global().waitIdle();
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = statusMiB("VmRSS:");
    if (records) load(kSampleBook, count, count);
    else load(count, 0, 0);
    const double peak = statusMiB("VmHWM:");
    std::printf("%.1f\n", (peak - before) * 1024 * 1024 / count);
    return 0;
}

double peakInChild(const std::string& what, int count) {
    // The data are made here: their making stays out of the measured heap.
    world().use(kSampleBook, 0);
    if (what == "records") world().use(kSampleBook, count);
    else world().use(count, 0);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string number = std::to_string(count);
    std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>("--peak-of"),
                            const_cast<char*>(what.c_str()), const_cast<char*>(number.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buffer[64];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(out.c_str()) : -1;
}

void BM_PeakMemoryPerContact(benchmark::State& state) {
    double perContact = 0;
    for (auto _ : state) perContact = peakInChild("contacts", static_cast<int>(state.range(0)));
    if (perContact < 0) state.SkipWithError("the measuring process failed");
    state.counters["bytes_per_contact"] = perContact;
}
BENCHMARK(BM_PeakMemoryPerContact)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakMemoryPerRecord(benchmark::State& state) {
    double perRecord = 0;
    for (auto _ : state) perRecord = peakInChild("records", static_cast<int>(state.range(0)));
    if (perRecord < 0) state.SkipWithError("the measuring process failed");
    state.counters["bytes_per_record"] = perRecord;
}
BENCHMARK(BM_PeakMemoryPerRecord)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peak-of") == 0) return measurePeak(argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
