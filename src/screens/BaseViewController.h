#pragma once

#include "platform/ui/ViewController.h"

namespace vk {

// The base of the app's screens: content below the navigation bar, the
// light grey background, and three creation hooks run once from
// viewDidLoad in the order fields, views, events.
class BaseViewController : public ViewController {
public:
    BaseViewController();

    void viewDidLoad() override;

    // Asks the service for the account (no start block, an empty success
    // block); a failure shows its message. The screen's fetch.
    virtual void requestAccountInfo();

protected:
    virtual void createFields() {}
    virtual void createViews() {}
    virtual void createEvents() {}
};

} // namespace vk
