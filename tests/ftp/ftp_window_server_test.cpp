// The FTP window on the real FTP control against the loopback server: what the user sees in the
// two lists and on disk after each command.
#include "components/curl_ftp_control.h"
#include "ftp/ftp_window.h"
#include "ftp/picture_button.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/qt_text.h"
#include "tests/ftp/ftp_test_server.h"
#include "tests/ftp/real_ftp_window.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace tess {
namespace {

// Gives each test a fresh folder with a server home, an anonymous area and a local side, a running
// server, and a window that is not logged on yet. Tests start a command, wait for its effect in
// the window, and then look at the lists and the files.
class FtpWindowServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = Utf8(dir_.path());
        home_ = root_ + "/home";
        local_ = root_ + "/local";
        for (const std::string& d : {home_ + "/pub", root_ + "/anon", local_}) {
            ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(d)));
        }
        ASSERT_TRUE(WriteFileAtomic(home_ + "/readme.txt", "hello\n"));
        ASSERT_TRUE(WriteFileAtomic(home_ + "/pub/notes.txt", "line one\nline two\n"));
        // The length is given because the text starts with a zero byte, where a plain literal
        // would end. The CR LF inside would show up any conversion of line ends.
        ASSERT_TRUE(WriteFileAtomic(home_ + "/pub/data.bin", std::string("\x00\r\n\xff\x10", 5)));
        server_ = std::make_unique<FtpTestServer>(home_, root_ + "/anon");
        ASSERT_TRUE(server_->Started());
        window_ = std::make_unique<RealFtpWindow>(root_);
        // Points into window_, so it is valid only as long as that object lives.
        form_ = &window_->form;
    }

    // Only starts the logon; the caller has to wait for its outcome.
    void LogOn() { window_->LogOn(server_->Address(), FtpTestServer::kUser, FtpTestServer::kPassword); }

    // Waits until noticeBox reads text (the answer of the event that ends a command).
    bool StatusBecomes(const std::string& text)
    {
        // qWaitFor keeps the event loop running, which the control needs to deliver its answers.
        // It returns at once if the box already shows the text, so when a command repeats the last
        // status, a test must clear the box or wait for something else.
        return QTest::qWaitFor([&] { return Utf8(form_->noticeBox->toPlainText()) == text; }, 20000);
    }

    bool Idle()
    {
        return QTest::qWaitFor([&] { return !form_->BusyPointer(); }, 20000);
    }

    // The window asks for a listing after each fetch and answers nothing to it; a user's next
    // command comes later than a test's.
    bool ControlIdle()
    {
        // The cast holds because RealFtpWindow puts the real control into the form; with a fake
        // one it would be undefined.
        auto* ftp = static_cast<CurlFtpControl*>(form_->ftpControl);
        return QTest::qWaitFor([ftp] { return !ftp->Busy(); }, 20000);
    }

    // Members are destroyed from the bottom up: the window goes before the server it talks to, and
    // the server before the folder it serves.
    QTemporaryDir dir_;
    std::string root_, home_, local_;
    std::unique_ptr<FtpTestServer> server_;
    std::unique_ptr<RealFtpWindow> window_;
    FtpWindow* form_ = nullptr;
};

TEST_F(FtpWindowServerTest, BrowsesFetchesSendsAndEditsTheServer)
{
    LogOn();
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "pub"}));
    EXPECT_EQ(Items(form_->filelist), std::vector<std::string>{"readme.txt"});

    // Item 0 is "..", so item 1 is "pub".
    form_->DirlistDoubleClicked(form_->dirlist->item(1));
    ASSERT_TRUE(StatusBecomes("Retrieving Directory List"));
    // The status text alone does not show that the lists are filled, so the test also waits for
    // the busy pointer to go.
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Items(form_->dirlist), std::vector<std::string>{".."});
    EXPECT_EQ(Items(form_->filelist), (std::vector<std::string>{"data.bin", "notes.txt"}));

    // Get in binary (the window's default).
    window_->dialogs.answers = {local_ + "/data.bin"};
    form_->filelist->setCurrentRow(0);
    form_->getButton->click();
    ASSERT_TRUE(StatusBecomes("File Saved"));
    // Equal bytes, CR LF and zero included, show that nothing was converted on the way.
    EXPECT_EQ(ReadFileBytes(local_ + "/data.bin"), std::string("\x00\r\n\xff\x10", 5));
    ASSERT_TRUE(ControlIdle());

    // Send in ASCII, then make, remove, rename and delete.
    ASSERT_TRUE(WriteFileAtomic(local_ + "/up.txt", "a\nb\n"));
    // Option 1 is ASCII. Line ends travel as CR LF in that mode, and the file must still have
    // plain LF on the server's disk.
    form_->transferTypeOptions[1]->click();
    // Sending uses two answers, the name on the server and the local file.
    window_->dialogs.answers = {"up.txt", local_ + "/up.txt"};
    form_->sendButton->click();
    ASSERT_TRUE(StatusBecomes("File Sent"));
    EXPECT_EQ(ReadFileBytes(home_ + "/pub/up.txt"), "a\nb\n");
    EXPECT_EQ(Items(form_->filelist), (std::vector<std::string>{"data.bin", "notes.txt", "up.txt"}));

    window_->dialogs.answers = {"made"};
    form_->mkDirButton->click();
    ASSERT_TRUE(StatusBecomes("Directory Added"));
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "made"}));
    window_->dialogs.answers = {"made"};
    form_->rmDirButton->click();
    ASSERT_TRUE(StatusBecomes("Directory Removed"));
    EXPECT_EQ(Items(form_->dirlist), std::vector<std::string>{".."});

    // The list is data.bin, notes.txt, up.txt, so row 2 is the file just sent.
    form_->filelist->setCurrentRow(2);
    window_->dialogs.answers = {"moved.txt"};
    form_->renameButton->click();
    // The status carries the old name, the new name and the server's reply code.
    ASSERT_TRUE(StatusBecomes("RENAME : up.txt / moved.txt / 250"));
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(home_ + "/pub/moved.txt")));
    auto moved = form_->filelist->findItems(QStringLiteral("moved.txt"), Qt::MatchExactly);
    // Stops the test before first() is called on an empty result.
    ASSERT_EQ(moved.size(), 1);
    form_->filelist->setCurrentItem(moved.first());
    form_->DeleteClicked();
    ASSERT_TRUE(StatusBecomes("File Deleted"));
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(home_ + "/pub/moved.txt")));

    // A refused request shows the server's words in the status line (and the record box).
    form_->failureRecordBox->clear();
    window_->dialogs.answers = {"no such dir"};
    form_->rmDirButton->click();
    // The wording of the refusal is the server's own, so the test waits for the emptied record box
    // to fill instead of for a fixed text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->failureRecordBox->toPlainText().isEmpty(); }, 20000));
    EXPECT_TRUE(form_->failureRecordBox->toPlainText().endsWith(QStringLiteral("/550")));
    // The record is the status text followed by a slash and the reply code, here 550 for a refused
    // action.
    EXPECT_EQ(form_->noticeBox->toPlainText() + QStringLiteral("/550"), form_->failureRecordBox->toPlainText());

    // Item 0 is "..", which leads from pub back to the top.
    form_->DirlistDoubleClicked(form_->dirlist->item(0));
    ASSERT_TRUE(StatusBecomes("Retrieving Directory List"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "pub"}));
}

TEST_F(FtpWindowServerTest, LinkedTextFileIsFetchedInAsciiAfterLogon)
{
    // The address is opened before the logon, so the window has to remember the path and fetch it
    // once it is logged on.
    form_->OpenAddress("127.0.0.1", "pub/notes.txt");
    window_->dialogs.answers = {local_ + "/notes.txt"};
    LogOn();
    ASSERT_TRUE(StatusBecomes("File Saved"));
    std::optional<std::string> bytes = ReadFileBytes(local_ + "/notes.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "line one\nline two\n");
    EXPECT_EQ(form_->dirlist->count(), 0) << "the lists are not filled after a linked fetch";
    // Option 1 is the ASCII choice in the test above, so the linked fetch has not left ASCII set
    // in the window.
    EXPECT_TRUE(form_->transferTypeOptions[2]->isChecked());
}

// Names as a user meets them on a server that lists by MLSD and on one that offers only LIST.
class FtpWindowNamesTest : public FtpWindowServerTest, public ::testing::WithParamInterface<bool> {
protected:
    // Stands in for the base SetUp without calling it, because the home folder differs and the
    // server's arguments depend on the parameter.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = Utf8(dir_.path());
        home_ = root_ + "/home";
        local_ = root_ + "/local";
        for (const std::string& d : {home_ + "/archive", root_ + "/anon", local_}) {
            ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(d)));
        }
        for (const char* name : {"report.txt", "old report.txt", "archive/notes.txt"}) {
            // The content repeats the name, so a mix-up of files shows. That matters for "old
            // report.txt": cut at its last blank it would become "report.txt", which also exists.
            ASSERT_TRUE(WriteFileAtomic(home_ + "/" + name, std::string("content of ") + name));
        }
        // The target is relative and is resolved from the folder that holds the link, so it leads
        // to home/archive/notes.txt.
        ASSERT_EQ(symlink("archive/notes.txt", (home_ + "/notes").c_str()), 0);
        // True leaves MLSD on, false starts the server with LIST alone.
        server_ = std::make_unique<FtpTestServer>(home_, root_ + "/anon",
                                                  GetParam() ? std::vector<std::string>{} : std::vector<std::string>{"--no-mlsd"});
        ASSERT_TRUE(server_->Started());
        window_ = std::make_unique<RealFtpWindow>(root_);
        form_ = &window_->form;
    }

    void Select(const char* name)
    {
        // An exact match keeps "report.txt" from also finding "old report.txt".
        auto found = form_->filelist->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        form_->filelist->setCurrentItem(found.first());
    }
};

TEST_P(FtpWindowNamesTest, EachFileIsFetchedAndDeletedByItsOwnName)
{
    LogOn();
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "archive"}));
    // The link stands among the files under its own name, without its target.
    EXPECT_EQ(Items(form_->filelist), (std::vector<std::string>{"notes", "old report.txt", "report.txt"}));

    Select("old report.txt");
    window_->dialogs.answers = {local_ + "/old report.txt"};
    form_->getButton->click();
    ASSERT_TRUE(StatusBecomes("File Saved"));
    EXPECT_EQ(ReadFileBytes(local_ + "/old report.txt"), "content of old report.txt");
    ASSERT_TRUE(ControlIdle());

    Select("old report.txt");
    QTest::mouseClick(form_->deletePicture, Qt::LeftButton);
    ASSERT_TRUE(StatusBecomes("File Deleted"));
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(home_ + "/old report.txt")));
    // Deleting by a name cut at the blank would have hit this file instead.
    EXPECT_EQ(ReadFileBytes(home_ + "/report.txt"), "content of report.txt") << "the other file is untouched";
    EXPECT_EQ(Items(form_->filelist), (std::vector<std::string>{"notes", "report.txt"}));

    // The link goes, not the file it points to.
    Select("notes");
    QTest::mouseClick(form_->deletePicture, Qt::LeftButton);
    // Waits for the list to shrink to one item, because the status still reads "File Deleted" from
    // the delete before and would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->filelist->count() == 1; }, 20000));
    // Looks at the link itself, where a plain test for existence would follow it to its target.
    EXPECT_FALSE(QFileInfo(QString::fromUtf8(home_ + "/notes")).isSymLink());
    EXPECT_EQ(ReadFileBytes(home_ + "/archive/notes.txt"), "content of archive/notes.txt");
}

// Ends the test names in Mlsd or List instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(MlsdAndList, FtpWindowNamesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mlsd" : "List"; });

TEST_F(FtpWindowServerTest, AFailedGetIsShownAndNothingIsWritten)
{
    LogOn();
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    // Gone from the server since the list was made.
    ASSERT_TRUE(QFile::remove(QString::fromUtf8(home_ + "/readme.txt")));
    // The list was made before the file went, so row 0 still shows readme.txt and the get is sent
    // for it.
    form_->filelist->setCurrentRow(0);
    form_->failureRecordBox->clear();
    window_->dialogs.answers = {local_ + "/readme.txt"};
    form_->getButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->failureRecordBox->toPlainText().isEmpty(); }, 20000));
    EXPECT_TRUE(form_->failureRecordBox->toPlainText().endsWith(QStringLiteral("/550"))) << Utf8(form_->failureRecordBox->toPlainText());
    EXPECT_EQ(form_->noticeBox->toPlainText() + QStringLiteral("/550"), form_->failureRecordBox->toPlainText());
    // A failed get has to end the progress display and the busy pointer just as a finished one
    // does.
    EXPECT_FALSE(form_->transferProgressTimer->isActive());
    EXPECT_EQ(form_->transferProgressLabel->text(), QString());
    EXPECT_FALSE(form_->BusyPointer());
    // Not even an empty or partial file may stay behind.
    EXPECT_TRUE(QDir(QString::fromUtf8(local_)).isEmpty());
}

TEST_F(FtpWindowServerTest, CancelledRmDirPromptRemovesNothing)
{
    LogOn();
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    form_->DirlistDoubleClicked(form_->dirlist->item(1));  // into "pub"
    ASSERT_TRUE(StatusBecomes("Retrieving Directory List"));
    ASSERT_TRUE(Idle());
    window_->dialogs.answers.clear();  // the prompt is cancelled
    form_->rmDirButton->click();
    ASSERT_TRUE(ControlIdle());
    // That nothing happens cannot be waited for. The extra 300 ms give a command sent by mistake
    // time to reach the server and show on disk.
    QTest::qWait(300);
    EXPECT_TRUE(QDir(QString::fromUtf8(home_ + "/pub")).exists());
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(home_ + "/pub/notes.txt")));
    // Still the status of the step into pub, so the cancelled prompt wrote nothing over it.
    EXPECT_EQ(Utf8(form_->noticeBox->toPlainText()), "Retrieving Directory List");
    EXPECT_FALSE(form_->BusyPointer());
}

// Explicit FTPS, worked through the window: the server box names the host, the settings trust the
// test server's certificate (made for "localhost").
class FtpWindowTlsTest : public FtpWindowServerTest {
protected:
    // Swaps the plain server of the fixture for one that speaks TLS and has the window trust its
    // certificate. It must run before Type, which takes the port from the current server.
    void StartTls()
    {
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(root_ + "/tls")));
        server_ = std::make_unique<FtpTestServer>(home_, root_ + "/anon", std::vector<std::string>{"--tls", root_ + "/tls"});
        ASSERT_TRUE(server_->Started());
        ASSERT_TRUE(window_->settings.Write("Settings", kFtpCaFileKey, root_ + "/tls/cert.pem"));
    }

    // Types host:port and the named user's password and presses Logon; the name looks up to
    // loopback.
    void Type(const std::string& host)
    {
        form_->server_txt->setText(QString::fromUtf8(host + ":" + std::to_string(server_->Port())));
        form_->username_txt->setText(QString::fromUtf8(FtpTestServer::kUser));
        form_->password_txt->setText(QString::fromUtf8(FtpTestServer::kPassword));
        QTest::mouseClick(form_->logonPicture, Qt::LeftButton);
        // The window must look up the host alone, with the port cut off.
        ASSERT_EQ(window_->components.lookups.at(0)->lookups.back(), host);
        // The test answers the lookup itself, so a made-up name such as "wrong.example" also
        // reaches the local server while the window goes on checking the certificate against the
        // name typed.
        Q_EMIT window_->components.lookups.at(0)->AddressFound("127.0.0.1");
    }

    // Collects the texts of the yes/no prompts shown so far, oldest first. The record is not
    // cleared between logons, so the counts add up within a test.
    std::vector<std::string> Questions()
    {
        std::vector<std::string> asked;
        for (const auto& shown : window_->dialogs.shown) {
            if (shown.kind == "yesno") {
                asked.push_back(shown.text);
            }
        }
        return asked;
    }
};

TEST_F(FtpWindowTlsTest, ListsGetsAndSendsOverTls)
{
    StartTls();
    Type("localhost");
    ASSERT_TRUE(StatusBecomes("Logged In!")) << Utf8(form_->failureRecordBox->toPlainText());
    // With encryption in place there is nothing to ask about the password.
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "pub"}));
    EXPECT_EQ(Items(form_->filelist), std::vector<std::string>{"readme.txt"});

    form_->filelist->setCurrentRow(0);
    window_->dialogs.answers = {local_ + "/readme.txt"};
    form_->getButton->click();
    ASSERT_TRUE(StatusBecomes("File Saved"));
    EXPECT_EQ(ReadFileBytes(local_ + "/readme.txt"), "hello\n");
    ASSERT_TRUE(ControlIdle());

    // Contains a CR LF pair, which must arrive unchanged because the transfer type is left at
    // binary.
    ASSERT_TRUE(WriteFileAtomic(local_ + "/up.bin", std::string("\x01\x02\r\n", 4)));
    window_->dialogs.answers = {"up.bin", local_ + "/up.bin"};
    form_->sendButton->click();
    ASSERT_TRUE(StatusBecomes("File Sent"));
    EXPECT_EQ(ReadFileBytes(home_ + "/up.bin"), std::string("\x01\x02\r\n", 4));
    EXPECT_EQ(Items(form_->filelist), (std::vector<std::string>{"readme.txt", "up.bin"}));
}

// The status line says why a certificate was refused: which name it is for, or that its issuer is
// not trusted.
TEST_F(FtpWindowTlsTest, ARefusedCertificateSaysWhyAndNothingIsAsked)
{
    struct Case {
        const char* host;
        bool trusted;
        const char* status;
    };
    // Each row breaks one condition and keeps the other: first a trusted issuer with the wrong
    // name, then the right name with an issuer that is not trusted.
    const Case cases[] = {
        {"wrong.example", true, "The server's certificate is not for wrong.example: it is for localhost."},
        {"localhost", false, "The server's certificate is not from a trusted issuer (self-signed certificate)."},
    };
    StartTls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // Leaves only this round's lookup for Type to find.
        window_->components.lookups.at(0)->lookups.clear();
        // Writing "0" in place of the certificate's path takes the trust away again.
        ASSERT_TRUE(window_->settings.Write("Settings", kFtpCaFileKey, c.trusted ? root_ + "/tls/cert.pem" : "0"));
        // Emptied so that the status of the round before cannot pass for this one.
        form_->noticeBox->clear();
        Type(c.host);
        ASSERT_TRUE(StatusBecomes(c.status)) << Utf8(form_->noticeBox->toPlainText());
        EXPECT_TRUE(form_->failureRecordBox->toPlainText().endsWith(QStringLiteral("/11005")));
        EXPECT_TRUE(Questions().empty());
        EXPECT_EQ(form_->dirlist->count(), 0);
        // The logon must stop at the certificate, before any password has gone out.
        EXPECT_EQ(server_->Passwords(), 0);
    }
}

TEST_F(FtpWindowTlsTest, WithoutEncryptionThePasswordWaitsForTheUsersYes)
{
    // The plain server of the fixture offers no TLS.
    const std::string question = "This server does not offer encryption. Send your password unencrypted?";
    window_->dialogs.answers = {"No"};
    // StartTls has not been called, so this reaches the plain server.
    Type("localhost");
    ASSERT_TRUE(StatusBecomes("This server does not offer encryption."));
    EXPECT_EQ(Questions(), std::vector<std::string>{question});
    // After a No the password must not have left the window at all.
    EXPECT_EQ(server_->Passwords(), 0);
    EXPECT_EQ(form_->dirlist->count(), 0);
    EXPECT_FALSE(form_->BusyPointer());

    window_->dialogs.answers = {"Yes"};
    Type("localhost");
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    // The same question appears a second time, so the earlier No is not remembered as the answer.
    EXPECT_EQ(Questions(), (std::vector<std::string>{question, question}));
    // One PASS command in all, from the logon that was agreed to.
    EXPECT_EQ(server_->Passwords(), 1);
    EXPECT_EQ(Items(form_->filelist), std::vector<std::string>{"readme.txt"});

    // Anonymous users are not asked.
    QTest::mouseClick(form_->logoffPicture, Qt::LeftButton);
    // The logoff has to finish before the next logon begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->BusyPointer(); }, 20000));
    // The steps of Type are written out here because Type would enter the named user and the
    // password.
    form_->server_txt->setText(QString::fromUtf8("localhost:" + std::to_string(server_->Port())));
    form_->username_txt->setText(QStringLiteral("anonymous"));
    QTest::mouseClick(form_->logonPicture, Qt::LeftButton);
    Q_EMIT window_->components.lookups.at(0)->AddressFound("127.0.0.1");
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    // Still the two questions from before, so the anonymous logon added none.
    EXPECT_EQ(Questions().size(), 2u);
}

}  // namespace
}  // namespace tess
