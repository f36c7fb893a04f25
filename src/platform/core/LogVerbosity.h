#pragma once

namespace vk::log {

// Every line of the log goes to the system log where there is one. The
// standard error gets warnings and errors always, and debug and info lines
// only while verbose is on (the app's --verbose). Off at first; any thread.
void setVerbose(bool on);
bool verbose();

} // namespace vk::log
