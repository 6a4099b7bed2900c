/*
 * Finds libcurl at run time and passes each call on to it, so the program also starts on a system
 * without the library. The first call to reach Load opens the library, looks up its functions,
 * runs libcurl's global set-up and keeps the result for the rest of the run. The wrappers fetch
 * that table and call through it, or return a failure value of the kind their callers already
 * handle. Ready tries the load and reports how it went, while Loaded only looks at a flag.
 */
#include "components/curl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace tess::libcurl {

namespace {

// The library's ABI name: every libcurl since 7.16 answers to it.
const char* const kLibraryName = "libcurl.so.4";

// The setopt and getinfo slots must stay variadic like the real functions, since a variadic call
// can pass its arguments differently.
struct Api {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_send)(CURL*, const void*, size_t, size_t*);
    CURLcode (*easy_recv)(CURL*, void*, size_t, size_t*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned, int, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
};

// Lets Loaded answer without starting a load.
std::atomic<bool> loaded{false};

// The cast takes its type from the slot, and dlsym knows only the name: a slot declared with the
// wrong signature still binds and goes wrong when called.
template <typename F>
bool Bind(void* library, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
    return slot != nullptr;
}

// Null when the library or one of its calls is missing: every call then fails as libcurl would
// without memory.
const Api* Load()
{
    // A function static is initialised once, and threads arriving meanwhile wait for it. Failure
    // is kept too: after a null, no later call tries again.
    static const Api* api = [] () -> const Api* {
        // Kept loaded for the rest of the run: handles may live until exit.
        void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        // Static, because its address outlives the lambda.
        static Api a{};
        // The chain stops at the first missing name and leaves the later slots null. One gap
        // rejects the whole table, so an older libcurl without curl_multi_poll counts as not
        // loadable, and the wrappers need not test single slots.
        const bool complete = Bind(library, "curl_global_init", a.global_init) &&
                              Bind(library, "curl_easy_init", a.easy_init) &&
                              Bind(library, "curl_easy_cleanup", a.easy_cleanup) &&
                              Bind(library, "curl_easy_reset", a.easy_reset) &&
                              Bind(library, "curl_easy_perform", a.easy_perform) &&
                              Bind(library, "curl_easy_send", a.easy_send) &&
                              Bind(library, "curl_easy_recv", a.easy_recv) &&
                              Bind(library, "curl_easy_getinfo", a.easy_getinfo) &&
                              Bind(library, "curl_easy_setopt", a.easy_setopt) &&
                              Bind(library, "curl_easy_strerror", a.easy_strerror) &&
                              Bind(library, "curl_slist_append", a.slist_append) &&
                              Bind(library, "curl_slist_free_all", a.slist_free_all) &&
                              Bind(library, "curl_multi_init", a.multi_init) &&
                              Bind(library, "curl_multi_cleanup", a.multi_cleanup) &&
                              Bind(library, "curl_multi_add_handle", a.multi_add_handle) &&
                              Bind(library, "curl_multi_remove_handle", a.multi_remove_handle) &&
                              Bind(library, "curl_multi_perform", a.multi_perform) &&
                              Bind(library, "curl_multi_poll", a.multi_poll) &&
                              Bind(library, "curl_multi_info_read", a.multi_info_read);
        // The order matters: global_init may be called only once its slot is known to be filled.
        // It runs before the table is handed out, hence before any handle exists.
        if (!complete || a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;
        loaded = true;
        return &a;
    }();
    return api;
}

}  // namespace

// The first call may take the time of a library load.
bool Ready()
{
    return Load() != nullptr;
}

// False before the first use as well as after a failed load.
bool Loaded()
{
    return loaded;
}

namespace detail {

// curl_easy_setopt reads its third argument by the option's type, unconverted. The fixed parameter
// type here turns an int such as 1 into the long that libcurl will read.
CURLcode SetLong(CURL* curl, CURLoption option, long value)
{
    const Api* api = Load();
    return api != nullptr ? api->easy_setopt(curl, option, value) : CURLE_FAILED_INIT;
}

// For options that take a curl_off_t, which is wider than long on some platforms.
CURLcode SetOffset(CURL* curl, CURLoption option, curl_off_t value)
{
    const Api* api = Load();
    return api != nullptr ? api->easy_setopt(curl, option, value) : CURLE_FAILED_INIT;
}

CURLcode SetPointer(CURL* curl, CURLoption option, const void* value)
{
    const Api* api = Load();
    return api != nullptr ? api->easy_setopt(curl, option, value) : CURLE_FAILED_INIT;
}

// Callbacks arrive cast to one plain function type. libcurl calls them by the option's own
// signature, so the original function must have exactly that one.
CURLcode SetFunction(CURL* curl, CURLoption option, void (*value)())
{
    const Api* api = Load();
    return api != nullptr ? api->easy_setopt(curl, option, value) : CURLE_FAILED_INIT;
}

}  // namespace detail

CURL* easy_init()
{
    const Api* api = Load();
    return api != nullptr ? api->easy_init() : nullptr;
}

void easy_cleanup(CURL* curl)
{
    if (const Api* api = Load(); api != nullptr && curl != nullptr)
        api->easy_cleanup(curl);
}

void easy_reset(CURL* curl)
{
    if (const Api* api = Load(); api != nullptr && curl != nullptr)
        api->easy_reset(curl);
}

CURLcode easy_perform(CURL* curl)
{
    const Api* api = Load();
    return api != nullptr ? api->easy_perform(curl) : CURLE_FAILED_INIT;
}

CURLcode easy_send(CURL* curl, const void* buffer, size_t length, size_t* sent)
{
    const Api* api = Load();
    return api != nullptr ? api->easy_send(curl, buffer, length, sent) : CURLE_FAILED_INIT;
}

CURLcode easy_recv(CURL* curl, void* buffer, size_t length, size_t* received)
{
    const Api* api = Load();
    return api != nullptr ? api->easy_recv(curl, buffer, length, received) : CURLE_FAILED_INIT;
}

// The answer must point to the type that info calls for, such as a long or a char pointer. It
// stays unwritten when the library is missing, so callers should initialise it.
CURLcode easy_getinfo(CURL* curl, CURLINFO info, void* answer)
{
    const Api* api = Load();
    return api != nullptr ? api->easy_getinfo(curl, info, answer) : CURLE_FAILED_INIT;
}

const char* easy_strerror(CURLcode code)
{
    const Api* api = Load();
    return api != nullptr ? api->easy_strerror(code) : "libcurl could not be loaded";
}

// Null means failure and leaves the old list with the caller, who still has to free it;
// overwriting the only pointer to it would leak it.
curl_slist* slist_append(curl_slist* list, const char* text)
{
    const Api* api = Load();
    return api != nullptr ? api->slist_append(list, text) : nullptr;
}

void slist_free_all(curl_slist* list)
{
    if (const Api* api = Load(); api != nullptr && list != nullptr)
        api->slist_free_all(list);
}

CURLM* multi_init()
{
    const Api* api = Load();
    return api != nullptr ? api->multi_init() : nullptr;
}

// Unlike easy_cleanup, this passes a null handle on to libcurl.
CURLMcode multi_cleanup(CURLM* multi)
{
    const Api* api = Load();
    return api != nullptr ? api->multi_cleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode multi_add_handle(CURLM* multi, CURL* curl)
{
    const Api* api = Load();
    return api != nullptr ? api->multi_add_handle(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode multi_remove_handle(CURLM* multi, CURL* curl)
{
    const Api* api = Load();
    return api != nullptr ? api->multi_remove_handle(multi, curl) : CURLM_INTERNAL_ERROR;
}

// On the internal error given without the library, running is not written.
CURLMcode multi_perform(CURLM* multi, int* running)
{
    const Api* api = Load();
    return api != nullptr ? api->multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode multi_poll(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* ready)
{
    const Api* api = Load();
    return api != nullptr ? api->multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

// Null is also libcurl's normal answer when no message is waiting. A returned message belongs to
// libcurl and must be read before its easy handle is removed.
CURLMsg* multi_info_read(CURLM* multi, int* left)
{
    const Api* api = Load();
    return api != nullptr ? api->multi_info_read(multi, left) : nullptr;
}

}  // namespace tess::libcurl
