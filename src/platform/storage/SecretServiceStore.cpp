/*
 * Implements SecureStore over the Secret Service through libsecret's synchronous calls. connect
 * gives a store only after three checks in order: a session bus is visible, libsecret loads, and
 * the default collection exists unlocked; otherwise it returns null. Each credential is one
 * password under the store's schema, whose single string attribute "item" holds the credential's
 * name, so set, get and remove address one item by name while items searches with no attributes.
 * The mutex in Schema serializes every call on one store.
 */
#include "platform/storage/SecretServiceStore.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <libsecret/secret.h>

#include "platform/core/Log.h"
#include "platform/storage/SecretLibrary.h"

namespace vk {

namespace {

constexpr const char* itemAttribute = "item";

// Without a session bus GLib would try to start one (dbus-launch needs X);
// look for it first.
bool sessionBusPresent() {
    // A non-empty bus address settles it; otherwise the socket "bus" in the runtime folder is the
    // per-user bus.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
}

// Takes ownership of `error` and frees it; a null error logs "unknown error".
void report(const std::string& what, GError* error) {
    log::warning(what + ": " + (error && error->message ? error->message : "unknown error"));
    if (error) g_error_free(error);
}

// Storing into a missing or locked collection would ask the user through a
// prompt, which may never answer without a display: such a service counts
// as unusable.
bool defaultCollectionUsable() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        if (error) g_error_free(error);
        return false;
    }
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    bool usable = collection && !secret_collection_get_locked(collection);
    if (!collection && error) report("Secret Service has no default collection", error);
    if (collection && !usable) log::warning("the Secret Service's default collection is locked");
    if (collection) g_object_unref(collection);
    g_object_unref(service);
    return usable;
}

// The attributes that name one item (none: every item of the schema).
struct Attributes {
    // The table has no destroy functions and copies nothing, so the inserted strings must outlive
    // it: the constant attribute name and the caller's `name`.
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    Attributes() = default;
    explicit Attributes(const std::string& name) {
        g_hash_table_insert(table, const_cast<char*>(itemAttribute), const_cast<char*>(name.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

} // namespace

// The name string and the SecretSchema live in one heap object, so schema.name, which points into
// `name`, stays valid while the store holds it.
struct SecretServiceStore::Schema {
    std::string name;
    SecretSchema schema{};
    std::mutex mutex;
};

SecretServiceStore::SecretServiceStore(const std::string& schemaName) : schema_(std::make_unique<Schema>()) {
    schema_->name = schemaName;
    schema_->schema.name = schema_->name.c_str();
    schema_->schema.flags = SECRET_SCHEMA_NONE;
    // The entry with a null name ends the attribute list.
    schema_->schema.attributes[0] = {itemAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema_->schema.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
}

SecretServiceStore::~SecretServiceStore() = default;

std::shared_ptr<SecretServiceStore> SecretServiceStore::connect(const std::string& schemaName) {
    if (!sessionBusPresent()) return nullptr;
    std::string why;
    if (!SecretLibrary::load(&why)) {
        log::warning("the Secret Service cannot be used: " + why);
        return nullptr;
    }
    if (!defaultCollectionUsable()) return nullptr;
    return std::shared_ptr<SecretServiceStore>(new SecretServiceStore(schemaName));
}

bool SecretServiceStore::set(const std::string& name, const std::string& value) {
    // The service takes C strings: a NUL would cut the value short.
    if (value.find('\0') != std::string::npos || name.find('\0') != std::string::npos) {
        log::warning("credential " + name + " not stored: it holds a NUL character");
        return false;
    }
    std::lock_guard lock(schema_->mutex);
    GError* error = nullptr;
    // The label is what the service shows; the attribute, not the label, finds the item again.
    std::string label = "Velkor " + name;
    Attributes attributes(name);
    // Storing with attributes an item already has updates that item rather than adding a second.
    gboolean stored = secret_password_storev_sync(&schema_->schema, attributes.table, SECRET_COLLECTION_DEFAULT,
                                                  label.c_str(), value.c_str(), nullptr, &error);
    if (!stored) {
        report("cannot store credential " + name, error);
        return false;
    }
    return true;
}

std::optional<std::string> SecretServiceStore::get(const std::string& name) {
    std::lock_guard lock(schema_->mutex);
    GError* error = nullptr;
    Attributes attributes(name);
    gchar* secret = secret_password_lookupv_sync(&schema_->schema, attributes.table, nullptr, &error);
    // An error wins over any returned secret; no secret and no error means no such item.
    if (error) {
        report("cannot read credential " + name, error);
        if (secret) secret_password_free(secret);
        return std::nullopt;
    }
    if (!secret) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret);
    return value;
}

bool SecretServiceStore::remove(const std::string& name) {
    std::lock_guard lock(schema_->mutex);
    GError* error = nullptr;
    Attributes attributes(name);
    // The result is ignored: false without an error means nothing matched, which still counts as
    // removed.
    secret_password_clearv_sync(&schema_->schema, attributes.table, nullptr, &error);
    if (error) {
        report("cannot remove credential " + name, error);
        return false;
    }
    return true;
}

std::optional<std::map<std::string, std::string>> SecretServiceStore::items() {
    std::lock_guard lock(schema_->mutex);
    GError* error = nullptr;
    Attributes every;
    // SECRET_SEARCH_ALL returns every match instead of one, and LOAD_SECRETS loads their secrets
    // with the search.
    GList* found = secret_password_searchv_sync(
        &schema_->schema, every.table, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error);
    if (error) {
        report("cannot list the credentials", error);
        g_list_free_full(found, g_object_unref);
        return std::nullopt;
    }
    std::map<std::string, std::string> items;
    for (GList* at = found; at; at = at->next) {
        auto* item = static_cast<SecretRetrievable*>(at->data);
        GHashTable* attributes = secret_retrievable_get_attributes(item);
        const auto* name = attributes ? static_cast<const char*>(g_hash_table_lookup(attributes, itemAttribute)) : nullptr;
        // No GError is asked for: an item whose secret cannot be had is left out.
        SecretValue* secret = name ? secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr) : nullptr;
        if (secret) {
            gsize length = 0;
            const gchar* text = secret_value_get(secret, &length);
            // The length is used, so the whole secret is kept; a repeated name keeps the later
            // item's value.
            if (text) items[name] = std::string(text, length);
            secret_value_unref(secret);
        }
        // The attributes come as a new reference, dropped here.
        if (attributes) g_hash_table_unref(attributes);
    }
    g_list_free_full(found, g_object_unref);
    return items;
}

} // namespace vk
