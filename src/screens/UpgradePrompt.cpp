/*
 * Builds and shows the upgrade alert for an UpdateVersionModel, and hands its update address to
 * the system when the update button is tapped. show() sizes a read-only text view to the offer's
 * tip, picks the buttons from update.Force and the caller's Force, then shows the alert. The
 * update button's action goes through openUpdateAddress, which refuses anything but an http or
 * https address with a host.
 */
#include "screens/UpgradePrompt.h"

#include <algorithm>

#include "model/UpdateVersionModel.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/render/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "screens/BaseAlertView.h"
#include "text/BaseHelper.h"

namespace vk {

bool UpgradePrompt::openUpdateAddress(const std::string& address) {
    auto url = Url::parse(address);
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty()) {
        log::warning("upgrade: the update address is not an http or https address; nothing opened");
        return false;
    }
    // The result is whatever the application reports for opening the address; the scheme and host
    // check above is the only filter before it.
    return Application::shared().openExternalURL(address);
}

std::shared_ptr<BaseAlertView> UpgradePrompt::show(const UpdateVersionModel& update, Force force) {
    const Rect screen = Screen::main().bounds();
    const Font font = Font::system(kFontSize);
    const std::string text = update.tip.value_or("");
    const double textHeight = BaseHelper::getSizeWithString(text, font, screen.width - 100, 0).height;

    auto content = View::make<TextView>(
        Rect{10, 20, screen.width - 80, std::min(textHeight + 20, screen.height - 200)});
    content->setEditable(false);
    content->setFont(font);
    content->setText(text);

    // The lambda holds its own copy of the address, so the button still works after `update` is
    // gone.
    auto openUpdate = [address = update.URL] { openUpdateAddress(address); };
    std::shared_ptr<BaseAlertView> alert;
    if (update.Force && force == Force::honoured) {
        alert = View::make<BaseAlertView>(std::string(kTitle), content, AlertButtonItem{kUpdateButton, openUpdate});
        // Keeps the forced alert up after its only button is tapped.
        alert->setManualDisMiss(true);
    } else {
        alert = View::make<BaseAlertView>(std::string(kTitle), content, AlertButtonItem{kLaterButton, nullptr},
                                          std::vector<AlertButtonItem>{{kUpdateButton, openUpdate}});
    }
    alert->show();
    return alert;
}

} // namespace vk
