#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vk {

// What the service calls in the app above it, all in one list, as
// ScreenRegistry lists the screens one folder opens from another. The
// service includes no screen and no folder over it: the app installs these
// at launch (SessionScreens the request road's screens, the app delegate the
// address book) and tests install their stand-ins. Each may be empty.
struct AppHooks {
    using Done = std::function<void()>;

    // What the request road (NetworkHelper) asks of the screens.
    struct RoadScreens {
        // A short message over the app (reachability changes). Empty: none.
        std::function<void(const std::string& text)> toast;
        // The session-expiry alert: no title, `message`, one `button`;
        // `confirmed` runs when the button is tapped. Asked again while it
        // stands, it shows the same alert (again when it is not visible).
        // Empty: the session ends at once.
        std::function<void(const std::string& message, const std::string& button, Done confirmed)> expiryAlert;
        // Closes what the app window's root presents, from the top, without
        // animation, and takes the pushed screens back to the first screen of
        // their navigation stack, then runs `done`. Empty: `done` runs on the
        // next turn.
        std::function<void(Done done)> closeScreens;
        // The login screens over whatever is in front, once the logout of an
        // expired session is announced. Empty: none.
        std::function<void()> showLogin;
    };
    // Main thread; kept across NetworkHelper::resetSharedForTesting.
    static void installRoadScreens(RoadScreens screens);
    static const RoadScreens& roadScreens();

    // One person's number in the address book, with the name shown for it.
    struct AddressBookEntry {
        std::string phoneNumber;
        std::optional<std::string> compositeName;
    };
    // Reads the address book (any thread, synchronously); an empty list when
    // it cannot be read now. CallHistory names its rows with it (the app
    // installs the phone's address book); empty: no names.
    using AddressBookReader = std::function<std::vector<AddressBookEntry>()>;
    // Any thread.
    static void installAddressBook(AddressBookReader reader);
    static AddressBookReader addressBook();
};

} // namespace vk
