/*
 * Runs CurlFtpControl against a real FTP server process on the loopback address and checks the
 * events it emits, the files on both sides and its own state. The fixture gives each test a fresh
 * folder tree; the test starts the server, sets the control's public fields, calls a request and
 * takes the answer from EventLog, which turns signals into lines of text kept in order. Requests
 * are asynchronous, so a test must take the answer to one before it starts the next, or the
 * control reports that it is busy. Derived fixtures repeat this with awkward file names and over
 * TLS.
 */
#include "components/curl_ftp_control.h"
#include "components/ftp_listing_form.h"
#include "platform/textfile.h"
#include "tests/ftp/ftp_test_server.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace tess {
namespace {

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Every event of a control, as "Name arg arg ...", in order.
class EventLog {
public:
    // The connections name no receiver object, so Qt calls the lambdas directly: an event is in
    // the log before the control's emit returns.
    explicit EventLog(FtpControl& c)
    {
        QObject::connect(&c, &FtpControl::LoggedOn, [this] { Add("LoggedOn"); });
        QObject::connect(&c, &FtpControl::LoggedOff, [this] { Add("LoggedOff"); });
        QObject::connect(&c, &FtpControl::DirChanged, [this](const std::string& d) { Add("DirChanged " + d); });
        QObject::connect(&c, &FtpControl::DirMade, [this](const std::string& d) { Add("DirMade " + d); });
        QObject::connect(&c, &FtpControl::DirRemoved, [this](const std::string& d) { Add("DirRemoved " + d); });
        QObject::connect(&c, &FtpControl::FileDeleted, [this](const std::string& n) { Add("FileDeleted " + n); });
        QObject::connect(&c, &FtpControl::FileRenamed, [this](const std::string& a, const std::string& b, int code) {
            Add("FileRenamed " + a + " " + b + " " + std::to_string(code));
        });
        QObject::connect(&c, &FtpControl::FileSent,
                         [this](const std::string& l, const std::string& r) { Add("FileSent " + l + " " + r); });
        QObject::connect(&c, &FtpControl::FileReceived,
                         [this](const std::string& r, const std::string& l) { Add("FileReceived " + r + " " + l); });
        QObject::connect(&c, &FtpControl::StringSent, [this](const std::string& s, const std::string& r, int code) {
            Add("StringSent " + s + "|" + r + "|" + std::to_string(code));
        });
        QObject::connect(&c, &FtpControl::InfoReply, [this](const std::string& q, const std::string& r, int code) {
            Add("InfoReply " + q + "|" + r + "|" + std::to_string(code));
        });
        QObject::connect(&c, &FtpControl::RequestFailed,
                         [this](const std::string& t, int code) { Add("RequestFailed " + std::to_string(code) + " " + t); });
    }

    // Waits for the next event and returns it ("" on time-out).
    std::string Next(int timeoutMs = 20000)
    {
        // Waiting spins the event loop, which lets the control's work go on meanwhile. An event
        // that arrived earlier is returned at once, and a time-out leaves read_ where it was, so a
        // late event is still delivered by the next call.
        if (!QTest::qWaitFor([this] { return read_ < events_.size(); }, timeoutMs)) {
            return {};
        }
        return events_[read_++];
    }

    // Events recorded but not yet taken by Next; 0 shows that a request finished without saying
    // anything.
    std::size_t Pending() const { return events_.size() - read_; }

private:
    void Add(const std::string& e) { events_.push_back(e); }
    std::vector<std::string> events_;
    std::size_t read_ = 0;
};

// The same seed gives the same bytes on each run, so a failure can be repeated. Taking the low
// eight bits lets NUL, CR and LF turn up in the data.
std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) {
        c = static_cast<char>(rng() & 0xff);
    }
    return s;
}

// The entries of the control's listing as the parser reads them: "d name", "- name", "l name".
std::set<std::string> Entries(const std::string& listing)
{
    // Starts at the first CR LF to skip the "total" line. For "total 0\r\n" that is position 7,
    // and 7 + 2 equals the size of 9, so the loop never runs and the set is empty. A last line
    // without CR LF is still read: end is npos, substr takes the rest, and the loop stops.
    std::set<std::string> entries;
    std::size_t pos = listing.find("\r\n");
    while (pos != std::string::npos && pos + 2 < listing.size()) {
        std::size_t end = listing.find("\r\n", pos + 2);
        std::optional<ListEntry> entry = ParseListLine(listing.substr(pos + 2, end - pos - 2));
        EXPECT_TRUE(entry) << listing;
        if (entry) {
            const char* kind = entry->kind == ListEntry::Kind::Directory ? "d " : entry->kind == ListEntry::Kind::Link ? "l " : "- ";
            entries.insert(kind + entry->name);
        }
        pos = end;
    }
    return entries;
}

class CurlFtpControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Server folders and the local folder are siblings under one temporary root, so a test can
        // look at both ends of a transfer straight from disk.
        ASSERT_TRUE(dir_.isValid());
        root_ = Utf8(dir_.path());
        home_ = root_ + "/home";
        anon_ = root_ + "/anon";
        local_ = root_ + "/local";
        for (const std::string& d : {home_, anon_, local_}) {
            ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(d)));
        }
        ASSERT_TRUE(WriteFileAtomic(home_ + "/readme.txt", "hello\n"));
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(home_ + "/pub")));
        ASSERT_TRUE(WriteFileAtomic(anon_ + "/public.txt", "open to all\n"));
    }

    // Called by the tests rather than by SetUp, so that they can put files in place first and
    // choose the server's options.
    void StartServer(std::vector<std::string> extra = {})
    {
        server_ = std::make_unique<FtpTestServer>(home_, anon_, std::move(extra));
        ASSERT_TRUE(server_->Started());
    }

    // Takes the LoggedOn event itself, so the next call to Next returns the answer to the test's
    // own request.
    void LogOn(const std::string& user = FtpTestServer::kUser, const std::string& password = FtpTestServer::kPassword)
    {
        ftp_.HostAddress = server_->Address();
        ftp_.FtpUser = user;
        ftp_.FtpPassword = password;
        // The plain loopback server offers no TLS.
        ftp_.PlainPasswordAgreed = true;
        ftp_.Logon();
        ASSERT_EQ(log_.Next(), "LoggedOn");
    }

    // The order matters: the folder is declared first and so removed last, after the server that
    // uses it, and log_ follows ftp_ because it connects to the control while being constructed.
    QTemporaryDir dir_;
    std::string root_, home_, anon_, local_;
    std::unique_ptr<FtpTestServer> server_;
    CurlFtpControl ftp_;
    EventLog log_{ftp_};
};

TEST_F(CurlFtpControlTest, LogonListsTheHomeFolderInLsForm)
{
    StartServer();
    LogOn();
    std::string listing = ftp_.DirectoryListing();
    // SetUp leaves one file and one folder in home, hence "total 2". The searches below include
    // the line ends, so that they match the start or the end of a whole row.
    EXPECT_EQ(listing.rfind("total 2\r\n", 0), 0u) << listing;
    EXPECT_NE(listing.find("\r\nd"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" pub\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\r\n-rw"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" readme.txt\r\n"), std::string::npos) << listing;
    EXPECT_EQ(ftp_.CurrentDir(), "/");
}

TEST_F(CurlFtpControlTest, RefusedLogonsAndRequestsReachRequestFailed)
{
    StartServer();
    // No log-on has been tried yet, and the request must still be answered with an event instead
    // of silence.
    ftp_.ListDir();
    EXPECT_EQ(log_.Next(), "RequestFailed 530 Not logged on");

    ftp_.HostAddress = server_->Address();
    ftp_.FtpUser = FtpTestServer::kUser;
    ftp_.FtpPassword = "wrong";
    ftp_.PlainPasswordAgreed = true;
    ftp_.Logon();
    std::string failed = log_.Next();
    // Just the code is compared here, since the text after it is not fixed by the test.
    EXPECT_EQ(failed.rfind("RequestFailed 530 ", 0), 0u) << failed;

    // The same control logs on after the refusal, so a failed attempt must not leave it stuck.
    LogOn();
    ftp_.RemoteFile = "missing.bin";
    ftp_.LocalFile = local_ + "/missing.bin";
    ftp_.GetFile();
    failed = log_.Next();
    EXPECT_EQ(failed.rfind("RequestFailed 550 ", 0), 0u) << failed;
    EXPECT_TRUE(QDir(QString::fromUtf8(local_)).isEmpty()) << "no partial file is left";

    ftp_.RemoteDir = "nowhere";
    ftp_.ChangeDir();
    failed = log_.Next();
    EXPECT_EQ(failed.rfind("RequestFailed 550 ", 0), 0u) << failed;
    // The refused change must leave the current folder as it was, or later relative names would
    // resolve wrongly.
    EXPECT_EQ(ftp_.CurrentDir(), "/");

    // A line break ends an FTP command, so this name sent as it stands would make a folder and
    // then issue a DELE. The 501 and the surviving readme.txt show that the second command was not
    // carried out.
    ftp_.RemoteDir = "evil\r\nDELE readme.txt";
    ftp_.MakeDir();
    failed = log_.Next();
    EXPECT_EQ(failed.rfind("RequestFailed 501 ", 0), 0u) << failed;
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(home_ + "/readme.txt")));

    // readme.txt exists on the server, so the transfer type is the reason for this refusal, not
    // the name.
    ftp_.TransferType = FtpControl::Ebcdic;
    ftp_.RemoteFile = "readme.txt";
    ftp_.GetFile();
    EXPECT_EQ(log_.Next(), "RequestFailed 504 EBCDIC transfers are not supported.");

    // A second request while one is pending is answered at once with 11000; the first completes.
    ftp_.QuerySystem();
    ftp_.QueryStatus();
    // The busy answer may arrive before the reply to the first request, so both events are
    // collected and then searched without regard to order.
    std::vector<std::string> two{log_.Next(), log_.Next()};
    EXPECT_NE(std::find(two.begin(), two.end(), "RequestFailed 11000 The FTP control is busy"), two.end());
    EXPECT_NE(std::find_if(two.begin(), two.end(), [](const std::string& e) { return e.rfind("InfoReply SYSTEM", 0) == 0; }),
              two.end());
}

TEST_F(CurlFtpControlTest, DirectoriesAreMadeEnteredLeftAndRemoved)
{
    StartServer();
    LogOn();
    ftp_.RemoteDir = "new dir";
    ftp_.MakeDir();
    EXPECT_EQ(log_.Next(), "DirMade new dir");
    // The test does not call ListDir: the control must have refreshed its listing by the time it
    // reports DirMade. The same holds after changing and removing a folder below.
    EXPECT_NE(ftp_.DirectoryListing().find(" new dir\r\n"), std::string::npos);
    EXPECT_TRUE(QDir(QString::fromUtf8(home_ + "/new dir")).exists());

    ftp_.RemoteDir = "pub";
    ftp_.ChangeDir();
    // The request was the relative "pub", but the event carries the full path, so ".." from there
    // comes back as "/".
    EXPECT_EQ(log_.Next(), "DirChanged /pub");
    EXPECT_EQ(ftp_.DirectoryListing(), "total 0\r\n");
    ftp_.RemoteDir = "..";
    ftp_.ChangeDir();
    EXPECT_EQ(log_.Next(), "DirChanged /");
    EXPECT_NE(ftp_.DirectoryListing().find(" readme.txt\r\n"), std::string::npos);

    ftp_.RemoteDir = "new dir";
    ftp_.RemoveDir();
    EXPECT_EQ(log_.Next(), "DirRemoved new dir");
    EXPECT_EQ(ftp_.DirectoryListing().find("new dir"), std::string::npos);
    EXPECT_FALSE(QDir(QString::fromUtf8(home_ + "/new dir")).exists());
}

TEST_F(CurlFtpControlTest, FilesTravelBothWaysInBinaryAndAscii)
{
    StartServer();
    LogOn();
    ftp_.RemoteDir = "pub";
    ftp_.ChangeDir();
    ASSERT_EQ(log_.Next(), "DirChanged /pub");

    // The size is 3145728 + 17 random bytes + 4 = 3145749, not a round multiple of a buffer. The
    // mixed line ends at the tail would be altered by a text conversion, so equality shows that
    // binary mode leaves them alone.
    const std::string binary = RandomBytes(3 * 1024 * 1024 + 17, 1) + "\r\n\n\r";
    ASSERT_TRUE(WriteFileAtomic(local_ + "/up.bin", binary));
    ftp_.TransferType = FtpControl::Binary;
    ftp_.RemoteFile = "up.bin";
    ftp_.LocalFile = local_ + "/up.bin";
    // The count is set to 0 before the transfer, so the figure checked afterwards belongs to this
    // file alone.
    ftp_.SetBytesTransferred(0);
    ftp_.SendFile();
    EXPECT_EQ(log_.Next(), "FileSent " + local_ + "/up.bin up.bin");
    EXPECT_EQ(ReadFileBytes(home_ + "/pub/up.bin"), binary);
    EXPECT_EQ(ftp_.BytesTransferred(), static_cast<long>(binary.size()));
    EXPECT_NE(ftp_.DirectoryListing().find(" up.bin\r\n"), std::string::npos);

    ftp_.RemoteFile = "up.bin";
    ftp_.LocalFile = local_ + "/down.bin";
    ftp_.SetBytesTransferred(0);
    ftp_.GetFile();
    EXPECT_EQ(log_.Next(), "FileReceived up.bin " + local_ + "/down.bin");
    EXPECT_EQ(ReadFileBytes(local_ + "/down.bin"), binary);
    EXPECT_EQ(ftp_.BytesTransferred(), static_cast<long>(binary.size()));

    // Text: the wire carries CR LF, each side keeps its own line ends.
    ASSERT_TRUE(WriteFileAtomic(local_ + "/note.txt", "one\ntwo\n"));
    ftp_.TransferType = FtpControl::Ascii;
    ftp_.RemoteFile = "note.txt";
    ftp_.LocalFile = local_ + "/note.txt";
    ftp_.SendFile();
    EXPECT_EQ(log_.Next(), "FileSent " + local_ + "/note.txt note.txt");
    EXPECT_EQ(ReadFileBytes(home_ + "/pub/note.txt"), "one\ntwo\n");
    ftp_.LocalFile = local_ + "/note-back.txt";
    // RemoteFile is still note.txt from the upload, so this fetches the copy just sent, under
    // another local name.
    ftp_.GetFile();
    EXPECT_EQ(log_.Next(), "FileReceived note.txt " + local_ + "/note-back.txt");
    EXPECT_EQ(ReadFileBytes(local_ + "/note-back.txt"), "one\ntwo\n");

    // A name given with a path from the root.
    ftp_.RemoteFile = "/readme.txt";
    ftp_.LocalFile = local_ + "/readme.txt";
    ftp_.TransferType = FtpControl::Binary;
    ftp_.GetFile();
    // The session is still in /pub while readme.txt lies in the home folder, so receiving its
    // content shows that the leading slash was taken from the root. The event repeats the name as
    // it was given.
    EXPECT_EQ(log_.Next(), "FileReceived /readme.txt " + local_ + "/readme.txt");
    EXPECT_EQ(ReadFileBytes(local_ + "/readme.txt"), "hello\n");
}

TEST_F(CurlFtpControlTest, RenameDeleteAndRawCommands)
{
    StartServer();
    LogOn();
    // The new name contains a space, which must reach the server as part of one argument.
    ftp_.RenameFrom = "readme.txt";
    ftp_.RenameTo = "read me.txt";
    ftp_.RenameFile();
    EXPECT_EQ(log_.Next(), "FileRenamed readme.txt read me.txt 250");
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(home_ + "/read me.txt")));
    EXPECT_NE(ftp_.DirectoryListing().find(" read me.txt\r\n"), std::string::npos);

    ftp_.DeleteName = "read me.txt";
    ftp_.DeleteFile();
    EXPECT_EQ(log_.Next(), "FileDeleted read me.txt");
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(home_ + "/read me.txt")));
    EXPECT_EQ(ftp_.DirectoryListing().find("read me.txt"), std::string::npos);

    // Deleting the same name again must fail with the server's 550 and not repeat the earlier
    // success.
    ftp_.DeleteName = "read me.txt";
    ftp_.DeleteFile();
    std::string failed = log_.Next();
    EXPECT_EQ(failed.rfind("RequestFailed 550 ", 0), 0u) << failed;

    ftp_.CommandString = "NOOP";
    ftp_.SendString();
    std::string sent = log_.Next();
    EXPECT_EQ(sent.rfind("StringSent NOOP|", 0), 0u) << sent;
    // The server's wording in the middle is left open; the event ends in "|" and a three-digit
    // code, so its last four characters are enough to check the result.
    EXPECT_EQ(sent.substr(sent.size() - 4), "|200") << sent;

    // A command the server does not know is still answered with StringSent, carrying the 500, and
    // not with RequestFailed: for raw commands the reply itself is the result.
    ftp_.CommandString = "XYZZY";
    ftp_.SendString();
    sent = log_.Next();
    EXPECT_EQ(sent.rfind("StringSent XYZZY|", 0), 0u) << sent;
    EXPECT_EQ(sent.substr(sent.size() - 4), "|500") << sent;

    ftp_.QuerySystem();
    EXPECT_EQ(log_.Next(), "InfoReply SYSTEM|UNIX Type: L8|215");
    ftp_.QueryStatus();
    std::string status = log_.Next();
    EXPECT_EQ(status.rfind("InfoReply STATUS|", 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() - 4), "|211") << status;
}

TEST_F(CurlFtpControlTest, AnonymousUsersMayReadButNotWrite)
{
    StartServer();
    LogOn("anonymous", "guest@tessarine.invalid");
    // Anonymous sessions see the separate anon folder, where SetUp put public.txt, and not the
    // named user's home.
    EXPECT_NE(ftp_.DirectoryListing().find(" public.txt\r\n"), std::string::npos);
    ASSERT_TRUE(WriteFileAtomic(local_ + "/x.txt", "x"));
    ftp_.RemoteFile = "x.txt";
    ftp_.LocalFile = local_ + "/x.txt";
    ftp_.SendFile();
    std::string failed = log_.Next();
    // The prefix "55" accepts any code from 550 to 559, so the test does not depend on which of
    // them the server picks for a forbidden write.
    EXPECT_EQ(failed.rfind("RequestFailed 55", 0), 0u) << failed;
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(anon_ + "/x.txt")));
}

TEST_F(CurlFtpControlTest, OneConnectionServesEveryRequestOfASession)
{
    StartServer();
    LogOn();
    ftp_.RemoteDir = "pub";
    ftp_.ChangeDir();
    EXPECT_EQ(log_.Next(), "DirChanged /pub");
    ftp_.QuerySystem();
    EXPECT_EQ(log_.Next(), "InfoReply SYSTEM|UNIX Type: L8|215");
    ftp_.RemoteFile = "/readme.txt";
    ftp_.LocalFile = local_ + "/readme.txt";
    ftp_.GetFile();
    EXPECT_EQ(log_.Next(), "FileReceived /readme.txt " + local_ + "/readme.txt");
    ftp_.ListDir();  // answers nothing when it works
    // Success brings no event to wait for, so the end of the request is seen from Busy turning
    // false; after that, an empty log shows that it did not fail either.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ftp_.Busy(); }, 20000));
    EXPECT_EQ(log_.Pending(), 0u);
    // A folder change, a query, a download from another folder and a listing have all shared the
    // connection opened at log-on. The download by absolute path must not have moved the session
    // either, so the folder is still /pub.
    EXPECT_EQ(server_->Connections(), 1);
    EXPECT_EQ(ftp_.CurrentDir(), "/pub");

    ftp_.Logoff();
    EXPECT_EQ(log_.Next(), "LoggedOff");
    LogOn();
    // Logging off really closes the connection, so the new log-on raises the count to 2 and starts
    // again in the root folder.
    EXPECT_EQ(server_->Connections(), 2);
    EXPECT_EQ(ftp_.CurrentDir(), "/");
}

TEST_F(CurlFtpControlTest, LogoffEndsTheSession)
{
    StartServer();
    LogOn();
    ftp_.Logoff();
    EXPECT_EQ(log_.Next(), "LoggedOff");
    // The old listing must go with the session, or it would show folders that can no longer be
    // reached.
    EXPECT_EQ(ftp_.DirectoryListing(), "");
    ftp_.QuerySystem();
    EXPECT_EQ(log_.Next(), "RequestFailed 530 Not logged on");
    LogOn();
}

TEST_F(CurlFtpControlTest, CancelStopsALongTransferAndLeavesNoFile)
{
    // 128 KiB a second: the 4 MiB file would take half a minute.
    StartServer({"--throttle", "131072"});
    ASSERT_TRUE(WriteFileAtomic(home_ + "/big.bin", RandomBytes(4 * 1024 * 1024, 2)));
    LogOn();
    ftp_.RemoteFile = "big.bin";
    ftp_.LocalFile = local_ + "/big.bin";
    ftp_.SetBytesTransferred(0);
    ftp_.GetFile();
    // Waits for the first bytes so that the cancel falls in the middle of the transfer and not
    // before it has begun.
    ASSERT_TRUE(QTest::qWaitFor([this] { return ftp_.BytesTransferred() > 0; }, 20000));
    ftp_.CancelRequest();
    // The whole file needs 4194304 / 131072 = 32 seconds, so an answer within 5 seconds can only
    // come from the cancel and not from the transfer's end.
    EXPECT_EQ(log_.Next(5000), "RequestFailed 42 Request canceled");
    EXPECT_LT(ftp_.BytesTransferred(), 4L * 1024 * 1024);
    EXPECT_TRUE(QDir(QString::fromUtf8(local_)).isEmpty());

    // The control goes on working after the cancel, on a new connection if need be.
    ftp_.QuerySystem();
    EXPECT_EQ(log_.Next(), "InfoReply SYSTEM|UNIX Type: L8|215");

    // An upload cancelled the same way.
    ASSERT_TRUE(WriteFileAtomic(local_ + "/up.bin", RandomBytes(4 * 1024 * 1024, 3)));
    ftp_.RemoteFile = "up.bin";
    ftp_.LocalFile = local_ + "/up.bin";
    ftp_.SetBytesTransferred(0);
    ftp_.SendFile();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ftp_.BytesTransferred() > 0; }, 20000));
    // CancelTransfer must stop an upload just as CancelRequest stopped the download, with the same
    // event.
    ftp_.CancelTransfer();
    EXPECT_EQ(log_.Next(5000), "RequestFailed 42 Request canceled");
}

TEST_F(CurlFtpControlTest, CancelTransferLeavesOtherRequestsAlone)
{
    StartServer();
    LogOn();
    // The query is still pending when CancelTransfer is called. It is no file transfer, so it must
    // run to its normal reply.
    ftp_.QuerySystem();
    ftp_.CancelTransfer();
    EXPECT_EQ(log_.Next(), "InfoReply SYSTEM|UNIX Type: L8|215");
}

// Names as servers have them, listed by MLSD where offered and by LIST where not: each entry
// keeps its whole name, and requests made with it reach that file alone.
class CurlFtpControlNamesTest : public CurlFtpControlTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CurlFtpControlNamesTest, ListsAndReachesEachNameWhole)
{
    const bool mlsd = GetParam();
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(home_ + "/archive")));
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(home_ + "/My Folder")));
    // "old report.txt" ends in another file's name, and two names have spaces at an edge, which
    // catches a parser that splits at spaces or trims. The string is broken after \x9c because the
    // letters b and e that follow are hex digits and would be read as part of the escape.
    for (const char* name : {"report.txt", "old report.txt", "  lead.txt", "trail.txt  ", "archive/notes.txt",
                             "\xc3\x9c" "bersicht.txt"}) {
        // Each file holds its own name, so fetching the wrong one shows up in the content.
        ASSERT_TRUE(WriteFileAtomic(home_ + "/" + name, std::string("content of ") + name));
    }
    // The target is relative to the link's own folder, so it resolves inside home whatever root
    // the server shows.
    ASSERT_EQ(symlink("archive/notes.txt", (home_ + "/notes").c_str()), 0);
    StartServer(mlsd ? std::vector<std::string>{} : std::vector<std::string>{"--no-mlsd"});
    LogOn();
    std::set<std::string> expected{"- readme.txt", "d pub", "d archive", "d My Folder", "- report.txt",
                                   "- old report.txt", "-   lead.txt", "- trail.txt  ", "- \xc3\x9c" "bersicht.txt",
                                   // MLSD gives the link's target's facts; LIST the link itself.
                                   mlsd ? "- notes" : "l notes"};
    EXPECT_EQ(Entries(ftp_.DirectoryListing()), expected) << ftp_.DirectoryListing();

    // The local name stays the same in each round, so every fetch must replace the file left by
    // the one before.
    for (const char* name : {"old report.txt", "  lead.txt", "trail.txt  "}) {
        ftp_.RemoteFile = name;
        ftp_.LocalFile = local_ + "/got";
        ftp_.GetFile();
        EXPECT_EQ(log_.Next(), "FileReceived " + std::string(name) + " " + local_ + "/got");
        EXPECT_EQ(ReadFileBytes(local_ + "/got"), std::string("content of ") + name);
    }
    ftp_.DeleteName = "old report.txt";
    ftp_.DeleteFile();
    EXPECT_EQ(log_.Next(), "FileDeleted old report.txt");
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(home_ + "/old report.txt")));
    // If the name had been cut at the space, the delete would have hit this file instead.
    EXPECT_EQ(ReadFileBytes(home_ + "/report.txt"), "content of report.txt");

    ftp_.DeleteName = "notes";
    ftp_.DeleteFile();
    EXPECT_EQ(log_.Next(), "FileDeleted notes");
    // Deleting a link must remove the link itself and leave the file it points to, which the next
    // line checks.
    EXPECT_FALSE(QFileInfo(QString::fromUtf8(home_ + "/notes")).isSymLink());
    EXPECT_EQ(ReadFileBytes(home_ + "/archive/notes.txt"), "content of archive/notes.txt");
}

INSTANTIATE_TEST_SUITE_P(MlsdAndList, CurlFtpControlNamesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mlsd" : "List"; });

TEST_F(CurlFtpControlTest, FetchedFilesTakeLfInAsciiAndTheUmasksPermissions)
{
    // A text file as a Windows server keeps it, long enough to cross the transfer's buffers.
    std::string crlf;
    // 40000 lines make 468890 bytes here and 428890 once the CRs are gone. Over that length a CR
    // and its LF can fall into different buffers, which a conversion working buffer by buffer has
    // to survive.
    for (int i = 0; i < 40000; ++i) {
        crlf += "line " + std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(WriteFileAtomic(home_ + "/dos.txt", crlf));
    StartServer();
    LogOn();
    // The mask applies to the whole process, so the old value is kept and put back at the end for
    // the tests that follow.
    const mode_t previous = umask(027);
    ftp_.RemoteFile = "dos.txt";
    ftp_.LocalFile = local_ + "/dos.txt";
    ftp_.TransferType = FtpControl::Ascii;
    ftp_.GetFile();
    EXPECT_EQ(log_.Next(), "FileReceived dos.txt " + local_ + "/dos.txt");
    std::string lf;
    for (int i = 0; i < 40000; ++i) {
        lf += "line " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(ReadFileBytes(local_ + "/dos.txt"), lf);
    struct stat st = {};
    ASSERT_EQ(stat((local_ + "/dos.txt").c_str(), &st), 0);
    // 0666 with the bits of 027 taken away is 0640. A file left with a temporary file's private
    // mode, such as 0600, would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ftp_.LocalFile = local_ + "/dos.bin";
    ftp_.TransferType = FtpControl::Binary;
    ftp_.GetFile();
    EXPECT_EQ(log_.Next(), "FileReceived dos.txt " + local_ + "/dos.bin");
    EXPECT_EQ(ReadFileBytes(local_ + "/dos.bin"), crlf) << "binary is untouched";
    umask(previous);
}

TEST_F(CurlFtpControlTest, NoFileNameFetchesNothing)
{
    StartServer();
    LogOn();
    // Neither value names a file: one is empty, the other ends in a slash. curl takes an FTP
    // address ending in a slash as a request for a folder listing, which would otherwise be saved
    // as if it were the file.
    for (const char* name : {"", "pub/"}) {
        ftp_.RemoteFile = name;
        ftp_.LocalFile = local_ + "/listing";
        ftp_.GetFile();
        std::string failed = log_.Next();
        EXPECT_EQ(failed.rfind("RequestFailed 501 ", 0), 0u) << failed;
    }
    EXPECT_TRUE(QDir(QString::fromUtf8(local_)).isEmpty());
}

TEST_F(CurlFtpControlTest, UnreachableServerIsReportedInTheTablesCodes)
{
    StartServer();
    // Read before the reset, because the server object is gone afterwards. Using the port it has
    // just given up makes a refused connection the expected result.
    const int port = server_->Port();
    server_.reset();  // nothing listens there any more
    ftp_.HostAddress = "127.0.0.1:" + std::to_string(port);
    ftp_.FtpUser = "anonymous";
    ftp_.Logon();
    std::string failed = log_.Next();
    EXPECT_EQ(failed.rfind("RequestFailed 61 ", 0), 0u) << failed;
}

// Explicit FTPS with a certificate made for "localhost".
class CurlFtpsTest : public CurlFtpControlTest {
protected:
    // Prepares the control but does not log on: each test first chooses the ServerName that the
    // certificate is checked against. The server's own certificate serves as the trusted CA, so a
    // refusal is about the name and not about an unknown issuer.
    void StartTlsServer()
    {
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(root_ + "/tls")));
        StartServer({"--tls", root_ + "/tls"});
        ftp_.HostAddress = server_->Address();
        ftp_.TrustedCaFile = root_ + "/tls/cert.pem";
        ftp_.FtpUser = FtpTestServer::kUser;
        ftp_.FtpPassword = FtpTestServer::kPassword;
    }
};

// The connection goes to the server's address while the certificate is checked against ServerName,
// so "localhost" has to match here. Control and data connections are both used: listing, download
// and upload.
TEST_F(CurlFtpsTest, ListsFetchesAndSendsOverTlsCheckedAgainstTheTypedName)
{
    StartTlsServer();
    // A named user's log-on only succeeds encrypted: the password is not offered in the clear.
    ftp_.ServerName = "localhost";
    ftp_.Logon();
    ASSERT_EQ(log_.Next(), "LoggedOn");
    EXPECT_EQ(Entries(ftp_.DirectoryListing()), (std::set<std::string>{"- readme.txt", "d pub"}));

    ftp_.RemoteFile = "readme.txt";
    ftp_.LocalFile = local_ + "/readme.txt";
    ftp_.GetFile();
    EXPECT_EQ(log_.Next(), "FileReceived readme.txt " + local_ + "/readme.txt");
    EXPECT_EQ(ReadFileBytes(local_ + "/readme.txt"), "hello\n");

    const std::string bytes = RandomBytes(64 * 1024, 5);
    ASSERT_TRUE(WriteFileAtomic(local_ + "/up.bin", bytes));
    ftp_.RemoteFile = "up.bin";
    ftp_.LocalFile = local_ + "/up.bin";
    ftp_.SendFile();
    EXPECT_EQ(log_.Next(), "FileSent " + local_ + "/up.bin up.bin");
    std::optional<std::string> sent = ReadFileBytes(home_ + "/up.bin");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->size(), bytes.size());
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message instead of 64 KiB of
    // binary data.
    EXPECT_TRUE(*sent == bytes) << "the file arrived changed";
    // One password for the log-on and the three kinds of transfer: later requests reuse the
    // session and do not log on again.
    EXPECT_EQ(server_->Passwords(), 1);
}

TEST_F(CurlFtpsTest, ACertificateForAnotherNameIsRefused)
{
    StartTlsServer();
    for (const char* name : {"other.example", ""}) {  // "": checked against the address itself
        SCOPED_TRACE(name);
        ftp_.ServerName = name;
        ftp_.Logon();
        std::string failed = log_.Next();
        // Which name the certificate is for: what the user can act on.
        EXPECT_EQ(failed, "RequestFailed 11005 The server's certificate is not for " +
                              std::string(*name ? name : "127.0.0.1") + ": it is for localhost.");
        ftp_.FtpUser = "anonymous";  // anonymous log-ons are refused the same
    }
    // The check fails during the TLS handshake, so the server must not have received a password in
    // either round.
    EXPECT_EQ(server_->Passwords(), 0);
}

TEST_F(CurlFtpControlTest, NamedUserWithoutEncryptionNeedsConsent)
{
    StartServer();
    ftp_.HostAddress = server_->Address();
    ftp_.FtpUser = FtpTestServer::kUser;
    ftp_.FtpPassword = FtpTestServer::kPassword;
    ftp_.Logon();
    EXPECT_EQ(log_.Next(), "RequestFailed 11001 This server does not offer encryption.");
    // The refusal must come before the password is sent, not after; the count rises to 1 only once
    // the user has agreed and logged on again.
    EXPECT_EQ(server_->Passwords(), 0);
    ftp_.PlainPasswordAgreed = true;
    ftp_.Logon();
    EXPECT_EQ(log_.Next(), "LoggedOn");
    EXPECT_EQ(server_->Passwords(), 1);

    // Anonymous log-ons go on in the clear as before.
    ftp_.Logoff();
    EXPECT_EQ(log_.Next(), "LoggedOff");
    // The consent is withdrawn first, so the anonymous log-on that follows cannot succeed because
    // of it.
    ftp_.PlainPasswordAgreed = false;
    ftp_.FtpUser = "anonymous";
    ftp_.FtpPassword = "guest@tessarine.invalid";
    ftp_.Logon();
    EXPECT_EQ(log_.Next(), "LoggedOn");
}

}  // namespace
}  // namespace tess
