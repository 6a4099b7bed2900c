// The FTP window on a real display, logged on to the loopback FTP server with the real control:
// the server's folders and files in its lists, drawn on the window's blue, and the window after a
// failed fetch; and logged on by SFTP to OpenSSH's server. TESS_SHOT_DIR, when set, keeps the
// pictures as ftp.png, ftp-failure.png and ftp-sftp.png.
#include "platform/textfile.h"
#include "tests/ftp/ftp_test_server.h"
#include "tests/ftp/real_ftp_window.h"
#include "tests/servers/sshd_server.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tess {
namespace {

// Rows come back in the order they are shown, so comparing the result with a list checks the sort
// order as well as the names. An empty list gives an empty result.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items.append(list->item(i)->text());
    }
    return items;
}

// Pixels inside the box's viewport that differ from its background: its text.
int InkIn(const QImage& shot, const QWidget* window, const QAbstractScrollArea* list)
{
    // The picture is of the whole window, so the viewport's corner is mapped into window
    // coordinates first. Widget and picture coordinates agree only at a device pixel ratio of 1.
    const QRect box(list->viewport()->mapTo(window, QPoint(0, 0)), list->viewport()->size());
    // This spot must be free of text, or the count turns round and measures the background. For a
    // viewport of 100 by 50 at (10, 20), bottomRight() is (109, 69) and the sample is taken at
    // (106, 66).
    const QColor background = shot.pixelColor(box.bottomRight() - QPoint(3, 3));
    int ink = 0;
    // QRect's bottom() and right() are the last row and column inside the box, hence <=. The
    // second bound keeps pixelColor() within the picture when the box reaches past its edge.
    for (int y = box.top(); y <= box.bottom() && y < shot.height(); ++y) {
        for (int x = box.left(); x <= box.right() && x < shot.width(); ++x) {
            // Any difference in colour counts, so the softened edges of letters and a selected
            // row's highlight add to the sum too.
            ink += shot.pixelColor(x, y) != background ? 1 : 0;
        }
    }
    return ink;
}

TEST(FtpWindowShot, ListsTheServerFolderAfterLogOn)
{
    // Declared before the server and the window, so it is destroyed after them and the folders
    // outlast both.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string home = root + "/home";
    // mkpath() makes missing parents, so home itself comes into being with home/pub. The anon
    // folder lies beside home, not in it, and so has no place in the expected listing.
    for (const std::string& d : {home + "/pub", home + "/incoming", root + "/anon"}) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(d)));
    }
    for (const char* name : {"readme.txt", "release-notes.txt", "tessarine-suite.tar.gz"}) {
        ASSERT_TRUE(WriteFileAtomic(home + "/" + name, std::string("some bytes\n")));
    }
    FtpTestServer server(home, root + "/anon");
    ASSERT_TRUE(server.Started());

    RealFtpWindow window(root);
    FtpWindow& form = window.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    window.LogOn(server.Address(), FtpTestServer::kUser, FtpTestServer::kPassword);
    // qWaitFor() runs the event loop while it waits, for at most 20 seconds. On a timeout the
    // message shows what the notice said instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.noticeBox->toPlainText() == QStringLiteral("Logged In!"); }, 20000))
        << form.noticeBox->toPlainText().toStdString();
    // The lists below are read once, without a retry, so the window must have finished its work by
    // then; the log-on notice alone is not taken as proof of that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.BusyPointer(); }, 20000));
    // The folders were made as pub, then incoming; the expected order is by name, with the parent
    // entry first.
    EXPECT_EQ(Items(form.dirlist), (QStringList{QStringLiteral(".."), QStringLiteral("incoming"), QStringLiteral("pub")}));
    EXPECT_EQ(Items(form.filelist), (QStringList{QStringLiteral("readme.txt"), QStringLiteral("release-notes.txt"),
                                                 QStringLiteral("tessarine-suite.tar.gz")}));
    QTest::qWait(200);

    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // An empty value counts as unset; otherwise the picture's path would become /ftp.png. The
    // folder must already exist, since save() does not create it.
    if (const char* folder = std::getenv("TESS_SHOT_DIR"); folder != nullptr && *folder != '\0') {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/ftp.png"), "PNG"));
    }
    // The window's blue around the controls, and the names drawn in both lists.
    EXPECT_EQ(shot.pixelColor(2, shot.height() - 3), QColor(0, 0, 192));
    // A blank list counts 0. The limits are low floors, not measurements: the folder names have 13
    // characters in all, the file names 49, hence 40 here and 120 below.
    EXPECT_GT(InkIn(shot, &form, form.dirlist), 40);
    EXPECT_GT(InkIn(shot, &form, form.filelist), 120);
}

TEST(FtpWindowShot, ListsAnSftpServerAfterTheHostKeyIsTrusted)
{
    // Without an agent's socket, no key held by the developer's SSH agent can take part in the
    // log-on. The variable stays unset for the rest of the process.
    qunsetenv("SSH_AUTH_SOCK");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    SshdServer server;
    ASSERT_TRUE(server.Running());
    for (const char* folder : {"public_html", "backups"}) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(server.Home() + "/" + folder)));
        server.GiveToUser(server.Home() + "/" + folder);
    }
    for (const char* name : {"notes from the meeting.txt", "photo.jpg", "site.tar.gz"}) {
        ASSERT_TRUE(WriteFileAtomic(server.Home() + "/" + name, std::string("some bytes\n")));
        server.GiveToUser(server.Home() + "/" + name);
    }

    RealFtpWindow window(root);
    FtpWindow& form = window.form;
    // Set before the log-on, and inside the fresh temporary folder, so no host key remembered from
    // an earlier run can make the trust question unnecessary.
    form.ftpControl->SshFolder = root + "/ssh";
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.server_txt->setText(QString::fromStdString("sftp://127.0.0.1:" + std::to_string(server.Port())));
    form.username_txt->setText(QString::fromUtf8(SshdServer::kUser));
    form.password_txt->setText(QString::fromUtf8(SshdServer::kPassword));
    window.dialogs.answers = {"Yes"};  // trust the host key
    form.LogonClicked();
    // The test itself supplies the result of the address lookup. This must follow LogonClicked(),
    // because the lookup at index 0 has to exist by now.
    Q_EMIT window.components.lookups.at(0)->AddressFound("127.0.0.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.noticeBox->toPlainText() == QStringLiteral("Logged In!"); }, 20000))
        << form.noticeBox->toPlainText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.BusyPointer(); }, 20000));
    EXPECT_EQ(Items(form.dirlist),
              (QStringList{QStringLiteral(".."), QStringLiteral("backups"), QStringLiteral("public_html")}));
    EXPECT_EQ(form.filelist->count(), 3);
    EXPECT_EQ(form.protocolBox->currentText(), QStringLiteral("SFTP"));
    QTest::qWait(200);

    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    if (const char* folder = std::getenv("TESS_SHOT_DIR"); folder != nullptr && *folder != '\0') {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/ftp-sftp.png"), "PNG"));
    }
    EXPECT_GT(InkIn(shot, &form, form.dirlist), 40);
    EXPECT_GT(InkIn(shot, &form, form.filelist), 120);
}

TEST(FtpWindowShot, ShowsAFailedFetchInTheStatusLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    const std::string home = root + "/home";
    const std::string local = root + "/local";
    for (const std::string& d : {home + "/pub", root + "/anon", local}) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(d)));
    }
    for (const char* name : {"annual report.pdf", "readme.txt"}) {
        ASSERT_TRUE(WriteFileAtomic(home + "/" + name, std::string("some bytes\n")));
    }
    FtpTestServer server(home, root + "/anon");
    ASSERT_TRUE(server.Started());

    RealFtpWindow window(root);
    FtpWindow& form = window.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    window.LogOn(server.Address(), FtpTestServer::kUser, FtpTestServer::kPassword);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.noticeBox->toPlainText() == QStringLiteral("Logged In!"); }, 20000));
    // Two rows mean the listing is complete. Removing the file any earlier could leave it out of
    // the list, with nothing to select.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.filelist->count() == 2; }, 20000));

    // The file went from the server after the list was made.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(home + "/annual report.pdf")));
    // Row 0 is "annual report.pdf", which sorts before "readme.txt".
    form.filelist->setCurrentRow(0);
    form.failureRecordBox->clear();  // it holds the refused clear-text log-on that came first
    // The answer must be waiting before the click, which emits its signal at once.
    window.dialogs.answers = {local + "/annual report.pdf"};
    form.getButton->click();
    // Because the box was cleared just before the click, any text in it now belongs to this fetch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.failureRecordBox->toPlainText().isEmpty(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.BusyPointer(); }, 20000));
    // The server's own words.
    EXPECT_EQ(form.noticeBox->toPlainText() + QStringLiteral("/550"), form.failureRecordBox->toPlainText());
    QTest::qWait(200);

    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    if (const char* folder = std::getenv("TESS_SHOT_DIR"); folder != nullptr && *folder != '\0') {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/ftp-failure.png"), "PNG"));
    }
    // The failure is drawn in the status line; the progress label stays empty.
    EXPECT_GT(InkIn(shot, &form, form.noticeBox), 60);
    EXPECT_TRUE(form.transferProgressLabel->text().isEmpty());
    // A failed fetch must not leave even an empty file under the chosen local name.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(local + "/annual report.pdf")));
}

}  // namespace
}  // namespace tess
