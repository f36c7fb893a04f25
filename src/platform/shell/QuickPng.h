#pragma once

#include <string>

namespace vk {

class Image;

// PNG bytes of a picture made for speed rather than size (the fastest zlib
// level): what a headless run writes each time it is asked for its screen.
// Empty when the picture cannot be encoded.
std::string quickPng(const Image& image);
// The same PNG written straight into a file as it is encoded, without
// holding the whole encoding in memory; false when it cannot be written.
bool writeQuickPng(const Image& image, const std::string& path);

} // namespace vk
