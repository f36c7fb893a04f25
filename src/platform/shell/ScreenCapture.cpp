#include "platform/shell/ScreenCapture.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/shell/QuickPng.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace vk {

std::vector<View*> ScreenCapture::windowStack() {
    std::vector<View*> views;
    for (Window* w : Application::shared().windowStack()) views.push_back(w);
    return views;
}

std::shared_ptr<Image> ScreenCapture::capture() {
    const Screen& screen = Screen::main();
    return Renderer::renderStack(windowStack(), screen.bounds().size(), screen.scale());
}

bool ScreenCapture::writePng(const std::string& path, Encoding encoding) { return writePng(capture(), path, encoding); }

bool ScreenCapture::writePng(const std::shared_ptr<Image>& image, const std::string& path, Encoding encoding) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    const bool written = image && (encoding == Encoding::quick ? writeQuickPng(*image, path) : image->writePng(path));
    if (!written) {
        log::warning("screen capture: cannot write " + path);
        return false;
    }
    return true;
}

} // namespace vk
