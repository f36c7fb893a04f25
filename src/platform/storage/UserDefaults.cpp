/*
 * Keeps typed user preferences in one JSON file, each entry a {"type", "value"} pair. Every setter
 * tags its value and goes through store(), which updates entries_ under mutex_, counts the change
 * in changes_ and calls flush(). flush() writes the whole map atomically with the lock released,
 * looping until written_ matches changes_. writing_ keeps other threads from writing at the same
 * time, and their changes are caught by the loop already running. Reads copy an entry under the
 * lock and decode it by its type tag. standard() shares one instance per preferences file.
 */
#include "platform/storage/UserDefaults.h"

#include <cmath>
#include <limits>

#include <openssl/evp.h>

#include "platform/core/Log.h"
#include "platform/json/Convert.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {

// The file: {"version": 1, "values": {key: {"type": kind, "value": ...}}}.
constexpr int fileVersion = 1;

using Json = nlohmann::json;

// For example, entry("bool", true) gives {"type":"bool","value":true}.
Json entry(const char* type, Json value) { return Json{{"type", type}, {"value", std::move(value)}}; }

std::string encodeBase64(const UserDefaults::Bytes& bytes) {
    // Sized at 4 characters per started 3 bytes, so 5 bytes take 8; the length returned is what
    // was written.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                 static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::optional<UserDefaults::Bytes> decodeBase64(const std::string& text) {
    // Only padded base64 whose length is a multiple of 4 is accepted; empty text gives no bytes
    // without calling OpenSSL.
    if (text.size() % 4 != 0) return std::nullopt;
    UserDefaults::Bytes bytes(text.size() / 4 * 3);
    if (text.empty()) return bytes;
    int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    // EVP_DecodeBlock counts 3 bytes for every 4 characters, padding included, so padding is
    // subtracted: "QUI=" decodes to 3 bytes, minus 1, giving 2.
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

// JSON has no NaN or infinity; those travel as text.
Json encodeDouble(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

std::optional<double> decodeDouble(const Json& value) {
    // Any JSON number is accepted, integers included; among texts only the three spellings written
    // by encodeDouble count.
    if (value.is_number()) return value.get<double>();
    if (value == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (value == "inf") return std::numeric_limits<double>::infinity();
    if (value == "-inf") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::string typeOf(const Json& item) {
    auto it = item.find("type");
    // Empty when "type" is absent or not text.
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const Json* valueOf(const Json& item) {
    auto it = item.find("value");
    // Points into item, so it is only valid while item lives.
    return it != item.end() ? &*it : nullptr;
}

// Whether an entry of the file can be read: an object with a kind and a
// value, the value of the form its kind names. Kinds this version does not
// know are taken as they are.
bool readableEntry(const Json& item) {
    // An integer kind refuses 1.5, while the double kind takes numbers or "nan"/"inf"/"-inf". The
    // kind "json" and unknown kinds pass with any value.
    if (!item.is_object()) return false;
    auto type = item.find("type");
    const Json* value = valueOf(item);
    if (type == item.end() || !type->is_string() || !value) return false;
    const std::string& kind = type->get_ref<const std::string&>();
    if (kind == "bool") return value->is_boolean();
    if (kind == "integer") return value->is_number_integer();
    if (kind == "double") return decodeDouble(*value).has_value();
    if (kind == "text") return value->is_string();
    if (kind == "data") return value->is_string() && decodeBase64(value->get<std::string>()).has_value();
    return true;
}

std::mutex standardMutex;
std::shared_ptr<UserDefaults> standardDefaults;

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)), entries_(Json::object()) {
    // When readFile gives nothing, the store starts empty with no warning and nothing is moved
    // aside.
    auto content = readFile(file_);
    if (!content) return;
    // The same depth limit as every other JSON the app reads: a value nested
    // without end would overflow the stack here or when written back.
    std::string why;
    std::optional<Json> document = vk::json::parseText(*content, &why);
    // The default iterator is never compared: the test below checks document and is_object()
    // before looking at values.
    auto values = document && document->is_object() ? document->find("values") : Json::iterator();
    if (!document || !document->is_object() || values == document->end() || !values->is_object()) {
        // Keep the unreadable file for inspection, never over an earlier
        // copy; the next write starts afresh.
        auto aside = moveAside(file_);
        log::warning("user defaults in " + file_.string() + " are unreadable (" +
                     (why.empty() ? std::string("not a defaults file") : why) + "); starting empty; " +
                     (aside ? "kept as " + aside.value().string() : aside.error().message));
        return;
    }
    std::vector<std::string> wrong;
    for (auto& [key, item] : values->items()) {
        // Unreadable entries are left out of entries_, so they read as unset.
        if (readableEntry(item)) entries_[key] = item;
        else wrong.push_back(key);
    }
    if (wrong.empty()) return;
    // A value of the wrong kind would read as unset and be overwritten: keep
    // the file as it is for inspection, and write back at once the values
    // that did read, so they survive even when nothing changes.
    std::string keys;
    // For the keys a and b this gives "a, b".
    for (const auto& key : wrong) keys += (keys.empty() ? "" : ", ") + key;
    auto aside = moveAside(file_);
    log::warning("user defaults in " + file_.string() + " hold values of the wrong kind (" + keys + "); " +
                 (aside ? "kept as " + aside.value().string() : aside.error().message) + "; the others stay");
    // When the move fails the file stays untouched now; the next change rewrites it from the
    // readable entries only.
    if (!aside) return;
    std::unique_lock lock(mutex_);
    // Counting a change makes written_ lag changes_, which is what makes flush() write.
    ++changes_;
    flush(lock);
}

void UserDefaults::store(const std::string& key, Json item) {
    // Text that is not UTF-8 is stored as the file will hold it, so that
    // what this instance answers matches what the next launch reads.
    item = Json::parse(item.dump(-1, ' ', false, Json::error_handler_t::replace));
    std::unique_lock lock(mutex_);
    entries_[key] = std::move(item);
    ++changes_;
    flush(lock);
}

void UserDefaults::setBool(const std::string& key, bool value) { store(key, entry("bool", value)); }
void UserDefaults::setInteger(const std::string& key, std::int64_t value) { store(key, entry("integer", value)); }
void UserDefaults::setDouble(const std::string& key, double value) { store(key, entry("double", encodeDouble(value))); }
void UserDefaults::setText(const std::string& key, const std::string& value) { store(key, entry("text", value)); }
void UserDefaults::setData(const std::string& key, const Bytes& value) { store(key, entry("data", encodeBase64(value))); }
void UserDefaults::setJson(const std::string& key, const Json& value) { store(key, entry("json", value)); }

void UserDefaults::set(const std::string& key, const Value& value) {
    // Dispatches on the alternative held, to the setter of that kind; the last branch covers
    // nlohmann::json.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) setBool(key, v);
            else if constexpr (std::is_same_v<T, std::int64_t>) setInteger(key, v);
            else if constexpr (std::is_same_v<T, double>) setDouble(key, v);
            else if constexpr (std::is_same_v<T, std::string>) setText(key, v);
            else if constexpr (std::is_same_v<T, Bytes>) setData(key, v);
            else setJson(key, v);
        },
        value);
}

void UserDefaults::remove(const std::string& key) {
    std::unique_lock lock(mutex_);
    // Removing an absent key counts no change and writes nothing.
    if (entries_.erase(key) == 0) return;
    ++changes_;
    flush(lock);
}

std::optional<UserDefaults::Value> UserDefaults::value(const std::string& key) const {
    Json item;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return std::nullopt;
        // The entry is copied so the decoding below runs without the lock.
        item = *it;
    }
    const Json* v = valueOf(item);
    if (!v) return std::nullopt;
    std::string type = typeOf(item);
    // A tag whose value has the wrong form, or a tag not handled here, gives nothing.
    if (type == "bool" && v->is_boolean()) return Value(std::in_place_type<bool>, v->get<bool>());
    if (type == "integer" && v->is_number_integer()) return Value(std::in_place_type<std::int64_t>, v->get<std::int64_t>());
    if (type == "double") {
        if (auto d = decodeDouble(*v)) return Value(std::in_place_type<double>, *d);
        return std::nullopt;
    }
    if (type == "text" && v->is_string()) return Value(std::in_place_type<std::string>, v->get<std::string>());
    if (type == "data" && v->is_string()) {
        if (auto bytes = decodeBase64(v->get<std::string>())) return Value(std::in_place_type<Bytes>, std::move(*bytes));
        return std::nullopt;
    }
    if (type == "json") return Value(std::in_place_type<nlohmann::json>, *v);
    return std::nullopt;
}

namespace {
template <class T>
std::optional<T> as(const std::optional<UserDefaults::Value>& value) {
    // Gives nothing when the stored kind differs, so boolValue on an integer entry is empty.
    if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
    return std::nullopt;
}
} // namespace

std::optional<bool> UserDefaults::boolValue(const std::string& key) const { return as<bool>(value(key)); }
std::optional<std::int64_t> UserDefaults::integerValue(const std::string& key) const { return as<std::int64_t>(value(key)); }
std::optional<std::string> UserDefaults::textValue(const std::string& key) const { return as<std::string>(value(key)); }
std::optional<UserDefaults::Bytes> UserDefaults::dataValue(const std::string& key) const { return as<Bytes>(value(key)); }
std::optional<Json> UserDefaults::jsonValue(const std::string& key) const { return as<nlohmann::json>(value(key)); }

std::optional<double> UserDefaults::doubleValue(const std::string& key) const {
    auto v = value(key);
    // Integer entries also read as doubles (3 gives 3.0), but integerValue does not read doubles.
    if (auto whole = as<std::int64_t>(v)) return static_cast<double>(*whole);
    return as<double>(v);
}

bool UserDefaults::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return entries_.contains(key);
}

bool UserDefaults::synchronize() {
    std::unique_lock lock(mutex_);
    // Waits out a write another thread is running, then writes whatever is still pending. True
    // only when every change counted so far has reached the disk, so false after a failed write.
    idle_.wait(lock, [this] { return !writing_; });
    flush(lock);
    idle_.wait(lock, [this] { return !writing_; });
    return written_ == changes_;
}

void UserDefaults::flush(std::unique_lock<std::mutex>& lock) {
    // The caller must hold lock. When another call is already writing, this returns at once, and
    // that writer's loop picks up the new change once it relocks.
    if (writing_) return;
    writing_ = true;
    while (written_ != changes_) {
        // The count is taken before unlocking. Changes made during the write raise changes_ past
        // upTo, so the loop writes again: with changes_ = 3, a set during the write makes 4 and a
        // second pass follows.
        std::uint64_t upTo = changes_;
        std::string bytes = nlohmann::json{{"version", fileVersion}, {"values", entries_}}.dump(1);
        lock.unlock();
        bool ok = writeFileAtomically(file_, bytes);
        lock.lock();
        // On failure written_ stays behind, so the next flush tries again and synchronize()
        // reports false.
        if (!ok) break;
        written_ = upTo;
    }
    writing_ = false;
    idle_.notify_all();
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    // The path is computed outside standardMutex.
    auto file = AppPaths::current().preferencesFile();
    std::lock_guard lock(standardMutex);
    // A changed preferences path gives a fresh instance read from the new file; callers still
    // holding the old one keep it.
    if (!standardDefaults || standardDefaults->file() != file) standardDefaults = std::make_shared<UserDefaults>(file);
    return standardDefaults;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(standardMutex);
    // The next standard() reads the file again into a new instance.
    standardDefaults.reset();
}

} // namespace vk
