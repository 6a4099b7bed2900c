/*
 * Drives the channel changer through a ChannelSuite and checks what it lists, starts, loads and
 * deletes. Tests write channels to the settings, open the changer, then call its handlers or click
 * its buttons. Results are read back from the widgets, the settings, the launcher's record of
 * started programs and the main view's record of loads. Order matters: the lists are filled when
 * the changer loads, so channels have to be written before it opens, or it has to be unloaded
 * first.
 */
#include "channels/channel_changer.h"
#include "channels/new_channel_window.h"
#include "platform/paths.h"
#include "tests/channels/channel_suite.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

std::vector<std::string> Rows(const QListWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) {
        rows.push_back(Utf8(list->item(i)->text()));
    }
    return rows;
}

// GoogleTest builds a new fixture for each TEST_F, so recorded starts do not carry over. Start()
// also registers channel 1, which is why channels added by a test begin at row 1.
class ChannelChangerTest : public ::testing::Test {
protected:
    void SetUp() override { t_.Start(); }

    // Name and action go to separate sections under the same key. A changer that is already loaded
    // does not pick up the new channel until it is unloaded and opened again.
    void AddChannel(const std::string& number, const std::string& name, const std::string& action)
    {
        t_.settings->Write("Channels", number, name);
        t_.settings->Write("Chanact", number, action);
    }

    // The reference stays usable after the changer hides or unloads; tests go on reading it and
    // see the new state after another Open().
    ChannelChanger& Open()
    {
        t_.suite().ShowChannels();
        return *t_.suite().Changer();
    }

    void Type(ChannelChanger& c, const std::string& digits)
    {
        for (char d : digits) {
            c.DigitClick(d);
        }
    }

    // Keeps the program names in start order and drops the arguments; tests that care about
    // arguments read the launcher's record directly.
    std::vector<std::string> StartedPrograms() const
    {
        std::vector<std::string> programs;
        for (const auto& s : t_.launcher.started) {
            programs.push_back(s.program);
        }
        return programs;
    }

    ChannelSuite t_;
};

TEST_F(ChannelChangerTest, ListsPairNameAndActionByPosition)
{
    // Channel 1 is registered by the main window at start-up.
    AddChannel("5", "Five", "/bin/five");
    AddChannel("7", "Seven", "/bin/seven");
    ChannelChanger& c = Open();
    EXPECT_EQ(Rows(c.numberList), (std::vector<std::string>{"1", "5", "7"}));
    EXPECT_EQ(Rows(c.nameList), (std::vector<std::string>{"TESSARINE CHANNEL 1", "Five", "Seven"}));
    EXPECT_EQ(Rows(c.actionKeyList), (std::vector<std::string>{"1", "5", "7"}));
    EXPECT_EQ(Rows(c.actionList)[0], AppendName(t_.appFolder, "showone"));
    EXPECT_FALSE(c.numberList->isEnabled());
    EXPECT_EQ(Utf8(c.windowTitle()), "Channel Changer");

    // A double click takes the action in the same row, whatever its key.
    c.NameDoubleClick(2);
    EXPECT_EQ(StartedPrograms(), (std::vector<std::string>{"/bin/seven"}));
    EXPECT_TRUE(c.isHidden());
}

TEST_F(ChannelChangerTest, ActionsArePairedByRowNotByKey)
{
    // With channel 1 gone, number 5 and the action keyed 9 both land in row 0. Entering 5 finds
    // that row and runs its action although the keys differ.
    t_.settings->DeleteKey("Channels", "1");
    t_.settings->DeleteKey("Chanact", "1");
    t_.settings->Write("Channels", "5", "Five");
    t_.settings->Write("Chanact", "9", "/bin/nine");
    ChannelChanger& c = Open();
    c.SetReadout("5");
    c.EnterBtnClick();
    EXPECT_EQ(StartedPrograms(), (std::vector<std::string>{"/bin/nine"}));
}

TEST_F(ChannelChangerTest, EnterComparesNumbersButTypingComparesText)
{
    AddChannel("5", "Five", "/bin/five");
    AddChannel("7", "Seven", "/bin/seven");
    ChannelChanger& c = Open();

    // Typing looks for a row with the same text, so "005" selects nothing, while Enter compares
    // values and finds channel 5.
    Type(c, "005");
    EXPECT_EQ(c.ReadoutText(), "005");
    EXPECT_EQ(c.nameList->currentRow(), -1);  // 005 is not written as 5
    c.EnterBtnClick();
    EXPECT_EQ(StartedPrograms(), (std::vector<std::string>{"/bin/five"}));

    // Enter hides the changer but keeps the readout, and digits are appended, so without this the
    // 7 would follow "005".
    c.ClearClick();
    EXPECT_EQ(c.ReadoutText(), "");
    Type(c, "7");
    EXPECT_EQ(c.nameList->currentRow(), 2);
    EXPECT_EQ(c.numberList->currentRow(), 2);
    c.EnterBtnClick();
    EXPECT_EQ(StartedPrograms(), (std::vector<std::string>{"/bin/five", "/bin/seven"}));
}

TEST_F(ChannelChangerTest, EnterStartsNothingWithoutAChannel)
{
    ChannelChanger& c = Open();
    // Covers an empty readout, a number with no channel, one above 32767 and a lone sign. In each
    // case the changer also stays open, unlike after a successful Enter.
    for (const char* readout : {"", "4", "99999", "-"}) {
        c.SetReadout(readout);
        c.EnterBtnClick();
    }
    EXPECT_TRUE(t_.launcher.started.empty());
    EXPECT_TRUE(c.isVisible());
}

TEST_F(ChannelChangerTest, EmptyChannelListStartsNothing)
{
    t_.settings->DeleteSection("Channels");
    t_.settings->DeleteSection("Chanact");
    ChannelChanger& c = Open();
    EXPECT_EQ(c.numberList->count(), 0);
    c.SetReadout("1");
    c.EnterBtnClick();
    EXPECT_TRUE(t_.launcher.started.empty());
}

TEST_F(ChannelChangerTest, UpAndDownStepTheReadout)
{
    AddChannel("10", "Ten", "/bin/ten");
    ChannelChanger& c = Open();
    // A step that lands on a listed channel also starts its action: 9 up gives 10 and runs
    // /bin/ten. Stepping 0 down still shows -1, but no channel has that number, so nothing starts.
    struct Case {
        std::string readout;
        bool up;
        std::string after;
        std::vector<std::string> started;
    } cases[] = {
        {"9", true, "10", {"/bin/ten"}},
        {"11", false, "10", {"/bin/ten"}},
        {"0", false, "-1", {}},
        {"", true, "", {}},
        {"32767", true, "32767", {}},     // would leave the range: unchanged
        {"-32768", false, "-32768", {}},
        {"1234567", true, "1234567", {}},  // too long for a channel number: unchanged
    };
    for (const Case& k : cases) {
        // Forgets the starts of the previous case, so each comparison sees only its own.
        t_.launcher.started.clear();
        c.SetReadout(k.readout);
        if (k.up) {
            c.ChannelUpClick();
        } else {
            c.ChannelDownClick();
        }
        EXPECT_EQ(c.ReadoutText(), k.after) << k.readout;
        EXPECT_EQ(StartedPrograms(), k.started) << k.readout;
    }
}

TEST_F(ChannelChangerTest, WebActionLoadsInTheMainWindowInAnyCase)
{
    AddChannel("20", "Lower", "http://lower.example/page");
    AddChannel("21", "Upper", "HTTP://UPPER.EXAMPLE/");
    AddChannel("22", "Ftp", "ftp://files.example/");
    AddChannel("23", "Secure", "Https://secure.example/live");
    ChannelChanger& c = Open();
    // The ftp channel comes last on purpose: if it were loaded as a page, it would replace the
    // Https address at the back of the loads.
    for (const char* number : {"20", "21", "23", "22"}) {
        // Entering a channel hides the changer, so it is shown again for each number.
        c.ShowChanger();
        c.SetReadout(number);
        c.EnterBtnClick();
        EXPECT_TRUE(c.isHidden()) << number;
        EXPECT_TRUE(c.Loaded()) << number;
    }
    const auto& loads = t_.MainView().loads;
    // Guards the subtractions below, which would wrap around on an unsigned size smaller than
    // three. Counting from the end leaves room for earlier loads.
    ASSERT_GE(loads.size(), 3u);
    EXPECT_EQ(loads[loads.size() - 3], "http://lower.example/page");
    EXPECT_EQ(loads[loads.size() - 2], "HTTP://UPPER.EXAMPLE/");
    EXPECT_EQ(loads.back(), "Https://secure.example/live");
    // Any other scheme is a command line: tried, and its failure ignored.
    EXPECT_EQ(StartedPrograms(), (std::vector<std::string>{"ftp://files.example/"}));
}

TEST_F(ChannelChangerTest, CommandActionStartsWithoutAShell)
{
    // The doubled backslash is one in the stored action, where it keeps the blank inside the
    // program path. Quotes join "two words" into one argument, and the semicolon is passed on as
    // an ordinary argument instead of ending the command.
    AddChannel("30", "Prog", "/opt/my\\ tools/prog --title 'two words' ; rm -rf x");
    ChannelChanger& c = Open();
    c.SetReadout("30");
    c.EnterBtnClick();
    ASSERT_EQ(t_.launcher.started.size(), 1u);
    EXPECT_EQ(t_.launcher.started[0].program, "/opt/my tools/prog");
    EXPECT_EQ(t_.launcher.started[0].arguments,
              (std::vector<std::string>{"--title", "two words", ";", "rm", "-rf", "x"}));
}

TEST_F(ChannelChangerTest, FailedStartIsIgnoredAndTheChangerHides)
{
    AddChannel("31", "Nothing", "");
    // Combines an empty action with a launcher that reports failure; the changer must still hide
    // and show no dialog.
    t_.launcher.succeed = false;
    ChannelChanger& c = Open();
    c.NameDoubleClick(1);
    EXPECT_TRUE(c.isHidden());
    EXPECT_TRUE(t_.dialogs.shown.empty());
}

TEST_F(ChannelChangerTest, RemoveDeletesBothKeysAndUnloads)
{
    AddChannel("5", "Five", "/bin/five");
    AddChannel("7", "Seven", "/bin/seven");
    ChannelChanger& c = Open();
    c.nameList->setCurrentRow(1);
    c.RemoveClick();
    // "0" is the default handed to Read, so getting it back means the key is gone. Channel 7
    // proves that only the selected row was deleted.
    EXPECT_EQ(t_.settings->Read("Channels", "5", "0"), "0");
    EXPECT_EQ(t_.settings->Read("Chanact", "5", "0"), "0");
    EXPECT_EQ(t_.settings->Read("Channels", "7", "0"), "Seven");
    EXPECT_TRUE(c.isHidden());
    EXPECT_FALSE(c.Loaded());

    // Removing unloaded the changer, so this Open() reads the settings afresh.
    Open();
    EXPECT_EQ(Rows(c.numberList), (std::vector<std::string>{"1", "7"}));
    EXPECT_EQ(Rows(c.actionList), (std::vector<std::string>{AppendName(t_.appFolder, "showone"), "/bin/seven"}));
}

TEST_F(ChannelChangerTest, RemoveWithoutSelectionOnlyCloses)
{
    ChannelChanger& c = Open();
    c.RemoveClick();
    EXPECT_FALSE(c.Loaded());
    EXPECT_EQ(t_.settings->ReadSection("Channels").size(), 1u);

    // A current row whose selection the user cleared is not selected: nothing is deleted.
    Open();
    // In Qt, setCurrentRow also selects the row, and clearSelection leaves it current. The
    // assertion confirms that state, so RemoveClick is tested on the selection alone.
    c.nameList->setCurrentRow(0);
    c.nameList->clearSelection();
    ASSERT_EQ(c.nameList->currentRow(), 0);
    c.RemoveClick();
    EXPECT_EQ(t_.settings->ReadSection("Channels").size(), 1u);
}

TEST(ChannelOneTest, ActionKeepsAnApplicationFolderWithBlanksWhole)
{
    ChannelSuite t;
    // Uses its own suite because the folder has to change before Start(), which writes channel 1's
    // action. The quotes around the path keep it one word when the action is split.
    t.appFolder += "/My Apps";
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(t.appFolder)));
    t.Start();
    EXPECT_EQ(t.settings->Read("Chanact", "1", ""), "'" + t.appFolder + "/showone'");
    t.suite().ShowChannels();
    ChannelChanger& c = *t.suite().Changer();
    c.SetReadout("1");
    c.EnterBtnClick();
    ASSERT_EQ(t.launcher.started.size(), 1u);
    EXPECT_EQ(t.launcher.started[0].program, t.appFolder + "/showone");
    EXPECT_TRUE(t.launcher.started[0].arguments.empty());
}

TEST_F(ChannelChangerTest, HiddenChangerKeepsItsStateUntilUnloaded)
{
    AddChannel("5", "Five", "/bin/five");
    ChannelChanger& c = Open();
    c.SetReadout("5");
    c.EnterBtnClick();
    ASSERT_TRUE(c.isHidden());
    AddChannel("8", "Eight", "/bin/eight");

    // The changer was only hidden, so it comes back with its old readout and the two rows it had
    // loaded.
    Open();
    EXPECT_EQ(c.ReadoutText(), "5");
    EXPECT_EQ(c.numberList->count(), 2);  // channel 8 appears only after an unload

    c.CloseClick();
    EXPECT_TRUE(c.isHidden());
    Open();
    EXPECT_EQ(c.ReadoutText(), "");
    EXPECT_EQ(c.numberList->count(), 3);

    // Closed by the window frame: unloaded as by "&Close".
    c.SetReadout("8");
    AddChannel("9", "Nine", "/bin/nine");
    // The new load lists channels 1, 5, 8 and 9, so a count of 4 shows that closing the frame
    // dropped the old rows.
    EXPECT_TRUE(c.close());
    EXPECT_TRUE(c.isHidden());
    EXPECT_FALSE(c.Loaded());
    Open();
    EXPECT_EQ(c.ReadoutText(), "");
    EXPECT_EQ(c.numberList->count(), 4);
}

TEST_F(ChannelChangerTest, PlusShowsTheNewChannelFormAndUnloads)
{
    ChannelChanger& c = Open();
    c.SetReadout("3");
    c.addButton->click();
    ASSERT_NE(t_.suite().NewChannel(), nullptr);
    EXPECT_TRUE(t_.suite().NewChannel()->isVisible());
    EXPECT_FALSE(c.Loaded());
    EXPECT_TRUE(c.isHidden());
}

TEST_F(ChannelChangerTest, ChannelAddressTunesTheChanger)
{
    AddChannel("12", "Twelve", "/bin/twelve");
    // Tunes without opening the changer first, and it ends up hidden with the number left in its
    // readout.
    t_.suite().TuneChannel("12");
    ChannelChanger& c = *t_.suite().Changer();
    EXPECT_EQ(c.ReadoutText(), "12");
    EXPECT_EQ(StartedPrograms(), (std::vector<std::string>{"/bin/twelve"}));
    EXPECT_TRUE(c.isHidden());
}

TEST_F(ChannelChangerTest, ButtonsAreWired)
{
    AddChannel("47", "Forty-seven", "/bin/47");
    ChannelChanger& c = Open();
    // Goes through the real buttons, where other tests call the handlers directly, so a missing or
    // crossed connection shows up here.
    c.Four->click();
    c.seven->click();
    EXPECT_EQ(c.ReadoutText(), "47");
    c.enter_btn->click();
    EXPECT_EQ(StartedPrograms(), (std::vector<std::string>{"/bin/47"}));
    EXPECT_EQ(Utf8(c.enter_btn->text()), "&Enter");
    EXPECT_EQ(Utf8(c.clearButton->text()), "&Clear");
    EXPECT_EQ(Utf8(c.closeButton->text()), "&Close");
}

}  // namespace
}  // namespace tess
