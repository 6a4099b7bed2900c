// Mail checks that end badly: killed at a random moment, run out of disk space, or unable to list
// what they stored. Each cycle runs in a child process (see check_child.h) against dovecot on
// loopback; after every cycle the mail folder, the mail index and the server are compared.
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/servers/dovecot_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tess {
namespace {

namespace fs = std::filesystem;

unsigned SeedFromEnvironment()
{
    const QByteArray given = qgetenv("TESS_FAULT_SEED");
    if (!given.isEmpty())
        return given.toUInt();
    return std::random_device{}();
}

std::string Hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

// A message whose serial number and checksum line let a stored copy be checked on its own.
std::string SerialMessage(int serial, std::size_t size, std::mt19937& rng)
{
    std::string body = "SERIAL " + std::to_string(serial) + "\r\n";
    std::uniform_int_distribution<int> letter('A', 'Z');
    while (body.size() < size) {
        std::string line(76, ' ');
        for (char& c : line)
            c = static_cast<char>(letter(rng));
        body += line + "\r\n";
    }
    std::uint32_t sum = 2166136261u;
    for (unsigned char c : body)
        sum = (sum ^ c) * 16777619u;
    return "From: Sender " + std::to_string(serial) + " <s" + std::to_string(serial) +
           "@example.org>\r\nSubject: Serial " + std::to_string(serial) + "\r\n\r\n" + body + "CHECKSUM " +
           Hex(sum) + "\r\n";
}

std::string FolderOf(const char* name, QTemporaryDir& fallback)
{
    QString base = QString::fromLocal8Bit(qgetenv("TESS_TEST_APP_DIR"));
    if (base.isEmpty())
        base = fallback.path();
    const QString folder = base + QStringLiteral("/") + QString::fromUtf8(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder.toStdString();
}

struct ChildResult {
    bool killed = false;
    bool ended = false;  // the cycle reached its end and the session was closed
    std::vector<std::string> messages;
    std::string output;
};

ChildResult Collect(QProcess& child, bool killed, const QByteArray& readBefore = {})
{
    ChildResult result;
    result.killed = killed;
    result.output =
        QString::fromUtf8(readBefore + child.readAllStandardOutput() + child.readAllStandardError()).toStdString();
    std::istringstream lines(result.output);
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind("MESSAGE ", 0) == 0)
            result.messages.push_back(l.substr(8));
        if (l == "CYCLE-END")
            result.ended = true;
    }
    return result;
}

// The state of mail after a cycle, message by message.
struct Census {
    int onServerOnly = 0;
    int storedAndListedOnly = 0;
    int storedAndOnServer = 0;  // kept twice: the deletion of a killed session was not made final
    int storedTwice = 0;
    int unlistedCopies = 0;     // complete stored files no index entry names (superseded copies)
    int leftoverTemporary = 0;  // hidden files of writes that never finished
    std::vector<std::string> faults;
};

class MailFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Running()) << server_.Log(); }

    // The preferences a user would have given, in the settings file the child reads.
    void Seed(const std::string& settingsFile)
    {
        SqliteSettingsStore settings(settingsFile);
        ASSERT_TRUE(settings.Write("Settings", "Smtp", "localhost"));
        ASSERT_TRUE(settings.Write("Settings", "User", server_.User()));
        ASSERT_TRUE(settings.Write("Settings", "PopPort", std::to_string(imap_ ? server_.ImapPort() : server_.Pop3Port())));
        ASSERT_TRUE(settings.Write("Settings", "MailProtocol", imap_ ? "IMAP" : "POP3"));
        ASSERT_TRUE(settings.Write("Settings", "MailCaFile", server_.CaFile()));
        ASSERT_TRUE(settings.Write("Settings", "Minutes", "1"));
    }

    QStringList ChildArguments(const std::string& app, const std::string& settingsFile) const
    {
        return {QStringLiteral("--check-child"), QString::fromStdString(app), QString::fromStdString(settingsFile),
                QString::fromStdString(server_.Password())};
    }

    // Runs one cycle. With killAfterMessages >= 0 the child is killed (SIGKILL) extraMs after it
    // has handled that many messages, or when it ends before.
    ChildResult RunCycle(const std::string& app, const std::string& settingsFile, int killAfterMessages = -1,
                         int extraMs = 0)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), ChildArguments(app, settingsFile));
        EXPECT_TRUE(child.waitForStarted(10000));
        bool killed = false;
        QByteArray seen;
        if (killAfterMessages >= 0) {
            QElapsedTimer waited;
            waited.start();
            while (seen.count("RECEIVED ") < killAfterMessages && child.state() != QProcess::NotRunning &&
                   waited.elapsed() < 60000) {
                if (child.waitForReadyRead(100))
                    seen += child.readAllStandardOutput();
            }
            if (extraMs > 0)
                child.waitForFinished(extraMs);
            if (child.state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
                killed = true;
            }
        }
        if (child.state() != QProcess::NotRunning) {
            EXPECT_TRUE(child.waitForFinished(150000)) << "the check did not end";
        }
        return Collect(child, killed, seen);
    }

    // Which of the messages sent a stored file holds whole; nullopt for anything else.
    std::optional<int> WhichMessage(const std::string& bytes) const
    {
        const auto at = bytes.find("Subject: Serial ");
        if (at == std::string::npos)
            return std::nullopt;
        const int serial = std::atoi(bytes.c_str() + at + 16);
        if (serial < 0 || serial >= static_cast<int>(sent_.size()) || bytes != sent_[serial] + "\r\n")
            return std::nullopt;
        return serial;
    }

    Census Count(const std::string& mailFolder, const std::string& settingsFile) const
    {
        Census c;
        SqliteSettingsStore settings(settingsFile);
        const auto index = settings.ReadSection("Mail");
        std::set<std::string> listedNames;
        std::vector<int> listed(sent_.size(), 0);
        for (const auto& [key, name] : index) {
            listedNames.insert(name);
            const auto bytes = ReadFileBytes(mailFolder + "/" + name);
            if (!bytes) {
                c.faults.push_back("listed file missing: " + name + " (" + key + ")");
                continue;
            }
            const auto serial = WhichMessage(*bytes);
            if (!serial) {
                c.faults.push_back("listed file partial or foreign: " + name + " (" + std::to_string(bytes->size()) +
                                   " bytes)");
                continue;
            }
            ++listed[*serial];
        }
        std::vector<int> stored(sent_.size(), 0);
        for (const auto& entry : fs::directory_iterator(mailFolder)) {
            const std::string name = entry.path().filename().string();
            if (name[0] == '.') {
                ++c.leftoverTemporary;
                continue;
            }
            const auto bytes = ReadFileBytes(entry.path().string());
            const auto serial = bytes ? WhichMessage(*bytes) : std::nullopt;
            if (!serial) {
                // Never listed, so the user never sees it, but it should not be there either.
                c.faults.push_back("partial file under a message name: " + name);
                continue;
            }
            ++stored[*serial];
            if (!listedNames.count(name))
                ++c.unlistedCopies;
        }
        std::vector<int> onServer(sent_.size(), 0);
        for (const std::string& bytes : server_.Messages()) {
            for (std::size_t n = 0; n < sent_.size(); ++n)
                onServer[n] += bytes == sent_[n];
        }
        for (std::size_t n = 0; n < sent_.size(); ++n) {
            if (onServer[n] == 0 && listed[n] == 0)
                c.faults.push_back("message " + std::to_string(n) + " lost: neither on the server nor listed");
            if (onServer[n] > 0 && stored[n] > 0)
                ++c.storedAndOnServer;
            else if (onServer[n] > 0)
                ++c.onServerOnly;
            else
                ++c.storedAndListedOnly;
            if (stored[n] > 1)
                ++c.storedTwice;
        }
        return c;
    }

    void AddMessages(int count, std::size_t smallest, std::size_t largest, std::mt19937& rng)
    {
        std::uniform_int_distribution<std::size_t> size(smallest, largest);
        for (int n = 0; n < count; ++n) {
            sent_.push_back(SerialMessage(static_cast<int>(sent_.size()), size(rng), rng));
            server_.AddMessage(sent_.back());
        }
    }

    // The random kills of one protocol's checks.
    void KilledAtRandomMoments();

    bool imap_ = false;
    DovecotServer server_;
    std::vector<std::string> sent_;
    QTemporaryDir fallback_;
};

std::string Summary(const Census& c)
{
    return "on server only " + std::to_string(c.onServerOnly) + ", stored and listed only " +
           std::to_string(c.storedAndListedOnly) + ", duplicates: stored and still on server " +
           std::to_string(c.storedAndOnServer) + ", stored twice " + std::to_string(c.storedTwice) +
           "; unlisted complete copies " + std::to_string(c.unlistedCopies) + ", leftover temporary files " +
           std::to_string(c.leftoverTemporary);
}

// A check killed at random moments, twenty times over, each run starting again against the same
// server and folder: no message is ever lost, nothing partial or missing is ever listed, and no
// message is stored twice (the unique ids of stored messages outlive a killed session).
TEST_F(MailFaultsTest, CheckKilledAtRandomMomentsLosesNothing)
{
    KilledAtRandomMoments();
}

// The same with IMAP, whose deletions are made only when the session ends.
TEST_F(MailFaultsTest, ImapCheckKilledAtRandomMomentsLosesNothing)
{
    imap_ = true;
    KilledAtRandomMoments();
}

void MailFaultsTest::KilledAtRandomMoments()
{
    const unsigned seed = SeedFromEnvironment();
    std::cout << "seed " << seed << " (set TESS_FAULT_SEED to repeat)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 rng(seed);

    const std::string base = FolderOf("killed", fallback_);
    const std::string app = base + "/app";
    const std::string mail = app + "/mail";
    const std::string settingsFile = base + "/settings.sqlite3";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mail)));
    Seed(settingsFile);

    // A kill after some of the messages left plus up to 40 ms, anywhere in the cycle (fetching,
    // storing, listing, deleting). The first fifteen runs find the mailbox topped up to 50 new
    // messages and are cut short unless the rest of the cycle fits in those milliseconds; the last
    // five may reach the end of the cycle first, which makes the deletions final.
    std::uniform_int_distribution<int> extra(0, 40);
    int killed = 0;
    int completed = 0;
    for (int run = 1; run <= 20; ++run) {
        if (run <= 15)
            AddMessages(50 - static_cast<int>(server_.Messages().size()), 2 * 1024, 200 * 1024, rng);
        const int left = static_cast<int>(server_.Messages().size());
        const int upper = run <= 15 ? std::max(left - 1, 0) : left + 2;
        const int messages = std::uniform_int_distribution<int>(0, upper)(rng);
        const int ms = extra(rng);
        const ChildResult result = RunCycle(app, settingsFile, messages, ms);
        completed += result.ended;
        killed += result.killed;
        const Census c = Count(mail, settingsFile);
        std::cout << "run " << run << ": kill after " << messages << " messages and " << ms << " ms"
                  << (result.killed ? "" : " (ended before)") << (result.ended ? ", cycle completed" : "") << "; "
                  << Summary(c) << std::endl;
        for (const std::string& m : result.messages)
            EXPECT_TRUE(m == "You have new mail") << "run " << run << " told: " << m;
        EXPECT_TRUE(c.faults.empty()) << "run " << run << " (seed " << seed << "): " << c.faults.front();
        EXPECT_EQ(c.storedTwice, 0) << "run " << run << " (seed " << seed << ")";
        // A kill between writing a file and listing it leaves it unlisted until the next check
        // reaches that message again and lists it; none may be left at the end.
        if (!c.faults.empty())
            break;
    }
    RecordProperty("killed_runs", std::to_string(killed));
    RecordProperty("completed_runs", std::to_string(completed));
    // One cycle left alone finishes the work: every message stored, listed and gone from the server.
    const ChildResult last = RunCycle(app, settingsFile);
    EXPECT_TRUE(last.ended) << last.output;
    const Census c = Count(mail, settingsFile);
    std::cout << "after a full cycle: " << Summary(c) << std::endl;
    EXPECT_TRUE(c.faults.empty()) << c.faults.front();
    EXPECT_EQ(c.storedAndListedOnly, static_cast<int>(sent_.size()));
    EXPECT_TRUE(server_.Messages().empty());
    RecordProperty("duplicates_stored_twice", std::to_string(c.storedTwice));
    RecordProperty("unlisted_copies", std::to_string(c.unlistedCopies));
    EXPECT_EQ(c.storedTwice, 0);
    EXPECT_EQ(c.unlistedCopies, 0);
    std::cout << "killed runs " << killed << ", runs that ended on their own " << completed << "; from the kills: "
              << c.storedTwice << " messages stored twice, " << c.unlistedCopies << " unlisted copies" << std::endl;
}

// The way a private mount namespace can be had here: as root "unshare -m", otherwise a user
// namespace as well; empty when neither can mount a tmpfs.
QStringList MountNamespaceCommand()
{
    for (const QStringList& command : {QStringList{QStringLiteral("-m")}, QStringList{QStringLiteral("-Urm")}}) {
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    command + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                          QStringLiteral("mount -t tmpfs -o size=64k tmpfs /mnt")});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return command;
    }
    return {};
}

// The application folder on a 512 KB file system while the server holds more than fits: what
// fits is stored and listed, the rest stays on the server, nothing partial is kept, and the user
// is told once.
TEST_F(MailFaultsTest, FullDiskKeepsWhatDoesNotFitOnTheServer)
{
    const QStringList unshare = MountNamespaceCommand();
    if (unshare.isEmpty())
        GTEST_SKIP() << "no private mount namespace here (neither unshare -m nor unshare -Urm may mount a tmpfs)";

    const unsigned seed = SeedFromEnvironment();
    std::cout << "seed " << seed << std::endl;
    std::mt19937 rng(seed);
    // 20 KB, 300 KB, 300 KB (no room left), 20 KB, 600 KB (never fits).
    for (std::size_t size : {20u * 1024, 300u * 1024, 300u * 1024, 20u * 1024, 600u * 1024}) {
        sent_.push_back(SerialMessage(static_cast<int>(sent_.size()), size, rng));
        server_.AddMessage(sent_.back());
    }

    const std::string base = FolderOf("fulldisk", fallback_);
    const std::string app = base + "/app";
    const std::string copy = base + "/mail-copy";
    const std::string settingsFile = base + "/settings.sqlite3";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(app)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(copy)));
    Seed(settingsFile);

    // The tmpfs lives only in the child's namespace: its mail folder is copied out for the checks.
    const QString script = QStringLiteral(
        "set -e; app=$1; copy=$2; shift 2; mount -t tmpfs -o size=512k tmpfs \"$app\"; mkdir \"$app/mail\"; "
        "\"$@\"; cp -a \"$app/mail/.\" \"$copy/\"");
    QProcess child;
    child.start(QStringLiteral("unshare"),
                unshare + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                                      QString::fromStdString(app), QString::fromStdString(copy),
                                      QCoreApplication::applicationFilePath()} +
                    ChildArguments(app, settingsFile));
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(150000));
    const ChildResult result = Collect(child, false);
    ASSERT_EQ(child.exitCode(), 0) << result.output;
    EXPECT_TRUE(result.ended) << result.output;

    ASSERT_EQ(result.messages.size(), 2u) << result.output;
    EXPECT_EQ(result.messages[0],
              "Message #3 could not be saved in the mail folder. It stays on the mail server, and so does any "
              "other message that cannot be saved in this check.");
    EXPECT_EQ(result.messages[1], "You have new mail");

    const Census c = Count(copy, settingsFile);
    std::cout << Summary(c) << std::endl;
    EXPECT_TRUE(c.faults.empty()) << c.faults.front();
    EXPECT_EQ(c.leftoverTemporary, 0);
    EXPECT_EQ(c.storedAndListedOnly, 3);
    EXPECT_EQ(c.onServerOnly, 2);
    const auto left = server_.Messages();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left[0] == sent_[2]);
    EXPECT_TRUE(left[1] == sent_[4]);
}

// A message stored in the mail folder but not written into the mail index would be invisible to
// the user; it must stay on the server instead. The settings file refuses index entries here.
TEST_F(MailFaultsTest, MessageThatCannotBeListedStaysOnTheServer)
{
    std::mt19937 rng(7);
    AddMessages(2, 1024, 4096, rng);
    const std::string base = FolderOf("unlisted", fallback_);
    const std::string app = base + "/app";
    const std::string mail = app + "/mail";
    const std::string settingsFile = base + "/settings.sqlite3";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mail)));
    Seed(settingsFile);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(settingsFile.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db,
                                    "CREATE TRIGGER refuse_index BEFORE INSERT ON entries WHEN NEW.section = 'Mail' "
                                    "BEGIN SELECT RAISE(ABORT, 'no room for the index'); END;",
                                    nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    const ChildResult result = RunCycle(app, settingsFile);
    EXPECT_TRUE(result.ended) << result.output;
    ASSERT_FALSE(result.messages.empty()) << result.output;
    EXPECT_EQ(result.messages[0].rfind("Message #1 could not be saved", 0), 0u) << result.messages[0];
    const Census c = Count(mail, settingsFile);
    EXPECT_TRUE(c.faults.empty()) << c.faults.front();
    EXPECT_EQ(c.onServerOnly, 2) << Summary(c);
    EXPECT_EQ(c.unlistedCopies, 0) << "a file nobody can see was left in the mail folder";
    EXPECT_EQ(server_.Messages().size(), 2u);
}

}  // namespace
}  // namespace tess
