// What untrusted text can start. A pointer file's content, a work file's path and a channel
// offer's action reach the real launcher; a recording program stands in for the player and writes
// the arguments it got. The texts are full of shell syntax that would create a canary file if any
// shell ever saw them: the program must get exactly the expected words and the canary must never
// appear.
#include "app/app_suite.h"
#include "channels/channel_addresses.h"
#include "channels/channel_changer.h"
#include "channels/new_channel_window.h"
#include "platform/launcher_qt.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "shell/main_window.h"
#include "shell/preferences_window.h"
#include "tests/shell/shell_harness.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tess {
namespace {

constexpr int kWaitMs = 10000;
// How long a shell, had one run, would get to act after the program itself ended.
constexpr int kAfterMs = 1000;

std::string Utf8Path(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Copies the recording program to path, executable.
bool InstallRecorder(const std::string& path)
{
    const QString target = QString::fromUtf8(path);
    QFile::remove(target);
    return QFile::copy(QStringLiteral(TESS_RECORD_ARGV), target) &&
           QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Waits for the recorder at path to have run and gives the arguments it got; none on time-out.
std::optional<std::vector<std::string>> RecordedArguments(const std::string& recorder)
{
    const std::string file = recorder + ".argv";
    if (!QTest::qWaitFor([&] { return FileExists(file); }, kWaitMs)) {
        return std::nullopt;
    }
    const std::string bytes = ReadFileBytes(file).value_or("");
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t end = bytes.find('\0'); end != std::string::npos; end = bytes.find('\0', start)) {
        words.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    std::remove(file.c_str());
    return words;
}

// The working folder of the test: a relative "touch canary" would land here.
class CanaryFolder {
public:
    CanaryFolder()
    {
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    ~CanaryFolder() { QDir::setCurrent(previous_); }

    std::string Path() const { return Utf8Path(dir_.path()); }
    // True when something created a file whose name starts with "canary" or "cn".
    bool Tripped() const
    {
        return !QDir(dir_.path()).entryList(Patterns(), QDir::AllEntries).isEmpty();
    }

    void Clear()
    {
        QDir folder(dir_.path());
        for (const QString& name : folder.entryList(Patterns(), QDir::AllEntries)) {
            folder.remove(name);
        }
    }

private:
    static QStringList Patterns() { return {QStringLiteral("canary*"), QStringLiteral("cn*")}; }

    QTemporaryDir dir_;
    QString previous_;
};

class MainWindowLaunchTest : public ShellTest {
protected:
    MainWindowLaunchTest()
    {
        // The application folder, and so every work file in it, has a name a shell would act on.
        appFolder_ = Utf8Path(dir_.path()) + "/app $(touch canary); `touch canary` && touch canary *";
        QDir().mkpath(QString::fromUtf8(appFolder_));
        players_ = Utf8Path(dir_.path()) + "/players |touch canary;";
        QDir().mkpath(QString::fromUtf8(players_));
        recorder_ = players_ + "/rec $(touch canary)";
        EXPECT_TRUE(InstallRecorder(recorder_));
    }

    // Start() with the real launcher in place of the recording fake.
    MainWindow& StartReal()
    {
        suite_.reset();
        components_.reset();
        platform_.emplace(Platform{*settings_, credentials_, realLauncher_, dialogs_, clock_, appFolder_});
        components_ = std::make_unique<FakeComponentFactory>();
        suite_ = std::make_unique<ShellSuite>(*platform_, *components_);
        suite_->Start();
        return suite_->mainWindow();
    }

    // A canary in the working folder or in the application folder (where the suite may work).
    bool AnyCanary() const
    {
        return canary_.Tripped() ||
               !QDir(QString::fromUtf8(appFolder_)).entryList({QStringLiteral("canary*")}, QDir::AllEntries).isEmpty();
    }

    CanaryFolder canary_;
    QtLauncher realLauncher_;
    std::string players_;
    std::string recorder_;
};

TEST_F(MainWindowLaunchTest, PlayersGetExactlyTheirArguments)
{
    // One line without blanks: a Real Audio pointer must be a single stream address; the shell's
    // characters in it must still reach the player untouched.
    const std::string content =
        "rtsp://stream.example.org/a.ra;touch${IFS}canary|touch&&$(touch)`touch`'single'\"double\"\\*~>canary2";
    struct Case {
        const char* name;
        const char* address;
        std::string realAudio;  // the setting; empty: absent
        std::string vdo;
        std::string typeProgram;  // the first type's program, for type "*.DOC"
        std::vector<std::string> arguments;
    } cases[] = {
        {"RealAudioPointer", "http://r.example.org/a;touch canary.ram", recorder_, "", "", {content}},
        // A player box with options of its own: split into words, never run by a shell.
        {"RealAudioPlayerWithOptions", "http://r.example.org/$(touch canary).ram",
         "'" + recorder_ + "' --title 'two words' ;touch canary $(touch canary)", "", "",
         {"--title", "two words", ";touch", "canary", "$(touch", "canary)", content}},
        {"VdoWorkFile", "http://v.example.org/`touch canary`.vdo", "", recorder_, "", {appFolder_ + "/vdotemp.vdo"}},
        // The type's work file name holds the type itself, "*" and all.
        {"TypeWorkFile", "http://d.example.org/r;touch canary.doc", "", "", recorder_, {appFolder_ + "/temp.*.DOC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().DeleteKey("Settings", "RealAudio");
        Settings().DeleteKey("Settings", "VDO");
        if (!c.realAudio.empty()) {
            Settings().Write("Settings", "RealAudio", c.realAudio);
        }
        if (!c.vdo.empty()) {
            Settings().Write("Settings", "VDO", c.vdo);
        }
        MainWindow& form = StartReal();
        suite_->preferences().type_txt[0]->setText(QStringLiteral("*.DOC"));
        suite_->preferences().open_txt[0]->setText(QString::fromUtf8(c.typeProgram));
        dialogs_.shown.clear();

        Media().documents[c.address] = content;
        form.FetchMedia(c.address);
        Media().FinishLoad(c.address);

        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Activating Plug-In"});
        EXPECT_EQ(form.playerStarted, "1");
        const auto arguments = RecordedArguments(recorder_);
        ASSERT_TRUE(arguments.has_value());
        EXPECT_EQ(*arguments, c.arguments);
        QTest::qWait(kAfterMs);
        EXPECT_FALSE(AnyCanary());
    }
}

TEST_F(MainWindowLaunchTest, LinksToClientsStartThemWithoutTheAddress)
{
    MainWindow& form = StartReal();
    PreferencesWindow& prefs = suite_->preferences();
    for (QLineEdit* box : {prefs.gopher_txt, prefs.news_txt, prefs.telnet_txt}) {
        box->setText(QString::fromUtf8(recorder_));
    }
    ASSERT_TRUE(InstallRecorder(AppFile("speakfre")));
    const struct {
        const char* address;
        std::string program;
    } links[] = {
        {"telnet://bbs.example.org;touch canary $(touch canary)", recorder_},
        {"gopher://g.example.org/`touch canary`|touch canary", recorder_},
        {"news:comp.lang.c&&touch canary", recorder_},
        {"TEL://talk.example.org;touch canary", AppFile("speakfre")},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.address);
        View().FollowLink(link.address);
        const auto arguments = RecordedArguments(link.program);
        ASSERT_TRUE(arguments.has_value());
        EXPECT_EQ(*arguments, std::vector<std::string>{});
        QTest::qWait(kAfterMs);
        EXPECT_FALSE(AnyCanary());
    }
    form.voiceChatKeysTimer->stop();
}

// The whole suite with the real launcher, as the channel windows meet it.
class ChannelLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The suite works in its application folder, where an offer's relative program is found.
        appFolder_ = canary_.Path();
        settings_ = std::make_unique<SqliteSettingsStore>(canary_.Path() + "/settings.sqlite3");
        platform_.emplace(Platform{*settings_, credentials_, launcher_, dialogs_, clock_, appFolder_});
        components_ = std::make_unique<FakeComponentFactory>();
        suite_ = std::make_unique<AppSuite>(*platform_, *components_);
        suite_->Start(false);
        QDir::setCurrent(QString::fromUtf8(appFolder_));
        suite_->ShowChannels();
        suite_->Changer()->AddClick();
        form_ = suite_->NewChannel();
        ASSERT_NE(form_, nullptr);
        // Offers name their program relative to the working folder: an action holds 60 characters.
        ASSERT_TRUE(InstallRecorder(canary_.Path() + "/r"));
    }

    void TearDown() override
    {
        suite_.reset();
        components_.reset();
    }

    // An offer page arrives in the main view, then the user presses "Add Channel" and the
    // channel directory arrives if the form asked for it. True when it did.
    bool OfferAndAdd(const std::string& offer, const std::string& directory)
    {
        const std::string address = "http://shows.example/add_chan.htm";
        auto& view = static_cast<FakeWebster&>(*suite_->Main()->browserView);
        view.FinishLoad(address);
        suite_->ChannelPageLoaded(address);
        // The form fetches the offer again as the server sent it.
        auto& offerFetcher = static_cast<FakeWebster&>(*form_->offerFetcher);
        offerFetcher.documents[address] = offer;
        offerFetcher.FinishLoad(address);
        form_->AddChannelClick();
        auto& fetcher = static_cast<FakeWebster&>(*form_->directoryFetcher);
        const std::string list = ChannelSiteBase(appFolder_) + "channels.txt";
        if (fetcher.loads.empty() || fetcher.loads.back() != list) {
            return false;
        }
        fetcher.documents[list] = directory;
        fetcher.FinishLoad(list);
        return true;
    }

    CanaryFolder canary_;
    std::string appFolder_;
    std::unique_ptr<SqliteSettingsStore> settings_;
    FakeCredentialStore credentials_;
    QtLauncher launcher_;
    FakeDialogs dialogs_;
    FakeClock clock_;
    std::optional<Platform> platform_;
    std::unique_ptr<FakeComponentFactory> components_;
    std::unique_ptr<AppSuite> suite_;
    NewChannelWindow* form_ = nullptr;
};

TEST_F(ChannelLaunchTest, OfferedActionIsSplitIntoWordsAndNeverRunByAShell)
{
    const std::string name = "Show $(touch cn);`touch cn`|x";
    const std::string action = "./r a;touch cn|b $(touch cn) `touch cn` 'c d'&&r*";

    // The canary works: the same action given to a shell does leave it.
    QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(action)});
    ASSERT_TRUE(canary_.Tripped());
    canary_.Clear();
    std::remove((canary_.Path() + "/r.argv").c_str());
    ASSERT_FALSE(canary_.Tripped());

    ASSERT_TRUE(OfferAndAdd("CHANNEL_NAME: " + name + "\r\nCHANNEL_ACTION: " + action + "\r\nCHANNEL_NUMBER: 7\r\n",
                "(7) " + name + "\r\n"));
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{});
    ASSERT_EQ(settings_->Read("Chanact", "7", ""), action);
    ASSERT_EQ(settings_->Read("Channels", "7", ""), name);
    EXPECT_FALSE(canary_.Tripped());

    suite_->TuneChannel("7");
    const auto arguments = RecordedArguments(canary_.Path() + "/r");
    ASSERT_TRUE(arguments.has_value());
    EXPECT_EQ(*arguments,
              (std::vector<std::string>{"a;touch", "cn|b", "$(touch", "cn)", "`touch", "cn`", "c d&&r*"}));
    QTest::qWait(kAfterMs);
    EXPECT_FALSE(canary_.Tripped());
}

TEST_F(ChannelLaunchTest, OfferWithShellTextForANumberAddsNothing)
{
    const std::string number = "7;touch cn";
    EXPECT_FALSE(OfferAndAdd("CHANNEL_NAME: Show\r\nCHANNEL_ACTION: ./r x\r\nCHANNEL_NUMBER: " + number + "\r\n",
                             "(" + number + ") Show\r\n"));
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{kChannelNumberRange});
    EXPECT_EQ(settings_->Read("Chanact", "7", "none"), "none");
    EXPECT_EQ(settings_->Read("Channels", "7", "none"), "none");
    suite_->TuneChannel("7");
    QTest::qWait(kAfterMs);
    EXPECT_FALSE(FileExists(canary_.Path() + "/r.argv"));
    EXPECT_FALSE(canary_.Tripped());
}

}  // namespace
}  // namespace tess
