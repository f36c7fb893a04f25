/*
 * Loads the sample folder into SampleData. Each JSON file must hold an object, and every string in
 * it has "{base}" replaced by the base URL before its members are checked and copied. Missing
 * files, bad JSON and missing or mistyped members all throw SampleDataError naming the file. The
 * files are read in a fixed order, so the first problem found stops the load. Pages are built by
 * setting page files into the shared page.html.in frame.
 */
#include "localservice/SampleData.h"

#include "platform/storage/FileIO.h"

namespace vk::localservice {

namespace {

using nlohmann::json;

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again: turning "{base}" into "x{base}" runs once per match.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Walks arrays and object values; object keys are left as they are.
void substituteBase(json& node, const std::string& baseUrl) {
    if (node.is_string()) {
        node = replaceAll(node.get<std::string>(), "{base}", baseUrl);
    } else if (node.is_structured()) {
        for (auto& child : node) substituteBase(child, baseUrl);
    }
}

std::string readText(const std::filesystem::path& file) {
    auto text = readFile(file);
    if (!text) throw SampleDataError(file.string() + ": cannot be read");
    return *text;
}

json readJson(const std::filesystem::path& file, const std::string& baseUrl) {
    // Parsing runs without exceptions: a syntax error yields a discarded value, which throws the
    // same SampleDataError as a top level that is not an object.
    json document = json::parse(readText(file), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        throw SampleDataError(file.string() + ": not a JSON object");
    substituteBase(document, baseUrl);
    return document;
}

// The value at `key` of `object`, of the kind `check` accepts (a reference
// into `object`: keep the document alive while it is used).
const json& member(const json& object, const char* key, bool (json::*check)() const noexcept,
                   const std::filesystem::path& file, const std::string& where) {
    // `check` is a json test such as &json::is_number; a missing key and a value of the wrong kind
    // give the same error. Some callers use it only to validate and discard the result.
    auto it = object.find(key);
    if (it == object.end() || !((*it).*check)())
        throw SampleDataError(file.string() + ": " + where + " needs \"" + key + "\" of the right kind");
    return *it;
}

int positionNumber(const std::string& text, const std::filesystem::path& file) {
    try {
        size_t used = 0;
        // The count of used characters rejects trailing text such as "3a"; text that is not a
        // number, or is out of range, throws and ends in the same error.
        int value = std::stoi(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw SampleDataError(file.string() + ": \"" + text + "\" is not an ad position number");
}

} // namespace

SampleData SampleData::load(const std::filesystem::path& folder, const std::string& baseUrl) {
    SampleData data;

    const auto accountsFile = folder / "accounts.json";
    json accounts = readJson(accountsFile, baseUrl);
    data.signInReward = member(accounts, "signInReward", &json::is_number, accountsFile, "the file").get<double>();
    for (const auto& entry : member(accounts, "accounts", &json::is_array, accountsFile, "the file")) {
        SampleAccount account;
        account.user = member(entry, "user", &json::is_object, accountsFile, "an account");
        // These user members are only checked; the user object is kept whole.
        member(account.user, "ID", &json::is_number_integer, accountsFile, "a user");
        member(account.user, "ConsumerNo", &json::is_string, accountsFile, "a user");
        member(account.user, "Money", &json::is_number, accountsFile, "a user");
        member(account.user, "SelfMoney", &json::is_number, accountsFile, "a user");
        account.passwordMd5 = member(entry, "passwordMd5", &json::is_string, accountsFile, "an account");
        account.talkMinutes = member(entry, "talkMinutes", &json::is_number_integer, accountsFile, "an account");
        if (account.passwordMd5.size() != 32)
            throw SampleDataError(accountsFile.string() + ": passwordMd5 must be 32 hexadecimal digits");
        data.accounts.push_back(std::move(account));
    }

    // registration.json and pay.json are kept whole, with {base} substituted and no members
    // checked.
    data.registration = readJson(folder / "registration.json", baseUrl);

    const auto productsFile = folder / "products.json";
    const json products = readJson(productsFile, baseUrl);
    for (const auto& row : member(products, "rows", &json::is_array, productsFile, "the file"))
        data.products.push_back(row);

    const auto adsFile = folder / "ads.json";
    const json ads = readJson(adsFile, baseUrl);
    for (const auto& entry : member(ads, "ads", &json::is_array, adsFile, "the file")) {
        SampleAd ad;
        ad.row = entry;
        // The served ad row drops "positions"; positions that are not integers are skipped without
        // error.
        ad.row.erase("positions");
        member(ad.row, "ID", &json::is_number_integer, adsFile, "an ad");
        member(ad.row, "Minute", &json::is_number, adsFile, "an ad");
        for (const auto& position : member(entry, "positions", &json::is_array, adsFile, "an ad"))
            if (position.is_number_integer()) ad.positions.insert(position.get<int>());
        data.ads.push_back(std::move(ad));
    }

    const auto rulesFile = folder / "rules.json";
    const json rules = readJson(rulesFile, baseUrl);
    for (const auto& [position, text] : member(rules, "rules", &json::is_object, rulesFile, "the file").items()) {
        if (!text.is_string()) throw SampleDataError(rulesFile.string() + ": rule " + position + " is not a text");
        // Rule keys are JSON object keys, so they are texts turned into position numbers; when two
        // keys name the same number, such as "1" and "01", only one survives.
        data.rules[positionNumber(position, rulesFile)] = text.get<std::string>();
    }

    const auto repliesFile = folder / "replies.json";
    const json replies = readJson(repliesFile, baseUrl);
    for (const auto& [command, entry] :
         member(replies, "replies", &json::is_object, repliesFile, "the file").items()) {
        FixedReply fixed;
        fixed.reply = member(entry, "reply", &json::is_object, repliesFile, command);
        // signedIn defaults to false when absent.
        fixed.signedIn = entry.value("signedIn", false);
        data.replies[command] = std::move(fixed);
    }

    data.payments = readJson(folder / "pay.json", baseUrl);

    const auto picturesFile = folder / "pictures.json";
    const json pictures = readJson(picturesFile, baseUrl);
    for (const auto& entry : member(pictures, "pictures", &json::is_array, picturesFile, "the file")) {
        SamplePicture picture;
        picture.path = member(entry, "path", &json::is_string, picturesFile, "a picture");
        picture.width = member(entry, "width", &json::is_number, picturesFile, "a picture");
        picture.height = member(entry, "height", &json::is_number, picturesFile, "a picture");
        picture.colour = member(entry, "colour", &json::is_string, picturesFile, "a picture");
        picture.title = entry.value("title", "");
        picture.subtitle = entry.value("subtitle", "");
        // Width and height must each lie above 0 and at most 1024 points.
        if (picture.width <= 0 || picture.height <= 0 || picture.width > 1024 || picture.height > 1024)
            throw SampleDataError(picturesFile.string() + ": " + picture.path + " has a bad size");
        data.pictures.push_back(std::move(picture));
    }

    const auto pagesFile = folder / "pages.json";
    const json pages = readJson(pagesFile, baseUrl);
    const std::string frame = readText(folder / "pages" / "page.html.in");
    for (const auto& [path, name] : member(pages, "pages", &json::is_object, pagesFile, "the file").items()) {
        // A page name must be a bare file name within pages/.
        if (!name.is_string() || name.get<std::string>().find('/') != std::string::npos)
            throw SampleDataError(pagesFile.string() + ": the page at " + path + " must name a file in pages/");
        // A page file is its title on the first line, then its body; the
        // shared frame gives every page the same head and style.
        const std::string text = readText(folder / "pages" / name.get<std::string>());
        // With no newline, the whole file is the title and the body is empty.
        const size_t lineEnd = text.find('\n');
        const std::string title = text.substr(0, lineEnd);
        const std::string body = lineEnd == std::string::npos ? "" : text.substr(lineEnd + 1);
        const std::string page = replaceAll(replaceAll(frame, "{title}", title), "{body}", body);
        // Page files are plain text, not JSON, so {base} is replaced here on the assembled page,
        // after the title and body are set into the frame.
        data.pages[path] = replaceAll(page, "{base}", baseUrl);
    }
    return data;
}

} // namespace vk::localservice
