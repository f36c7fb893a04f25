#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vk {

class Image;
class View;

// What the screen shows now: the application's window stack (windows and
// status bar, lowest first) drawn at the screen's size and scale.
class ScreenCapture {
public:
    static std::vector<View*> windowStack();
    static std::shared_ptr<Image> capture();
    enum class Encoding { compact, quick };
    // Writes the capture as PNG (making the folder); false when that fails.
    // Quick trades size for speed: for a running app's snapshots. It draws
    // the screen a band of kBandRows pixel rows at a time and encodes each
    // band as it is drawn, so a snapshot never holds the whole screen's
    // pixels; the picture is the same as the whole capture's.
    static bool writePng(const std::string& path, Encoding encoding = Encoding::compact);
    static constexpr int kBandRows = 128;
    // Writes a picture of the screen already at hand the same way.
    static bool writePng(const std::shared_ptr<Image>& image, const std::string& path,
                         Encoding encoding = Encoding::compact);
};

} // namespace vk
