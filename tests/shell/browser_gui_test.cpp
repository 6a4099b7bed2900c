#include "components/real_component_factory.h"
#include "components/webster.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "shell/icon_button.h"
#include "shell/main_window.h"
#include "shell/preferences_window.h"
#include "tests/components/tiny_http_server.h"
#include "tests/shell/shell_harness.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolTip>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace tess {
namespace {

constexpr int kWaitMs = 20000;

// The link covers a known area, so a click at a fixed point lands on it.
const char kStartPage[] = R"(<html><head><title>Gui Start</title><style>
body { margin: 0 }
#gopher { position: absolute; left: 0; top: 0; width: 400px; height: 120px; display: block; background: #ddd }
</style></head><body><a id="gopher" href="gopher://gopher.example.org/1">Gopher hole</a></body></html>)";

// The real main window on the real web engine; settings, dialogs and programs are fakes.
class BrowserGuiTest : public ::testing::Test {
protected:
    BrowserGuiTest()
        : appDir_(qEnvironmentVariable("TESS_TEST_APP_DIR").toUtf8().toStdString())
        , settings_(appDir_ + "/settings.sqlite3")
        , components_(QString::fromUtf8(appDir_) + QStringLiteral("/web"))
    {
        WriteFileAtomic(appDir_ + "/vantiro.htm", kStartPage);
        platform_.emplace(Platform{settings_, credentials_, launcher_, dialogs_, clock_, appDir_});
        suite_ = std::make_unique<ShellSuite>(*platform_, components_);
        suite_->Start();
        MainWindow& form = suite_->mainWindow();
        form.resize(1200, 900);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.LayOut();
    }

    MainWindow& Form() { return suite_->mainWindow(); }
    std::string Title() { return Utf8(Form().titleLine->text()); }

    // Clicks at point until done() holds: a page is announced once loaded, which can be a moment
    // before it takes clicks. Each try waits two seconds for its effect.
    bool ClickUntil(QWidget* surface, QPoint point, const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kWaitMs) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, point);
            if (QTest::qWaitFor(done, 2000))
                return true;
        }
        return false;
    }

    // Watches the title line until it reads `last`; gives every text it showed, in order.
    std::vector<std::string> TitlesUntil(const std::string& last)
    {
        std::vector<std::string> seen;
        // The caller checks the last title; a timeout shows there.
        (void)QTest::qWaitFor(
            [&] {
                if (seen.empty() || seen.back() != Title()) {
                    seen.push_back(Title());
                }
                return seen.back() == last;
            },
            kWaitMs);
        return seen;
    }

    std::string appDir_;
    SqliteSettingsStore settings_;
    FakeCredentialStore credentials_;
    FakeLauncher launcher_;
    FakeDialogs dialogs_;
    FakeClock clock_;
    RealComponentFactory components_;
    std::optional<Platform> platform_;
    std::unique_ptr<ShellSuite> suite_;
};

TEST_F(BrowserGuiTest, GopherLinkIsNotFollowedAndTypedAddressesLoadWithTheirStates)
{
    MainWindow& form = Form();
    const std::string start = FileAddress(appDir_ + "/vantiro.htm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Gui Start"; }, kWaitMs)) << Title();

    // A click on a gopher link: no client is configured, so the message and no navigation.
    suite_->preferences().gopher_txt->clear();
    QWidget* surface = form.browserView->Widget()->focusProxy();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(ClickUntil(surface, QPoint(100, 60), [&] { return !dialogs_.Messages().empty(); }));
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"Please configure a GOPHER client under General Preferences"});
    QTest::qWait(1000);
    EXPECT_EQ(form.browserView->PageAddress(), start);
    EXPECT_NE(form.browserView->LoadStatus(""), Webster::LoadFailed);
    EXPECT_TRUE(launcher_.started.empty());
    // The pointer leaves the link, so no hover report mixes into the load states below.
    QTest::mouseMove(surface, QPoint(700, 600));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Gui Start"; }, kWaitMs)) << Title();

    TinyHttpServer server;
    server.Route("/page.htm", {200, "<html><head><title>Typed Page</title></head><body>typed</body></html>", "", false});
    server.Route("/slow.htm", {200, "", "", true});

    // A server that never answers: the title line tells the load is connecting.
    form.FileEntryBox->setText(QString::fromUtf8(server.Address("/slow.htm")));
    QTest::keyClick(form.FileEntryBox, Qt::Key_Return);
    EXPECT_TRUE(form.loadIndicatorTimer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Connecting" || Title() == "Loading Page"; }, kWaitMs))
        << Title();

    // An ordinary address: the states, then the page's title; polling and blinking end.
    form.FileEntryBox->setText(QString::fromUtf8(server.Address("/page.htm")));
    QTest::keyClick(form.FileEntryBox, Qt::Key_Return);
    const std::vector<std::string> seen = TitlesUntil("Typed Page");
    std::string all;
    for (const std::string& t : seen) {
        all += "[" + t + "]";
    }
    ASSERT_EQ(seen.back(), "Typed Page") << all;
    // The poll told the load's progress first. (The engine may also report the pointer leaving a
    // link as the new page comes in; the title line then shows the page's title so far.)
    EXPECT_TRUE(seen.front() == "Connecting" || seen.front() == "Loading Page") << all;
    for (const char* failure : {"Load Failed", "Server Error"}) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), failure), 0) << all;
    }
    EXPECT_EQ(form.browserView->PageAddress(), server.Address("/page.htm"));
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    EXPECT_FALSE(form.loadStatusTimer->isActive());
    EXPECT_FALSE(form.reloadIcon->isHidden());

    // A missing page: the server's error shows, and the poll keeps going.
    form.FileEntryBox->setText(QString::fromUtf8(server.Address("/missing.htm")));
    QTest::keyClick(form.FileEntryBox, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Server Error"; }, kWaitMs)) << Title();
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    EXPECT_TRUE(form.loadStatusTimer->isActive());
}

// Serves a page of links, a file sent as an attachment and a file that stops halfway.
class DownloadServer : public QObject {
public:
    explicit DownloadServer(QByteArray file)
        : file_(std::move(file))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    ~DownloadServer() override
    {
        for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
            socket->disconnect(this);
    }

    std::string Address(const char* path) const
    {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }

private:
    void Answer(QTcpSocket* socket)
    {
        QByteArray& request = requests_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        request.clear();
        QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        QByteArray body;
        if (path == "/links.htm") {
            body = R"(<html><head><title>Downloads</title><style>
body { margin: 0 }
a { position: absolute; left: 0; width: 400px; height: 120px; display: block; background: #ddd }
#file { top: 0 } #slow { top: 150px }
</style></head><body><a id="file" href="/file.bin">A file</a><a id="slow" href="/slow.bin">A slow file</a>
</body></html>)";
            head += "Content-Type: text/html\r\n";
        } else if (path == "/file.bin" || path == "/slow.bin") {
            head += "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"" +
                    path.mid(1) + "\"\r\n";
            body = file_;
            if (path == "/slow.bin") {
                // Announces far more than it sends, then waits: the download stays in progress.
                head += "Content-Length: " + QByteArray::number(file_.size() * 100) + "\r\n\r\n";
                socket->write(head);
                socket->write(file_);
                return;
            }
        } else {
            head = "HTTP/1.1 404 Not Found\r\nConnection: close\r\n";
        }
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        socket->write(head + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray file_;
    std::map<QTcpSocket*, QByteArray> requests_;
};

// Keeps a picture of the main window for the README when TESS_SHOT_DIR names a folder.
void KeepShot(QWidget& window, const char* name)
{
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (const char* folder = std::getenv("TESS_SHOT_DIR"); folder != nullptr && *folder != '\0') {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromUtf8(name)));
    }
}

TEST_F(BrowserGuiTest, LinkedFileDownloadsThroughTheDialogAndEscCancels)
{
    MainWindow& form = Form();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Gui Start"; }, kWaitMs)) << Title();
    QByteArray bytes;
    for (int i = 0; i < 300 * 1024; ++i) {
        bytes.append(static_cast<char>((i * 131 + i / 977) & 0xff));
    }
    DownloadServer server(bytes);
    form.LoadIntoBrowser(server.Address("/links.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Downloads"; }, kWaitMs)) << Title();
    QWidget* surface = form.browserView->Widget()->focusProxy();
    ASSERT_NE(surface, nullptr);
    const std::string folder = appDir_ + "/saved";
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(folder)));
    auto savedFiles = [&] { return QDir(QString::fromUtf8(folder)).entryList(QDir::Files); };

    // Refused at the dialog: nothing is written and nothing blinks.
    dialogs_.answers = {""};
    ASSERT_TRUE(ClickUntil(surface, QPoint(100, 60), [&] { return !dialogs_.shown.empty(); }));
    EXPECT_EQ(dialogs_.shown[0].kind, "save");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.loadIndicatorTimer->isActive(); }, kWaitMs));
    QTest::qWait(500);
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_EQ(form.browserView->PageAddress(), server.Address("/links.htm"));

    // Chosen: saved byte for byte under the chosen name, and said.
    dialogs_.shown.clear();
    dialogs_.answers = {folder + "/kept.bin"};
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.Messages().empty(); }, kWaitMs)) << Title();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"The download is complete: " + folder + "/kept.bin"});
    EXPECT_EQ(ReadFileBytes(folder + "/kept.bin").value_or(""), bytes.toStdString());
    EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("kept.bin")});
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());

    // In progress: the title line counts, Esc cancels, nothing is left behind.
    dialogs_.shown.clear();
    dialogs_.answers = {folder + "/slow.bin"};
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 210));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title().rfind("Downloading slow.bin: ", 0) == 0; }, kWaitMs))
        << Title();
    EXPECT_EQ(Utf8(form.titleLine->toolTip()), "Esc cancels the download");
    KeepShot(form, "download.png");
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Download of slow.bin cancelled"; }, kWaitMs)) << Title();
    QTest::qWait(500);
    EXPECT_EQ(savedFiles(), QStringList{QStringLiteral("kept.bin")});
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(BrowserGuiTest, AltLeftGoesBackAndTheIconsShowTheirNames)
{
    MainWindow& form = Form();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Gui Start"; }, kWaitMs)) << Title();
    TinyHttpServer server;
    server.Route("/next.htm", {200, "<html><head><title>Next Page</title></head><body>next</body></html>", "", false});
    form.LoadIntoBrowser(server.Address("/next.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Next Page"; }, kWaitMs)) << Title();

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.browserView->Widget()->setFocus();
    QTest::keyClick(&form, Qt::Key_Left, Qt::AltModifier);
    const std::string start = FileAddress(appDir_ + "/vantiro.htm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.browserView->PageAddress() == start; }, kWaitMs))
        << form.browserView->PageAddress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Gui Start"; }, kWaitMs)) << Title();

    // The pointer rests on the back icon: its tooltip names the command.
    IconButton* back = nullptr;
    for (IconButton* icon : form.findChildren<IconButton*>()) {
        if (icon->toolTip() == QStringLiteral("Back (Alt+Left)")) {
            back = icon;
        }
    }
    ASSERT_NE(back, nullptr);
    // The pointer is put on the icon and everything settles; then the help event is what the
    // pointer resting there sends.
    const QPoint at = back->rect().center();
    QCursor::setPos(back->mapToGlobal(at));
    QTest::qWait(500);
    QHelpEvent help(QEvent::ToolTip, at, back->mapToGlobal(at));
    QApplication::sendEvent(back, &help);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, kWaitMs));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Back (Alt+Left)"));
    // The tooltip is a window of its own: the picture is the screen around the main window.
    QTest::qWait(50);
    ASSERT_TRUE(QToolTip::isVisible());
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(screen.isNull());
    if (const char* folder = std::getenv("TESS_SHOT_DIR"); folder != nullptr && *folder != '\0') {
        EXPECT_TRUE(screen.copy(form.frameGeometry()).save(QString::fromLocal8Bit(folder) +
                                                           QStringLiteral("/tooltip.png")));
    }
}

}  // namespace
}  // namespace tess
