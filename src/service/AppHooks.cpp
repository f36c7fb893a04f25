/*
 * Stores the hooks the app installs. Road screens live in a function-local static used from the
 * main thread. The address book reader sits behind a mutex and is copied out under the lock, so
 * callers run it unlocked.
 */
#include "service/AppHooks.h"

#include <mutex>
#include <utility>

namespace vk {

namespace {

AppHooks::RoadScreens& installedRoadScreens() {
    static AppHooks::RoadScreens screens;
    return screens;
}

std::mutex readerMutex;
AppHooks::AddressBookReader installedReader;

} // namespace

void AppHooks::installRoadScreens(RoadScreens screens) { installedRoadScreens() = std::move(screens); }

const AppHooks::RoadScreens& AppHooks::roadScreens() { return installedRoadScreens(); }

void AppHooks::installAddressBook(AddressBookReader reader) {
    std::lock_guard lock(readerMutex);
    installedReader = std::move(reader);
}

AppHooks::AddressBookReader AppHooks::addressBook() {
    std::lock_guard lock(readerMutex);
    return installedReader;
}

} // namespace vk
