/*
 * Tests the secure stores: MemoryStore, the Secret Service store and CachedSecureStore, plus the
 * process-wide install, current and system choice. exerciseItems holds the contract every store
 * must meet, and each store is run through it. GatedStore holds set, remove and items until the
 * test opens it. This shows that a cached store blocks a caller only while taking its first copy
 * of the items, then answers from that copy and passes writes on in order. waitIdle waits for
 * those writes to land.
 */
#include <gtest/gtest.h>


#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/storage/CachedSecureStore.h"
#include "platform/storage/MemoryStore.h"
#include "platform/storage/SecretServiceStore.h"
#include "support/TestEnvironment.h"

using namespace vk;

namespace {

class SecureStoreTest : public vk::test::TestEnvironment {
protected:
    void TearDown() override {
        SecureStore::install(nullptr);
        TestEnvironment::TearDown();
    }
};

// What every store must do with two named items.
void exerciseItems(SecureStore& store, const std::string& prefix) {
    const std::string password = prefix + "Password";
    const std::string typed = prefix + "enablePassWord";
    // Leftovers from an earlier run are cleared first; whether they existed does not matter.
    store.remove(password);
    store.remove(typed);

    EXPECT_EQ(store.get(password), std::nullopt);
    ASSERT_TRUE(store.set(password, "c0ffee-credential"));
    ASSERT_TRUE(store.set(typed, "pässwörd 密码"));
    EXPECT_EQ(store.get(password), "c0ffee-credential");
    EXPECT_EQ(store.get(typed), "pässwörd 密码");

    ASSERT_TRUE(store.set(password, "replaced"));
    EXPECT_EQ(store.get(password), "replaced");
    EXPECT_EQ(store.get(typed), "pässwörd 密码");

    EXPECT_TRUE(store.remove(password));
    EXPECT_EQ(store.get(password), std::nullopt);
    EXPECT_EQ(store.get(typed), "pässwörd 密码");
    // Removing an item that is already gone still succeeds.
    EXPECT_TRUE(store.remove(password));

    // An empty value is stored as such and is not the same as no item.
    ASSERT_TRUE(store.set(typed, ""));
    EXPECT_EQ(store.get(typed), "");
    store.remove(typed);
}

TEST_F(SecureStoreTest, MemoryStoreKeepsNamedItemsApart) {
    MemoryStore store;
    exerciseItems(store, "");
    EXPECT_FALSE(store.persistent());
}

TEST_F(SecureStoreTest, MemoryStoreTakesConcurrentWriters) {
    MemoryStore store;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // Each thread owns one name, so its last value, "99", must be the one that stays.
        writers.emplace_back([&store, t] {
            for (int i = 0; i < 100; ++i) store.set("item" + std::to_string(t), std::to_string(i));
        });
    }
    for (auto& writer : writers) writer.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(store.get("item" + std::to_string(t)), "99");
}

TEST_F(SecureStoreTest, AnInstalledStoreIsTheCurrentOneUntilRemoved) {
    auto memory = std::make_shared<MemoryStore>();
    SecureStore::install(memory);
    EXPECT_EQ(SecureStore::current(), memory);
    SecureStore::current()->set("Password", "x");
    EXPECT_EQ(memory->get("Password"), "x");

    SecureStore::install(nullptr);
    // With nothing installed, the current store is the system one.
    EXPECT_EQ(SecureStore::current(), SecureStore::system());
    EXPECT_NE(SecureStore::current(), memory);
}

TEST_F(SecureStoreTest, SecretServiceKeepsItemsAcrossConnections) {
    // A schema of its own, so that the app's real items are never touched.
    const std::string schema = "org.velkor.Credentials.Test";
    auto store = SecretServiceStore::connect(schema);
    if (!store) GTEST_SKIP() << "no Secret Service on the session bus";
    EXPECT_TRUE(store->persistent());

    // The process id keeps apart the items of runs made at the same time.
    const std::string prefix = "test-" + std::to_string(::getpid()) + "-";
    exerciseItems(*store, prefix);

    ASSERT_TRUE(store->set(prefix + "kept", "across connections"));
    // A fresh connection sees the item, so it lives in the service, not in the object.
    auto again = SecretServiceStore::connect(schema);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get(prefix + "kept"), "across connections");
    // Another schema sees none of it.
    auto foreign = SecretServiceStore::connect(schema + ".Other");
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->get(prefix + "kept"), std::nullopt);

    // A NUL would cut the value short in the service: refused, old value kept.
    EXPECT_FALSE(store->set(prefix + "kept", std::string("a\0b", 3)));
    EXPECT_EQ(store->get(prefix + "kept"), "across connections");

    EXPECT_TRUE(again->remove(prefix + "kept"));
    EXPECT_EQ(store->get(prefix + "kept"), std::nullopt);
}

} // namespace

namespace {

// A store that answers only when the test lets it, like a Secret Service
// that takes its time; it counts what reached it.
class GatedStore : public MemoryStore {
public:
    // persists is passed on to MemoryStore, whose persistent() reports it.
    explicit GatedStore(bool persists) : MemoryStore(persists) {}
    bool set(const std::string& name, const std::string& value) override {
        waitOpen();
        // Counted only once the gate is open, so zero means nothing reached the store while it was
        // shut; get is not gated.
        ++writes;
        return MemoryStore::set(name, value);
    }
    bool remove(const std::string& name) override {
        waitOpen();
        ++writes;
        return MemoryStore::remove(name);
    }
    std::optional<std::map<std::string, std::string>> items() override {
        waitOpen();
        return MemoryStore::items();
    }
    void open() {
        std::lock_guard lock(mutex);
        opened = true;
        cv.notify_all();
    }
    // Atomic so the test thread can read it while another thread counts.
    std::atomic<int> writes{0};

private:
    void waitOpen() {
        std::unique_lock lock(mutex);
        // The predicate form also covers an open() that came before the wait, and spurious
        // wakeups.
        cv.wait(lock, [this] { return opened; });
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool opened = false;
};

} // namespace

TEST_F(SecureStoreTest, CallersNeverWaitForASlowStoreOnceItsItemsAreCopied) {
    auto slow = std::make_shared<GatedStore>(true);
    // The qualified call bypasses the gate to seed an item before the store opens.
    ASSERT_TRUE(slow->MemoryStore::set("Password", "kept-before"));
    CachedSecureStore cached([slow] { return slow; });

    // The first copy is all a caller may wait for.
    std::thread opener([&] {
        // The 50 ms delay lets get start while the store is still shut.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        slow->open();
    });
    EXPECT_EQ(cached.get("Password"), "kept-before");
    opener.join();
    EXPECT_TRUE(cached.persistent());
    cached.waitIdle();

    // Now the store hangs: every call still answers, from the copy, while
    // the store stays shut (it opens only once the calls are over, or when
    // they have not ended long after).
    auto hanging = std::make_shared<GatedStore>(true);
    CachedSecureStore stuck([hanging] { return hanging; });
    std::promise<void> called;
    auto callsOver = called.get_future();
    // The calls run on their own thread so the test can give up waiting instead of hanging.
    std::thread caller([&] {
        EXPECT_TRUE(stuck.set("enablePassWord", "typed"));
        EXPECT_TRUE(stuck.set("Password", "one"));
        EXPECT_TRUE(stuck.set("Password", "two"));
        EXPECT_TRUE(stuck.remove("enablePassWord"));
        called.set_value();
    });
    EXPECT_EQ(callsOver.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "a write waited for the store";
    EXPECT_EQ(hanging->writes.load(), 0);
    // Opened whatever the wait gave, so a caller stuck in the store finishes and join returns.
    hanging->open();
    caller.join();
    // The copy already holds the last calls: "two" for Password and no typed item.
    EXPECT_EQ(stuck.get("Password"), "two");
    EXPECT_EQ(stuck.get("enablePassWord"), std::nullopt);

    // The writes reach the store in the order they were made.
    stuck.waitIdle();
    // Three sets and one remove: each call is passed on, and none is merged away.
    EXPECT_EQ(hanging->writes.load(), 4);
    EXPECT_EQ(hanging->MemoryStore::get("Password"), "two");
    EXPECT_EQ(hanging->MemoryStore::get("enablePassWord"), std::nullopt);
}

TEST_F(SecureStoreTest, ACachedStoreBehavesAsEveryStoreMust) {
    for (bool persists : {false, true}) {
        auto inner = std::make_shared<MemoryStore>(persists);
        CachedSecureStore cached([inner] { return inner; });
        exerciseItems(cached, "");
        EXPECT_EQ(cached.persistent(), persists);
        cached.waitIdle();
        // After waitIdle the inner store holds the same items as the copy.
        EXPECT_EQ(inner->items(), cached.items());
    }
}
