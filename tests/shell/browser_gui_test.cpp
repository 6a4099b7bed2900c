#include "components/real_component_factory.h"
#include "components/webster.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "shell/form1.h"
#include "shell/form4.h"
#include "shell/icon_button.h"
#include "tests/components/tiny_http_server.h"
#include "tests/shell/shell_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>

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
        Form1& form = suite_->form1();
        form.resize(1200, 900);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.LayOut();
    }

    Form1& Form() { return suite_->form1(); }
    std::string Title() { return Utf8(Form().Label5->text()); }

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
    Form1& form = Form();
    const std::string start = FileAddress(appDir_ + "/vantiro.htm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Gui Start"; }, kWaitMs)) << Title();

    // A click on a gopher link: no client is configured, so the message and no navigation.
    suite_->form4().gopher_txt->clear();
    QWidget* surface = form.Webster1->Widget()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.Messages().empty(); }, kWaitMs));
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"Please configure a GOPHER client under General Preferences"});
    QTest::qWait(1000);
    EXPECT_EQ(form.Webster1->PageAddress(), start);
    EXPECT_NE(form.Webster1->LoadStatus(""), Webster::LoadFailed);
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
    EXPECT_TRUE(form.Timer4->isActive());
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
    EXPECT_EQ(form.Webster1->PageAddress(), server.Address("/page.htm"));
    EXPECT_FALSE(form.Timer4->isActive());
    EXPECT_FALSE(form.Timer7->isActive());
    EXPECT_FALSE(form.Picture10->isHidden());

    // A missing page: the server's error shows, and the poll keeps going.
    form.FileEntryBox->setText(QString::fromUtf8(server.Address("/missing.htm")));
    QTest::keyClick(form.FileEntryBox, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == "Server Error"; }, kWaitMs)) << Title();
    EXPECT_FALSE(form.Timer4->isActive());
    EXPECT_TRUE(form.Timer7->isActive());
}

}  // namespace
}  // namespace tess
