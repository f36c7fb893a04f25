#pragma once

#include <optional>
#include <string>

#include "screens/BaseNavigationController.h"

namespace vk {

// The mall tab: no screen of its own; each time it is about to show, its one
// screen is the web-page screen of the held user's mall page (ShopURL with
// the user query). The same address keeps its page and history; another
// address replaces the page and every page pushed over it.
class EMallNaviViewController : public BaseNavigationController {
public:
    EMallNaviViewController();

    void viewWillAppear(bool animated) override;

    // The mall address the current web-page screen was made for; none at first.
    const std::optional<std::string>& currentURLStr() const { return currentURLStr_; }
    // The held user's ShopURL with the user query (nobody logged in, or no
    // ShopURL: the query alone).
    static std::string mallAddress();

    // The mall's rule prompt (RuleList 13): when the rule text is not empty,
    // an alert with "取消" and "不再提示"; the latter stores
    // kNoLongerPromptKey. Nothing opens the prompt.
    void requestRule();
    void alertViewClickedButtonAtIndex(long buttonIndex);
    static constexpr const char* kNoLongerPromptKey = "NoLongerPrompt4EMallNaviViewController";

private:
    std::optional<std::string> currentURLStr_;
};

} // namespace vk
