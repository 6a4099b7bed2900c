// libcurl is loaded at the first call that needs it, and the option values reach it with the types
// it reads them as.
#include "components/curl_library.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <string>

namespace tess {
namespace {

bool LibcurlMapped()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libcurl") != nullptr)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

TEST(CurlLibrary, LoadsAtFirstUseAndPassesEachKindOfOption)
{
    // Linking the controls does not bring libcurl into the program.
    ASSERT_FALSE(libcurl::Loaded());
    ASSERT_FALSE(LibcurlMapped());

    CURL* curl = libcurl::easy_init();
    ASSERT_NE(curl, nullptr);
    EXPECT_TRUE(libcurl::Loaded());
    EXPECT_TRUE(LibcurlMapped());

    // A data pointer: the address comes back as the one to fetch.
    const std::string address = "http://127.0.0.1:9/nothing";
    EXPECT_EQ(libcurl::easy_setopt(curl, CURLOPT_URL, address.c_str()), CURLE_OK);
    // A long and a curl_off_t arrive whole: a value that only fits in their upper half is refused.
    EXPECT_EQ(libcurl::easy_setopt(curl, CURLOPT_USE_SSL, (1L << 32) | CURLUSESSL_TRY), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(libcurl::easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t{-1}), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(libcurl::easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t{1} << 40), CURLE_OK);
    // An enum and an int are read as longs.
    EXPECT_EQ(libcurl::easy_setopt(curl, CURLOPT_USE_SSL, CURLUSESSL_TRY), CURLE_OK);
    EXPECT_EQ(libcurl::easy_setopt(curl, CURLOPT_USE_SSL, 99), CURLE_BAD_FUNCTION_ARGUMENT);
    // A function pointer, and null for it.
    EXPECT_EQ(libcurl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard), CURLE_OK);
    EXPECT_EQ(libcurl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, nullptr), CURLE_OK);

    // Nothing listens on the discard port: the failure is reported, with libcurl's own words.
    const CURLcode result = libcurl::easy_perform(curl);
    EXPECT_NE(result, CURLE_OK);
    EXPECT_STRNE(libcurl::easy_strerror(result), "");
    char* effective = nullptr;
    ASSERT_EQ(libcurl::easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective), CURLE_OK);
    ASSERT_NE(effective, nullptr);
    EXPECT_EQ(std::string(effective), address);

    curl_slist* list = libcurl::slist_append(nullptr, "one");
    list = libcurl::slist_append(list, "two");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->data, "two");
    libcurl::slist_free_all(list);
    libcurl::easy_cleanup(curl);
}

}  // namespace
}  // namespace tess
