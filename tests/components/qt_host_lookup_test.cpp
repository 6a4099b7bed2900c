/*
 * Checks host lookup in both forms: the direct call that returns the address, and the request that
 * ends later in a signal. Either one leaves its result in LookupError, so the lookup tests read
 * the address and the code together. The table test pins the translation from getaddrinfo results
 * to those codes without asking the resolver.
 */
#include "components/qt_host_lookup.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netdb.h>

namespace tess {
namespace {

// Names under .invalid never resolve. A machine whose resolver cannot be reached at all answers
// "temporary failure" instead of "not found".
constexpr const char* kNowhere = "no-such-host.invalid";

TEST(QtHostLookupTest, ResolvesToDottedIpv4)
{
    QtHostLookup lookup;
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        // Start from a value that success does not leave, so the check for 0 proves that the call
        // wrote the field.
        lookup.LookupError = -1;
        EXPECT_EQ(lookup.ResolveHost(host), "127.0.0.1");
        EXPECT_EQ(lookup.LookupError, 0);
    }
}

TEST(QtHostLookupTest, UnknownHostGivesNoAddressAndACode)
{
    QtHostLookup lookup;
    EXPECT_EQ(lookup.ResolveHost(kNowhere), "");
    EXPECT_THAT(lookup.LookupError, ::testing::AnyOf(1001, 1002));
    // Clear the last lookup's code, else a leftover 1001 could pass for the empty name's own.
    lookup.LookupError = 0;
    EXPECT_EQ(lookup.ResolveHost(""), "");
    EXPECT_EQ(lookup.LookupError, 1001);
}

TEST(QtHostLookupTest, ResolverResultsMapToLookupCodes)
{
    const std::pair<int, int> table[] = {
        {0, 0}, {EAI_NONAME, 1001}, {EAI_AGAIN, 1002}, {EAI_FAIL, 1003}, {EAI_NODATA, 1004}, {EAI_MEMORY, 1003},
    };
    for (const auto& [result, code] : table)
        EXPECT_EQ(LookupErrorCode(result), code) << gai_strerror(result);
}

TEST(QtHostLookupTest, LookupEndsInAddressFound)
{
    QtHostLookup lookup;
    QSignalSpy found(&lookup, &HostLookup::AddressFound);

    lookup.SetHostNm("localhost");
    // The signal must not come from inside the call; it arrives once wait() runs the event loop.
    EXPECT_EQ(found.count(), 0);
    ASSERT_TRUE(found.wait(10000));
    EXPECT_EQ(found.at(0).at(0).value<std::string>(), "127.0.0.1");
    EXPECT_EQ(lookup.LookupError, 0);

    lookup.SetHostNm(kNowhere);
    ASSERT_TRUE(found.wait(20000));
    // A failed lookup also ends in the signal, with an empty address; the spy still holds the
    // first one, so this is entry 1.
    EXPECT_EQ(found.at(1).at(0).value<std::string>(), "");
    EXPECT_NE(lookup.LookupError, 0);
}

}  // namespace
}  // namespace tess
