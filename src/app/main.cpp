#include <iostream>
#include <memory>

#include "app/AppDelegate.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/shell/Shell.h"
#include "platform/storage/SettingKeys.h"
#include "platform/storage/Settings.h"

int main(int argc, char** argv) {
    // --help and a command line the app cannot use end here, settings or not.
    if (auto exitCode = vk::Shell::answerCommandLine(argc, argv, std::cout, std::cerr)) return *exitCode;

    vk::RunLoop::main().adoptCurrentThread();
    auto settings = vk::Settings::loadOrExit(argc, argv);

    vk::DeviceProfile profile;
    profile.model = settings->text(vk::setting::deviceModel);
    profile.systemVersion = settings->text(vk::setting::deviceSystemVersion);
    profile.screenSize = {settings->number(vk::setting::screenWidth), settings->number(vk::setting::screenHeight)};
    profile.screenScale = settings->number(vk::setting::screenScale);
    vk::Device::configure(profile);

    return vk::Shell::run(argc, argv, [] { return std::make_shared<vk::AppDelegate>(); });
}
