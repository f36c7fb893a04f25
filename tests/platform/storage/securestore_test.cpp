#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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
    EXPECT_TRUE(store.remove(password));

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
    EXPECT_EQ(SecureStore::current(), SecureStore::system());
    EXPECT_NE(SecureStore::current(), memory);
}

TEST_F(SecureStoreTest, SecretServiceKeepsItemsAcrossConnections) {
    // A schema of its own, so that the app's real items are never touched.
    const std::string schema = "org.velkor.Credentials.Test";
    auto store = SecretServiceStore::connect(schema);
    if (!store) GTEST_SKIP() << "no Secret Service on the session bus";
    EXPECT_TRUE(store->persistent());

    const std::string prefix = "test-" + std::to_string(::getpid()) + "-";
    exerciseItems(*store, prefix);

    ASSERT_TRUE(store->set(prefix + "kept", "across connections"));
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
