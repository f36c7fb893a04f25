#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vk::localservice {

// A data file that cannot be read or does not hold what it must; the
// message names the file and the value.
class SampleDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One merchant account of a phone number.
struct SampleAccount {
    nlohmann::json user;       // a Login row without its credential
    std::string passwordMd5;   // lower-case MD5 hex of the password
    std::int64_t talkMinutes = 0;

    std::int64_t id() const { return user.at("ID").get<std::int64_t>(); }
    std::string phone() const { return user.at("ConsumerNo").get<std::string>(); }
};

// One picture advertisement and the positions that show it.
struct SampleAd {
    nlohmann::json row;        // a PicAdvertList row without ViewTime
    std::set<int> positions;

    std::int64_t id() const { return row.at("ID").get<std::int64_t>(); }
    double reward() const { return row.at("Minute").get<double>(); }
};

// A picture the service draws and serves.
struct SamplePicture {
    std::string path;          // "/pic/ad1.png"
    double width = 0;          // points; drawn at twice the size
    double height = 0;
    std::string colour;        // "#rrggbb"
    std::string title;
    std::string subtitle;
};

// A reply that does not depend on the request.
struct FixedReply {
    nlohmann::json reply;
    bool signedIn = false;     // only for a logged-in user
};

// The sample data set of the local service, read from a folder of JSON
// files and HTML pages (tools/localservice/data). Every text "{base}" in
// them becomes the service's own address ("http://127.0.0.1:10080"), so
// pictures and pages point back at the service.
struct SampleData {
    std::vector<SampleAccount> accounts;
    std::vector<nlohmann::json> products;
    std::vector<SampleAd> ads;
    std::map<int, std::string> rules;             // AdvertPosID -> rule text
    std::map<std::string, FixedReply> replies;    // command -> reply
    std::vector<SamplePicture> pictures;
    std::map<std::string, std::string> pages;     // path -> HTML
    double signInReward = 0;                      // yuan
    nlohmann::json registration;                  // registration.json: codes, new accounts, upgrade offer
    nlohmann::json payments;                      // pay.json: minutes, cards, records

    // Throws SampleDataError.
    static SampleData load(const std::filesystem::path& folder, const std::string& baseUrl);
};

} // namespace vk::localservice
