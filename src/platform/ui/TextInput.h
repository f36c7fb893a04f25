#pragma once

#include <string>

namespace vk {

// A responder that takes typed text. While it is the first responder, the
// keyboard (the window shell's text input, the UI driver's type()) goes to it.
class TextInput {
public:
    virtual ~TextInput() = default;
    // UTF-8 text typed at the insertion point.
    virtual void insertText(const std::string& text) = 0;
    // The backspace key: removes the character before the insertion point.
    virtual void deleteBackward() = 0;
};

} // namespace vk
