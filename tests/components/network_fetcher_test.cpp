/*
 * Tests the fetcher that loads pages without showing them, on temporary files and on a small local
 * HTTP server. Setting an address only starts a fetch. Success is announced later by the
 * PageLoaded signal, while a failure shows only in LoadStatus, so tests wait for the signal in one
 * case and poll the state in the other. Documents are then read back by address, or with an empty
 * address for the current one, and compared byte for byte.
 */
#include "components/network_fetcher.h"
#include "tests/components/tiny_http_server.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

constexpr int kWaitMs = 10000;

class NetworkFetcherTest : public ::testing::Test {
protected:
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const QString path = folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path.toUtf8().toStdString();
    }

    std::string LoadedAddress(int index) const { return loaded.at(index).at(0).value<std::string>(); }

    // Runs the event loop while polling, since a failed load sends no PageLoaded to wait for.
    bool WaitForState(int state)
    {
        return QTest::qWaitFor([&] { return fetcher.LoadStatus("") == state; }, kWaitMs);
    }

    QTemporaryDir folder;
    NetworkFetcher fetcher{nullptr};
    // The spies are attached to the fetcher, so they have to be declared after it.
    QSignalSpy loaded{&fetcher, &Webster::PageLoaded};
    QSignalSpy followed{&fetcher, &Webster::LinkFollowed};
};

// Bytes a text path would mangle: NUL, 8-bit bytes, a lone CR and CR LF.
const std::string kBinary("RIFF\0\x01\xff\x80\xfe\r\n\rWAVE\0", 17);

TEST_F(NetworkFetcherTest, ReadsFileAddressesInAnySchemeCaseAsExactBytes)
{
    const std::string path = WriteFile("clip.wav", kBinary);
    for (const std::string scheme : {"FILE://", "file://", "File://"}) {
        SCOPED_TRACE(scheme);
        const std::string address = scheme + path;
        // The spy keeps its signals from one scheme to the next; without this the counts below
        // would add up.
        loaded.clear();
        fetcher.SetPageAddress(address);
        EXPECT_EQ(loaded.count(), 0) << "the arrival must come after the setter returns";
        EXPECT_EQ(fetcher.PageAddress(), address);
        ASSERT_TRUE(loaded.wait(kWaitMs));
        ASSERT_EQ(loaded.count(), 1);
        EXPECT_EQ(LoadedAddress(0), address);
        EXPECT_EQ(fetcher.LoadStatus(""), Webster::Idle);
        ASSERT_EQ(fetcher.DocumentSize(address), static_cast<long>(kBinary.size()));
        EXPECT_EQ(fetcher.DocumentText(address, 0, fetcher.DocumentSize(address)), kBinary);
        EXPECT_EQ(fetcher.DocumentText("", 0, fetcher.DocumentSize("")), kBinary);
        EXPECT_EQ(fetcher.PageTitle(address), address) << "a document without <title> is named by its address";
    }
    // Offset 4 and length 4 give the NUL and the three bytes after it. In the next line the length
    // runs past the end of the 17 bytes, so only the last two, "E" and NUL, come back.
    EXPECT_EQ(fetcher.DocumentText("", 4, 4), kBinary.substr(4, 4));
    EXPECT_EQ(fetcher.DocumentText("", 15, 100), kBinary.substr(15));
    EXPECT_EQ(followed.count(), 0);
}

TEST_F(NetworkFetcherTest, MissingFileFailsWithoutArrival)
{
    const std::string address = "FILE://" + folder.filePath(QStringLiteral("absent.wav")).toUtf8().toStdString();
    fetcher.SetPageAddress(address);
    ASSERT_TRUE(WaitForState(Webster::LoadFailed));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(fetcher.DocumentSize(address), 0);
}

// The fetcher holds several documents at once. Dismissing the current one makes the earlier one
// current again, and dismissing the last one leaves the placeholder address.
TEST_F(NetworkFetcherTest, DismissingDropsBytesAndEndsOnPlaceholder)
{
    const std::string first = "FILE://" + WriteFile("one.htm", "<title>One</title>first");
    const std::string second = "FILE://" + WriteFile("two.htm", "second");
    fetcher.SetPageAddress(first);
    ASSERT_TRUE(loaded.wait(kWaitMs));
    fetcher.SetPageAddress(second);
    ASSERT_TRUE(loaded.wait(kWaitMs));

    fetcher.DismissPage(second);
    EXPECT_EQ(fetcher.DocumentSize(second), 0);
    EXPECT_EQ(fetcher.PageAddress(), first) << "the document still held is the one shown";
    EXPECT_EQ(fetcher.PageTitle(""), "One");

    // The same document in another spelling of the scheme.
    std::string lower = first;
    // Swaps the four letters "FILE" for "file": a held document is found whatever the case of its
    // scheme.
    lower.replace(0, 4, "file");
    fetcher.DismissPage(lower);
    EXPECT_EQ(fetcher.PageAddress(), kNoPageAddress);
    EXPECT_EQ(fetcher.DocumentSize(first), 0);
    EXPECT_EQ(fetcher.DocumentSize(""), 0);
}

TEST_F(NetworkFetcherTest, SavePageWritesTheBytesAsFetched)
{
    const std::string out = folder.filePath(QStringLiteral("saved.wav")).toUtf8().toStdString();
    EXPECT_FALSE(fetcher.SavePage(out)) << "nothing fetched yet";
    fetcher.SetPageAddress("FILE://" + WriteFile("clip.wav", kBinary));
    ASSERT_TRUE(loaded.wait(kWaitMs));
    ASSERT_TRUE(fetcher.SavePage(out));
    QFile saved(QString::fromUtf8(out));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), kBinary);
}

// One request and its outcome: the state the fetcher ends in, and whether PageLoaded is sent.
struct HttpCase {
    const char* path;
    int state;
    bool arrives;
};

class NetworkFetcherHttpTest : public NetworkFetcherTest, public ::testing::WithParamInterface<HttpCase> {};

const char kDirectory[] = "<html><head><title>Channel Directory</title></head>\0bytes\xff</html>";

TEST_P(NetworkFetcherHttpTest, FetchesOverHttp)
{
    TinyHttpServer server;
    // The length is given because the page has a NUL in the middle, where a plain C string would
    // end. One is taken off for the terminator that sizeof counts.
    const std::string page(kDirectory, sizeof kDirectory - 1);
    server.Route("/dir.htm", {200, page, {}, false});
    // The redirect is followed, yet the arrival and the document go by the address that was asked
    // for, "/moved", and not by its target.
    server.Route("/moved", {302, "", "/dir.htm", false});
    server.Route("/broken", {500, "oops", {}, false});
    const HttpCase c = GetParam();
    const std::string address = server.Address(c.path);

    fetcher.SetPageAddress(address);
    // The state changes within the setter, before the event loop has run.
    EXPECT_EQ(fetcher.LoadStatus(""), Webster::Connecting);
    if (c.arrives) {
        ASSERT_TRUE(loaded.wait(kWaitMs));
        EXPECT_EQ(LoadedAddress(0), address);
        EXPECT_EQ(fetcher.DocumentText(address, 0, fetcher.DocumentSize(address)), page);
        EXPECT_EQ(fetcher.PageTitle(address), "Channel Directory");
    } else {
        // An error reply counts as a failure even when it has a body: the "oops" of "/broken" must
        // not be kept as a document.
        ASSERT_TRUE(WaitForState(c.state));
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_EQ(fetcher.DocumentSize(address), 0);
    }
    EXPECT_EQ(fetcher.LoadStatus(""), c.state);
}

INSTANTIATE_TEST_SUITE_P(Replies, NetworkFetcherHttpTest,
                         ::testing::Values(HttpCase{"/dir.htm", Webster::Idle, true},
                                           HttpCase{"/moved", Webster::Idle, true},
                                           HttpCase{"/missing", Webster::ServerError, false},
                                           HttpCase{"/broken", Webster::ServerError, false}));

TEST_F(NetworkFetcherTest, RefusedConnectionFails)
{
    // A port that was free a moment ago: nothing listens there now.
    QTcpServer probe;
    // Port 0 lets the system choose a free port, which the address below then uses.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const std::string address = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/x.wav";
    probe.close();
    fetcher.SetPageAddress(address);
    // With no reply at all the state is LoadFailed; ServerError is for replies that carry an error
    // status.
    ASSERT_TRUE(WaitForState(Webster::LoadFailed));
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(NetworkFetcherTest, StoppingEndsTheFetchQuietly)
{
    TinyHttpServer server;
    server.Route("/slow", {200, "", {}, true});
    fetcher.SetPageAddress(server.Address("/slow"));
    // Gives the request time to get under way, so that the stop meets a running fetch.
    QTest::qWait(200);
    fetcher.StopLoading();
    // Gives a late arrival or failure time to show up; checked at once, the count of zero would
    // prove little.
    QTest::qWait(200);
    EXPECT_EQ(fetcher.LoadStatus(""), Webster::Idle);
    EXPECT_EQ(loaded.count(), 0);
}

}  // namespace
}  // namespace tess
