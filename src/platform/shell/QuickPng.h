#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vk {

class Image;

// PNG bytes of a picture made for speed rather than size (the fastest zlib
// level): what a headless run writes each time it is asked for its screen.
// Empty when the picture cannot be encoded.
std::string quickPng(const Image& image);
// The same PNG written straight into a file as it is encoded, without
// holding the whole encoding in memory; false when it cannot be written.
bool writeQuickPng(const Image& image, const std::string& path);
// The same PNG written straight into a file as it is encoded, without
// holding the whole encoding in memory; false when it cannot be written.
bool writeQuickPng(const Image& image, const std::string& path);

// The same encoding fed a few rows at a time, so that the whole picture
// never has to be in memory at once: the rows go in top to bottom as
// cairo's premultiplied native-endian ARGB, the PNG bytes go out to `sink`
// as they are made.
class QuickPngEncoder {
public:
    using Sink = std::function<bool(std::string_view bytes)>;
    QuickPngEncoder(int width, int height, Sink sink);
    ~QuickPngEncoder();
    QuickPngEncoder(const QuickPngEncoder&) = delete;
    QuickPngEncoder& operator=(const QuickPngEncoder&) = delete;

    // The next `rows` rows, `stride` bytes apart. False once anything has
    // failed (the sink included) or more rows come than the height.
    bool addRows(const unsigned char* data, int stride, int rows);
    // Ends the picture once every row is in; false when any step failed.
    bool finish();

private:
    struct State;
    State* state_;
};

} // namespace vk
