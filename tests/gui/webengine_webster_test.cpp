/*
 * Drives a real browser widget through pages on disk and pages from a small local HTTP server, and
 * checks what its callers can see: load state, address, title, text and signals. The fixture
 * writes its pages and shows the widget before a test body runs; the body then starts a load and
 * waits on a shared spy for the arrival signal. The engine works asynchronously, so expected
 * results are awaited under a long limit, while results that must not come are watched for during
 * a short span. The spy keeps earlier arrivals until cleared, so indexes and counts refer to the
 * time since the last clear.
 */
#include "components/webengine_webster.h"
#include "tests/components/tiny_http_server.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>
#include <QWebEnginePage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using ::testing::HasSubstr;

// The upper limit for something that should happen. The waits end as soon as it does, so the
// length costs time only when a test fails.
constexpr int kWaitMs = 20000;
// How long a test watches for something that must not happen (a failure state, an arrival).
constexpr int kWatchMs = 1500;

// The links cover known areas, so a click at a fixed point lands on them.
const char kStartPage[] = R"(<html><head><title>Start Page</title><style>
body { margin: 0 }
a { position: absolute; left: 0; width: 400px; height: 120px; display: block; background: #ddd }
#here { top: 0 } #blank { top: 150px } #channel { top: 300px }
p { position: absolute; top: 450px }
</style></head><body>
<a id="here" href="target.htm">Same window</a><a id="blank" href="target.htm" target="_blank">New window</a>
<a id="channel" href="UCL://12">Channel 12</a>
<p>Hello from the start page</p></body></html>)";
const char kTargetPage[] = "<html><head><title>Target Page</title></head><body>You reached the target</body></html>";
// The script replaces the title Quiet, so the title alone tells whether scripts ran.
const char kScriptPage[] =
    "<html><head><title>Quiet</title></head><body><script>document.title = 'Scripted';</script></body></html>";

// The link boxes span x 0 to 400 and y 0 to 120, 150 to 270 and 300 to 420, so these three points
// sit halfway down their boxes. kNoLink, at x 600, is to the right of them all. Move the points
// together with the styles in kStartPage.
const QPoint kSameWindowLink(100, 60);
const QPoint kNewWindowLink(100, 210);
const QPoint kChannelLink(100, 360);
const QPoint kNoLink(600, 500);

class WebEngineWebsterTest : public ::testing::Test {
protected:
    // A fatal failure inside WritePage ends that call, and GoogleTest then skips the test body. A
    // fatal assertion cannot stand in a constructor itself, so a window that is not exposed is
    // recorded as an ordinary failure and the body still runs.
    WebEngineWebsterTest()
        : appDir(qEnvironmentVariable("TESS_TEST_APP_DIR"))
        , webster(nullptr, appDir + QStringLiteral("/web"))
    {
        WritePage("start.htm", kStartPage);
        WritePage("target.htm", kTargetPage);
        WritePage("script.htm", kScriptPage);
        // The size must hold every click point; the furthest is kNoLink at (600, 500).
        view()->resize(800, 600);
        view()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view()));
    }

    QWidget* view() { return webster.Widget(); }

    // Writes up to the terminating null and replaces a file of the same name, since opening with
    // WriteOnly truncates it.
    void WritePage(const char* name, const char* text)
    {
        QFile file(appDir + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The address as the program writes it.
    std::string Address(const char* name) const { return "FILE://" + appDir.toUtf8().toStdString() + "/" + name; }
    // The address as the engine reports a link to it.
    std::string LinkAddress(const char* name) const
    {
        return QUrl::fromLocalFile(appDir + QLatin1Char('/') + QString::fromUtf8(name)).toString().toUtf8().toStdString();
    }

    // Clearing first makes entry 0 of the spy this load's arrival. QSignalSpy::wait() notices only
    // signals emitted while it runs, so this relies on PageLoaded coming from the event loop and
    // not from within SetPageAddress. A load that fails emits no PageLoaded and would sit out the
    // full limit; tests of failures use WaitForState instead.
    bool Load(const std::string& address)
    {
        loaded.clear();
        webster.SetPageAddress(address);
        return loaded.wait(kWaitMs);
    }

    // The entry must exist, so callers check the count or a wait first.
    std::string LoadedAddress(int index) const { return loaded.at(index).at(0).value<std::string>(); }

    // The real input path: a mouse event on the widget the engine renders into.
    void Click(QPoint point)
    {
        // The view's focus proxy is the child widget that takes the engine's input; a click sent
        // to the view itself would not reach the page.
        QWidget* surface = view()->focusProxy();
        ASSERT_NE(surface, nullptr);
        QTest::mouseClick(surface, Qt::LeftButton, {}, point);
    }

    // Polls while the event loop runs, so a state that comes and goes between two looks can be
    // missed.
    bool WaitForState(int state)
    {
        return QTest::qWaitFor([&] { return webster.LoadStatus("") == state; }, kWaitMs);
    }

    // Watches the load state for a while; true when it was never `state`.
    bool NeverInState(int state)
    {
        // Ends at the first sighting, so only success costs the full kWatchMs.
        QElapsedTimer watch;
        watch.start();
        while (watch.elapsed() < kWatchMs) {
            if (webster.LoadStatus("") == state)
                return false;
            QTest::qWait(10);
        }
        // One more look, since events handled during the last wait may have changed the state.
        return webster.LoadStatus("") != state;
    }

    // An empty address stands for the page in view; the size is asked for first so that the whole
    // text is fetched.
    std::string Text() { return webster.DocumentText("", 0, webster.DocumentSize("")); }

    // Hidden windows stay in Qt's list, hence the visibility check. The list has no promised
    // order, so this suits tests that have one visible window of the type.
    template <typename T>
    T* TopLevel()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
                return found;
        }
        return nullptr;
    }

    // Members are built in this order: the data folder of webster is made from appDir, and the spy
    // connects to a finished webster. Reordering them would use members before they exist.
    // Destruction runs backwards, so the spy goes first.
    QString appDir;
    WebEngineWebster webster;
    QSignalSpy loaded{&webster, &Webster::PageLoaded};
};

// Queries take an empty address or the page's own, and both must give the same title and text.
// Before the first load the address is kNoPageAddress.
TEST_F(WebEngineWebsterTest, LoadsALocalPageAndCapturesItsText)
{
    QSignalSpy followed(&webster, &Webster::LinkFollowed);
    EXPECT_EQ(webster.PageAddress(), kNoPageAddress);

    const std::string start = Address("start.htm");
    ASSERT_TRUE(Load(start));
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(LoadedAddress(0), start);
    EXPECT_EQ(webster.PageAddress(), start) << "the program's spelling is given back";
    EXPECT_EQ(webster.LoadStatus(""), Webster::Idle);
    EXPECT_EQ(webster.PageTitle(""), "Start Page");
    EXPECT_EQ(webster.PageTitle(start), "Start Page");
    EXPECT_THAT(Text(), HasSubstr("Hello from the start page"));
    EXPECT_EQ(webster.DocumentText(start, 0, webster.DocumentSize(start)), Text());
    EXPECT_EQ(followed.count(), 0) << "addresses set by the program are not links followed";
}

// The load must create web/storage under the test folder, and no folder with QtWebEngine in its
// path may turn up in the cache folder that XDG_CACHE_HOME names.
TEST_F(WebEngineWebsterTest, KeepsItsFilesUnderTheDataFolder)
{
    ASSERT_TRUE(Load(Address("start.htm")));
    EXPECT_TRUE(QDir(appDir + QStringLiteral("/web/storage")).exists());
    QDirIterator cache(qEnvironmentVariable("XDG_CACHE_HOME"), QDir::Dirs | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    // next() moves to an entry and filePath() then names that same entry, so the message shows the
    // folder that failed.
    while (cache.hasNext())
        EXPECT_FALSE(cache.next().contains(QStringLiteral("QtWebEngine"))) << cache.filePath().toUtf8().toStdString();
}

// What the LinkFollowed handler answers.
enum class Answer {
    // Leaves *cancel false, so the engine goes on with the load.
    Follow,
    Cancel,
    // Cancel, then load the address itself from inside the handler, as address dispatch does.
    CancelAndLoad,
};

struct ClickCase {
    const char* name;
    QPoint link;
    Answer answer;
    // The address the signal must carry. Null means the link address of target.htm, which depends
    // on the test folder and so cannot be written as a constant.
    const char* address;
};

class WebEngineWebsterClickTest : public WebEngineWebsterTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(WebEngineWebsterClickTest, ClickedLinkAsksFirst)
{
    const ClickCase c = GetParam();
    const std::string start = Address("start.htm");
    ASSERT_TRUE(Load(start));
    std::vector<std::string> clicked;
    // The answer travels back through the pointer, so the handler must run inside the emit. A
    // lambda connected without a context object is called directly, which ensures that.
    QObject::connect(&webster, &Webster::LinkFollowed, [&](const std::string& address, bool* cancel) {
        clicked.push_back(address);
        *cancel = c.answer != Answer::Follow;
        if (c.answer == Answer::CancelAndLoad)
            webster.SetPageAddress(Address("target.htm"));
    });
    // Drops the start page's arrival, so the counts below belong to the click alone.
    loaded.clear();

    Click(c.link);
    // Waits for the handler and not for a load, because a cancelled click brings no arrival.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicked.empty(); }, kWaitMs));
    EXPECT_EQ(clicked.front(), c.address ? std::string(c.address) : LinkAddress("target.htm"));

    switch (c.answer) {
    case Answer::Cancel:
        // The watch comes before the other checks, so that a late failure or a stray load has had
        // time to show itself.
        EXPECT_TRUE(NeverInState(Webster::LoadFailed)) << "a refused click is not a failed load";
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_EQ(webster.PageAddress(), start);
        EXPECT_EQ(webster.PageTitle(""), "Start Page");
        EXPECT_EQ(webster.LoadStatus(""), Webster::Idle);
        EXPECT_THAT(Text(), HasSubstr("Hello from the start page")) << "the page shown keeps its text";
        break;
    case Answer::Follow:
        // The load may already have arrived while the wait for the click ran the event loop.
        // wait() would miss that signal, so the count is tested first.
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(kWaitMs));
        // The engine's spelling, since the click started this load. The new-window link comes
        // through here too and must arrive in this same view.
        EXPECT_EQ(LoadedAddress(0), LinkAddress("target.htm"));
        EXPECT_EQ(webster.PageTitle(""), "Target Page");
        EXPECT_THAT(Text(), HasSubstr("You reached the target"));
        break;
    case Answer::CancelAndLoad:
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(kWaitMs));
        // The program's spelling proves that the arrival came from SetPageAddress inside the
        // handler and not from the refused click. The count of one below shows that the click did
        // not load the page as well.
        EXPECT_EQ(LoadedAddress(0), Address("target.htm"));
        EXPECT_EQ(webster.PageAddress(), Address("target.htm"));
        EXPECT_TRUE(NeverInState(Webster::LoadFailed));
        EXPECT_EQ(loaded.count(), 1);
        break;
    }
    // With CancelAndLoad this also shows that the handler's own load is not reported as another
    // followed link, which would call the handler again.
    EXPECT_EQ(clicked.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, WebEngineWebsterClickTest,
                         ::testing::Values(ClickCase{"SameWindowFollowed", kSameWindowLink, Answer::Follow, nullptr},
                                           ClickCase{"SameWindowCancelled", kSameWindowLink, Answer::Cancel, nullptr},
                                           ClickCase{"SameWindowLoadedByHandler", kSameWindowLink,
                                                     Answer::CancelAndLoad, nullptr},
                                           ClickCase{"NewWindowFollowedHere", kNewWindowLink, Answer::Follow, nullptr},
                                           ClickCase{"NewWindowCancelled", kNewWindowLink, Answer::Cancel, nullptr},
                                           // The engine starts loads of other schemes before asking.
                                           ClickCase{"ChannelLinkCancelled", kChannelLink, Answer::Cancel, "ucl://12"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The spy is not cleared between the moves, so entry 0 is the pointer reaching the link and entry
// 1 the pointer leaving it, reported as empty text with false. An extra report in between would
// shift the entries and fail the test.
TEST_F(WebEngineWebsterTest, PointerOverALinkIsReported)
{
    ASSERT_TRUE(Load(Address("start.htm")));
    QSignalSpy hover(&webster, &Webster::LinkHover);
    QTest::mouseMove(view()->focusProxy(), kSameWindowLink);
    ASSERT_TRUE(hover.wait(kWaitMs));
    EXPECT_EQ(hover.at(0).at(0).value<std::string>(), LinkAddress("target.htm"));
    EXPECT_TRUE(hover.at(0).at(1).toBool());
    QTest::mouseMove(view()->focusProxy(), kNoLink);
    ASSERT_TRUE(hover.wait(kWaitMs));
    EXPECT_EQ(hover.at(1).at(0).value<std::string>(), "");
    EXPECT_FALSE(hover.at(1).at(1).toBool());
}

TEST_F(WebEngineWebsterTest, MissingFileFailsAndStaysFailed)
{
    webster.SetPageAddress(Address("absent.htm"));
    ASSERT_TRUE(WaitForState(Webster::LoadFailed));
    EXPECT_TRUE(NeverInState(Webster::Idle)) << "the failure stays until the next load";
    EXPECT_EQ(loaded.count(), 0);
}

// No route is set for /gone.htm, so this depends on how the server answers unknown paths. The
// error must replace the state of a page that had loaded well, without counting as an arrival.
TEST_F(WebEngineWebsterTest, HttpErrorIsAServerError)
{
    TinyHttpServer server;
    server.Route("/page.htm", {200, "<title>Served</title>served", {}, false});
    ASSERT_TRUE(Load(server.Address("/page.htm")));
    EXPECT_EQ(webster.PageTitle(""), "Served");

    loaded.clear();
    webster.SetPageAddress(server.Address("/gone.htm"));
    ASSERT_TRUE(WaitForState(Webster::ServerError));
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(WebEngineWebsterTest, RefusedClickLeavesAServerErrorStanding)
{
    TinyHttpServer server;
    // The error page carries the start page's links, so the usual click points work although
    // PageLoaded never fires.
    server.Route("/gone.htm", {404, kStartPage, {}, false});
    webster.SetPageAddress(server.Address("/gone.htm"));
    ASSERT_TRUE(WaitForState(Webster::ServerError));
    int clicks = 0;
    QObject::connect(&webster, &Webster::LinkFollowed, [&](const std::string&, bool* cancel) {
        ++clicks;
        *cancel = true;
    });
    // One ordinary link and one of another scheme, since the engine handles the two differently
    // before asking.
    for (const QPoint link : {kSameWindowLink, kChannelLink}) {
        // Comparing with the count before the click keeps the second round from being satisfied by
        // the first round's click.
        const int before = clicks;
        Click(link);
        ASSERT_TRUE(QTest::qWaitFor([&] { return clicks > before; }, kWaitMs));
        EXPECT_TRUE(NeverInState(Webster::Idle)) << "state 6 stays until the next load";
        EXPECT_EQ(webster.LoadStatus(""), Webster::ServerError);
    }
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(WebEngineWebsterTest, StopEndsTheLoadQuietly)
{
    TinyHttpServer server;
    server.Route("/slow.htm", {200, "", {}, true});
    webster.SetPageAddress(server.Address("/slow.htm"));
    // The stop must meet a load that is under way, so Connecting has to be seen first.
    ASSERT_TRUE(WaitForState(Webster::Connecting));
    webster.StopLoading();
    // No event is handled between the stop and this check, so StopLoading itself must set Idle.
    // The watch that follows catches a failure reported late by the ended load.
    EXPECT_EQ(webster.LoadStatus(""), Webster::Idle);
    EXPECT_TRUE(NeverInState(Webster::LoadFailed));
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(WebEngineWebsterTest, HistoryMovesBackAndForward)
{
    const std::string start = Address("start.htm");
    const std::string target = Address("target.htm");
    ASSERT_TRUE(Load(start));
    ASSERT_TRUE(Load(target));

    loaded.clear();
    webster.GoBack();
    ASSERT_TRUE(loaded.wait(kWaitMs));
    // The program's spelling must survive in the history, although the engine knows the page by
    // its lower-case form.
    EXPECT_EQ(LoadedAddress(0), start);
    EXPECT_EQ(webster.PageAddress(), start);

    // The spy is not cleared from here on: going forward is arrival 1 and the double-clicked entry
    // is arrival 2.
    webster.GoForward();
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_EQ(LoadedAddress(1), target);

    // The history dialog must open without blocking, or the lines that look for it would not run
    // until it closed.
    webster.ShowHistory();
    auto* dialog = TopLevel<QDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // Two pages were visited, oldest first. Going back and forward must add no entries.
    ASSERT_EQ(list->count(), 2);
    EXPECT_THAT(list->item(0)->text().toUtf8().toStdString(), HasSubstr("Start Page"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // A real double click: press and release, then the second press arrives as a double click.
    const QPoint entry = list->visualItemRect(list->item(0)).center();
    // visualItemRect() gives viewport coordinates, so the clicks go to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_EQ(LoadedAddress(2), start);
}

TEST_F(WebEngineWebsterTest, DismissingGoesBackThenLeavesThePlaceholder)
{
    const std::string start = Address("start.htm");
    const std::string target = Address("target.htm");
    ASSERT_TRUE(Load(start));
    ASSERT_TRUE(Load(target));

    loaded.clear();
    // An earlier page exists, so dismissing goes back to it, and that counts as an arrival.
    webster.DismissPage(target);
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_EQ(LoadedAddress(0), start);
    EXPECT_EQ(webster.PageAddress(), start);

    loaded.clear();
    webster.DismissPage(webster.PageAddress());
    // The placeholder address must be there at once. It is checked again after the watch, so that
    // a late report from the engine cannot replace it unnoticed.
    EXPECT_EQ(webster.PageAddress(), kNoPageAddress);
    EXPECT_TRUE(NeverInState(Webster::LoadFailed));
    EXPECT_EQ(loaded.count(), 0) << "the empty page is not an arrival";
    EXPECT_EQ(webster.PageAddress(), kNoPageAddress);
    EXPECT_EQ(webster.DocumentSize(""), 0);
    EXPECT_EQ(webster.PageTitle(""), "");

    // The placeholder must not block later use: the next load arrives and its address takes over.
    ASSERT_TRUE(Load(start));
    EXPECT_EQ(webster.PageAddress(), start);
}

TEST_F(WebEngineWebsterTest, MailSafeModeKeepsScriptsOff)
{
    webster.SetMailSafeMode(true);
    ASSERT_TRUE(Load(Address("script.htm")));
    EXPECT_EQ(webster.PageTitle(""), "Quiet");

    // The script had its chance when the page loaded, so the change of mode shows only after a
    // reload.
    webster.SetMailSafeMode(false);
    webster.Reload();
    // The reloaded page is titled Quiet until its script runs, so the wait is for the title and
    // not for the arrival.
    ASSERT_TRUE(QTest::qWaitFor([&] { return webster.PageTitle("") == "Scripted"; }, kWaitMs));
}

TEST_F(WebEngineWebsterTest, OnlyShippedPagesReadLocalFiles)
{
    // The request is synchronous, so the script ends with one of two titles: read: plus the file's
    // text, or blocked when the engine throws.
    const char reader[] = "<html><head><title>waiting</title></head><body><script>"
                          "var x = new XMLHttpRequest();"
                          "try { x.open('GET', 'secret.txt', false); x.send(); document.title = 'read:' + x.responseText; }"
                          "catch (e) { document.title = 'blocked'; }</script></body></html>";
    WritePage("secret.txt", "SECRET");
    WritePage("qhelp.htm", reader);   // a shipped page's name
    WritePage("reader.htm", reader);  // any other local page
    webster.SetShippedFolder(appDir);
    // Both pages hold the same script in the same folder, so only the file name can decide. The
    // order allowed, refused, allowed shows that the permission is settled for each load: it
    // neither leaks into the next page nor stays off after a refusal.
    const std::pair<const char*, const char*> cases[] = {
        {"qhelp.htm", "read:SECRET"}, {"reader.htm", "blocked"}, {"qhelp.htm", "read:SECRET"}};
    for (const auto& [page, title] : cases) {
        ASSERT_TRUE(Load(Address(page))) << page;
        // The script's title can reach the program after the arrival, so the test waits until
        // waiting is gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return webster.PageTitle("") != "waiting"; }, kWaitMs)) << page;
        EXPECT_EQ(webster.PageTitle(""), title) << page;
    }
}

TEST_F(WebEngineWebsterTest, PageMenusSavePageAsksWhereAndSavesWhole)
{
    ASSERT_TRUE(Load(Address("start.htm")));
    const QString target = appDir + QStringLiteral("/kept.mhtml");
    std::vector<std::string> asked;
    QObject::connect(&webster, &Webster::DownloadRequested,
                     [&](const std::string& address, const std::string&, std::string* saveAs) {
                         asked.push_back(address);
                         *saveAs = target.toUtf8().toStdString();
                     });
    QSignalSpy finished(&webster, &Webster::DownloadFinished);
    auto* view = qobject_cast<QWebEngineView*>(webster.Widget());
    ASSERT_NE(view, nullptr);
    // Uses the engine's own menu action, so the save starts in the engine and has to come out
    // through DownloadRequested.
    view->page()->triggerAction(QWebEnginePage::SavePage);
    // The save may finish before the wait begins, so the count is tested first.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(kWaitMs));
    EXPECT_EQ(asked.size(), 1u);
    // Argument 1 tells whether the save succeeded; argument 2 is text to show when it did not.
    EXPECT_TRUE(finished.at(0).at(1).toBool()) << finished.at(0).at(2).value<std::string>();
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("Start Page"));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
}

TEST_F(WebEngineWebsterTest, SavesAndShowsThePageSource)
{
    const std::string file = (appDir + QStringLiteral("/saved.htm")).toUtf8().toStdString();
    EXPECT_FALSE(webster.SavePage(file)) << "no page to save";
    ASSERT_TRUE(Load(Address("start.htm")));

    // The file is read straight after this call, so SavePage must have finished writing when it
    // returns true.
    ASSERT_TRUE(webster.SavePage(file));
    QFile saved(QString::fromUtf8(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_THAT(saved.readAll().toStdString(), HasSubstr("Hello from the start page"));
    EXPECT_FALSE(QDir(QDir::homePath() + QStringLiteral("/Downloads")).exists()) << "nothing is left in the user's folders";

    webster.ShowSource();
    auto* source = TopLevel<QPlainTextEdit>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isReadOnly());
    // The window may open before its text is there, so the text is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return source->toPlainText().contains(QStringLiteral("Hello from the start page")); },
                                kWaitMs));
}

}  // namespace
}  // namespace tess
