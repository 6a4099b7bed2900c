// The FTP window on the real control against OpenSSH's own server on loopback, logged on by SFTP:
// host keys as OpenSSH users know them, log-on by password and by key, and every command of the
// window. known_hosts and the key files live in the test's own folder, never the user's.
#include "components/curl_ftp_control.h"
#include "components/ssh_host_keys.h"
#include "ftp/ftp_window.h"
#include "platform/textfile.h"
#include "tests/fakes/qt_text.h"
#include "tests/ftp/real_ftp_window.h"
#include "tests/servers/cutting_proxy.h"
#include "tests/servers/sshd_server.h"

#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace tess {
namespace {

// The generator is seeded by the caller, and the standard fixes mt19937's sequence, so the same n
// and seed give the same bytes on each run. Each byte is the low eight bits of one draw.
std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) {
        c = static_cast<char>(rng() & 0xff);
    }
    return s;
}

// Runs OpenSSH's ssh-keygen; true when it ends well.
bool SshKeygen(const QStringList& args)
{
    // waitForFinished is false when the program could not be started as well as after 30 seconds.
    // The exit status is checked before the exit code because the code means nothing after a
    // crash.
    QProcess p;
    p.start(QStringLiteral("ssh-keygen"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The raw key blob of a public key line ("ssh-ed25519 AAAA... comment").
std::string Blob(const std::string& line)
{
    // For "ssh-ed25519 AAAA me", a is 11 and b is 16, so substr(12, 4) takes "AAAA". Without a
    // comment b is npos and goes in as the length, which takes the rest of the line; fromBase64
    // skips a line end left on it.
    std::size_t a = line.find(' ');
    std::size_t b = line.find(' ', a + 1);
    QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(line.substr(a + 1, b == std::string::npos ? b : b - a - 1)));
    return raw.toStdString();
}

// Each test gets its own folder, its own sshd and its own window. Commands run asynchronously on
// the event loop, so a test starts one, waits with StatusBecomes, then waits with ControlIdle
// before it starts the next.
class FtpWindowSftpTest : public ::testing::Test {
protected:
    // A failed ASSERT in here keeps the test body from running. The server's files are made before
    // the window, so the first listing after a log-on already shows them.
    void SetUp() override
    {
        // The agent of whoever runs the tests is not asked.
        qunsetenv("SSH_AUTH_SOCK");
        ASSERT_TRUE(dir_.isValid());
        root_ = Utf8(dir_.path());
        ssh_ = root_ + "/ssh";
        local_ = root_ + "/local";
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(ssh_)));
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(local_)));
        server_ = std::make_unique<SshdServer>();
        ASSERT_TRUE(server_->Running()) << "sshd did not start";
        home_ = server_->Home();
        Put("readme.txt", "hello\n");
        Put("a  b.txt", "two blanks\n");
        Put("\xc3\xa9t\xc3\xa9.txt", "non-ASCII name\n");
        // The link's target is relative, so it is resolved inside the home folder. It gives the
        // delete test a link whose target can be checked afterwards.
        ASSERT_EQ(symlink("readme.txt", (home_ + "/link.txt").c_str()), 0);
        server_->GiveToUser(home_ + "/link.txt");
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(home_ + "/sub")));
        server_->GiveToUser(home_ + "/sub");
        window_ = std::make_unique<RealFtpWindow>(root_);
        form_ = &window_->form;
        // The control looks for known_hosts and id_ed25519 in this folder, so the path is set
        // before a test can log on.
        form_->ftpControl->SshFolder = ssh_;
    }

    // Writes a file into the server's home and hands it to the log-on user. As in the other void
    // helpers, a failed ASSERT leaves only the helper: the failure is recorded, but the caller
    // goes on.
    void Put(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileAtomic(home_ + "/" + name, bytes));
        server_->GiveToUser(home_ + "/" + name);
    }

    // known_hosts as OpenSSH keeps it with HashKnownHosts: the server's key under a hashed name.
    void TrustServerHashed()
    {
        // OpenSSH writes a host on a port other than 22 as "[host]:port". The entry must have that
        // form before hashing, since the hash is taken over the whole name.
        std::string line = "[127.0.0.1]:" + std::to_string(server_->Port()) + " " + server_->HostKeyLine() + "\n";
        ASSERT_TRUE(WriteFileAtomic(ssh_ + "/known_hosts", line));
        // "-H" replaces the names in the file given by "-f" with their hashes, in place.
        ASSERT_TRUE(SshKeygen( {QStringLiteral("-q"), QStringLiteral("-H"), QStringLiteral("-f"),
                                                       QString::fromUtf8(ssh_ + "/known_hosts")}));
        // A hashed name begins with "|1|". rfind with position 0 only tries the start of the text,
        // so 0 means the file begins with it; a plain name here would leave the tests silent about
        // hashed entries.
        ASSERT_EQ(ReadFileBytes(ssh_ + "/known_hosts")->rfind("|1|", 0), 0u);
    }

    // Types the whole address into the server box and presses Logon; the name looks up to loopback.
    void LogOn(const std::string& password)
    {
        form_->server_txt->setText(QString::fromUtf8("sftp://127.0.0.1:" + std::to_string(server_->Port())));
        form_->username_txt->setText(QString::fromUtf8(SshdServer::kUser));
        form_->password_txt->setText(QString::fromUtf8(password));
        form_->LogonClicked();
        // The test gives the lookup's answer itself. It carries no port: that comes from what was
        // typed in the server box.
        Q_EMIT window_->components.lookups.at(0)->AddressFound("127.0.0.1");
    }

    // Runs the event loop until the status line is exactly this text, for 20 seconds at most. It
    // returns at once if the text is already there, so a test that expects the same text twice
    // must clear noticeBox in between.
    bool StatusBecomes(const std::string& text)
    {
        return QTest::qWaitFor([&] { return Utf8(form_->noticeBox->toPlainText()) == text; }, 20000);
    }

    // The status text can show while the control is still ending its request, so a test waits here
    // before the next command. Both conditions are needed: the control has let go of the request,
    // and the window has taken its busy pointer away. The cast is unchecked and relies on the
    // window having been built with a CurlFtpControl.
    bool ControlIdle()
    {
        auto* ftp = static_cast<CurlFtpControl*>(form_->ftpControl);
        return QTest::qWaitFor([&] { return !ftp->Busy() && !form_->BusyPointer(); }, 20000);
    }

    // The dialogs' record grows over the whole test, so the counts are totals since the start or
    // since the last clear().
    std::vector<FakeDialogs::Shown> Shown(const std::string& kind)
    {
        std::vector<FakeDialogs::Shown> out;
        for (const auto& s : window_->dialogs.shown) {
            if (s.kind == kind) {
                out.push_back(s);
            }
        }
        return out;
    }

    // The name must be in the list exactly once; a missing or doubled entry fails here instead of
    // letting the command act on another file.
    void Select(QListWidget* list, const std::string& name)
    {
        auto found = list->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        list->setCurrentItem(found.first());
    }

    // Members are destroyed in reverse order: the window first, then the server it talks to, and
    // the folder with all the files last. form_ points into window_ and is not owned.
    QTemporaryDir dir_;
    std::string root_, ssh_, local_, home_;
    std::unique_ptr<SshdServer> server_;
    std::unique_ptr<RealFtpWindow> window_;
    FtpWindow* form_ = nullptr;
};

TEST_F(FtpWindowSftpTest, AnUnknownHostKeyIsAskedAboutBeforeAnythingIsSent)
{
    // The fingerprint is worked out from the server's own key line, so the text of the question is
    // checked against the key sshd really holds.
    const std::string fingerprint = SshFingerprint(Blob(server_->HostKeyLine()));
    window_->dialogs.answers = {"No"};
    LogOn(SshdServer::kPassword);
    ASSERT_TRUE(StatusBecomes("The server's host key was not trusted: nothing was sent."))
        << Utf8(form_->noticeBox->toPlainText());
    ASSERT_EQ(Shown("yesno").size(), 1u);
    EXPECT_NE(Shown("yesno")[0].text.find("ED25519 key fingerprint is " + fingerprint + "."), std::string::npos)
        << Shown("yesno")[0].text;
    // A refused key must not be stored, or the next log-on would pass without a question.
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(ssh_ + "/known_hosts")));
    // No user name, no password: the server never heard of the user.
    EXPECT_EQ(server_->Log().find(SshdServer::kUser), std::string::npos) << server_->Log();
    EXPECT_EQ(form_->protocolBox->currentText(), QStringLiteral("SFTP"));
    EXPECT_EQ(Utf8(form_->server_txt->text()), "127.0.0.1:" + std::to_string(server_->Port()));

    // The same server is still unknown after the "No", so the question comes again; this time
    // "Yes" must both log on and store the key.
    window_->dialogs.answers = {"Yes"};
    LogOn(SshdServer::kPassword);
    ASSERT_TRUE(StatusBecomes("Logged In!")) << Utf8(form_->noticeBox->toPlainText());
    std::optional<std::string> known = ReadFileBytes(ssh_ + "/known_hosts");
    ASSERT_TRUE(known);
    // The stored line is read back by the program's own check, with the port and the key blob,
    // rather than compared as text.
    EXPECT_EQ(CheckKnownHosts(*known, "127.0.0.1", server_->Port(), Blob(server_->HostKeyLine())),
              HostKeyVerdict::Known)
        << *known;

    // Known now: the next log-on asks nothing.
    ASSERT_TRUE(ControlIdle());
    form_->LogoffClicked();
    ASSERT_TRUE(ControlIdle());
    LogOn(SshdServer::kPassword);
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    // One question for the "No" and one for the "Yes"; the third log-on must add none.
    EXPECT_EQ(Shown("yesno").size(), 2u);
}

TEST_F(FtpWindowSftpTest, AChangedHostKeyIsRefusedWithAWarning)
{
    // A second key pair stands for the key the server used to have. The empty passphrase after
    // "-N" keeps ssh-keygen from asking for one.
    ASSERT_TRUE(SshKeygen( {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                                   QStringLiteral("-N"), QString(), QStringLiteral("-f"),
                                                   QString::fromUtf8(root_ + "/other")}));
    std::string other = *ReadFileBytes(root_ + "/other.pub");
    // The host and port are the server's, but the key is the other one, which makes this a changed
    // host and not an unknown one. The .pub file brings its own line end.
    ASSERT_TRUE(WriteFileAtomic(ssh_ + "/known_hosts", "[127.0.0.1]:" + std::to_string(server_->Port()) + " " + other));
    // "Yes" lies ready, so a question that did appear would be agreed to, and the checks below
    // would notice it.
    window_->dialogs.answers = {"Yes", "Yes"};
    LogOn(SshdServer::kPassword);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->failureRecordBox->toPlainText().isEmpty(); }, 20000));
    EXPECT_TRUE(form_->failureRecordBox->toPlainText().endsWith(QStringLiteral("/11003")));
    EXPECT_TRUE(form_->noticeBox->toPlainText().contains(QStringLiteral("HAS CHANGED")));
    EXPECT_TRUE(Shown("yesno").empty()) << "nothing offers to go on";
    ASSERT_EQ(Shown("message").size(), 1u);
    // The old entry must stay byte for byte. Replacing it would make the next log-on accept the
    // new key.
    EXPECT_EQ(ReadFileBytes(ssh_ + "/known_hosts"), "[127.0.0.1]:" + std::to_string(server_->Port()) + " " + other);
    EXPECT_EQ(server_->Log().find(SshdServer::kUser), std::string::npos);
    EXPECT_EQ(form_->dirlist->count(), 0);
}

TEST_F(FtpWindowSftpTest, LogsOnByKeyFileAskingForItsPassphrase)
{
    // With the host already known, the only dialog these log-ons may show is the masked one for
    // the passphrase.
    TrustServerHashed();
    struct Case {
        const char* passphrase;
        // Whether the masked passphrase box is expected: an empty passphrase leaves the key file
        // readable without it.
        bool asked;
    };
    for (const Case& c : {Case{"", false}, Case{"key phrase", true}}) {
        SCOPED_TRACE(c.passphrase);
        // ssh-keygen asks before it overwrites a key file, and nobody would answer, so the pair of
        // the round before is removed first.
        QFile::remove(QString::fromUtf8(ssh_ + "/id_ed25519"));
        QFile::remove(QString::fromUtf8(ssh_ + "/id_ed25519.pub"));
        ASSERT_TRUE(SshKeygen(
                        {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                         QString::fromUtf8(c.passphrase), QStringLiteral("-f"), QString::fromUtf8(ssh_ + "/id_ed25519")}));
        // Emptied for each round, so that the counts of masked boxes below start from nothing.
        window_->dialogs.shown.clear();
        window_->dialogs.answers = {c.passphrase};

        // Not yet authorized: the failure says which way was tried.
        LogOn("");
        ASSERT_TRUE(StatusBecomes("Log-on as tess-sftp by the key file " + ssh_ + "/id_ed25519 refused."))
            << Utf8(form_->noticeBox->toPlainText());
        EXPECT_EQ(Shown("masked").size(), c.asked ? 1u : 0u);

        server_->AuthorizeKey(*ReadFileBytes(ssh_ + "/id_ed25519.pub"));
        window_->dialogs.answers = {c.passphrase};
        LogOn("");
        ASSERT_TRUE(StatusBecomes("Logged In!")) << Utf8(form_->noticeBox->toPlainText());
        // The passphrase is asked for at each log-on and not kept from the refused one, so the
        // count goes from 1 to 2.
        EXPECT_EQ(Shown("masked").size(), c.asked ? 2u : 0u);
        EXPECT_TRUE(Shown("yesno").empty()) << "the hashed known_hosts entry was not read";
        ASSERT_TRUE(ControlIdle());
        form_->LogoffClicked();
        ASSERT_TRUE(ControlIdle());
    }

    // The last round's key is still in place and authorized, so this log-on would succeed if the
    // key were tried. A typed password must be used alone.
    LogOn("wrong password");
    ASSERT_TRUE(StatusBecomes("Log-on as tess-sftp by password refused.")) << Utf8(form_->noticeBox->toPlainText());
}

// With no password and no key file, the key an SSH agent holds.
TEST_F(FtpWindowSftpTest, LogsOnByTheSshAgent)
{
    TrustServerHashed();
    // The key lies in root_ and not in the folder the control searches, so only the agent can
    // offer it.
    ASSERT_TRUE(SshKeygen({QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                           QString(), QStringLiteral("-f"), QString::fromUtf8(root_ + "/agent_key")}));
    server_->AuthorizeKey(*ReadFileBytes(root_ + "/agent_key.pub"));
    const QString socket = QString::fromUtf8(root_ + "/agent.sock");
    QProcess agent;
    // "-D" keeps the agent in the foreground, so the process started here is the agent itself and
    // kill() below ends it. "-a" sets the socket's path.
    agent.start(QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), socket});
    ASSERT_TRUE(agent.waitForStarted());
    // A started process does not yet have its socket; ssh-add would fail if it ran before the
    // socket is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000));
    // Set in the test's own environment, which the control reads and the ssh-add process inherits.
    qputenv("SSH_AUTH_SOCK", socket.toUtf8());
    QProcess add;
    add.start(QStringLiteral("ssh-add"), {QString::fromUtf8(root_ + "/agent_key")});
    ASSERT_TRUE(add.waitForFinished(10000) && add.exitCode() == 0);

    LogOn("");
    // EXPECT and not ASSERT: the lines below must run after a failure too, so that the variable
    // does not point later tests at a dead agent.
    EXPECT_TRUE(StatusBecomes("Logged In!")) << Utf8(form_->noticeBox->toPlainText());
    qunsetenv("SSH_AUTH_SOCK");
    agent.kill();
    agent.waitForFinished();
}

TEST_F(FtpWindowSftpTest, EveryCommandWorksOverSftp)
{
    TrustServerHashed();
    LogOn(SshdServer::kPassword);
    ASSERT_TRUE(StatusBecomes("Logged In!")) << Utf8(form_->noticeBox->toPlainText());
    ASSERT_TRUE(ControlIdle());
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "sub"}));
    // The link is listed among the files, next to its target.
    EXPECT_EQ(Items(form_->filelist),
              (std::vector<std::string>{"a  b.txt", "link.txt", "readme.txt", "\xc3\xa9t\xc3\xa9.txt"}));

    // Names with blanks and outside ASCII come back byte for byte.
    for (const char* name : {"a  b.txt", "\xc3\xa9t\xc3\xa9.txt"}) {
        SCOPED_TRACE(name);
        Select(form_->filelist, name);
        // Both rounds end with "File Saved"; without the clear, the second wait would be met by
        // the first round's text.
        form_->noticeBox->clear();
        window_->dialogs.answers = {local_ + "/" + name};
        form_->getButton->click();
        ASSERT_TRUE(StatusBecomes("File Saved")) << Utf8(form_->noticeBox->toPlainText());
        EXPECT_EQ(ReadFileBytes(local_ + "/" + name), ReadFileBytes(home_ + "/" + name));
        ASSERT_TRUE(ControlIdle());
    }

    // ASCII is not SFTP's: the status line says so and nothing is fetched.
    form_->transferTypeOptions[1]->click();
    Select(form_->filelist, "readme.txt");
    window_->dialogs.answers = {local_ + "/ascii.txt"};
    form_->getButton->click();
    ASSERT_TRUE(StatusBecomes("SFTP has no ASCII transfers: choose Binary."));
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(local_ + "/ascii.txt")));
    // Back to Binary, or the upload that follows would be turned down as well.
    form_->transferTypeOptions[2]->click();

    // 307,200 random bytes, so a changed line end or a cut at a zero byte would show in the
    // comparison.
    const std::string bytes = RandomBytes(300 * 1024, 3);
    ASSERT_TRUE(WriteFileAtomic(local_ + "/up.bin", bytes));
    // The answers are used in the order the dialogs come: first the name on the server, then the
    // local file.
    window_->dialogs.answers = {"up.bin", local_ + "/up.bin"};
    form_->sendButton->click();
    ASSERT_TRUE(StatusBecomes("File Sent")) << Utf8(form_->noticeBox->toPlainText());
    EXPECT_TRUE(ReadFileBytes(home_ + "/up.bin") == bytes);
    ASSERT_TRUE(ControlIdle());

    Select(form_->filelist, "up.bin");
    window_->dialogs.answers = {"moved  here.bin"};
    form_->renameButton->click();
    // The last part of the line is the reply code, 0 here for a rename by SFTP.
    ASSERT_TRUE(StatusBecomes("RENAME : up.bin / moved  here.bin / 0")) << Utf8(form_->noticeBox->toPlainText());
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(home_ + "/moved  here.bin")));
    ASSERT_TRUE(ControlIdle());

    // Delete takes the link away and leaves its target.
    for (const char* name : {"moved  here.bin", "link.txt"}) {
        SCOPED_TRACE(name);
        Select(form_->filelist, name);
        form_->DeleteClicked();
        ASSERT_TRUE(StatusBecomes("File Deleted"));
        ASSERT_TRUE(ControlIdle());
        form_->noticeBox->clear();
    }
    // isSymLink looks at the link itself. QFile::exists would follow it and could not tell a
    // deleted link from a deleted target, so the target is checked by its contents on the next
    // line.
    EXPECT_FALSE(QFileInfo(QString::fromUtf8(home_ + "/link.txt")).isSymLink());
    EXPECT_EQ(ReadFileBytes(home_ + "/readme.txt"), "hello\n");
    EXPECT_EQ(Items(form_->filelist), (std::vector<std::string>{"a  b.txt", "readme.txt", "\xc3\xa9t\xc3\xa9.txt"}));

    window_->dialogs.answers = {"new dir"};
    form_->mkDirButton->click();
    ASSERT_TRUE(StatusBecomes("Directory Added"));
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "new dir", "sub"}));
    ASSERT_TRUE(ControlIdle());
    window_->dialogs.answers = {"new dir"};
    form_->rmDirButton->click();
    ASSERT_TRUE(StatusBecomes("Directory Removed"));
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "sub"}));
    ASSERT_TRUE(ControlIdle());

    // A refusal shows the server's reason.
    window_->dialogs.answers = {"no such dir"};
    form_->rmDirButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->failureRecordBox->toPlainText().endsWith(QStringLiteral("/550")); }, 20000));
    ASSERT_TRUE(ControlIdle());

    // Row 1 is "sub", since ".." always comes first. The folder is empty, so only ".." is left in
    // the lists; row 0 then leads back up.
    form_->DirlistDoubleClicked(form_->dirlist->item(1));
    ASSERT_TRUE(StatusBecomes("Retrieving Directory List"));
    ASSERT_TRUE(ControlIdle());
    EXPECT_EQ(Items(form_->dirlist), std::vector<std::string>{".."});
    EXPECT_TRUE(form_->filelist->count() == 0);
    form_->DirlistDoubleClicked(form_->dirlist->item(0));
    ASSERT_TRUE(StatusBecomes("Retrieving Directory List"));
    ASSERT_TRUE(ControlIdle());
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "sub"}));
}

TEST_F(FtpWindowSftpTest, ACancelledGetLeavesNoFile)
{
    // Large enough that the transfer is still running when Cancel is pressed.
    {
        const std::string big = home_ + "/big.bin";
        int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // One MiB written 1024 times makes a file of 1 GiB without holding it all in memory.
        const std::string chunk = RandomBytes(1 << 20, 9);
        for (int i = 0; i < 1024; ++i) {
            ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        }
        close(fd);
        server_->GiveToUser(big);
    }
    TrustServerHashed();
    LogOn(SshdServer::kPassword);
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    ASSERT_TRUE(ControlIdle());
    Select(form_->filelist, "big.bin");
    window_->dialogs.answers = {local_ + "/big.bin"};
    form_->getButton->click();
    // Cancel must meet a running transfer, so the test waits until the first bytes have come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->ftpControl->BytesTransferred() > 0; }, 20000));
    form_->TransferProgressTick();
    EXPECT_TRUE(form_->transferProgressLabel->text().startsWith(QStringLiteral("Transfered: ")));
    form_->CancelClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->failureRecordBox->toPlainText().endsWith(QStringLiteral("/42")); }, 20000))
        << Utf8(form_->noticeBox->toPlainText());
    // The whole folder is looked at and not only big.bin, so a partial file left under another
    // visible name fails the test too.
    EXPECT_TRUE(QDir(QString::fromUtf8(local_)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "a part of the file was left behind";
}

// A server that hangs up in the middle of the key exchange: a plain status, no question, nothing
// stored.
TEST_F(FtpWindowSftpTest, AServerThatHangsUpDuringTheKeyExchangeIsReported)
{
    // The proxy stands between the window and the real sshd. The boxes are filled by hand because
    // LogOn would type the server's own port and go round it.
    CuttingProxy proxy(server_->Port(), 100);
    form_->server_txt->setText(QString::fromUtf8("sftp://127.0.0.1:" + std::to_string(proxy.Port())));
    form_->username_txt->setText(QString::fromUtf8(SshdServer::kUser));
    form_->password_txt->setText(QString::fromUtf8(SshdServer::kPassword));
    form_->LogonClicked();
    Q_EMIT window_->components.lookups.at(0)->AddressFound("127.0.0.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->failureRecordBox->toPlainText().isEmpty(); }, 20000));
    EXPECT_EQ(Utf8(form_->noticeBox->toPlainText()), "Unable to connect to remote.") << Utf8(form_->failureRecordBox->toPlainText());
    EXPECT_TRUE(window_->dialogs.shown.empty());
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(ssh_ + "/known_hosts")));
    // Shows that the proxy did cut a connection, so the failure above is not from one that never
    // reached it.
    EXPECT_GE(proxy.Cuts(), 1);
}

}  // namespace
}  // namespace tess
