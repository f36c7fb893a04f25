// The system's font configuration is read once, before the text's font map
// exists. The font map starts a reading of its own on a thread, and two
// first readings at once corrupt fontconfig's state (a crash much later, in
// any text or font call): by the time the map's thread reads, there must be
// nothing left to read.

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/render/TextLayout.h"

namespace {

// Each reading of the configuration as it starts and ends, with the name of
// the thread it ran on.
std::mutex readingsMutex;
std::vector<std::string> readings;

void note(const char* what) {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard lock(readingsMutex);
    readings.push_back(std::string(what) + " " + name);
}

} // namespace

// Stands in front of fontconfig's own FcInit for the whole program (the test
// program exports it), noting each call and passing it on.
extern "C" FcBool FcInit() {
    using Real = FcBool (*)();
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "FcInit"));
    note("start");
    const FcBool done = real();
    note("end");
    return done;
}

namespace vk::test {
namespace {

bool fromTheFontMap(const std::string& reading) { return reading.find("[pango]") != std::string::npos; }

// Run in a program of its own (the font map is made once per program): the
// first text's layout has read the configuration, start to end, on a thread
// other than the font map's, before the map was made.
void firstTextThenCheckTheReadings(bool prepared) {
    if (prepared) TextLayout::prepareFonts();
    TextStyle style;
    TextLayout::make("汉字 text", style, 0);
    std::lock_guard lock(readingsMutex);
    for (const auto& reading : readings) std::fprintf(stderr, "%s\n", reading.c_str());
    if (readings.size() < 2 || readings[0].rfind("start", 0) != 0 || fromTheFontMap(readings[0]) ||
        readings[1].rfind("end", 0) != 0 || fromTheFontMap(readings[1]))
        std::_Exit(1);
    std::_Exit(0);
}

TEST(FontConfigurationTest, IsReadWholeBeforeTheFontMapsOwnThreadReadsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared ahead" : "first text without preparing");
        EXPECT_EXIT(firstTextThenCheckTheReadings(prepared), testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace vk::test
