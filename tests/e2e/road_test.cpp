// The typical road through the real tessmain on a virtual display, driven only by keys and clicks:
// a first configuration in the preferences window, a mail check started by the check timer against
// dovecot, a stored message opened from the mail view and answered, the answer sent to an SMTP
// sink. Afterwards the mail password must be nowhere on disk and nowhere in the program's output.
// Run twice: without a session bus (no keyring: the password is kept for the run only), and in a
// private D-Bus session with an unlocked gnome-keyring (TESS_ROAD_KEYRING; see CMakeLists.txt),
// where Save puts the password into the keyring.
#include "platform/keychain_credential_store.h"
#include "platform/sqlite_settings_store.h"
#include "shell/main_layout.h"
#include "tests/e2e/x_session.h"
#include "tests/sending/mail_parsers.h"
#include "tests/servers/dovecot_server.h"
#include "tests/servers/smtp_sink_server.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace tess {
namespace {

const char* const kUser = "roaduser";
// Distinctive, so that a copy of it anywhere is found by a plain search.
const char* const kPassword = "Road-Secret-8317";
const char* const kName = "Road Tester";
const char* const kEmail = "road@example.org";
// The X window class of tessmain's windows.
const QString kClass = QStringLiteral("^Tessarine$");

struct Incoming {
    const char* from;
    const char* subject;
    const char* line;  // a body line that is in no other message
};

const Incoming kIncoming[] = {
    {"ann@example.org", "Garden party", "Come to the garden on Saturday at four."},
    {"bob@example.net", "Minutes of the meeting", "The budget was agreed without changes."},
    {"cy@example.com", "Your parcel", "Your parcel left our depot this morning."},
};

std::string MessageBytes(const Incoming& m, int n)
{
    return std::string("From: ") + m.from + "\r\n" + "To: " + kEmail + "\r\n" + "Subject: " + m.subject + "\r\n" +
           "Date: Mon, 7 Dec 2026 10:0" + std::to_string(n) + ":00 +0000\r\n" + "Message-ID: <road" +
           std::to_string(n) + "@example.org>\r\n" + "\r\n" + "Hello,\r\n" + m.line + "\r\n" + "Regards\r\n";
}

std::string ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

bool IsBlue(QRgb p)
{
    return QColor(p) == QColor(0, 0, 192);
}

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString base = QString::fromLocal8Bit(qgetenv("TESS_TEST_APP_DIR"));
        ASSERT_FALSE(base.isEmpty()) << "run through tests/run-test.sh";
        app_ = base + QStringLiteral("/suite");
        logs_ = base + QStringLiteral("/logs");
        QDir(app_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(app_));
        ASSERT_TRUE(QDir().mkpath(logs_));
        // The application folder is the program's own folder: run a copy with its start page.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSMAIN_PATH), app_ + QStringLiteral("/tessmain")));
        QFile::setPermissions(app_ + QStringLiteral("/tessmain"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(START_PAGE_PATH), app_ + QStringLiteral("/vantiro.htm")));
        keyring_ = std::getenv("TESS_ROAD_KEYRING") != nullptr;
        x_.emplace(QStringLiteral(ROAD_SHOT_DIR) + (keyring_ ? QStringLiteral("/keyring") : QStringLiteral("/no-keyring")));
    }

    void TearDown() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(10000);
        }
    }

    // A picture of the screen for a failure message.
    std::string Seen(const char* what)
    {
        return std::string(" (awaited: ") + what + "; screen: " + x_->Shot(QStringLiteral("failed")).toStdString() +
               ")";
    }

    // Waits for a message box of the program (it has no title of its own) and answers it with
    // Return. Its text can be read in the picture kept under name.
    ::testing::AssertionResult AnswerMessageBox(const char* name, const char* what)
    {
        const XSession::Window box = x_->AwaitUntitled(kClass, 20000);
        if (box == 0) {
            return ::testing::AssertionFailure() << "no message box" << Seen(what);
        }
        x_->Shot(QString::fromUtf8(name));
        if (!x_->Focus(box) || !x_->Keys({QStringLiteral("Return")}) || !x_->AwaitGone(box, 10000)) {
            return ::testing::AssertionFailure() << "the message box did not close" << Seen(what);
        }
        return ::testing::AssertionSuccess();
    }

    // Replaces the text of the focused box.
    bool Fill(const QString& text)
    {
        return x_->Keys({QStringLiteral("ctrl+a")}) && x_->Type(text);
    }

    // Where a control of the main window's layout is on the screen.
    QPoint Centre(const TwipRect& r) const
    {
        return {clientOrigin_.x() + TwipsToPixels(r.left + r.width / 2),
                clientOrigin_.y() + TwipsToPixels(r.top + r.height / 2)};
    }

    // True while the main window shows the browser view rather than the mail list: a spot of the
    // view beside the list is the page's, not the window's blue.
    bool BrowserViewShown()
    {
        const QImage screen = x_->Grab();
        const QPoint spot(clientOrigin_.x() + TwipsToPixels(layout_.browser.left) + 12,
                          clientOrigin_.y() + TwipsToPixels(layout_.browser.top + layout_.browser.height / 2));
        return !screen.isNull() && !IsBlue(screen.pixel(spot));
    }

    // The files under folders (all depths, hidden ones too) whose bytes hold secret.
    std::vector<std::string> FilesHolding(const std::string& secret, const QStringList& folders)
    {
        std::vector<std::string> holding;
        for (const QString& folder : folders) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (ReadAll(path).find(secret) != std::string::npos) {
                    holding.push_back(path.toStdString());
                }
            }
        }
        return holding;
    }

    bool keyring_ = false;
    QString app_;
    QString logs_;
    std::optional<XSession> x_;
    QProcess program_;
    XSession::Window main_ = 0;
    QPoint clientOrigin_;
    MainLayout layout_;
};

TEST_F(RoadTest, ConfigureCheckByTimerReadReplyAndSend)
{
    // ---- Servers, and what cannot be typed: the certificates to trust.
    DovecotServer dovecot(0, kUser, kPassword);
    ASSERT_TRUE(dovecot.Running()) << dovecot.Log();
    SmtpSinkServer::Options sinkOptions;
    sinkOptions.tls = SmtpSinkServer::Tls::StartTls;
    sinkOptions.user = kUser;
    sinkOptions.password = kPassword;
    SmtpSinkServer sink(sinkOptions);
    ASSERT_TRUE(sink.Running()) << sink.Log();
    for (std::size_t i = 0; i < std::size(kIncoming); ++i) {
        dovecot.AddMessage(MessageBytes(kIncoming[i], static_cast<int>(i)));
    }
    ASSERT_EQ(dovecot.Messages().size(), 3u);

    const QString caFile = logs_ + QStringLiteral("/mail-ca.pem");
    {
        QFile ca(caFile);
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(QByteArray::fromStdString(ReadAll(QString::fromStdString(dovecot.CaFile())) +
                                           ReadAll(QString::fromStdString(sink.CaFile()))));
    }
    const std::string settingsPath = SqliteSettingsStore::DefaultPath();
    {
        SqliteSettingsStore settings(settingsPath);
        ASSERT_TRUE(settings.Write("Settings", "MailCaFile", caFile.toStdString()));
    }

    // ---- Start-up: the main window with its start page.
    program_.setProgram(app_ + QStringLiteral("/tessmain"));
    program_.setWorkingDirectory(QDir::tempPath());
    program_.setStandardOutputFile(logs_ + QStringLiteral("/tessmain.out"));
    program_.setStandardErrorFile(logs_ + QStringLiteral("/tessmain.err"));
    program_.start();
    ASSERT_TRUE(program_.waitForStarted(10000));

    main_ = x_->AwaitShown(QStringLiteral("^Tessarine$"), 60000);
    ASSERT_NE(main_, 0u) << "no main window" << Seen("the main window");
    QRect frame;
    ASSERT_TRUE(x_->WindowGeometry(main_, &frame));
    // The client area starts below the menu bar: the first row of the window's blue at its left edge.
    ASSERT_TRUE(XSession::Poll(
        [&] {
            const QImage screen = x_->Grab();
            for (int y = frame.top(); y < frame.top() + 120 && y < screen.height(); ++y) {
                if (IsBlue(screen.pixel(frame.left() + 3, y))) {
                    clientOrigin_ = QPoint(frame.left(), y);
                    return true;
                }
            }
            return false;
        },
        30000))
        << Seen("the main window's blue client area");
    // No window manager: the frame is the window, with its top at the window's top.
    layout_ = ComputeMainLayout(frame.width() * 15, frame.height() * 15, frame.top() * 15);
    // The start page drawn: the browser view holds more than a few colours.
    ASSERT_TRUE(XSession::Poll(
        [&] {
            const QImage screen = x_->Grab();
            const QRect view(clientOrigin_ + QPoint(TwipsToPixels(layout_.browser.left), TwipsToPixels(layout_.browser.top)),
                             QSize(TwipsToPixels(layout_.browser.width), TwipsToPixels(layout_.browser.height)));
            QList<QRgb> seen;
            for (int y = view.top() + 10; y < view.bottom() && y < screen.height() && seen.size() < 10; y += 9) {
                for (int x = view.left() + 10; x < view.right() && x < screen.width() && seen.size() < 10; x += 9) {
                    if (!seen.contains(screen.pixel(x, y))) {
                        seen.append(screen.pixel(x, y));
                    }
                }
            }
            return seen.size() >= 10;
        },
        60000))
        << Seen("the start page drawn in the browser view");
    x_->Shot(QStringLiteral("road-1-start"));

    // ---- Preferences: Ctrl+P, the boxes filled by typing, the password asked by the Save Password box.
    ASSERT_TRUE(x_->Focus(main_));
    ASSERT_TRUE(x_->Keys({QStringLiteral("ctrl+p")}));
    const XSession::Window prefs = x_->AwaitShown(QStringLiteral("^System Preferences$"), 20000);
    ASSERT_NE(prefs, 0u) << Seen("the preferences window");
    ASSERT_TRUE(x_->Focus(prefs));
    const QString popPort = QString::number(dovecot.Pop3Port());
    const QString smtpPort = QString::number(sink.Port());
    // Name, e-mail address, incoming server, SMTP host, user name, POP3 port (the protocol beside it
    // left at POP3), SMTP port, in the order Tab takes them.
    const QString boxes[] = {QString::fromUtf8(kName), QString::fromUtf8(kEmail), QStringLiteral("127.0.0.1"),
                             QStringLiteral("127.0.0.1"), QString::fromUtf8(kUser), popPort, QString(), smtpPort};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        if (!boxes[i].isNull()) {
            ASSERT_TRUE(Fill(boxes[i]));
        }
        ASSERT_TRUE(x_->Keys({QStringLiteral("Tab")}));
    }
    // On "Save Password": ticking it asks for the password.
    ASSERT_TRUE(x_->Keys({QStringLiteral("space")}));
    const XSession::Window ask = x_->AwaitShown(QStringLiteral("^Password$"), 20000);
    ASSERT_NE(ask, 0u) << Seen("the password question");
    ASSERT_TRUE(x_->Focus(ask));
    ASSERT_TRUE(x_->Type(QString::fromUtf8(kPassword)));
    ASSERT_TRUE(x_->Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(x_->AwaitGone(ask, 10000)) << Seen("the password question to close");
    // The interval "1" first, then "Check Email Every:" (which wants an interval ticked).
    ASSERT_TRUE(x_->Focus(prefs));
    ASSERT_TRUE(x_->Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space"),
                          QStringLiteral("shift+Tab"), QStringLiteral("space")}));
    x_->Shot(QStringLiteral("road-2-preferences"), prefs);
    ASSERT_TRUE(x_->Keys({QStringLiteral("alt+s")}));
    if (keyring_) {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    } else {
        // No keyring in this world: the program says the password is kept for this run only.
        ASSERT_TRUE(AnswerMessageBox("road-3-no-keyring", "the note that the keyring is unavailable"));
    }
    // The first Save asks to confirm the host and user name: the boxes come back emptied.
    ASSERT_TRUE(AnswerMessageBox("road-4-confirm", "the request to confirm host and user name"));
    const XSession::Window again = x_->AwaitShown(QStringLiteral("^System Preferences$"), 20000);
    ASSERT_NE(again, 0u) << Seen("the preferences window again");
    ASSERT_TRUE(x_->Focus(again));
    // From "Check Email Every:" back to the user name (past the protocol choice), then the host.
    ASSERT_TRUE(x_->Keys({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
                          QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab")}));
    ASSERT_TRUE(Fill(QString::fromUtf8(kUser)));
    ASSERT_TRUE(x_->Keys({QStringLiteral("shift+Tab")}));
    ASSERT_TRUE(Fill(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(x_->Keys({QStringLiteral("alt+s")}));
    ASSERT_TRUE(x_->AwaitGone(again, 10000)) << Seen("the preferences window to close on Save");

    {
        SqliteSettingsStore settings(settingsPath);
        const std::pair<const char*, std::string> expected[] = {
            {"Name", kName},
            {"Email", kEmail},
            {"MailHost", "127.0.0.1"},
            {"MailProtocol", "POP3"},
            {"Smtp", "127.0.0.1"},
            {"User", kUser},
            {"PopPort", popPort.toStdString()},
            {"SmtpPort", smtpPort.toStdString()},
            {"Minutes", "1"},
            {"Accessed", "FIRST"},
            {"MailCaFile", caFile.toStdString()},
        };
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(settings.Read("Settings", key, "(none)"), value) << key;
        }
        // The password has no key of its own in the store (nor under the old clear-text key).
        EXPECT_EQ(settings.Read("Settings", "Text", "(none)"), "(none)");
    }

    // ---- The check timer (every minute) starts a check: three messages fetched, stored, deleted.
    const XSession::Window check = x_->AwaitShown(QStringLiteral("^Checking For Mail"), 75000);
    ASSERT_NE(check, 0u) << Seen("a mail check started by the timer within 75 s");
    // At the end the check window says so in a message box, and stays behind it till answered.
    const XSession::Window newMail = x_->AwaitUntitled(kClass, 60000);
    ASSERT_NE(newMail, 0u) << Seen("the end of the mail check");
    const QImage checkPicture = x_->Grab(check);
    const QImage screen = x_->Grab();
    x_->Shot(QStringLiteral("road-5-checked"));
    // The check window is the suite's blue with its status text in white.
    ASSERT_FALSE(checkPicture.isNull());
    EXPECT_TRUE(IsBlue(checkPicture.pixel(checkPicture.width() - 3, checkPicture.height() - 3)));
    // One of the two runs keeps the picture; both at once would write the same file.
    if (const char* keep = std::getenv("TESS_SHOT_DIR"); keep != nullptr && *keep != '\0' && !keyring_) {
        // The check window and the box it ends with, on the main window behind them.
        QRect checkPlace;
        QRect boxPlace;
        ASSERT_TRUE(x_->WindowGeometry(check, &checkPlace));
        ASSERT_TRUE(x_->WindowGeometry(newMail, &boxPlace));
        const QRect both = checkPlace.united(boxPlace).adjusted(-80, -80, 80, 80).intersected(screen.rect());
        EXPECT_TRUE(screen.copy(both).save(QString::fromLocal8Bit(keep) + QStringLiteral("/mail-check.png"), "PNG"));
    }

    const QDir mailFolder(app_ + QStringLiteral("/mail"));
    const QStringList stored = mailFolder.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(stored.size(), 3) << stored.join(QLatin1Char(' ')).toStdString() << Seen("three stored messages");
    EXPECT_TRUE(dovecot.Messages().empty()) << "fetched messages are deleted on the server";
    EXPECT_NE(dovecot.Log().find(", TLS,"), std::string::npos) << "the POP3 log-in was not encrypted";
    for (const Incoming& m : kIncoming) {
        int holding = 0;
        for (const QString& name : stored) {
            holding += ReadAll(mailFolder.filePath(name)).find(m.line) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(holding, 1) << m.line;
    }
    std::string firstFile;
    {
        SqliteSettingsStore settings(settingsPath);
        const SettingsStore::Pairs index = settings.ReadSection("Mail");
        ASSERT_EQ(index.size(), 3u);
        for (const auto& [key, file] : index) {
            EXPECT_TRUE(stored.contains(QString::fromStdString(file))) << key << " -> " << file;
        }
        firstFile = index.front().second;
    }
    const std::string firstBytes = ReadAll(mailFolder.filePath(QString::fromStdString(firstFile)));
    const Incoming* first = nullptr;
    for (const Incoming& m : kIncoming) {
        if (firstBytes.find(m.line) != std::string::npos) {
            first = &m;
        }
    }
    ASSERT_NE(first, nullptr) << firstBytes;

    // ---- "You have new mail" answered: the mail view shows the list.
    ASSERT_TRUE(x_->Focus(newMail));
    ASSERT_TRUE(x_->Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(x_->AwaitGone(newMail, 10000)) << Seen("the new-mail box to close");
    ASSERT_TRUE(XSession::Poll([&] { return !BrowserViewShown(); }, 20000)) << Seen("the mail view");
    x_->Shot(QStringLiteral("road-6-mail-view"));

    // ---- The first row opened: the message in the browser view. The row lies under the list's
    // column headings.
    const QPoint firstRow(clientOrigin_.x() + TwipsToPixels(layout_.mailList.left) + 40,
                          clientOrigin_.y() + TwipsToPixels(layout_.mailList.top) + 36);
    ASSERT_TRUE(x_->Click(firstRow.x(), firstRow.y()));
    const QPoint open = Centre(layout_.openPic);
    ASSERT_TRUE(x_->Click(open.x(), open.y()));
    ASSERT_TRUE(XSession::Poll([&] { return BrowserViewShown(); }, 20000)) << Seen("the opened message");
    QTest::qWait(1000);  // a picture for the record only; nothing below depends on it
    x_->Shot(QStringLiteral("road-7-message"));

    // ---- Back to the list (the paper-clip icon) and Reply: the Write Mail window, filled.
    const QPoint mailView = Centre(layout_.mailViewIcon);
    ASSERT_TRUE(x_->Click(mailView.x(), mailView.y()));
    ASSERT_TRUE(XSession::Poll([&] { return !BrowserViewShown(); }, 20000)) << Seen("the mail view again");
    const QPoint reply = Centre(layout_.replyPic);
    ASSERT_TRUE(x_->Click(reply.x(), reply.y()));
    const XSession::Window composer = x_->AwaitShown(QStringLiteral("^Write Mail$"), 30000);
    ASSERT_NE(composer, 0u) << Seen("the Write Mail window with the reply");
    QTest::qWait(500);
    x_->Shot(QStringLiteral("road-8-reply"), composer);

    // ---- Send (Alt+S): the sink holds the reply with the original's lines quoted.
    ASSERT_TRUE(x_->Focus(composer));
    ASSERT_TRUE(x_->Keys({QStringLiteral("alt+s")}));
    ASSERT_TRUE(XSession::Poll([&] { return !sink.Messages().empty(); }, 30000))
        << sink.Log() << Seen("the reply at the SMTP sink");
    x_->Shot(QStringLiteral("road-9-sent"));
    const std::vector<SmtpSinkServer::Message> received = sink.Messages();
    ASSERT_EQ(received.size(), 1u);
    const SmtpSinkServer::Message& sent = received.front();
    EXPECT_EQ(sent.recipients, std::vector<std::string>{first->from});
    EXPECT_EQ(sent.mailFrom, kEmail);
    EXPECT_EQ(sent.login, kUser);
    EXPECT_TRUE(sent.tls);
    // Read as a mail program reads it: the HTML part decoded from its transfer encoding.
    const std::optional<ParsedMail> parsed = ParseWithGMime(sent.bytes);
    ASSERT_TRUE(parsed && parsed->html) << sent.bytes;
    EXPECT_NE(parsed->subject.find(std::string("Re:") + first->subject), std::string::npos) << parsed->subject;
    EXPECT_EQ(parsed->fromAddress, kEmail);
    for (const std::string& quoted : {std::string("<LI>") + first->line, std::string("<LI>From: ") + first->from,
                                     std::string("<LI>Subject: ") + first->subject}) {
        EXPECT_NE(parsed->html->find(quoted), std::string::npos) << quoted << "\n" << *parsed->html;
    }
    EXPECT_TRUE(QDir(app_ + QStringLiteral("/queue")).entryList(QDir::Files).isEmpty()) << "sent at once, not queued";

    // ---- The password: nowhere on disk while the program runs, nor after it has ended.
    const std::string secret = kPassword;
    const QString configHome = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    const QStringList places = {app_, logs_, configHome, home};
    EXPECT_EQ(FilesHolding(secret, places), std::vector<std::string>{}) << "while tessmain runs";

    ASSERT_TRUE(x_->Focus(main_));
    ASSERT_TRUE(x_->Keys({QStringLiteral("ctrl+x")}));
    ASSERT_TRUE(XSession::Poll([&] { return program_.state() == QProcess::NotRunning; }, 30000))
        << Seen("tessmain to end on Ctrl+X");
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    // The settings file and its -wal/-shm companions are in the config folder.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(settingsPath)));
    EXPECT_EQ(FilesHolding(secret, places), std::vector<std::string>{}) << "after tessmain ended";
    // The output files were searched above; they exist, so the search was not of nothing.
    EXPECT_TRUE(QFile::exists(logs_ + QStringLiteral("/tessmain.err")));
    if (keyring_) {
        // The one place the password is kept: the keyring, under the suite's entry.
        KeychainCredentialStore store;
        std::string saved;
        EXPECT_EQ(store.Read(saved), CredentialStore::Result::Ok);
        EXPECT_EQ(saved, secret);
    }
}

}  // namespace
}  // namespace tess
