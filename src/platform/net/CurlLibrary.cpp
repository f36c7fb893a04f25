#include "platform/net/CurlLibrary.h"

#include <cstdarg>

// The definitions below are plain functions; curl's type-checking macros
// would stand in for their names.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "platform/core/OpenedLibrary.h"

namespace vk {

namespace {

OpenedLibrary& curlLibrary() {
    static OpenedLibrary opened(CurlLibrary::kFileName, "every request");
    return opened;
}

// The library's own function `name`.
void* curlSymbol(const char* name) { return curlLibrary().symbol(name); }

} // namespace

bool CurlLibrary::load(std::string* error) { return curlLibrary().load(error); }

bool CurlLibrary::loaded() { return curlLibrary().loaded(); }

} // namespace vk

// Two of libcurl's own libraries (for rtmp:// and ldap:// addresses, which
// the app never asks for) bring GnuTLS, which by default sets itself up as
// it loads: its random source, its ASN.1 tables, the system's crypto policy
// and the PKCS#11 modules, about a mebibyte resident that no request of
// the app uses. This definition is GnuTLS's documented way to skip that
// (GNUTLS_SKIP_GLOBAL_INIT in its header); both of those libraries call
// gnutls_global_init() themselves before they use it. The program exports
// the name (src/CMakeLists.txt), so the library's load sees it.
extern "C" int _gnutls_global_init_skip(void) { return 1; }

// Each function resolves its counterpart once, on its first call.
#define VK_CURL_FORWARD(result, name, params, args)                                                           \
    result name params {                                                                                       \
        static const auto target = reinterpret_cast<decltype(&::name)>(vk::curlSymbol(#name));                 \
        return target args;                                                                                    \
    }

VK_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags))
VK_CURL_FORWARD(CURL*, curl_easy_init, (void), ())
VK_CURL_FORWARD(void, curl_easy_cleanup, (CURL * handle), (handle))
VK_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code))
VK_CURL_FORWARD(void, curl_free, (void* p), (p))
VK_CURL_FORWARD(CURLM*, curl_multi_init, (void), ())
VK_CURL_FORWARD(CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi))
VK_CURL_FORWARD(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy))
VK_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy))
VK_CURL_FORWARD(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running))
VK_CURL_FORWARD(CURLMcode, curl_multi_poll,
                (CURLM * multi, struct curl_waitfd extraFds[], unsigned int extraCount, int timeoutMs, int* ready),
                (multi, extraFds, extraCount, timeoutMs, ready))
VK_CURL_FORWARD(CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi))
VK_CURL_FORWARD(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left))
VK_CURL_FORWARD(CURLSH*, curl_share_init, (void), ())
VK_CURL_FORWARD(CURLSHcode, curl_share_cleanup, (CURLSH * share), (share))
VK_CURL_FORWARD(struct curl_slist*, curl_slist_append, (struct curl_slist * list, const char* text), (list, text))
VK_CURL_FORWARD(void, curl_slist_free_all, (struct curl_slist * list), (list))
VK_CURL_FORWARD(int, curl_strequal, (const char* a, const char* b), (a, b))
VK_CURL_FORWARD(CURLU*, curl_url, (void), ())
VK_CURL_FORWARD(void, curl_url_cleanup, (CURLU * url), (url))
VK_CURL_FORWARD(CURLUcode, curl_url_get, (CURLU * url, CURLUPart what, char** part, unsigned int flags),
                (url, what, part, flags))
VK_CURL_FORWARD(CURLUcode, curl_url_set, (CURLU * url, CURLUPart what, const char* part, unsigned int flags),
                (url, what, part, flags))

#undef VK_CURL_FORWARD

// The option functions take one argument after the option, whose type the
// option's number range gives (curl.h: CURLOPTTYPE_*); it is passed on as
// that type.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    static const auto target = reinterpret_cast<decltype(&::curl_easy_setopt)>(vk::curlSymbol("curl_easy_setopt"));
    va_list args;
    va_start(args, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = target(handle, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        code = target(handle, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        code = target(handle, option, va_arg(args, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
        code = target(handle, option, va_arg(args, curl_off_t));
    } else {
        code = target(handle, option, va_arg(args, void*));
    }
    va_end(args);
    return code;
}

// Every piece of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    static const auto target = reinterpret_cast<decltype(&::curl_easy_getinfo)>(vk::curlSymbol("curl_easy_getinfo"));
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return target(handle, info, out);
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    static const auto target = reinterpret_cast<decltype(&::curl_share_setopt)>(vk::curlSymbol("curl_share_setopt"));
    va_list args;
    va_start(args, option);
    CURLSHcode code;
    switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE:
        code = target(share, option, va_arg(args, int));
        break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC:
        code = target(share, option, va_arg(args, void (*)()));
        break;
    default:
        code = target(share, option, va_arg(args, void*));
        break;
    }
    va_end(args);
    return code;
}
