#pragma once

// Declares std::filesystem::path without the whole of <filesystem> (its
// streams and locales), for headers that only name the type in a
// declaration. A file that makes, reads or compares paths includes
// <filesystem> itself.
#include <version>

#if defined(__GLIBCXX__)
#include <bits/fs_fwd.h>
#else
#include <filesystem>
#endif
