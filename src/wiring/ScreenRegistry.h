#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vk {

class ViewController;

// The screens that one folder opens while another folder builds them (a
// folder may not include the folders above it). The app registers how each
// is made once, at launch (AppDelegate), and tests that need a stand-in
// register their own. Inside one folder a screen pushes the other directly.
enum class Route {
    // The login screens in their navigation controller, with and without
    // a back item.
    Login,
    LoginWithBackItem,
    // The password form (change or recovery) in its navigation controller.
    PasswordForm,
    // The personal centre, from the person icon of the root screens.
    PersonalCenter,
    // The call records and contacts, from the dial screen.
    RecordsAndContacts,
    // The call records page that the records and contacts screen shows
    // beside its contact list.
    CallRecords,
    // The reward balance and its bills, from the account bar and the
    // personal centre.
    Bills,
    // The user's tasks, from the personal centre.
    MyTasks,
    // The talk-time recharge, from the personal centre.
    Recharge,
};

class ScreenRegistry {
public:
    using Maker = std::function<std::shared_ptr<ViewController>()>;

    // Every screen of the enumeration, for checks.
    static const std::vector<Route>& all();
    static std::string nameOf(Route screen);

    // Main thread. Registering again replaces the maker.
    static void add(Route screen, Maker maker);
    static bool has(Route screen);
    // A new controller for `screen`. A screen nobody registered is a fault
    // of the app's wiring: it is logged as an error and nullptr comes back.
    static std::shared_ptr<ViewController> make(Route screen);
    // Forgets every maker (tests).
    static void reset();
};

} // namespace vk
