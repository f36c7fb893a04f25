/*
 * Defines, in the global namespace, the libsecret functions the app calls, each a forwarder that
 * looks its own name up in the library opened at run time and calls it. The OpenedLibrary behind
 * secretLibrary is a function-local static, so it is made on first use, and load and loaded both
 * act on that one object. SecretServiceStore::connect calls load before any forwarded function
 * runs.
 */
#include "platform/storage/SecretLibrary.h"

#include <libsecret/secret.h>

#include "platform/core/OpenedLibrary.h"

namespace vk {

namespace {

// C++ builds a function-local static once, even when several threads arrive first at the same
// time.
OpenedLibrary& secretLibrary() {
    static OpenedLibrary opened(SecretLibrary::kFileName, "keeping credentials in the Secret Service");
    return opened;
}

// The library's own function `name`.
void* secretSymbol(const char* name) { return secretLibrary().symbol(name); }

} // namespace

bool SecretLibrary::load(std::string* error) { return secretLibrary().load(error); }

bool SecretLibrary::loaded() { return secretLibrary().loaded(); }

} // namespace vk

// Each function resolves its counterpart once, on its first call.
#define VK_SECRET_FORWARD(result, name, params, args)                                                         \
    result name params {                                                                                       \
        static const auto target = reinterpret_cast<decltype(&::name)>(vk::secretSymbol(#name));               \
        return target args;                                                                                    \
    }

// Each expansion defines a function with the libsecret name and parameters; decltype(&::name)
// takes the pointer type from the libsecret header, and #name gives the name to look up. E.g.
// secret_value_unref becomes a void function whose static target is looked up under
// "secret_value_unref" on its first call, in a thread-safe static initialization, and called with
// (value) ever after.
VK_SECRET_FORWARD(SecretService*, secret_service_get_sync,
                  (SecretServiceFlags flags, GCancellable* cancellable, GError** error), (flags, cancellable, error))
VK_SECRET_FORWARD(SecretCollection*, secret_collection_for_alias_sync,
                  (SecretService * service, const gchar* alias, SecretCollectionFlags flags, GCancellable* cancellable,
                   GError** error),
                  (service, alias, flags, cancellable, error))
VK_SECRET_FORWARD(gboolean, secret_collection_get_locked, (SecretCollection * self), (self))
VK_SECRET_FORWARD(gboolean, secret_password_storev_sync,
                  (const SecretSchema* schema, GHashTable* attributes, const gchar* collection, const gchar* label,
                   const gchar* password, GCancellable* cancellable, GError** error),
                  (schema, attributes, collection, label, password, cancellable, error))
VK_SECRET_FORWARD(gchar*, secret_password_lookupv_sync,
                  (const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable, GError** error),
                  (schema, attributes, cancellable, error))
VK_SECRET_FORWARD(gboolean, secret_password_clearv_sync,
                  (const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable, GError** error),
                  (schema, attributes, cancellable, error))
VK_SECRET_FORWARD(GList*, secret_password_searchv_sync,
                  (const SecretSchema* schema, GHashTable* attributes, SecretSearchFlags flags,
                   GCancellable* cancellable, GError** error),
                  (schema, attributes, flags, cancellable, error))
VK_SECRET_FORWARD(void, secret_password_free, (gchar * password), (password))
VK_SECRET_FORWARD(GHashTable*, secret_retrievable_get_attributes, (SecretRetrievable * self), (self))
VK_SECRET_FORWARD(SecretValue*, secret_retrievable_retrieve_secret_sync,
                  (SecretRetrievable * self, GCancellable* cancellable, GError** error), (self, cancellable, error))
VK_SECRET_FORWARD(const gchar*, secret_value_get, (SecretValue * value, gsize* length), (value, length))
VK_SECRET_FORWARD(void, secret_value_unref, (gpointer value), (value))

#undef VK_SECRET_FORWARD
