#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>

#include "platform/core/OpenedLibrary.h"

namespace vk {
namespace {

TEST(OpenedLibraryTest, AMissingLibrarySaysWhyAndStaysClosed) {
    OpenedLibrary missing("libvelkor-no-such-library.so.0", "nothing");
    std::string error;
    EXPECT_FALSE(missing.load(&error));
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(error.find("libvelkor-no-such-library.so.0"), std::string::npos) << error;
    // Asked again, it gives the same answer.
    std::string again;
    EXPECT_FALSE(missing.load(&again));
    EXPECT_EQ(again, error);
}

TEST(OpenedLibraryTest, FunctionsOfALoadedLibraryAreItsOwn) {
    OpenedLibrary zlib("libz.so.1", "testing");
    EXPECT_FALSE(zlib.loaded());
    using Version = const char* (*)();
    auto version = reinterpret_cast<Version>(zlib.symbol("zlibVersion"));
    EXPECT_TRUE(zlib.loaded());
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), zlibVersion());
}

TEST(OpenedLibraryTest, AMissingFunctionEndsTheProcessNamingIt) {
    OpenedLibrary zlib("libz.so.1", "testing");
    EXPECT_EXIT(zlib.symbol("velkorNoSuchFunction"), ::testing::ExitedWithCode(EXIT_FAILURE),
                "libz.so.1 has no velkorNoSuchFunction");
}

} // namespace
} // namespace vk
