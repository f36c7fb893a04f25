/*
 * Parses absolute addresses with libcurl's URL API after screening the characters itself, copying
 * each part into a Url. The port is filled with the scheme's default. User information is detected
 * both from curl's parts and from the raw authority text. forLog() builds its line from parse(),
 * and the escaping helpers share one percent-escaper driven by a keep predicate.
 */
#include "platform/net/Url.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <memory>

#include <curl/curl.h>

namespace vk {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isUnreserved(unsigned char c) { return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool isQueryAllowed(unsigned char c) {
    // strchr also matches the terminating NUL, so c == 0 is excluded explicitly, here and in
    // isUrlCharacter.
    return isAlnum(c) || (c != 0 && std::strchr("!#$&'()*+,-./:;=?@[]_~", c) != nullptr);
}

// The characters that may stand in an address: unreserved, reserved and "%".
bool isUrlCharacter(unsigned char c) {
    return isUnreserved(c) || (c != 0 && std::strchr(":/?#[]@!$&'()*+,;=%", c) != nullptr);
}

// Each byte not kept becomes three characters, hence the reserve. A space gives "%20" and "%"
// gives "%25".
template <class Keep>
std::string percentEscaped(const std::string& text, Keep keep) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (keep(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hexDigits[c >> 4]);
            out.push_back(hexDigits[c & 0x0F]);
        }
    }
    return out;
}

int urlHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct CurlUrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// The part, or "" when the address has none.
std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* value = nullptr;
    // The string curl_url_get returns belongs to curl and goes back through curl_free. Any failure
    // counts as an absent part.
    if (curl_url_get(url, which, &value, flags) != CURLUE_OK || !value) return {};
    std::string out(value);
    curl_free(value);
    return out;
}

} // namespace

std::optional<Url> Url::parse(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Spaces, control bytes and non-ASCII bytes are rejected before curl sees the text.
    for (unsigned char c : text)
        if (!isUrlCharacter(c)) return std::nullopt;

    std::unique_ptr<CURLU, CurlUrlDeleter> handle(curl_url());
    if (!handle) return std::nullopt;
    // CURLU_NON_SUPPORT_SCHEME accepts schemes curl itself does not speak, and CURLU_PATH_AS_IS
    // leaves dot segments in the path.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) !=
        CURLUE_OK)
        return std::nullopt;

    Url url;
    url.text_ = text;
    url.scheme_ = part(handle.get(), CURLUPART_SCHEME);
    url.host_ = part(handle.get(), CURLUPART_HOST);
    if (url.scheme_.empty() || url.host_.empty()) return std::nullopt;
    // CURLU_DEFAULT_PORT gives 80 for http and 443 for https when no port is written. When curl
    // returns no port, port_ stays 0.
    std::string port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    url.port_ = port.empty() ? 0 : std::stoi(port);  // curl checked it: digits, at most 65535
    url.path_ = part(handle.get(), CURLUPART_PATH);
    if (url.path_.empty()) url.path_.push_back('/');
    url.query_ = part(handle.get(), CURLUPART_QUERY);
    url.fragment_ = part(handle.get(), CURLUPART_FRAGMENT);
    // The authority runs from "//" to the path, query or fragment; an "@"
    // in it ends the user information, whatever the parser made of it.
    const size_t authority = text.find("//");
    if (authority != std::string::npos) {
        const size_t start = authority + 2;
        const size_t end = text.find_first_of("/?#", start);
        const std::string_view authorityText(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        url.hasUserInfo_ = authorityText.find('@') != std::string_view::npos;
    }
    if (!part(handle.get(), CURLUPART_USER).empty() || !part(handle.get(), CURLUPART_PASSWORD).empty())
        url.hasUserInfo_ = true;
    return url;
}

bool Url::sameOrigin(const Url& other) const {
    // Scheme and port must match exactly. Hosts compare byte by byte with letters folded, so
    // "Host" equals "host".
    if (scheme_ != other.scheme_ || port_ != other.port_ || host_.size() != other.host_.size()) return false;
    for (size_t i = 0; i < host_.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(host_[i])) != std::tolower(static_cast<unsigned char>(other.host_[i])))
            return false;
    }
    return true;
}

std::string Url::forLog(const std::string& text) {
    auto parsed = parse(text);
    if (!parsed) {
        // Cut what may be a query even when the address does not parse.
        std::string head = text.substr(0, text.find_first_of("?#"));
        return head.empty() ? "(no address)" : head;
    }
    std::string out = parsed->scheme() + "://" + parsed->host();
    // The scheme's own port goes without saying; any other is shown.
    const bool defaultPort = (parsed->scheme() == "http" && parsed->port() == 80) ||
                             (parsed->scheme() == "https" && parsed->port() == 443) || parsed->port() == 0;
    if (!defaultPort) out += ":" + std::to_string(parsed->port());
    return out + parsed->path();
}

std::string Url::formEncode(const std::string& text) { return percentEscaped(text, isUnreserved); }

// An empty list gives an empty body. [("a b", "1&2")] gives "a%20b=1%262".
std::string Url::formBody(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string body;
    for (const auto& [key, value] : pairs) {
        if (!body.empty()) body.push_back('&');
        body += formEncode(key);
        body.push_back('=');
        body += formEncode(value);
    }
    return body;
}

std::string Url::percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "%41" gives "A", while "%4" and "%zz" stay as written. "+" is left as "+". A decoded
        // byte may be NUL.
        if (text[i] == '%' && i + 2 < text.size() && urlHexValue(text[i + 1]) >= 0 && urlHexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(urlHexValue(text[i + 1]) * 16 + urlHexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string Url::escapeQueryAllowed(const std::string& text) { return percentEscaped(text, isQueryAllowed); }

} // namespace vk
