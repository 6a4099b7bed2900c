/*
 * Tests the Qt-based services against the real system: programs are really started, the clock is
 * compared with the C library, and message boxes are really opened. Started programs run on their
 * own, so the launcher tests learn the result from a file the child writes in a temporary folder.
 * A message box blocks its caller, so its answer is arranged by a timer before the box opens. The
 * dialog tests need a QApplication to exist.
 */
#include "platform/dialogs_qt.h"
#include "platform/launcher_qt.h"
#include "platform/system_clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace tess {
namespace {

namespace fs = std::filesystem;

// Tries 200 times, 25 ms apart, so it gives up after about 5 seconds. It waits for content and not
// just existence, because the shell creates the output file before printf writes to it.
bool WaitForFile(const std::string& path)
{
    for (int i = 0; i < 200; ++i) {
        if (fs::exists(path) && fs::file_size(path) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "tess-launcher-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(LauncherTest, StartRunsTheProgramWithItsArguments)
{
    QtLauncher launcher;
    // With "sh -c script", the first argument after the script becomes $0, here the output path,
    // and the rest become "$@". The script writes each of those followed by "|", which makes the
    // argument boundaries visible.
    const std::string out = dir + "/out.txt";
    // The arguments reach the program as they are: no shell splits or expands them.
    ASSERT_TRUE(launcher.Start("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$HOME", "*"}));
    ASSERT_TRUE(WaitForFile(out));
    // The file may be non-empty before the child has written everything, so it gets a little
    // longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string text;
    {
        FILE* f = std::fopen(out.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[256];
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        text.assign(buf, n);
    }
    EXPECT_EQ(text, "a b|$HOME|*|");
}

TEST_F(LauncherTest, StartCommandLineSplitsLikeAShell)
{
    QtLauncher launcher;
    // The space in the name makes the path itself a test of single quotes.
    const std::string out = dir + "/out two.txt";
    ASSERT_TRUE(launcher.StartCommandLine("/bin/sh -c 'printf \"%s|\" \"$@\" > \"$0\"' '" + out +
                                          "' \"x y\" z\\ w '$PATH'"));
    ASSERT_TRUE(WaitForFile(out));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[256];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "x y|z w|$PATH|");
}

TEST_F(LauncherTest, NothingToStart)
{
    QtLauncher launcher;
    EXPECT_FALSE(launcher.StartCommandLine(""));
    EXPECT_FALSE(launcher.StartCommandLine("   "));
    EXPECT_FALSE(launcher.Start("", {}));
    // A missing program must be reported by the call itself, not only by a child that ends early.
    EXPECT_FALSE(launcher.Start(dir + "/no-such-program", {"x"}));
    EXPECT_FALSE(launcher.StartCommandLine("tess-no-such-program-anywhere --flag"));
}

TEST(SystemClock, IsLocalTimeNow)
{
    SystemClock clock;
    // Taken before Now(), so the difference below is not negative within one day, and up to 2
    // seconds may pass between the two readings.
    const std::time_t before = std::time(nullptr);
    const LocalTime t = clock.Now();
    std::tm tm {};
    ::localtime_r(&before, &tm);
    EXPECT_EQ(t.year, tm.tm_year + 1900);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_GE(t.hour, 0);
    EXPECT_LE(t.hour, 23);
    EXPECT_GE(t.minute, 0);
    EXPECT_LE(t.minute, 59);
    EXPECT_GE(t.second, 0);
    EXPECT_LE(t.second, 59);
    const int nowSeconds = t.hour * 3600 + t.minute * 60 + t.second;
    const int beforeSeconds = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    EXPECT_TRUE(nowSeconds - beforeSeconds >= 0 && nowSeconds - beforeSeconds <= 2) << "or midnight passed";
}

TEST(QtDialogs, Constructs)
{
    // The real dialogs are exercised by the gui tests; here only that they can be made.
    QtDialogs dialogs;
    Dialogs& base = dialogs;
    (void)base;
    SUCCEED();
}

// Acts on the message box that opens next, once it shows.
void AnswerNextBox(std::function<void(QMessageBox*)> act)
{
    // On the heap because it must outlive this function: it fires later, inside the box's own
    // event loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so the answer is given once. deleteLater is used because
            // the timer is still delivering this very signal.
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start(20);
}

TEST(QtDialogs, YesNoAnswersNoUnlessYesIsChosen)
{
    QtDialogs dialogs;
    const struct {
        const char* what;
        std::function<void(QMessageBox*)> act;
        bool yes;
    } cases[] = {
        {"Return takes the default", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false},
        {"Escape closes the box", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"Yes", [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, true},
    };
    for (const auto& c : cases) {
        // Must come before YesNo, which does not return until the box is answered.
        AnswerNextBox(c.act);
        EXPECT_EQ(dialogs.YesNo("Send your password unencrypted?"), c.yes) << c.what;
    }
}

}  // namespace
}  // namespace tess
