/*
 * Shows a window whose only screen is the app's name centred on a blue field, with no tabs or
 * data.
 */
#include "app/PlaceholderAppDelegate.h"

#include "platform/render/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace velkor {

namespace {
// The first screen: the app's name in the middle of a blue field.
class WelcomeViewController : public vk::ViewController {
protected:
    void viewDidLoad() override {
        vk::ViewController::viewDidLoad();
        auto root = view();
        // Channels are given as 0–255 and scaled to 0–1.
        root->setBackgroundColor(vk::Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f));
        auto title = vk::View::make<vk::Label>();
        title->setText("Velkor");
        title->setFont(vk::Font::bold(28));
        title->setTextColor(vk::Color::whiteColor());
        title->setAlignment(vk::TextAlignment::Center);
        vk::Rect bounds = root->bounds();
        // The 40-point label is centred vertically: a height of 800 puts it from 380 to 420.
        title->setFrame({0, bounds.height / 2 - 20, bounds.width, 40});
        root->addSubview(title);
    }
};
} // namespace

bool PlaceholderAppDelegate::didFinishLaunching(const nlohmann::json&) {
    // The window is held in window_, which keeps it alive after launch.
    window_ = vk::View::make<vk::Window>(vk::Screen::main().bounds());
    window_->setRootViewController(std::make_shared<WelcomeViewController>());
    window_->makeKeyAndVisible();
    // The launch options are not read, and the launch always reports success.
    return true;
}

} // namespace velkor
