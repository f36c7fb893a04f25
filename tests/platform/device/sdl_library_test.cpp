/*
 * Checks that SdlLibrary::load opens the SDL library once and fills its function pointers. Also
 * checks that loadFrom returns null with an error text naming the file that could not be opened,
 * or the first function a loaded library lacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/device/SdlLibrary.h"

namespace vk::test {
namespace {

TEST(SdlLibraryTest, LoadsTheLibraryWithEveryFunction) {
    const SdlLibrary* sdl = SdlLibrary::load();
    ASSERT_NE(sdl, nullptr);
    // A second load must hand back the same pointer.
    EXPECT_EQ(SdlLibrary::load(), sdl) << "loaded once";
    ASSERT_NE(sdl->SDL_GetError, nullptr);
    ASSERT_NE(sdl->SDL_free, nullptr);
    // A call through the pointers reaches the library.
    sdl->SDL_SetHint("VELKOR_TEST_HINT", "1");
    // SDL_GetError returns a non-null text even when no error is set, so this only shows that the
    // call went through the pointer.
    EXPECT_NE(sdl->SDL_GetError(), nullptr);
}

struct FailedLoad {
    const char* file;
    const char* reasonMentions;
};

class SdlLibraryFailureTest : public ::testing::TestWithParam<FailedLoad> {};

TEST_P(SdlLibraryFailureTest, ALibraryThatCannotServeSaysWhy) {
    std::string error;
    EXPECT_EQ(SdlLibrary::loadFrom(GetParam().file, error), nullptr);
    EXPECT_NE(error.find(GetParam().reasonMentions), std::string::npos) << error;
}

// Each parameter pairs a file with text the error must contain.
INSTANTIATE_TEST_SUITE_P(Files, SdlLibraryFailureTest,
                         ::testing::Values(FailedLoad{"libvelkor-no-such-library.so.0", "libvelkor-no-such-library.so.0"},
                                           // Loads, but it is not SDL: the first function it lacks is named.
                                           FailedLoad{"libz.so.1", "has no SDL_BuildAudioCVT"}));

} // namespace
} // namespace vk::test
