/*
 * Sets every navigation bar's look to a primary-colour background with white items and titles and
 * no hairline, then switches the status bar to light content.
 */
#include "app/AppAppearance.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "widgets/ImageHelpers.h"
#include "widgets/Theme.h"

namespace vk {

void AppAppearance::apply() {
    // Starting from the current appearance keeps any field not set below as it was.
    NavigationBar::Appearance bars = NavigationBar::appearance();
    bars.backgroundImage = ImageHelpers::imageWithColor(Theme::primary());
    bars.shadowHidden = true;
    bars.tintColor = Color::whiteColor();
    bars.titleColor = Color::whiteColor();
    NavigationBar::setAppearance(bars);
    Application::shared().setStatusBarStyle(StatusBarStyle::LightContent);
}

} // namespace vk
