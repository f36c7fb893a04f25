/*
 * Checks the libcurl loaded through `CurlLibrary`. Loading succeeds and stays reported as loaded,
 * and the GnuTLS that libcurl pulls in stays uninitialised until a caller initialises it. Easy and
 * share option values of each argument kind reach the library unchanged, which the test shows
 * through curl's own range checks and by reading stored values back.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include <curl/curl.h>

#include "platform/net/CurlLibrary.h"

namespace vk::test {
namespace {

TEST(CurlLibraryTest, LoadsOnce) {
    std::string error;
    // `load` takes an optional error-out string, which stays empty on success.
    ASSERT_TRUE(CurlLibrary::load(&error)) << error;
    EXPECT_TRUE(CurlLibrary::loaded());
    EXPECT_TRUE(error.empty());
}

// libcurl's libraries bring GnuTLS along, unset: it takes nothing until
// one of its users sets it up, and then works.
TEST(CurlLibraryTest, TheGnuTlsItBringsWaitsForItsUsersToSetItUp) {
    ASSERT_TRUE(CurlLibrary::load());
    // `RTLD_NOLOAD` returns a handle only if the library is already mapped, so this detects a
    // GnuTLS that libcurl brought in without loading one here.
    void* gnutls = dlopen("libgnutls.so.30", RTLD_NOW | RTLD_NOLOAD);
    if (!gnutls) GTEST_SKIP() << "this libcurl brings no GnuTLS";
    using Random = int (*)(int level, void* data, size_t size);
    using Setup = int (*)();
    const auto random = reinterpret_cast<Random>(dlsym(gnutls, "gnutls_rnd"));
    const auto setUp = reinterpret_cast<Setup>(dlsym(gnutls, "gnutls_global_init"));
    const auto tearDown = reinterpret_cast<void (*)()>(dlsym(gnutls, "gnutls_global_deinit"));
    ASSERT_TRUE(random && setUp && tearDown);
    unsigned char byte = 0;
    constexpr int kNonce = 0;
    constexpr int kLibraryNotReady = -402;
    // Before `gnutls_global_init`, the random call must fail with the not-ready code. Once it has
    // been set up, the same call must succeed.
    EXPECT_EQ(random(kNonce, &byte, 1), kLibraryNotReady);
    ASSERT_EQ(setUp(), 0);
    EXPECT_EQ(random(kNonce, &byte, 1), 0);
    // Deinit balances the init above, and `dlclose` drops the reference that the `RTLD_NOLOAD`
    // `dlopen` added.
    tearDown();
    dlclose(gnutls);
}

// A write callback that claims every byte it is handed. Setting it only tests that function
// pointers pass through; no transfer runs in this test.
size_t ignoreBody(char*, size_t size, size_t count, void*) { return size * count; }

// Each kind of option argument reaches the library as it was passed: a
// value curl checks rejects a wrong one, and what is stored comes back.
TEST(CurlLibraryTest, OptionArgumentsOfEveryKindArriveIntact) {
    CURL* easy = curl_easy_init();
    ASSERT_NE(easy, nullptr);
    int marker = 0;
    struct Case {
        const char* what;
        CURLcode got;
        CURLcode expected;
    };
    // Each `setopt` runs while the array is being initialised, in order. The negative redirect
    // count and negative file size must come back rejected, proving the values reached curl's
    // checks as passed.
    const Case cases[] = {
        {"long", curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L), CURLE_OK},
        {"long out of range", curl_easy_setopt(easy, CURLOPT_MAXREDIRS, -2L), CURLE_BAD_FUNCTION_ARGUMENT},
        {"text", curl_easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:9/x"), CURLE_OK},
        {"pointer", curl_easy_setopt(easy, CURLOPT_PRIVATE, &marker), CURLE_OK},
        {"function", curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, ignoreBody), CURLE_OK},
        {"64-bit size", curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(1) << 40), CURLE_OK},
        {"negative 64-bit size", curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(-1)),
         CURLE_BAD_FUNCTION_ARGUMENT},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    void* stored = nullptr;
    // Reading `CURLINFO_PRIVATE` back must give the same address. With no transfer performed, the
    // effective URL is the one that was set.
    ASSERT_EQ(curl_easy_getinfo(easy, CURLINFO_PRIVATE, &stored), CURLE_OK);
    EXPECT_EQ(stored, &marker);
    char* url = nullptr;
    ASSERT_EQ(curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url), CURLE_OK);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(url, "http://127.0.0.1:9/x");
    curl_easy_cleanup(easy);
}

TEST(CurlLibraryTest, ShareOptionsArriveIntact) {
    CURLSH* share = curl_share_init();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE), CURLSHE_OK);
    // 9999 is no lock-data kind, so the share handle rejects it.
    EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_SHARE, curl_lock_data(9999)), CURLSHE_BAD_OPTION);
    EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_USERDATA, share), CURLSHE_OK);
    EXPECT_EQ(curl_share_cleanup(share), CURLSHE_OK);
}

} // namespace
} // namespace vk::test
