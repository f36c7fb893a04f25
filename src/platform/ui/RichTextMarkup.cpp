/*
 * Turns the small tag markup into an AttributedString in one left-to-right pass. Plain characters
 * and decoded entities collect in a pending buffer; at each recognised tag that buffer is flushed
 * into a Builder, which styles it from the stack of open frames. Tags push or pop frames, and
 * their attributes set size, colour or bold. Anything that does not parse as a tag or known entity
 * stays as text.
 */
#include "platform/ui/RichTextMarkup.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/core/AsciiText.h"

namespace vk {

namespace {

// One open tag on the Builder's stack; unset fields leave the style of outer frames in force.
struct Frame {
    std::string tag;
    std::optional<double> size;
    bool bold = false;
    std::optional<Color> color;
};

bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isMarkupSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Value of one hex digit in either case, or -1 for any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Takes #rgb or #rrggbb, the '#' optional. For "#f80" the digits are 15, 8, 0; each is doubled,
// giving red (15*16+15)/255 = 1, green (8*16+8)/255 = 136/255, blue 0.
std::optional<Color> parseColor(const std::string& value) {
    std::string v = value;
    if (!v.empty() && v[0] == '#') v.erase(0, 1);
    if (v.size() != 3 && v.size() != 6) return std::nullopt;
    int d[6];
    for (size_t i = 0; i < v.size(); ++i)
        if ((d[i] = hexDigit(v[i])) < 0) return std::nullopt;
    auto channel = [&](int hi, int lo) { return float(hi * 16 + lo) / 255.f; };
    if (v.size() == 3) return Color::rgba(channel(d[0], d[0]), channel(d[1], d[1]), channel(d[2], d[2]));
    return Color::rgba(channel(d[0], d[1]), channel(d[2], d[3]), channel(d[4], d[5]));
}

// A leading number in points; trailing characters are not checked, so "14px" gives 14. Zero,
// negative, above 200 or no digits at all give nullopt.
std::optional<double> parseSize(const std::string& value) {
    double size = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
    if (ec != std::errc() || end == value.data() || size <= 0 || size > 200) return std::nullopt;
    return size;
}

// key=value pairs of a tag (keys lower-cased; values with or without quotes).
std::vector<std::pair<std::string, std::string>> attributes(const std::string& s, size_t pos) {
    std::vector<std::pair<std::string, std::string>> out;
    while (pos < s.size()) {
        while (pos < s.size() && (isMarkupSpace(s[pos]) || s[pos] == '/')) ++pos;
        size_t keyStart = pos;
        while (pos < s.size() && !isMarkupSpace(s[pos]) && s[pos] != '=' && s[pos] != '/') ++pos;
        std::string key = asciiLower(s.substr(keyStart, pos - keyStart));
        while (pos < s.size() && isMarkupSpace(s[pos])) ++pos;
        std::string value;
        if (pos < s.size() && s[pos] == '=') {
            ++pos;
            while (pos < s.size() && isMarkupSpace(s[pos])) ++pos;
            if (pos < s.size() && (s[pos] == '"' || s[pos] == '\'')) {
                char quote = s[pos++];
                size_t end = s.find(quote, pos);
                // An unclosed quote runs the value to the end of the tag body.
                if (end == std::string::npos) end = s.size();
                value = s.substr(pos, end - pos);
                pos = std::min(s.size(), end + 1);
            } else {
                size_t start = pos;
                while (pos < s.size() && !isMarkupSpace(s[pos])) ++pos;
                value = s.substr(start, pos - start);
            }
        }
        if (!key.empty()) out.emplace_back(std::move(key), std::move(value));
        if (pos == keyStart) ++pos;  // never stand still on odd input
    }
    return out;
}

// Encodes a code point as UTF-8 bytes, e.g. 0xE9 becomes 0xC3 0xA9. Callers pass only valid scalar
// values.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The characters of an entity body ("lt", "#65", "#x41"); nullopt when it
// is none we know.
std::optional<std::string> entity(const std::string& name) {
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "amp") return "&";
    if (name == "quot") return "\"";
    if (name == "apos") return "'";
    if (name == "nbsp") return "\u00a0";
    // Anything else must be a numeric reference: '#' and at least one more character.
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string digits = name.substr(hex ? 2 : 1);
    unsigned long cp = 0;
    // The whole digit string must parse: "#x41" reads "41" in base 16, "#65" reads "65" in base
    // 10, and "#6a" fails because 'a' is left over.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    // Zero, values past the Unicode range and surrogate halves have no character to encode.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    std::string out;
    appendUtf8(out, cp);
    return out;
}

// Builds the text and its runs from the frames open at each append.
class Builder {
public:
    explicit Builder(const Font& base) : base_(base) {}

    // Applies every open frame from outermost to innermost: the innermost size and colour win, and
    // bold holds if any frame is bold.
    void append(const std::string& chars) {
        if (chars.empty()) return;
        AttributedString::Run run;
        run.start = result_.text.size();
        run.length = chars.size();
        Font f = base_;
        bool bold = false;
        for (const auto& fr : frames_) {
            if (fr.size) f.size = *fr.size;
            if (fr.color) run.color = fr.color;
            bold = bold || fr.bold;
        }
        if (bold) f.weight = Font::Weight::Bold;
        // The run carries a font only when it differs from the base, so plain text inside a frame
        // with no effect stays unstyled.
        if (!(f == base_)) run.font = f;
        result_.text += chars;
        // Unstyled text adds no run.
        if (!run.font && !run.color) return;
        if (!result_.runs.empty()) {
            auto& last = result_.runs.back();
            // A run that directly follows one with the same font and colour extends it instead of
            // adding a new one.
            if (last.start + last.length == run.start && last.font == run.font && last.color == run.color) {
                last.length += run.length;
                return;
            }
        }
        result_.runs.push_back(run);
    }

    void open(Frame frame) { frames_.push_back(std::move(frame)); }

    // Removes the innermost frame with this tag; frames opened after it stay open, so "<b><font
    // size=20>x</b>y" keeps y at size 20. A tag with no open frame does nothing.
    void close(const std::string& tag) {
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            if (it->tag == tag) {
                frames_.erase(std::next(it).base());
                return;
            }
        }
    }

    // An empty text counts as ending a line, so a leading <p> adds no blank line.
    bool endsWithLineBreak() const { return result_.text.empty() || result_.text.back() == '\n'; }
    AttributedString take() { return std::move(result_); }

private:
    Font base_;
    std::vector<Frame> frames_;
    AttributedString result_;
};

} // namespace

AttributedString parseRichTextMarkup(const std::string& markup, const Font& base) {
    Builder out(base);
    std::string pending;
    auto flush = [&] {
        out.append(pending);
        pending.clear();
    };

    size_t i = 0;
    while (i < markup.size()) {
        char c = markup[i];
        if (c == '&') {
            size_t semi = markup.find(';', i + 1);
            // An entity body longer than nine characters is never looked up; the '&' is then kept
            // as text.
            if (semi != std::string::npos && semi - i <= 10) {
                if (auto chars = entity(markup.substr(i + 1, semi - i - 1))) {
                    pending += *chars;
                    i = semi + 1;
                    continue;
                }
            }
            pending += c;
            ++i;
            continue;
        }
        if (c != '<') {
            pending += c;
            ++i;
            continue;
        }
        size_t close = markup.find('>', i + 1);
        size_t nameStart = i + 1;
        bool closing = nameStart < markup.size() && markup[nameStart] == '/';
        if (closing) ++nameStart;
        // "a < b", "<3" and a '<' with no later '>' are all text; the loop moves on one character
        // at a time.
        if (close == std::string::npos || nameStart >= close || !isAlpha(markup[nameStart])) {
            pending += c;  // not a tag
            ++i;
            continue;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < close && (isAlpha(markup[nameEnd]) || std::isdigit(static_cast<unsigned char>(markup[nameEnd]))))
            ++nameEnd;
        std::string name = asciiLower(markup.substr(nameStart, nameEnd - nameStart));
        // Everything after the name up to '>', where font attributes are read.
        std::string body = markup.substr(nameEnd, close - nameEnd);
        i = close + 1;

        // Pending text is styled by the frames open before this tag changes them.
        flush();
        if (name == "br") {
            // The closing flag is not checked here, so "</br>" also breaks the line.
            out.append("\n");
        } else if (name == "p") {
            if (closing) {
                out.close("p");
            } else {
                // A line break separates a paragraph only from text before it; a closing </p> adds
                // none.
                if (!out.endsWithLineBreak()) out.append("\n");
                out.open(Frame{"p", std::nullopt, false, std::nullopt});
            }
        } else if (name == "b" || name == "strong") {
            // Closed by its own name, so "</strong>" does not end a "<b>".
            if (closing)
                out.close(name);
            else
                out.open({name, std::nullopt, true, std::nullopt});
        } else if (name == "font") {
            if (closing) {
                out.close("font");
            } else {
                Frame frame{"font", std::nullopt, false, std::nullopt};
                // Unknown keys are skipped; a size or colour that fails to parse leaves that field
                // unset, so outer frames keep deciding it.
                for (const auto& [key, value] : attributes(body, 0)) {
                    if (key == "size") frame.size = parseSize(value);
                    else if (key == "color") frame.color = parseColor(value);
                }
                out.open(std::move(frame));
            }
        }
        // Any other tag is dropped; its text stays.
    }
    // Text after the last tag is added with whatever frames are still open.
    flush();
    return out.take();
}

} // namespace vk
