#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/SecretLibrary.h"

namespace vk {
namespace {

// The libraries this program names for the loader to map at its start.
std::vector<std::string> neededAtStart() {
    const char* strings = nullptr;
    for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
    std::vector<std::string> needed;
    if (!strings) return needed;
    for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_NEEDED) needed.emplace_back(strings + d->d_un.d_val);
    return needed;
}

bool mapped(const std::string& fileName) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("/" + fileName) != std::string::npos;
}

// The storage layer does not tie libsecret to the program's start: it is
// opened when the Secret Service is first asked for, and then serves.
TEST(SecretLibraryTest, IsOpenedWhenFirstAskedForNotAtStart) {
    const auto needed = neededAtStart();
    ASSERT_FALSE(needed.empty()) << "the program's dynamic section names no library";
    for (const std::string& name : needed) EXPECT_NE(name.rfind("libsecret", 0), 0u) << name;

    std::string error;
    ASSERT_TRUE(SecretLibrary::load(&error)) << error;
    EXPECT_TRUE(SecretLibrary::loaded());
    EXPECT_TRUE(mapped(SecretLibrary::kFileName));
}

} // namespace
} // namespace vk
