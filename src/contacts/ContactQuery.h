#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vk {

// A search text of the contacts, made ready once for comparing with many
// of them: a text that is an integer finds the numbers that contain it, and
// any text finds the names that contain it without regard to case. An empty
// text finds nothing.
class ContactQuery {
public:
    explicit ContactQuery(std::string_view text);

    bool empty() const { return text_.empty(); }
    // Whether the text is an integer, so that numbers are searched too.
    bool searchesNumbers() const { return digits_; }

    // Whether a contact with this name and number matches.
    bool matches(const std::optional<std::string>& name, const std::optional<std::string>& number) const;
    // The same for a name already in lower case (lowerCaseInto).
    bool matchesLowered(std::optional<std::string_view> loweredName, std::optional<std::string_view> number) const;

    // The text with every letter in lower case, one character to one, into
    // `out`; what the name search compares.
    static void lowerCaseInto(std::string_view text, std::string& out);

private:
    bool numberMatches(std::string_view number) const;

    std::string text_;
    std::string lowered_;
    bool digits_ = false;
    bool caseless_ = false;
    bool ascii_ = false;
    mutable std::string scratch_;  // a name in lower case; one query serves one thread
};

} // namespace vk
