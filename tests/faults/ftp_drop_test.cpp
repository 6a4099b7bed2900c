// An FTP server that dies in the middle of a transfer (tests/servers/ftp_server.py --drop-after):
// a fetch leaves no partial file under the chosen name, an upload is not reported as sent, both
// are reported as failures, and the control works again afterwards.
#include "components/curl_ftp_control.h"
#include "ftp/ftp_window.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/ftp/ftp_test_server.h"
#include "tests/ftp/real_ftp_window.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <random>

namespace tess {
namespace {

constexpr std::size_t kCut = 256 * 1024;
constexpr std::size_t kFileSize = 4 * 1024 * 1024;

std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

// The control's answers, in order, as "Event detail".
class Answers {
public:
    explicit Answers(FtpControl& c)
    {
        QObject::connect(&c, &FtpControl::LoggedOn, [this] { events_.push_back("LoggedOn"); });
        QObject::connect(&c, &FtpControl::FileReceived,
                         [this](const std::string&, const std::string&) { events_.push_back("FileReceived"); });
        QObject::connect(&c, &FtpControl::FileSent,
                         [this](const std::string&, const std::string&) { events_.push_back("FileSent"); });
        QObject::connect(&c, &FtpControl::InfoReply, [this](const std::string& q, const std::string&, int) {
            events_.push_back("InfoReply " + q);
        });
        QObject::connect(&c, &FtpControl::RequestFailed, [this](const std::string& text, int code) {
            events_.push_back("RequestFailed " + std::to_string(code) + " " + text);
        });
    }

    // The next answer, "" when none comes within 30 s.
    std::string Next()
    {
        if (!QTest::qWaitFor([this] { return read_ < events_.size(); }, 30000))
            return {};
        return events_[read_++];
    }

private:
    std::vector<std::string> events_;
    std::size_t read_ = 0;
};

class FtpDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const std::string root = dir_.path().toStdString();
        home_ = root + "/home";
        local_ = root + "/local";
        for (const std::string& d : {home_, local_, root + "/anon"})
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(d)));
        server_ = std::make_unique<FtpTestServer>(home_, root + "/anon",
                                                  std::vector<std::string>{"--drop-after", std::to_string(kCut)});
        ASSERT_TRUE(server_->Started());
        ftp_.HostAddress = server_->Address();
        ftp_.FtpUser = FtpTestServer::kUser;
        ftp_.FtpPassword = FtpTestServer::kPassword;
        ftp_.PlainPasswordAgreed = true;  // the loopback server offers no TLS
        ftp_.Logon();
        ASSERT_EQ(answers_.Next(), "LoggedOn");
    }

    std::vector<std::string> LocalNames() const
    {
        std::vector<std::string> names;
        for (const QString& n : QDir(QString::fromStdString(local_)).entryList(QDir::Files | QDir::Hidden))
            names.push_back(n.toStdString());
        return names;
    }

    // After a cut the control logs on again by itself for the next request.
    void ExpectWorkingAgain()
    {
        ftp_.QuerySystem();
        EXPECT_EQ(answers_.Next(), "InfoReply SYSTEM");
    }

    QTemporaryDir dir_;
    std::string home_;
    std::string local_;
    std::unique_ptr<FtpTestServer> server_;
    CurlFtpControl ftp_;
    Answers answers_{ftp_};
};

TEST_F(FtpDropTest, FetchCutMidwayLeavesNoFileAndIsReported)
{
    // A file already under the chosen name, and none: neither may end up holding part of the fetch.
    const struct {
        const char* name;
        const char* before;  // nullptr: no file there before
    } cases[] = {{"fresh.bin", nullptr}, {"kept.bin", "the old content\n"}};
    ASSERT_TRUE(WriteFileAtomic(home_ + "/big.bin", RandomBytes(kFileSize, 11)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string local = local_ + "/" + c.name;
        if (c.before) {
            ASSERT_TRUE(WriteFileAtomic(local, c.before));
        }
        ftp_.RemoteFile = "big.bin";
        ftp_.LocalFile = local;
        ftp_.TransferType = FtpControl::Binary;
        ftp_.SetBytesTransferred(0);
        ftp_.GetFile();
        const std::string answer = answers_.Next();
        std::cout << answer << std::endl;
        EXPECT_EQ(answer.rfind("RequestFailed ", 0), 0u) << answer;
        EXPECT_GT(ftp_.BytesTransferred(), 0) << "the transfer had begun";
        EXPECT_LT(ftp_.BytesTransferred(), static_cast<long>(kFileSize));
        if (c.before)
            EXPECT_EQ(ReadFileBytes(local).value_or("(gone)"), c.before);
        else
            EXPECT_FALSE(QFile::exists(QString::fromStdString(local)));
        // Nor a temporary file beside it.
        EXPECT_EQ(LocalNames().size(), c.before ? 1u : 0u);
        ExpectWorkingAgain();
    }
}

TEST_F(FtpDropTest, UploadCutMidwayIsReportedAsFailed)
{
    const std::string local = local_ + "/up.bin";
    ASSERT_TRUE(WriteFileAtomic(local, RandomBytes(kFileSize, 12)));
    ftp_.RemoteFile = "up.bin";
    ftp_.LocalFile = local;
    ftp_.TransferType = FtpControl::Binary;
    ftp_.SetBytesTransferred(0);
    ftp_.SendFile();
    const std::string answer = answers_.Next();
    EXPECT_EQ(answer.rfind("RequestFailed ", 0), 0u) << answer;
    // The server got only the beginning.
    EXPECT_LT(QFileInfo(QString::fromStdString(home_ + "/up.bin")).size(), static_cast<qint64>(kFileSize));
    ExpectWorkingAgain();
}

// The same cuts seen from the FTP window: the failure box tells the user, the status never says
// the file was saved or sent, and no file appears under the name the user chose.
TEST(FtpWindowDropTest, WindowReportsCutTransfersAndSavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string home = root + "/home";
    const std::string local = root + "/local";
    for (const std::string& d : {home, local, root + "/anon"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(d)));
    ASSERT_TRUE(WriteFileAtomic(home + "/big.bin", RandomBytes(kFileSize, 13)));
    FtpTestServer server(home, root + "/anon", {"--drop-after", std::to_string(kCut)});
    ASSERT_TRUE(server.Started());
    RealFtpWindow window(root);
    FtpWindow& form = window.form;
    FakeDialogs& dialogs = window.dialogs;

    window.LogOn(server.Address(), FtpTestServer::kUser, FtpTestServer::kPassword);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.noticeBox->toPlainText() == QStringLiteral("Logged In!"); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.filelist->count() == 1; }, 20000));

    const struct {
        const char* what;
        QPushButton* button;
        std::vector<std::string> answers;  // what the user picks in the dialogs
        const char* neverSaid;
    } cases[] = {
        {"fetch", form.getButton, {local + "/big.bin"}, "File Saved"},
        {"send", form.sendButton, {"up.bin", local + "/up.bin"}, "File Sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "send") {
            ASSERT_TRUE(WriteFileAtomic(local + "/up.bin", RandomBytes(kFileSize, 14)));
        }
        auto* control = static_cast<CurlFtpControl*>(form.ftpControl);
        ASSERT_TRUE(QTest::qWaitFor([control] { return !control->Busy(); }, 20000));
        form.failureRecordBox->clear();
        form.noticeBox->clear();
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        form.filelist->setCurrentRow(0);
        c.button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.failureRecordBox->toPlainText().isEmpty(); }, 30000))
            << "no failure was shown";
        std::cout << c.what << " cut: the window shows \"" << form.failureRecordBox->toPlainText().toStdString() << "\""
                  << std::endl;
        EXPECT_NE(form.noticeBox->toPlainText().toStdString(), c.neverSaid);
        EXPECT_FALSE(form.BusyPointer());
    }
    // Only the file the user sent from is there; the fetch left nothing.
    EXPECT_EQ(QDir(QString::fromStdString(local)).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("up.bin")});
}

}  // namespace
}  // namespace tess
