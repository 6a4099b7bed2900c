// File names from the user or from a server listing reach the FTP server as one name each, under
// exactly that name, and a name that would smuggle a second command in is refused before anything
// is sent. Against the real control and the loopback pyftpdlib server.
#include "components/curl_ftp_control.h"
#include "ftp/ftp_window.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/ftp/ftp_test_server.h"
#include "tests/ftp/real_ftp_window.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace tess {
namespace {

// Drives FTP requests with awkward names, then compares the folders on disk with exact expected
// sets, so a split, decoded or shortened name shows up as a wrong entry. The fixture owns the
// folders, the server and a logged-on control. Its two tests set the control's fields, start a
// request and wait for a signal in the event loop. The last test builds its own server and goes
// through the window's list and button instead. Folders and local files carry shell text that
// would create a file called canary if a shell ran it.
constexpr int kWaitMs = 20000;

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// The names in a local folder.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    // Hidden and System bring in dot files and entries such as broken links, so a stray file of
    // that kind still breaks an exact comparison.
    const QStringList entries =
        QDir(QString::fromUtf8(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        names.insert(Utf8(e));
    }
    return names;
}

// Each test gets fresh folders and a control already logged on, and TearDown repeats the canary
// check after each of them.
class FtpNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = Utf8(dir_.path());
        home_ = root_ + "/home";
        // The local side in a folder whose name a shell would act on.
        local_ = root_ + "/local $(touch canary);`touch canary`&& touch canary";
        for (const std::string& d : {home_, root_ + "/anon", local_}) {
            ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(d)));
        }
        ASSERT_TRUE(WriteFileAtomic(home_ + "/keep.txt", "keep\n"));
        previousFolder_ = QDir::currentPath();
        // A relative "touch canary" would land in the current folder, so that is moved to a known
        // place where TearDown can look.
        QDir::setCurrent(QString::fromUtf8(root_));
        server_ = std::make_unique<FtpTestServer>(home_, root_ + "/anon");
        ASSERT_TRUE(server_->Started());
        ftp_.HostAddress = server_->Address();
        ftp_.FtpUser = FtpTestServer::kUser;
        ftp_.FtpPassword = FtpTestServer::kPassword;
        ftp_.PlainPasswordAgreed = true;  // the loopback server offers no TLS
        // The spy has to exist before Logon, or an early signal would go uncounted.
        QSignalSpy on(&ftp_, &FtpControl::LoggedOn);
        ftp_.Logon();
        ASSERT_TRUE(on.wait(kWaitMs));
    }

    void TearDown() override
    {
        // Nothing along the way ran a shell.
        EXPECT_FALSE(QFile::exists(QString::fromUtf8(root_ + "/canary")));
        EXPECT_FALSE(QFile::exists(QString::fromUtf8(home_ + "/canary")));
        // A relative path, so this check must come before the current folder is restored.
        EXPECT_FALSE(QFile::exists(QStringLiteral("canary")));
        QDir::setCurrent(previousFolder_);
    }

    // Runs one request and gives the code of its failure, or 0 when signal came instead.
    template <typename Signal>
    int Run(void (FtpControl::*request)(), Signal done)
    {
        // Both spies are in place before the request starts, so an outcome signalled during the
        // call itself is counted too.
        QSignalSpy ok(&ftp_, done);
        QSignalSpy failed(&ftp_, &FtpControl::RequestFailed);
        (ftp_.*request)();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return an int.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ok.count() + failed.count() > 0; }, kWaitMs));
        if (!failed.isEmpty()) {
            return failed.takeFirst().at(1).toInt();
        }
        // Neither signal within the time limit gives -1, which can't be mistaken for success.
        return ok.isEmpty() ? -1 : 0;
    }

    // Members are destroyed in reverse order: the control goes first, then the server, and the
    // temporary folder last, once nothing uses it.
    QTemporaryDir dir_;
    QString previousFolder_;
    std::string root_, home_, local_;
    std::unique_ptr<FtpTestServer> server_;
    CurlFtpControl ftp_;
};

TEST_F(FtpNamesTest, ShellAndUrlCharactersTravelAsOneExactName)
{
    const std::string names[] = {
        "a;touch x;$(id)`b`",
        "sp ace & 'single' \"double\" | pipe > out",
        "*",
        "-rf",
        "%41%2F..%2Fkeep.txt",  // percent signs are part of the name, not an escape
        "q?x=1#frag",
        "back\\slash",
        "~user",
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
    };
    int n = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string content = "payload " + std::to_string(++n) + " for " + name + "\n";
        // The local name differs from the remote one, for example "up 1;$(touch canary)" against
        // "a;touch x;$(id)`b`", so a remote name taken from the local path would be noticed.
        const std::string upload = local_ + "/up " + std::to_string(n) + ";$(touch canary)";
        ASSERT_TRUE(WriteFileAtomic(upload, content));

        ftp_.RemoteFile = name;
        ftp_.LocalFile = upload;
        ASSERT_EQ(Run(&FtpControl::SendFile, &FtpControl::FileSent), 0);
        EXPECT_EQ(Names(home_), (std::set<std::string>{"keep.txt", name}));
        EXPECT_EQ(ReadFileBytes(home_ + "/" + name).value_or("<none>"), content);
        // The blank before and the line end after pin the whole name: "-rf" can't match as part of
        // a longer entry. No listing is requested here, so it must already be up to date when
        // FileSent arrives.
        EXPECT_NE(ftp_.DirectoryListing().find(" " + name + "\r\n"), std::string::npos) << ftp_.DirectoryListing();
        // Decoded, "%41%2F..%2Fkeep.txt" would be "A/../keep.txt" and the upload would overwrite
        // this file.
        EXPECT_EQ(ReadFileBytes(home_ + "/keep.txt").value_or("<none>"), "keep\n");

        // Fetched back under the same name into exactly the chosen local path.
        const std::string download = local_ + "/" + name + " got";
        ftp_.LocalFile = download;
        ASSERT_EQ(Run(&FtpControl::GetFile, &FtpControl::FileReceived), 0);
        EXPECT_EQ(ReadFileBytes(download).value_or("<none>"), content);
        std::set<std::string> local{Names(local_)};
        // Cutting off the folder and its slash leaves the bare upload name, such as "up 1;$(touch
        // canary)".
        EXPECT_EQ(local, (std::set<std::string>{upload.substr(local_.size() + 1), name + " got"}));

        // Renamed and deleted as one name each.
        ftp_.RenameFrom = name;
        ftp_.RenameTo = name + ".old";
        ASSERT_EQ(Run(&FtpControl::RenameFile, &FtpControl::FileRenamed), 0);
        EXPECT_EQ(Names(home_), (std::set<std::string>{"keep.txt", name + ".old"}));
        ftp_.DeleteName = name + ".old";
        ASSERT_EQ(Run(&FtpControl::DeleteFile, &FtpControl::FileDeleted), 0);
        // With "*", a delete that treated the name as a pattern would take keep.txt as well.
        EXPECT_EQ(Names(home_), (std::set<std::string>{"keep.txt"}));

        // The local folder must be empty again, since the next pass expects exactly its own two
        // files there.
        QFile::remove(QString::fromUtf8(upload));
        QFile::remove(QString::fromUtf8(download));
    }
}

TEST_F(FtpNamesTest, NamesWithLineBreaksAreRefusedBeforeAnythingIsSent)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(home_ + "/sub")));
    // The file to send really exists, so a failed SendFile can't be put down to a missing local
    // file.
    const std::string upload = local_ + "/up.txt";
    ASSERT_TRUE(WriteFileAtomic(upload, "up\n"));
    // The last entry gives its length, 1 + 1 + 13 = 15 bytes, because a plain literal would end at
    // the zero byte and leave just "x".
    const std::string injected[] = {
        "x\r\nDELE keep.txt",
        "x\nDELE keep.txt",
        "x\rDELE keep.txt",
        std::string("x\0DELE keep.txt", 15),
    };
    for (const std::string& bad : injected) {
        SCOPED_TRACE(testing::PrintToString(bad));
        // One row per name field to be tried. The lambdas hold references and run only when the
        // row's turn comes, so each request sees its own values; RenameFile appears twice, with
        // the bad name on either side.
        struct Request {
            const char* what;
            void (FtpControl::*call)();
            std::function<void()> fill;
        } requests[] = {
            {"SendFile", &FtpControl::SendFile, [&] { ftp_.RemoteFile = bad; ftp_.LocalFile = upload; }},
            {"GetFile", &FtpControl::GetFile, [&] { ftp_.RemoteFile = bad; ftp_.LocalFile = local_ + "/down"; }},
            {"DeleteFile", &FtpControl::DeleteFile, [&] { ftp_.DeleteName = bad; }},
            {"RenameFrom", &FtpControl::RenameFile, [&] { ftp_.RenameFrom = bad; ftp_.RenameTo = "y"; }},
            {"RenameTo", &FtpControl::RenameFile, [&] { ftp_.RenameFrom = "keep.txt"; ftp_.RenameTo = bad; }},
            {"ChangeDir", &FtpControl::ChangeDir, [&] { ftp_.RemoteDir = bad; }},
            {"RemoveDir", &FtpControl::RemoveDir, [&] { ftp_.RemoteDir = "sub" + bad; }},
        };
        for (const Request& r : requests) {
            SCOPED_TRACE(r.what);
            r.fill();
            QSignalSpy failed(&ftp_, &FtpControl::RequestFailed);
            (ftp_.*r.call)();
            // wait() counts only signals that arrive while it runs, so the refusal has to come
            // through the event loop and not from inside the call.
            ASSERT_TRUE(failed.wait(kWaitMs));
            // 501 is FTP's code for a syntax error in the arguments.
            EXPECT_EQ(failed.at(0).at(1).toInt(), 501);
            // Checked after every request: a smuggled DELE, or a rename to the part before the
            // line break, would make keep.txt vanish.
            EXPECT_EQ(Names(home_), (std::set<std::string>{"keep.txt", "sub"}));
            // A refused GetFile must not leave even an empty "down" behind.
            EXPECT_EQ(Names(local_), (std::set<std::string>{"up.txt"}));
            EXPECT_EQ(ftp_.CurrentDir(), "/");
        }
    }
}

TEST(FtpWindowNames, ListedNamesAreFetchedWholeToTheChosenPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = Utf8(dir.path());
    const std::string home = root + "/home";
    const std::string local = root + "/saved $(touch canary)";
    for (const std::string& d : {home, root + "/anon", local}) {
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(d)));
    }
    // Names a shell would act on.
    const std::string names[] = {"a;touch${IFS}canary;$(id)`b`", "q'\"*?|&&>canary", "-rf"};
    for (const std::string& name : names) {
        ASSERT_TRUE(WriteFileAtomic(home + "/" + name, "content of " + name));
    }
    FtpTestServer server(home, root + "/anon");
    ASSERT_TRUE(server.Started());
    RealFtpWindow window(root);
    FtpWindow& form = window.form;
    FakeDialogs& dialogs = window.dialogs;
    // Runs the event loop until the notice box holds exactly this text; false on time-out.
    const auto status = [&](const std::string& text) {
        return QTest::qWaitFor([&] { return Utf8(form.noticeBox->toPlainText()) == text; }, kWaitMs);
    };

    window.LogOn(server.Address(), FtpTestServer::kUser, FtpTestServer::kPassword);
    ASSERT_TRUE(status("Logged In!"));
    std::set<std::string> listed;
    for (int i = 0; i < form.filelist->count(); ++i) {
        listed.insert(Utf8(form.filelist->item(i)->text()));
    }
    // Compared as sets, since the order of the rows doesn't matter; a name cut at a blank or quote
    // would differ.
    EXPECT_EQ(listed, std::set<std::string>(std::begin(names), std::end(names)));

    for (int i = 0; i < form.filelist->count(); ++i) {
        const std::string name = Utf8(form.filelist->item(i)->text());
        SCOPED_TRACE(name);
        const std::string target = local + "/" + name + ";`touch canary`";
        // The path the fake dialog hands back when the click asks where to save.
        dialogs.answers = {target};
        form.filelist->setCurrentRow(i);
        // Without clearing, "File Saved" from the previous row would satisfy the wait below at
        // once.
        form.noticeBox->clear();
        form.getButton->click();
        ASSERT_TRUE(status("File Saved"));
        EXPECT_EQ(ReadFileBytes(target).value_or("<none>"), "content of " + name);
        // The notice can appear while the control is still finishing, so the next click waits
        // until it is idle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !static_cast<CurlFtpControl*>(form.ftpControl)->Busy(); }, kWaitMs));
    }
    std::set<std::string> saved;
    for (const std::string& name : names) {
        // For example, "-rf" is saved as "-rf;`touch canary`".
        saved.insert(name + ";`touch canary`");
    }
    EXPECT_EQ(Names(local), saved);
    EXPECT_EQ(Names(home), std::set<std::string>(std::begin(names), std::end(names)));
    // This test has no fixture, so it looks for the canary itself.
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(root + "/canary")));
}

}  // namespace
}  // namespace tess
