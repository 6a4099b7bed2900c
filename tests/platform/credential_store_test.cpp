#include "platform/keychain_credential_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace tess {
namespace {

using Result = CredentialStore::Result;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// run-test.sh unsets DBUS_SESSION_BUS_ADDRESS: no keyring can be reached.
TEST(KeychainWithoutDbus, AnswersUnavailableWithinTheBound)
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a D-Bus session is present";
    KeychainCredentialStore store("VANTIRO-TEST", "SavedPassword", 3000);
    const auto start = Clock::now();
    std::string secret = "unchanged";
    EXPECT_EQ(store.Read(secret), Result::Unavailable);
    EXPECT_EQ(secret, "unchanged");
    EXPECT_EQ(store.Write("pw"), Result::Unavailable);
    EXPECT_EQ(store.Remove(), Result::Unavailable);
    EXPECT_LT(SecondsSince(start), 3 * 3.0 + 1.0);
}

TEST(KeychainWithoutDbus, DefaultTimeoutIsAFewSeconds)
{
    KeychainCredentialStore store;
    EXPECT_EQ(store.TimeoutMs(), 5000);
    store.SetTimeoutMs(1500);
    EXPECT_EQ(store.TimeoutMs(), 1500);
}

// Registered a second time under dbus-run-session with an unlocked gnome-keyring, which sets
// TESS_KEYRING_TEST (tests/platform/CMakeLists.txt).
TEST(KeychainRoundTrip, WriteReadRemove)
{
    if (!std::getenv("TESS_KEYRING_TEST"))
        GTEST_SKIP() << "needs the keyring set up by the platform_credential_store_keyring test";
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    KeychainCredentialStore store("VANTIRO", "SavedPassword", 10000);
    const std::string password = "p\xc3\xa4ss w0rd\"'\\";

    std::string secret;
    const Result first = store.Read(secret);
    EXPECT_TRUE(first == Result::NotFound) << "a fresh keyring holds no entry";

    ASSERT_EQ(store.Write(password), Result::Ok);
    secret.clear();
    ASSERT_EQ(store.Read(secret), Result::Ok);
    EXPECT_EQ(secret, password);

    ASSERT_EQ(store.Write("second"), Result::Ok);  // replaces
    ASSERT_EQ(store.Read(secret), Result::Ok);
    EXPECT_EQ(secret, "second");

    // Another key of the same service is another entry.
    KeychainCredentialStore other("VANTIRO", "OtherKey", 10000);
    std::string otherSecret = "untouched";
    EXPECT_EQ(other.Read(otherSecret), Result::NotFound);
    EXPECT_EQ(otherSecret, "untouched");

    ASSERT_EQ(store.Remove(), Result::Ok);
    secret = "untouched";
    EXPECT_EQ(store.Read(secret), Result::NotFound);
    EXPECT_EQ(secret, "untouched");
}

// Registered under dbus-run-session on a private X display with no keyring set up: the keyring daemon
// is started on demand and opens its "choose a password" dialog, which nobody answers. Every call
// must still come back, as Unavailable, within its timeout (TESS_KEYRING_LOCKED_TEST).
TEST(KeychainLockedKeyring, AnswersUnavailableWithinTheBound)
{
    if (!std::getenv("TESS_KEYRING_LOCKED_TEST"))
        GTEST_SKIP() << "needs the session set up by the platform_credential_store_locked test";
    KeychainCredentialStore store("VANTIRO", "SavedPassword", 2000);
    auto start = Clock::now();
    EXPECT_EQ(store.Write("pw"), Result::Unavailable);
    EXPECT_LT(SecondsSince(start), 2.0 + 3.0);
    start = Clock::now();
    std::string secret = "unchanged";
    const Result read = store.Read(secret);
    EXPECT_TRUE(read == Result::Unavailable || read == Result::NotFound);
    EXPECT_EQ(secret, "unchanged");
    EXPECT_LT(SecondsSince(start), 2.0 + 3.0);
}

}  // namespace
}  // namespace tess
