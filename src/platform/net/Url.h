#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vk {

// An absolute address split into its parts, and the escaping rules used for
// forms and for addresses typed with characters that may not stand in one.
class Url {
public:
    // Parses an absolute address ("scheme://host[:port]/path?query#fragment").
    // nullopt when the text does not form one: no scheme or host, a bad port,
    // or a character that may not stand in an address (space, non-ASCII, ...).
    static std::optional<Url> parse(const std::string& text);

    const std::string& scheme() const { return scheme_; }  // lower case
    const std::string& host() const { return host_; }      // IPv6 keeps its brackets
    // The port written in the address, else the scheme's default (80, 443),
    // else 0.
    int port() const { return port_; }
    const std::string& path() const { return path_; }       // "/" at least
    const std::string& query() const { return query_; }     // without "?"
    const std::string& fragment() const { return fragment_; }
    const std::string& text() const { return text_; }       // as given
    // Whether the address names a user before its host ("user@host",
    // "user:secret@host", even an empty "@host").
    bool hasUserInfo() const { return hasUserInfo_; }
    // Whether both name the same origin: scheme, host (in any letter case)
    // and port (the scheme's default filled in) all equal.
    bool sameOrigin(const Url& other) const;

    // The address as logs show it, "scheme://host[:port]/path" (the port
    // unless it is the scheme's own), never the query or fragment, which may
    // carry credentials.
    static std::string forLog(const std::string& text);

    // Form encoding: the UTF-8 bytes A-Z a-z 0-9 - . _ ~ stay, every other
    // byte becomes "%" and two upper-case hex digits (a space is "%20").
    static std::string formEncode(const std::string& text);
    // key=value pairs joined by "&", keys and values form-encoded.
    static std::string formBody(const std::vector<std::pair<std::string, std::string>>& pairs);
    // "%XX" becomes its byte; a "%" not followed by two hex digits stays.
    static std::string percentDecode(const std::string& text);
    // Escapes an address for loading: letters, digits and the reserved
    // characters !#$&'()*+,-./:;=?@[]_~ stay, so a fragment still names its
    // place; every other byte, "%" included, becomes %XX. Chinese characters
    // and spaces become loadable, and an escaped address is escaped again.
    static std::string escapeQueryAllowed(const std::string& text);

private:
    std::string text_, scheme_, host_, path_, query_, fragment_;
    int port_ = 0;
    bool hasUserInfo_ = false;
};

} // namespace vk
