#pragma once

#include <string>

#include "platform/render/Font.h"
#include "platform/render/Geometry.h"

namespace vk {

// Text tests and measures, and the device's model name and screen class.
struct BaseHelper {
    // True when the text is one integer (optional sign, decimal digits) with
    // nothing but white space before and after it; the size of the number
    // does not matter. False for empty text and for real numbers.
    static bool isPureNumandCharacters(const std::string& text);

    // The bounding size of the text in the font, wrapped at word boundaries
    // within width x height (0 for either: unlimited), each raised to the next
    // whole point; 0 x 0 for text that is empty once trimmed.
    static Size getSizeWithString(const std::string& text, const Font& font, double width, double height);
    // The size of the text on one line (not rounded); 0 x 0 for empty text.
    static Size sizeOfString(const std::string& text, const Font& font);

    // "iPhone 4" ... "iPhone 6SP" for the device's model identifier, else
    // the identifier itself.
    static std::string deviceType();
    static std::string deviceTypeFor(const std::string& modelIdentifier);
    // The screen class: 1 (iPhone 4, 4S), 2 (5, 5C, 5S), 3 (6, 6S),
    // 4 (6P, 6SP), 0 for anything else.
    static int inch();
    static int inchFor(const std::string& modelIdentifier);

    // An 11-digit mainland mobile number starting with 1.
    static bool isValidateMobile(const std::string& text);
    // The text when it is not empty, else the backup.
    static std::string getStringDefault(const std::string& text, const std::string& backup);
    // The text when it is not empty, else the general load failure message.
    static std::string getErrorDefault(const std::string& text);
};

} // namespace vk
