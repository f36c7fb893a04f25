#pragma once

#include <string_view>

namespace vk {

// A fault of the code that calls the platform, not of the data or of the
// user: `what` says what was done wrong and how to mend it. The message
// goes to the log and the standard error, and the program stops there, in
// the tests and in the app alike: a misuse let pass ends later, far from
// its cause, in a block that silently never runs or in a view touched from
// another thread.
[[noreturn]] void misuse(std::string_view what);

} // namespace vk
