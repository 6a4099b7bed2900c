#pragma once

// libcurl, loaded when the first transfer needs it rather than when the program starts. With the
// TLS, LDAP, SSH and RTMP libraries it brings, linking it costs every start of the suite about ten
// milliseconds and a few megabytes, though most runs fetch no mail at all. The calls below have the
// shapes of libcurl's own; each loads the library on first use and fails safely when it cannot.
#include <curl/curl.h>

#include <type_traits>

namespace tess::libcurl {

// Loads libcurl and runs its global set-up, once; false when it is not installed.
bool Ready();
// True once something has loaded it (for the test that start-up does not).
bool Loaded();

namespace detail {
CURLcode SetLong(CURL* curl, CURLoption option, long value);
CURLcode SetOffset(CURL* curl, CURLoption option, curl_off_t value);
CURLcode SetPointer(CURL* curl, CURLoption option, const void* value);
CURLcode SetFunction(CURL* curl, CURLoption option, void (*value)());
}  // namespace detail

CURL* easy_init();  // null when libcurl cannot be loaded
void easy_cleanup(CURL* curl);
void easy_reset(CURL* curl);
CURLcode easy_perform(CURL* curl);
CURLcode easy_send(CURL* curl, const void* buffer, size_t length, size_t* sent);
CURLcode easy_recv(CURL* curl, void* buffer, size_t length, size_t* received);
CURLcode easy_getinfo(CURL* curl, CURLINFO info, void* answer);
const char* easy_strerror(CURLcode code);
curl_slist* slist_append(curl_slist* list, const char* text);
void slist_free_all(curl_slist* list);
CURLM* multi_init();
CURLMcode multi_cleanup(CURLM* multi);
CURLMcode multi_add_handle(CURLM* multi, CURL* curl);
CURLMcode multi_remove_handle(CURLM* multi, CURL* curl);
CURLMcode multi_perform(CURLM* multi, int* running);
CURLMcode multi_poll(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* ready);
CURLMsg* multi_info_read(CURLM* multi, int* left);

// curl_easy_setopt reads its value by the option's type: a long, a curl_off_t, a data pointer or a
// function pointer. Passing it through a pointer to the variadic function loses the header's checks,
// so the value is converted here to exactly what libcurl will read.
template <typename T>
CURLcode easy_setopt(CURL* curl, CURLoption option, T value)
{
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
            return detail::SetOffset(curl, option, static_cast<curl_off_t>(value));
        return detail::SetLong(curl, option, static_cast<long>(value));
    } else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
        return detail::SetFunction(curl, option, reinterpret_cast<void (*)()>(value));
    } else if constexpr (std::is_null_pointer_v<T>) {
        return detail::SetPointer(curl, option, nullptr);
    } else {
        static_assert(std::is_pointer_v<T>, "a libcurl option takes a number or a pointer");
        return detail::SetPointer(curl, option, value);
    }
}

}  // namespace tess::libcurl
