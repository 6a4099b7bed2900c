// The FTP window on the real FTP control against the loopback server: what the user sees in the
// two lists and on disk after each command.
#include "components/curl_ftp_control.h"
#include "ftp/ftpform.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/ftp/ftp_test_server.h"
#include "tests/ftp/real_ftp_window.h"
#include "tests/ftp/stub_suite.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace tess {
namespace {

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

std::vector<std::string> Items(QListWidget* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) {
        items.push_back(Utf8(list->item(i)->text()));
    }
    return items;
}

class FtpFormServerTest : public ::testing::Test {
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
        ASSERT_TRUE(WriteFileAtomic(home_ + "/pub/data.bin", std::string("\x00\r\n\xff\x10", 5)));
        server_ = std::make_unique<FtpTestServer>(home_, root_ + "/anon");
        ASSERT_TRUE(server_->Started());
        window_ = std::make_unique<RealFtpWindow>(root_);
        form_ = &window_->form;
    }

    void LogOn() { window_->LogOn(server_->Address(), FtpTestServer::kUser, FtpTestServer::kPassword); }

    // Waits until text3 reads text (the answer of the event that ends a command).
    bool StatusBecomes(const std::string& text)
    {
        return QTest::qWaitFor([&] { return Utf8(form_->text3->toPlainText()) == text; }, 20000);
    }

    bool Idle()
    {
        return QTest::qWaitFor([&] { return !form_->BusyPointer(); }, 20000);
    }

    // The window asks for a listing after each fetch and answers nothing to it; a user's next
    // command comes later than a test's.
    bool ControlIdle()
    {
        auto* ftp = static_cast<CurlFtpControl*>(form_->Ftp1);
        return QTest::qWaitFor([ftp] { return !ftp->Busy(); }, 20000);
    }

    QTemporaryDir dir_;
    std::string root_, home_, local_;
    std::unique_ptr<FtpTestServer> server_;
    std::unique_ptr<RealFtpWindow> window_;
    ftpform* form_ = nullptr;
};

TEST_F(FtpFormServerTest, BrowsesFetchesSendsAndEditsTheServer)
{
    LogOn();
    ASSERT_TRUE(StatusBecomes("Logged In!"));
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "pub"}));
    EXPECT_EQ(Items(form_->filelist), std::vector<std::string>{"readme.txt"});

    form_->DirlistDoubleClicked(form_->dirlist->item(1));
    ASSERT_TRUE(StatusBecomes("Retrieving Directory List"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Items(form_->dirlist), std::vector<std::string>{".."});
    EXPECT_EQ(Items(form_->filelist), (std::vector<std::string>{"data.bin", "notes.txt"}));

    // Get in binary (the window's default).
    window_->dialogs.answers = {local_ + "/data.bin"};
    form_->filelist->setCurrentRow(0);
    form_->Command7->click();
    ASSERT_TRUE(StatusBecomes("File Saved"));
    EXPECT_EQ(ReadFileBytes(local_ + "/data.bin"), std::string("\x00\r\n\xff\x10", 5));
    ASSERT_TRUE(ControlIdle());

    // Send in ASCII, then make, remove, rename and delete.
    ASSERT_TRUE(WriteFileAtomic(local_ + "/up.txt", "a\nb\n"));
    form_->Option1[1]->click();
    window_->dialogs.answers = {"up.txt", local_ + "/up.txt"};
    form_->Command8->click();
    ASSERT_TRUE(StatusBecomes("File Sent"));
    EXPECT_EQ(ReadFileBytes(home_ + "/pub/up.txt"), "a\nb\n");
    EXPECT_EQ(Items(form_->filelist), (std::vector<std::string>{"data.bin", "notes.txt", "up.txt"}));

    window_->dialogs.answers = {"made"};
    form_->Command6->click();
    ASSERT_TRUE(StatusBecomes("Directory Added"));
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "made"}));
    window_->dialogs.answers = {"made"};
    form_->Command11->click();
    ASSERT_TRUE(StatusBecomes("Directory Removed"));
    EXPECT_EQ(Items(form_->dirlist), std::vector<std::string>{".."});

    form_->filelist->setCurrentRow(2);
    window_->dialogs.answers = {"moved.txt"};
    form_->Command10->click();
    ASSERT_TRUE(StatusBecomes("RENAME : up.txt / moved.txt / 250"));
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(home_ + "/pub/moved.txt")));
    auto moved = form_->filelist->findItems(QStringLiteral("moved.txt"), Qt::MatchExactly);
    ASSERT_EQ(moved.size(), 1);
    form_->filelist->setCurrentItem(moved.first());
    form_->DeleteClicked();
    ASSERT_TRUE(StatusBecomes("File Deleted"));
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(home_ + "/pub/moved.txt")));

    // A refused request reaches the failure box and leaves the status alone.
    window_->dialogs.answers = {"no such dir"};
    form_->Command11->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->Text4->toPlainText().isEmpty(); }, 20000));
    EXPECT_TRUE(form_->Text4->toPlainText().endsWith(QStringLiteral("/550")));
    EXPECT_EQ(Utf8(form_->text3->toPlainText()), "File Deleted");

    form_->DirlistDoubleClicked(form_->dirlist->item(0));
    ASSERT_TRUE(StatusBecomes("Retrieving Directory List"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Items(form_->dirlist), (std::vector<std::string>{"..", "pub"}));
}

TEST_F(FtpFormServerTest, LinkedTextFileIsFetchedInAsciiAfterLogon)
{
    form_->OpenAddress("127.0.0.1", "pub/notes.txt");
    window_->dialogs.answers = {local_ + "/notes.txt"};
    LogOn();
    ASSERT_TRUE(StatusBecomes("File Saved"));
    std::optional<std::string> bytes = ReadFileBytes(local_ + "/notes.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "line one\nline two\n");
    EXPECT_EQ(form_->dirlist->count(), 0) << "the lists are not filled after a linked fetch";
    EXPECT_TRUE(form_->Option1[2]->isChecked());
}

}  // namespace
}  // namespace tess
