#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/Digest.h"
#include "localservice/AddressBookSeed.h"
#include "localservice/LocalAddress.h"
#include "localservice/SampleData.h"
#include "platform/device/AddressBookStore.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/Settings.h"
#include "support/ServiceDouble.h"
#include "support/TestEnvironment.h"

extern char** environ;

namespace vk::test {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// A nullopt expectation means the settings must be refused and a reason given.
struct AddressCase {
    const char* name;
    json service;
    std::optional<localservice::LocalAddress> expected;
};

// Accepted only when the scheme is http or absent, the host is a loopback name or address, and the
// port is a positive JSON number. The port given as the string "10080" is refused like a missing
// one.
TEST(LocalAddressTest, OnlyPlainHttpOnThisMachineIsTheLocalStandIn) {
    const std::vector<AddressCase> cases = {
        {"loopback address", {{"host", "127.0.0.1"}, {"port", 10080}, {"scheme", "http"}},
         localservice::LocalAddress{"127.0.0.1", 10080}},
        {"localhost, no scheme", {{"host", "localhost"}, {"port", 8080}}, localservice::LocalAddress{"localhost", 8080}},
        {"another host", {{"host", "service.example.invalid"}, {"port", 10080}, {"scheme", "http"}}, std::nullopt},
        {"https on loopback", {{"host", "127.0.0.1"}, {"port", 10080}, {"scheme", "https"}}, std::nullopt},
        {"no port", {{"host", "127.0.0.1"}}, std::nullopt},
        {"port 0", {{"host", "127.0.0.1"}, {"port", 0}}, std::nullopt},
        {"port as text", {{"host", "127.0.0.1"}, {"port", "10080"}}, std::nullopt},
        {"no host", {{"port", 10080}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings(json{{"service", c.service}}, "s.json");
        std::string why;
        auto address = localservice::localAddressFor(settings, &why);
        ASSERT_EQ(address.has_value(), c.expected.has_value()) << why;
        if (address) {
            EXPECT_EQ(address->host, c.expected->host);
            EXPECT_EQ(address->port, c.expected->port);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

// The sample data is copied to a folder named after this process id, so parallel runs don't share
// it. It is cleared first in case an earlier run left it.
TEST(SampleDataTest, ABrokenDataFileIsNamed) {
    const auto source = std::filesystem::path(VELKOR_LOCALSERVICE_DATA_DIR);
    const auto folder = std::filesystem::temp_directory_path() / ("velkor-sample-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::copy(source, folder, std::filesystem::copy_options::recursive);
    // An account without its password hash.
    auto accounts = json::parse(*readFile(folder / "accounts.json"));
    accounts["accounts"][0].erase("passwordMd5");
    ASSERT_TRUE(writeFileAtomically(folder / "accounts.json", accounts.dump()));
    try {
        localservice::SampleData::load(folder, "http://127.0.0.1:1");
        ADD_FAILURE() << "an account without a password hash was taken";
    } catch (const localservice::SampleDataError& e) {
        // The error must name both the file and the missing field, so a broken sample points to
        // where it is broken.
        EXPECT_THAT(e.what(), HasSubstr("accounts.json"));
        EXPECT_THAT(e.what(), HasSubstr("passwordMd5"));
    }
    std::filesystem::remove_all(folder);
}

// The program, started as the run command starts it.
class ProgramTest : public TestEnvironment {
protected:
    void TearDown() override {
        // A child still running after a failed test is killed and reaped, so no process or port
        // outlives the test.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
        TestEnvironment::TearDown();
    }

    std::filesystem::path settingsFor(const json& service) {
        auto file = dataRoot / "settings.json";
        EXPECT_TRUE(writeFileAtomically(file, json{{"service", service}}.dump()));
        return file;
    }

    // Runs it to its end (killed after 30 s, exit code 124): exit code and
    // standard output.
    static std::pair<int, std::string> run(const std::vector<std::string>& args) {
        // Each argument is wrapped in single quotes for the shell, and stderr is thrown away so
        // that only stdout is compared.
        std::string command = std::string("timeout 30 ") + VELKOR_LOCALSERVICE_PROGRAM;
        for (const auto& arg : args) command += " '" + arg + "'";
        command += " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {-1, {}};
        std::string output;
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        int status = pclose(pipe);
        // A run ended by a signal gives -1, not an exit code.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    // Starts it in the background; its first line of output, or nothing
    // within `limit` seconds.
    std::optional<std::string> start(const std::vector<std::string>& args, int limitMs = 20000) {
        // The child's stdout is the pipe's write end, and the child does not keep the read end.
        // The parent closes its own write end so that a read sees EOF once the child exits.
        // posix_spawn does not search PATH, so the program must be given by path. limitMs applies
        // to each poll wait, so the limit restarts after every chunk read.
        int fds[2];
        if (pipe(fds) != 0) return std::nullopt;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all{VELKOR_LOCALSERVICE_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out = fds[0];
        if (spawned != 0) {
            pid = -1;
            return std::nullopt;
        }
        std::string line;
        pollfd p{out, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, limitMs) > 0) {
            char c[256];
            ssize_t n = read(out, c, sizeof c);
            if (n <= 0) break;
            line.append(c, size_t(n));
        }
        // Output that ends without a newline counts as no line. Anything after the first newline
        // is dropped.
        if (line.find('\n') == std::string::npos) return std::nullopt;
        return line.substr(0, line.find('\n'));
    }

    // Stops it as the run command does; its exit code.
    int stop() {
        // SIGTERM is how the run command stops it. A clean stop exits 0, and pid is cleared so
        // that TearDown does not signal a reaped child.
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid = -1;
    int out = -1;
};

TEST_F(ProgramTest, TheSampleSettingsNameTheLocalStandInAndOtherSettingsDoNot) {
    auto sample = run({"--settings", std::string(VELKOR_SOURCE_DIR) + "/settings.sample.json", "--address-only"});
    EXPECT_EQ(sample.first, 0);
    EXPECT_EQ(sample.second, "127.0.0.1 10080\n");

    auto remote = run({"--settings", settingsFor({{"host", "service.example.invalid"}, {"port", 10080}}).string(),
                       "--address-only"});
    EXPECT_EQ(remote.first, 3);
    EXPECT_EQ(remote.second, "");
    auto remoteServe = run({"--settings", settingsFor({{"host", "127.0.0.1"}, {"port", 10080}, {"scheme", "https"}}).string()});
    EXPECT_EQ(remoteServe.first, 3) << "it served although the settings ask for https";

    EXPECT_EQ(run({"--settings", (dataRoot / "none.json").string()}).first, 2);
    EXPECT_EQ(run({"--port", "x"}).first, 2);
}

TEST_F(ProgramTest, SeedingWritesIntoTheDataRootTheSettingsName) {
    // A relative root is taken from the folder of the settings file.
    auto file = dataRoot / "conf" / "settings.json";
    // "../phone" resolves against the conf folder and not the working directory, so the book must
    // land in dataRoot/phone.
    ASSERT_TRUE(writeFileAtomically(file, json{{"storage", {{"dataRoot", "../phone"}}}}.dump()));
    EXPECT_EQ(run({"--settings", file.string(), "--seed-address-book"}).first, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dataRoot / "phone" / "AddressBook.vcf"));
    EXPECT_FALSE(std::filesystem::exists(dataRoot / "conf" / "AddressBook.vcf"));
}

TEST_F(ProgramTest, ServesOnTheSettingsPortUntilStopped) {
    int port = 0;
    {
        // The probe's port is free once the probe is gone, and the program's settings then name
        // it.
        ServiceDouble probe;  // a free port, given back at once
        port = probe.port();
    }
    auto settings = settingsFor({{"host", "127.0.0.1"}, {"port", port}, {"scheme", "http"}});
    auto line = start({"--settings", settings.string()});
    ASSERT_TRUE(line) << "it never said that it listens";
    EXPECT_THAT(*line, HasSubstr("http://127.0.0.1:" + std::to_string(port)));

    httplib::Client client("127.0.0.1", port);
    // The login sends the MD5 hex of the password; result 1 with one row means the sample account
    // matched.
    auto login = client.Post("/Api/Login.aspx",
                             "phoneNo=13800000001&Password=" + crypto::md5Hex("123456"),
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    auto reply = json::parse(login->body);
    EXPECT_EQ(reply["result"], 1);
    EXPECT_EQ(reply["rows"].size(), 1u);
    auto help = client.Get("/h5/help");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->status, 200);

    // A second one on the same port gives up with a message.
    EXPECT_EQ(run({"--settings", settings.string()}).first, 1);

    EXPECT_EQ(stop(), 0);
    // After the clean stop, a new connection to the port must fail.
    EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/h5/help")) << "still serving after it was stopped";
}

// A raw connection to the program, to be a client that stalls.
class RawClient {
public:
    explicit RawClient(int port) {
        // SOCK_CLOEXEC keeps programs spawned later from inheriting this socket, so closing it
        // here really ends the connection. A failed connect leaves fd_ at -1, so connected() and
        // send() report false.
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const std::string& bytes) const {
        // MSG_NOSIGNAL turns a write to a connection the program has closed into a failed send
        // instead of SIGPIPE. A partial write also counts as failure.
        return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Whether the program has answered or closed the connection by now.
    bool letGo() const {
        char c;
        // A non-blocking peek: n > 0 means a reply arrived, n == 0 means the program closed the
        // connection, and an error other than EAGAIN or EWOULDBLOCK (such as a reset) means it is
        // gone. errno is read only when n < 0.
        const ssize_t n = recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // The status of the reply, waiting up to `limitMs`; 0 when none came.
    int status(int limitMs = 30000) const {
        std::string reply;
        pollfd p{fd_, POLLIN, 0};
        // Reads until the status line's CRLF or a quiet poll. "HTTP/1.1 413 ..." gives 413, and a
        // reply that is absent or malformed gives 0.
        while (reply.find("\r\n") == std::string::npos && poll(&p, 1, limitMs) > 0) {
            char buffer[512];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, size_t(n));
        }
        int code = 0;
        return std::sscanf(reply.c_str(), "HTTP/1.%*d %d", &code) == 1 ? code : 0;
    }

private:
    int fd_ = -1;
};

// The program on a free port, started for a test of how it serves.
class ServingTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Port 0 lets the program choose. The port is read from the digits after the address in
        // its first line, and atoi stops at the first non-digit.
        auto line = start({"--port", "0"});
        ASSERT_TRUE(line) << "it never said that it listens";
        const std::string address = "http://127.0.0.1:";
        const auto at = line->find(address);
        ASSERT_NE(at, std::string::npos) << *line;
        port = std::atoi(line->c_str() + at + address.size());
        ASSERT_GT(port, 0) << *line;
    }
    int port = 0;
};

TEST_F(ServingTest, ClientsThatStallHoldUpNobodyAndAreLetGo) {
    struct Case {
        const char* name;
        int clients;
        bool drip;  // a byte of a header now and then, never its end
    };
    const Case cases[] = {
        {"idle after the request line", 16, false},
        {"dripping their headers", 64, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<RawClient>> stalled;
        std::mutex mutex;
        std::atomic<bool> dripping = c.drip;
        // The thread starts even for idle clients, where its loop ends at once. The mutex is
        // needed because the main thread is still adding clients while the thread walks the list.
        // Each round adds one byte to every client's unterminated X-Slow header, every 500 ms.
        std::thread drip([&] {
            while (dripping) {
                {
                    std::lock_guard lock(mutex);
                    for (auto& client : stalled) client->send("a");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
        for (int i = 0; i < c.clients; ++i) {
            auto client = std::make_unique<RawClient>(port);
            // The request has no blank line after its headers, so the program keeps waiting for
            // more.
            if (!client->connected() || !client->send("POST /Api/Login.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")) {
                ADD_FAILURE() << "a client could not connect";
                break;
            }
            std::lock_guard lock(mutex);
            stalled.push_back(std::move(client));
        }

        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(30, 0);
        auto health = client.Get("/health");
        // Answered before the program let any stalled client go: it did not
        // wait for them.
        std::vector<bool> goneBefore;
        // Each client's letGo is taken right after the health answer and before the drip stops, so
        // the snapshot shows whether any client had been let go while the health request was
        // served.
        for (auto& s : stalled) goneBefore.push_back(s->letGo());
        dripping = false;
        // The join comes before the ASSERT because an early return with a joinable std::thread
        // would call std::terminate.
        drip.join();
        ASSERT_TRUE(health) << "another client was not answered";
        EXPECT_EQ(health->status, 200);
        EXPECT_EQ(std::count(goneBefore.begin(), goneBefore.end(), true), 0)
            << "the answer waited until stalled clients were let go";

        if (!c.drip) {
            // Silent clients are let go after a few seconds.
            for (auto& s : stalled) {
                const bool gone = [&] {
                    // Each idle client gets up to 300 × 100 ms = 30 s. Dripping clients are not
                    // checked here.
                    for (int waited = 0; waited < 300; ++waited) {
                        if (s->letGo()) return true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                    return false;
                }();
                EXPECT_TRUE(gone) << "an idle client was kept";
            }
        }
    }
    EXPECT_EQ(stop(), 0);
}

TEST_F(ServingTest, ABodyBeyondTheLimitIsRefusedFromItsLengthBeforeItIsSent) {
    // A picture's upload is the largest body the app sends.
    const std::string head = "POST /Api/Login.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/octet-stream\r\n";
    struct Case {
        const char* name;
        std::string headers;
        std::string body;  // sent after the headers
        int status;
    };
    // 1 << 20 = 1048576 bytes.
    const std::string withinLimit(1 << 20, 'p');
    // Only the last case sends a body. Every other status must come from the headers alone: 413
    // for a length over ServiceDouble::kMaxRequestBody, 411 when no length is known, and 400 for
    // "12x".
    const Case cases[] = {
        {"100 MB announced", "Content-Length: 104857600\r\n", "", 413},
        {"one byte beyond the limit", "Content-Length: " + std::to_string(ServiceDouble::kMaxRequestBody + 1) + "\r\n",
         "", 413},
        {"chunked, of no announced length", "Transfer-Encoding: chunked\r\n", "", 411},
        {"no length at all", "", "", 411},
        {"a length that is no number", "Content-Length: 12x\r\n", "", 400},
        {"a megabyte, within the limit", "Content-Length: " + std::to_string(withinLimit.size()) + "\r\n",
         withinLimit, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port);
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(head + c.headers + "\r\n"));
        if (!c.body.empty()) {
            ASSERT_TRUE(client.send(c.body));
        }
        EXPECT_EQ(client.status(), c.status);
    }
    EXPECT_EQ(stop(), 0);
}

// The run commands' side of the stand-in (scripts/local-service.sh): each
// run command joins it with its own process and leaves when its app ends.
class SharedStandInTest : public ProgramTest {
protected:
    void TearDown() override {
        // Run-command processes still alive are killed and reaped before the program itself is.
        for (pid_t user : users) {
            kill(user, SIGKILL);
            waitpid(user, nullptr, 0);
        }
        ProgramTest::TearDown();
    }

    // A run command: a process that lives until it is ended.
    pid_t runCommand() {
        pid_t user = -1;
        // posix_spawnp takes non-const char* arguments, hence the arrays. sleep 600 lives long
        // enough to stand for an app that is still running.
        char sleep[] = "sleep", seconds[] = "600";
        char* argv[] = {sleep, seconds, nullptr};
        EXPECT_EQ(posix_spawnp(&user, "sleep", nullptr, nullptr, argv, environ), 0);
        users.push_back(user);
        return user;
    }
    void end(pid_t user) {
        kill(user, SIGKILL);
        waitpid(user, nullptr, 0);
        // The process is dropped from users so that TearDown does not signal a pid that has
        // already been reaped.
        std::erase(users, user);
    }
    // The script's exit code; what it says goes to a file of its own (the
    // stand-in it starts keeps what it was given open).
    int script(const std::string& action, pid_t user) {
        // XDG_RUNTIME_DIR points into the data root, so the script's runtime directory is the
        // test's own, and that directory is created before the run. Output is appended, so said()
        // holds every call's messages.
        const std::string command = "XDG_RUNTIME_DIR='" + (dataRoot / "run").string() + "' VELKOR_LOCALSERVICE='" +
                                    VELKOR_LOCALSERVICE_PROGRAM + "' bash '" + VELKOR_SOURCE_DIR +
                                    "/scripts/local-service.sh' " + action + " '" + settings.string() + "' " +
                                    std::to_string(user) + " >>'" + (dataRoot / "said.txt").string() + "' 2>&1";
        std::filesystem::create_directories(dataRoot / "run");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool serving() const {
        // A single /health request; a refused connection or any status other than 200 means not
        // serving.
        auto health = httplib::Client("127.0.0.1", port).Get("/health");
        return health && health->status == 200;
    }
    std::string said() const { return readFile(dataRoot / "said.txt").value_or(""); }

    void SetUp() override {
        // Each test gets its own free port and a settings file naming it as a plain-HTTP loopback
        // service.
        ProgramTest::SetUp();
        {
            ServiceDouble probe;  // a free port, given back at once
            port = probe.port();
        }
        settings = settingsFor({{"host", "127.0.0.1"}, {"port", port}, {"scheme", "http"}});
    }

    int port = 0;
    std::filesystem::path settings;
    std::vector<pid_t> users;
};

TEST_F(SharedStandInTest, TwoRunCommandsShareOneStandInUntilTheLastOfThemLeaves) {
    const pid_t first = runCommand(), second = runCommand();
    ASSERT_EQ(script("join", first), 0) << said();
    ASSERT_TRUE(serving()) << said();
    ASSERT_EQ(script("join", second), 0) << said();
    EXPECT_THAT(said(), HasSubstr("another run command started"));

    EXPECT_EQ(script("leave", first), 0) << said();
    EXPECT_TRUE(serving()) << "the first run command's end stopped the stand-in under the second";
    EXPECT_EQ(script("leave", second), 0) << said();
    EXPECT_FALSE(serving()) << "the stand-in outlived the last run command";

    // A run command that ended without leaving keeps nothing running.
    const pid_t third = runCommand(), fourth = runCommand();
    ASSERT_EQ(script("join", third), 0) << said();
    ASSERT_EQ(script("join", fourth), 0) << said();
    end(fourth);
    EXPECT_EQ(script("leave", third), 0) << said();
    EXPECT_FALSE(serving()) << "a run command that is gone kept the stand-in";
}

TEST_F(SharedStandInTest, AStandInStartedByHandIsUsedAndLeftRunning) {
    auto line = start({"--settings", settings.string()});
    ASSERT_TRUE(line) << "it never said that it listens";
    const pid_t user = runCommand();
    ASSERT_EQ(script("join", user), 0) << said();
    EXPECT_THAT(said(), HasSubstr("already listens"));
    EXPECT_EQ(script("leave", user), 0) << said();
    EXPECT_TRUE(serving()) << "a run command stopped a stand-in it did not start";
    EXPECT_EQ(stop(), 0);

    // A port held by another program: the run command stops there.
    ServiceDouble other;
    settings = settingsFor({{"host", "127.0.0.1"}, {"port", other.port()}, {"scheme", "http"}});
    EXPECT_EQ(script("join", user), 1);
    EXPECT_THAT(said(), HasSubstr("is taken by a program that is not the local stand-in"));
}

} // namespace
} // namespace vk::test

namespace vk::test {
namespace {

class SeedTest : public TestEnvironment {
protected:
    void TearDown() override {
        // Resets the address-book configuration this test installs, so later tests do not open the
        // seeded file.
        AddressBookStore::resetConfiguration();
        TestEnvironment::TearDown();
    }
};

TEST_F(SeedTest, TheSampleAddressBookGoesOnlyWhereThereIsNone) {
    const auto target = dataRoot / "seeded" / "AddressBook.vcf";
    std::filesystem::create_directories(target.parent_path());
    std::string why;
    ASSERT_TRUE(localservice::seedAddressBook(VELKOR_LOCALSERVICE_DATA_DIR, target, &why)) << why;
    AddressBookConfiguration configuration;
    configuration.file = target;
    configuration.authorization = AddressBookAuthorization::Authorized;
    // Authorized is set so that open() reads the file.
    AddressBookStore::configure(configuration);
    auto book = AddressBookStore::open();
    ASSERT_NE(book, nullptr);
    const auto people = book->people();
    // The sample book has at least 24 people, each with a phone. At least one last name starts
    // with a byte ≥ 0xE0, a UTF-8 lead byte of a three- or four-byte character, which covers CJK.
    // At least one starts with a Latin letter.
    EXPECT_GE(people.size(), 24u);
    bool chinese = false;
    bool latin = false;
    for (const auto& person : people) {
        chinese = chinese || (!person.lastName.empty() && static_cast<unsigned char>(person.lastName[0]) >= 0xE0);
        latin = latin || (!person.lastName.empty() && std::isalpha(static_cast<unsigned char>(person.lastName[0])));
        EXPECT_FALSE(person.phones.empty()) << person.lastName << person.firstName;
    }
    EXPECT_TRUE(chinese);
    EXPECT_TRUE(latin);

    // An address book of the user's own stays as it is.
    ASSERT_TRUE(writeFileAtomically(target, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Own;Person;;;\r\nEND:VCARD\r\n"));
    // Seeding over an existing book still reports success but leaves its content byte for byte.
    ASSERT_TRUE(localservice::seedAddressBook(VELKOR_LOCALSERVICE_DATA_DIR, target, &why)) << why;
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Own;Person;;;\r\nEND:VCARD\r\n");

    // A data folder without the sample is a reason, not a crash.
    const auto elsewhere = dataRoot / "other" / "AddressBook.vcf";
    // A missing data folder gives false and creates no file at the target.
    EXPECT_FALSE(localservice::seedAddressBook(dataRoot / "no-such-data", elsewhere, &why));
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

} // namespace
} // namespace vk::test
