/*
 * Maps each Route to a maker function in one process-wide table. The app fills the table at
 * launch, make calls the maker whenever a screen is wanted, and reset empties it for tests. nameOf
 * gives the text used in the error log.
 */
#include "wiring/ScreenRegistry.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/ui/ViewController.h"

namespace vk {

namespace {

std::map<Route, ScreenRegistry::Maker>& makers() {
    static std::map<Route, ScreenRegistry::Maker> table;
    return table;
}

} // namespace

const std::vector<Route>& ScreenRegistry::all() {
    static const std::vector<Route> screens{Route::Login, Route::LoginWithBackItem, Route::PasswordForm,
                                             Route::PersonalCenter, Route::RecordsAndContacts, Route::CallRecords,
                                             Route::Bills,          Route::MyTasks,            Route::Recharge};
    return screens;
}

std::string ScreenRegistry::nameOf(Route screen) {
    switch (screen) {
    case Route::Login: return "login";
    case Route::LoginWithBackItem: return "login with back item";
    case Route::PasswordForm: return "password form";
    case Route::PersonalCenter: return "personal centre";
    case Route::RecordsAndContacts: return "records and contacts";
    case Route::CallRecords: return "call records";
    case Route::Bills: return "bills";
    case Route::MyTasks: return "my tasks";
    case Route::Recharge: return "recharge";
    }
    // Reached only for a value outside the enumerators, since every enumerator returns inside the
    // switch.
    return "unknown screen";
}

void ScreenRegistry::add(Route screen, Maker maker) { makers()[screen] = std::move(maker); }

bool ScreenRegistry::has(Route screen) {
    auto it = makers().find(screen);
    // An empty maker counts as absent, in has and in make alike.
    return it != makers().end() && it->second;
}

std::shared_ptr<ViewController> ScreenRegistry::make(Route screen) {
    auto it = makers().find(screen);
    if (it == makers().end() || !it->second) {
        log::error("screens: nothing makes the " + nameOf(screen) + " screen");
        return nullptr;
    }
    // The maker is called on every make; the registry holds no controller itself.
    return it->second();
}

void ScreenRegistry::reset() { makers().clear(); }

} // namespace vk
