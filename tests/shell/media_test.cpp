/*
 * Checks which external player the main window launches for a document that arrives in the media
 * browser, and what it tells the user when it launches none. A test writes player settings to the
 * store, calls Start() for a form, requests an address and then has the fake media browser report
 * the load as finished. The form reacts within that report, so the recorded dialogs, the recorded
 * launches and the form's playerStarted flag can be read straight afterwards. That flag carries
 * over from one report to the next, so the order of fetches and reports matters.
 */
#include "platform/paths.h"
#include "platform/textfile.h"
#include "shell/icon_button.h"
#include "shell/main_window.h"
#include "shell/preferences_window.h"
#include "tests/shell/shell_harness.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>

namespace tess {
namespace {

class MediaTest : public ShellTest {
protected:
    // Fetches address in the media browser and lets content arrive.
    void Arrive(MainWindow& form, const std::string& address, const std::string& content)
    {
        // The content has to be in place before FinishLoad, because the form acts on it during
        // that call.
        Media().documents[address] = content;
        form.FetchMedia(address);
        Media().FinishLoad(address);
    }
    // Clears both recorders so that later checks count only what follows. The form and its
    // playerStarted flag stay as they are.
    void Forget()
    {
        dialogs_.shown.clear();
        launcher_.started.clear();
    }
};

// One row of the player table: the settings and address going in, then the exact messages and
// launch expected. A row with a program but no workFile expects the arrived content itself as the
// program's argument.
struct PlayerCase {
    const char* name;
    const char* address;
    const char* realAudio;  // setting, null: absent
    const char* vdo;
    const char* typeProgram;  // the first type's "Open:" box (type "*.DOC", option unticked)
    std::vector<std::string> messages;
    const char* program;    // started program, null: none; "@name" is a file in the application folder
    const char* workFile;   // written in the application folder, null: none
};

TEST_F(MediaTest, EachPlayerRuleWithItsMessage)
{
    const char* kActivating = "Activating Plug-In";
    // The work file of a user type is "temp." followed by the type text as typed, so "*.DOC" gives
    // a file really named "temp.*.DOC", asterisk included. That type also matches r.doc, so case
    // does not count. The Vdo row's "c.vdo?x" shows that a query after the name does not hide the
    // .vdo ending.
    const PlayerCase cases[] = {
        {"RealAudioUnset", "http://r.example.org/a.ram", nullptr, nullptr, "", {kActivating,
         "Please Configure Real Audio Settings Under Preferences"}, nullptr, nullptr},
        {"RealAudio", "http://r.example.org/a.ram", "/opt/ra/player", nullptr, "", {kActivating}, "/opt/ra/player",
         nullptr},
        {"VdoUnset", "http://v.example.org/c.vdo", nullptr, nullptr, "", {kActivating,
         "Please Configure VDO Settings Under Preferences"}, nullptr, nullptr},
        {"VdoMissing", "http://v.example.org/c.vdo", nullptr, "/nowhere/vdoplayer", "", {kActivating,
         "Could Not Locate Your VDO Player. Please Check Your Configuration"}, nullptr, nullptr},
        {"Vdo", "http://v.example.org/c.vdo?x", nullptr, "@vdoplayer", "", {kActivating}, "@vdoplayer", "vdotemp.vdo"},
        // The type's option is unticked, yet it still chooses the program here.
        {"TypeNoProgram", "http://d.example.org/r.doc", nullptr, nullptr, "", {kActivating,
         "File To Open Is Not Specified In Preferences"}, nullptr, "temp.*.DOC"},
        {"TypeProgramMissing", "http://d.example.org/r.doc", nullptr, nullptr, "/nowhere/writer", {kActivating,
         "File To Open Not Found"}, nullptr, "temp.*.DOC"},
        {"Type", "http://d.example.org/r.doc", nullptr, nullptr, "@writer", {kActivating}, "@writer", "temp.*.DOC"},
        {"Wave", "http://s.example.org/a.wav", nullptr, nullptr, "", {kActivating}, "xdg-open", "temp.wav"},
        {"Midi", "http://s.example.org/a.mid", nullptr, nullptr, "", {kActivating}, "xdg-open", "temp.mid"},
        {"NothingFits", "http://s.example.org/a.htm", nullptr, nullptr, "", {kActivating}, nullptr, nullptr},
    };
    // Starts as a stream address so that the RealAudio row accepts it, and holds characters a
    // shell would act on. If the launch went through a shell or split the text, the single
    // argument compared below would differ.
    const std::string content = "rtsp://stream.example.org/a;rm$(x)&b";
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto resolve = [this](const char* name) {
            return name[0] == '@' ? MakeProgram(name + 1) : std::string(name);
        };
        // The rows share one store. Without this, the player written by the RealAudio row would
        // still be there for later rows that need the key absent.
        Settings().DeleteKey("Settings", "RealAudio");
        Settings().DeleteKey("Settings", "VDO");
        if (c.realAudio != nullptr) {
            Settings().Write("Settings", "RealAudio", resolve(c.realAudio));
        }
        if (c.vdo != nullptr) {
            Settings().Write("Settings", "VDO", resolve(c.vdo));
        }
        // Three rows in turn expect temp.*.DOC, so a file left by the row before could pass for
        // one written now. Removing a file that does not exist simply fails, and that is ignored.
        for (const char* file : {"vdotemp.vdo", "temp.*.DOC", "temp.wav", "temp.mid"}) {
            std::remove(AppFile(file).c_str());
        }
        MainWindow& form = Start();
        // The type and program are typed into the boxes and not saved, so the arrival has to use
        // what the window holds at that moment.
        suite_->preferences().type_txt[0]->setText(QStringLiteral("*.DOC"));
        suite_->preferences().open_txt[0]->setText(QString::fromUtf8(c.typeProgram[0] == '@' ? resolve(c.typeProgram)
                                                                                         : c.typeProgram));
        // Makes sure the type rows really run with the option unticked, which is the point they
        // prove.
        ASSERT_FALSE(suite_->preferences().user_option[0]->isChecked());
        Forget();
        // Started by hand, so that finding it stopped below shows that the arrival stopped it.
        form.loadIndicatorTimer->start();

        Arrive(form, c.address, content);

        EXPECT_EQ(dialogs_.Messages(), c.messages);
        // These checks come before the split on program because they hold for every row: the
        // loading state ends and the page is dismissed whether or not a player starts.
        EXPECT_FALSE(form.loadIndicatorTimer->isActive());
        EXPECT_FALSE(form.reloadIcon->isHidden());
        EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(Media().Widget()->isHidden());
        EXPECT_EQ(Media().calls.back(), std::string("DismissPage ") + c.address);
        if (c.workFile != nullptr) {
            EXPECT_EQ(ReadFileBytes(AppFile(c.workFile)).value_or("<none>"), content + "\r\n");
        }
        if (c.program == nullptr) {
            EXPECT_TRUE(launcher_.started.empty());
            EXPECT_EQ(form.playerStarted, "");
            continue;
        }
        ASSERT_EQ(launcher_.started.size(), 1u);
        const std::string program = c.program[0] == '@' ? AppFile(c.program + 1) : c.program;
        EXPECT_EQ(launcher_.started[0].program, program);
        // The stream address goes whole as one argument; a work file goes as one argument.
        const std::string argument = c.workFile == nullptr ? content : AppFile(c.workFile);
        EXPECT_EQ(launcher_.started[0].arguments, std::vector<std::string>{argument});
        EXPECT_EQ(form.playerStarted, "1");
    }
}

// Reports the same load three times. The first starts a player and sets the flag to "1", the
// second only empties the flag, and the third starts a player again.
TEST_F(MediaTest, TheArrivalAfterAStartIsIgnoredOnce)
{
    MainWindow& form = Start();
    Media().documents["http://s.example.org/a.wav"] = "RIFF";
    form.FetchMedia("http://s.example.org/a.wav");
    EXPECT_EQ(form.playerStarted, "");
    Media().FinishLoad("http://s.example.org/a.wav");
    EXPECT_EQ(form.playerStarted, "1");
    ASSERT_EQ(launcher_.started.size(), 1u);

    // No FetchMedia in between: the browser's second report only clears the flag.
    Forget();
    // The same content is supplied for both reports, so the flag alone accounts for their
    // different results.
    Media().documents["http://s.example.org/a.wav"] = "RIFF";
    Media().FinishLoad("http://s.example.org/a.wav");
    EXPECT_EQ(form.playerStarted, "");
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_TRUE(launcher_.started.empty());

    Media().documents["http://s.example.org/a.wav"] = "RIFF";
    Media().FinishLoad("http://s.example.org/a.wav");
    // One launch, not two: the recorder was cleared before the second report, which added nothing.
    EXPECT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(form.playerStarted, "1");
}

TEST_F(MediaTest, PlayerThatCannotStartIsReportedAndLeavesTheFlagEmpty)
{
    // A blank player box is saved as one space, so a store can hold this after an ordinary Save.
    // It counts as configured: the failed start is reported, with the space in quotes, and not the
    // request to configure a player.
    Settings().Write("Settings", "RealAudio", " ");
    MainWindow& form = Start();
    Arrive(form, "http://r.example.org/a.ram", "rtsp://x/");
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "The program \" \" could not be started.");
    EXPECT_EQ(form.playerStarted, "");

    // Here the launcher refuses, so even xdg-open, used for the .avi file, ends in the same
    // report.
    launcher_.succeed = false;
    Forget();
    Arrive(form, "http://s.example.org/a.avi", "AVI");
    ASSERT_EQ(dialogs_.Messages().size(), 2u);
    EXPECT_EQ(dialogs_.Messages()[1], "The program \"xdg-open\" could not be started.");
    EXPECT_EQ(form.playerStarted, "");
}

// The content of a Real Audio file becomes the player's argument, so it has to be exactly one
// stream address. The samples break that in four ways: an option before the address, an option
// alone, a second line after the address, and an address without a scheme.
TEST_F(MediaTest, RealAudioPointerThatIsNotOneAddressStartsNothing)
{
    Settings().Write("Settings", "RealAudio", "/opt/ra/player");
    MainWindow& form = Start();
    for (const char* content : {"-o/tmp/owned rtsp://s.example.org/", "--help", "rtsp://a.example.org/\r\n--x",
                                "s.example.org/a.rm"}) {
        Forget();
        Arrive(form, "http://r.example.org/a.ram", content);
        EXPECT_EQ(dialogs_.Messages(), (std::vector<std::string>{"Activating Plug-In",
                                                                 "The Real Audio file does not hold a stream address."}))
            << content;
        EXPECT_TRUE(launcher_.started.empty()) << content;
        EXPECT_EQ(form.playerStarted, "");
    }
    // A pointer file's own line end is not part of the address.
    Forget();
    // The closing CRLF is dropped before the check, so the player gets the bare address. A pnm
    // address is accepted as well as an rtsp one.
    Arrive(form, "http://r.example.org/a.ram", "pnm://s.example.org/a.ra\r\n");
    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].arguments, std::vector<std::string>{"pnm://s.example.org/a.ra"});
}

// A player setting is a program followed by options. The program part alone decides whether the
// player is found, and the options are passed on as separate arguments. A bare name such as sh
// counts as found without a folder.
TEST_F(MediaTest, PlayerWithOptionsIsFoundByItsProgram)
{
    struct Case {
        const char* vdo;  // "@" stands for a program made in the application folder
        bool found;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"@ --fullscreen --volume 50", true, {"--fullscreen", "--volume", "50"}},
        {"sh -x", true, {"-x"}},
        {"/nowhere/player --fullscreen", false, {}},
        {"no-such-player-here --fullscreen", false, {}},
    };
    const std::string player = MakeProgram("vdoplayer");
    for (const Case& c : cases) {
        std::string setting = c.vdo;
        if (setting[0] == '@') {
            // Only the "@" is replaced, so the space after it stays and still divides the
            // program's path from its first option.
            setting = player + setting.substr(1);
        }
        Settings().Write("Settings", "VDO", setting);
        MainWindow& form = Start();
        Forget();
        Arrive(form, "http://v.example.org/c.vdo", "VDO");
        if (!c.found) {
            EXPECT_TRUE(launcher_.started.empty()) << c.vdo;
            // The last message is compared because the activating message comes before it.
            EXPECT_EQ(dialogs_.Messages().back(), "Could Not Locate Your VDO Player. Please Check Your Configuration");
            continue;
        }
        ASSERT_EQ(launcher_.started.size(), 1u) << c.vdo;
        std::vector<std::string> arguments = c.options;
        // The work file follows the options, so the first row ends with four arguments:
        // --fullscreen, --volume, 50 and the file.
        arguments.push_back(AppFile("vdotemp.vdo"));
        EXPECT_EQ(launcher_.started[0].arguments, arguments) << c.vdo;
    }
}

TEST_F(MediaTest, FetchThatNeverArrivesStartsNothingAndStopResetsThePointer)
{
    MainWindow& form = Start();
    form.FetchMedia("http://slow.example.org/a.wav");
    // Fetching alone requests the load, shows the media widget and sets the busy pointer. The
    // launch waits for FinishLoad, which this test does not call.
    EXPECT_EQ(Media().loads.back(), "http://slow.example.org/a.wav");
    EXPECT_FALSE(Media().Widget()->isHidden());
    EXPECT_EQ(form.cursor().shape(), Qt::SizeAllCursor);
    form.loadIndicatorTimer->start();
    form.StopIconClicked();
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(form.loadIndicatorTimer->isActive());
    // Stop is passed on to the page view too, as its last recorded call.
    EXPECT_EQ(View().calls.back(), "StopLoading");
    EXPECT_TRUE(launcher_.started.empty());
    EXPECT_TRUE(dialogs_.shown.empty());
}

}  // namespace
}  // namespace tess
