#include <iostream>
#include <memory>

#include "app/AppDelegate.h"
#include "platform/core/Log.h"
#include "platform/core/LogVerbosity.h"
#include "platform/core/Memory.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/TextLayout.h"
#include "platform/shell/Shell.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/Settings.h"
#include "service/AppSettings.h"
#include "service/SettingKeys.h"

int main(int argc, char** argv) {
    // A full disk quota or file-size limit fails a save; the app goes on.
    vk::failWritesBeyondTheFileSizeLimit();
    // --help and a command line the app cannot use end here, settings or not.
    if (auto exitCode = vk::Shell::answerCommandLine(argc, argv, std::cout, std::cerr)) return *exitCode;
    if (auto options = vk::ShellOptions::parse(argc, argv); options && options.value().verbose)
        vk::log::setVerbose(true);

    vk::RunLoop::main().adoptCurrentThread();
    vk::keepFreedMemoryForReuse();
    // The system's font configuration and caches are read on a thread of
    // their own: started first, the reading is done by the time the launch
    // lays out its first text, instead of that text waiting for it.
    vk::TextLayout::prepareFonts();
    auto settings = vk::AppSettings::loadOrExit(argc, argv);

    vk::DeviceProfile profile;
    profile.model = settings->text(vk::setting::deviceModel);
    profile.systemVersion = settings->text(vk::setting::deviceSystemVersion);
    profile.screenSize = {settings->number(vk::setting::screenWidth), settings->number(vk::setting::screenHeight)};
    profile.screenScale = settings->number(vk::setting::screenScale);
    vk::Device::configure(profile);

    // Without a writable data folder nothing would be saved: stop and say so,
    // as a broken settings file does.
    if (auto usable = vk::AppPaths::current().checkWritable(); !usable) {
        vk::Settings::exitWith({settings->source(), vk::setting::dataRoot,
                                "settings file \"" + settings->source().string() + "\": key \"" +
                                    vk::setting::dataRoot + "\": " + usable.error().message});
    }

    // Stores that an earlier version left open to other local users become
    // owner-only before anything reads them.
    if (auto kept = vk::AppPaths::current().keepPrivate(); !kept) vk::log::warning(kept.error().message);

    // The picture cache drops what a smaller capacity or an older version
    // left beyond its bound, off the main thread.
    vk::Queue::global().async([] { vk::ImageLoader::shared().trimDiskCache(); });

    // The credential store connects and reads its items in the background
    // while the window opens: nothing waits for the session bus later.
    vk::SecureStore::system();

    return vk::Shell::run(argc, argv, [] { return std::make_shared<vk::AppDelegate>(); });
}
