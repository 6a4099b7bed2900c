/*
 * Drives the New Channel Form through its boxes and click handlers and plays the part of the
 * network by hand. A click on add or locate starts a directory load at a fake fetcher; nothing is
 * answered until the test calls DirectoryArrives, so the state in between can be checked too.
 * Results are read from the settings store, the recorded dialogs and the boxes. Offer pages take a
 * similar path through a second fetcher, which starts when the suite is told that a page has
 * loaded.
 */
#include "channels/channel_addresses.h"
#include "channels/channel_changer.h"
#include "channels/new_channel_window.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "tests/channels/channel_suite.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

const char* const kDirectory =
    "Channel directory\r\n"
    "(4) Market Watch Desk\r\n"
    "(012) Zero Lead\r\n"
    "(12) Weather Desk - the weather at a glance\r\n";

class NewChannelWindowTest : public ::testing::Test {
protected:
    // Opens the form the way a user does, through the add button of the channel changer. The
    // changer comes from ShowChannels, so that call must come first.
    void SetUp() override
    {
        t_.Start();
        t_.suite().ShowChannels();
        t_.suite().Changer()->AddClick();
        form_ = t_.suite().NewChannel();
        ASSERT_NE(form_, nullptr);
    }

    std::string DirectoryAddress() const { return ChannelSiteBase(t_.appFolder) + "channels.txt"; }

    void Fill(const std::string& name, const std::string& action, const std::string& number)
    {
        form_->nameBox->setText(QString::fromUtf8(name));
        form_->actionBox->setText(QString::fromUtf8(action));
        form_->numberBox->setText(QString::fromUtf8(number));
    }

    // The directory arrives at the form's fetcher.
    void DirectoryArrives()
    {
        // The text is put in place before the load is finished, because the form reads the
        // document when the arrival is reported.
        FakeWebster& fetcher = t_.DirectoryFetcher();
        fetcher.documents[DirectoryAddress()] = kDirectory;
        fetcher.FinishLoad(DirectoryAddress());
    }

    ChannelSuite t_;
    // Points at the suite's own window and is not deleted here.
    NewChannelWindow* form_ = nullptr;
};

// Each row runs a full add: the popup is up while the lookup is pending, and the arrival takes it
// down, dismisses the page and then stores or refuses the channel.
TEST_F(NewChannelWindowTest, AddChecksNameAndNumberAgainstTheDirectory)
{
    struct Case {
        std::string name;
        std::string number;
        std::string storedKey;  // empty: refused
    } cases[] = {
        {"Weather Desk", "12", "12"},
        {"weather desk", "12", ""},  // case counts
        {"Weather", "12", "12"},     // more text after the name in the directory
        {"Weather Desk", "012", ""},
        {"Zero Lead", "012", "12"},  // a leading zero as the directory writes it; stored as 12
        {"Weather D?sk", "12", "12"},
        {"Market Watch Desk", "12", ""},
    };
    for (const Case& c : cases) {
        // An accepted row stores channel 12, which would spoil the check of a later refused row,
        // so each row starts without it.
        t_.settings->DeleteKey("Channels", "12");
        t_.settings->DeleteKey("Chanact", "12");
        t_.dialogs.shown.clear();
        // An accepted add has hidden the form.
        form_->show();
        Fill(c.name, "/bin/prog", c.number);
        form_->AddChannelClick();
        EXPECT_TRUE(form_->popup->isVisible()) << c.name;
        // The lookup must ask for the same address that DirectoryArrives answers, or the arrival
        // would belong to another page.
        EXPECT_EQ(t_.DirectoryFetcher().loads.back(), DirectoryAddress());
        DirectoryArrives();
        EXPECT_FALSE(form_->popup->isVisible()) << c.name;
        EXPECT_TRUE(t_.DirectoryFetcher().Widget()->isHidden());
        EXPECT_EQ(t_.DirectoryFetcher().calls.back(), "DismissPage " + DirectoryAddress());
        if (c.storedKey.empty()) {
            EXPECT_EQ(t_.dialogs.Messages(),
                      (std::vector<std::string>{"Channel Not Found. Please Verify Channel Name and Number."}))
                << c.name;
            // "0" is the default handed to Read, so getting it back means there is no entry.
            EXPECT_EQ(t_.settings->Read("Channels", "12", "0"), "0") << c.name;
            // A refusal empties only the number box. Name and action stay, and so does the form,
            // so the user can correct the entry.
            EXPECT_EQ(Utf8(form_->numberBox->text()), "") << c.name;
            EXPECT_EQ(Utf8(form_->nameBox->text()), c.name);
            EXPECT_EQ(Utf8(form_->actionBox->text()), "/bin/prog");
            EXPECT_TRUE(form_->isVisible());
        } else {
            EXPECT_TRUE(t_.dialogs.shown.empty()) << c.name;
            // The name is stored as typed and not as the directory spells it: "Weather D?sk" keeps
            // its wildcard. The key is the number's value, so "012" ends up under "12".
            EXPECT_EQ(t_.settings->Read("Channels", c.storedKey, "0"), c.name);
            EXPECT_EQ(t_.settings->Read("Chanact", c.storedKey, "0"), "/bin/prog");
            // The joined text is empty only if all three boxes are.
            EXPECT_EQ(Utf8(form_->nameBox->text() + form_->actionBox->text() + form_->numberBox->text()), "");
            EXPECT_TRUE(form_->isHidden()) << c.name;
        }
    }
}

// The number is checked before the directory is asked for, so a bad one causes a message but no
// load and no popup. "1#" would match "(12)" as a pattern, yet it is refused here because it does
// not parse as a number.
TEST_F(NewChannelWindowTest, NumberBoxMustHoldAChannelNumber)
{
    struct Case {
        std::string number;
        std::string message;
    } cases[] = {
        {"", "Please Add Channel Number"},
        {"abc", kChannelNumberRange},
        {"40000", kChannelNumberRange},
        {"1#", kChannelNumberRange},
    };
    for (const Case& c : cases) {
        t_.dialogs.shown.clear();
        Fill("Weather Desk", "/bin/prog", c.number);
        form_->AddChannelClick();
        EXPECT_EQ(t_.dialogs.Messages(), (std::vector<std::string>{c.message})) << c.number;
        EXPECT_TRUE(t_.DirectoryFetcher().loads.empty()) << c.number;
        EXPECT_FALSE(form_->popup->isVisible());
    }
    // The one entry is channel 1, which the main window registers when it starts.
    EXPECT_EQ(t_.settings->ReadSection("Channels").size(), 1u);
}

// A locate shows one dialog for each matching line, in directory order and in capitals, and stores
// nothing. The name is matched in any case, unlike in an add, where "weather desk" is refused.
TEST_F(NewChannelWindowTest, LocateShowsEveryLineNamingTheNameInUpperCase)
{
    Fill("desk", "", "");
    form_->LocateClick();
    DirectoryArrives();
    EXPECT_EQ(t_.dialogs.Messages(),
              (std::vector<std::string>{"(4) MARKET WATCH DESK", "(12) WEATHER DESK - THE WEATHER AT A GLANCE"}));
    // The lookup must not leave a work file behind in the application folder.
    EXPECT_FALSE(FileExists(AppendName(t_.appFolder, "channels.ucl")));
    EXPECT_EQ(t_.DirectoryFetcher().calls.back(), "DismissPage " + DirectoryAddress());
    EXPECT_TRUE(t_.settings->Read("Channels", "12", "0") == "0");

    t_.dialogs.shown.clear();
    Fill("Radio", "", "");
    form_->LocateClick();
    DirectoryArrives();
    EXPECT_EQ(t_.dialogs.Messages(), (std::vector<std::string>{"Channel Name Not Found"}));
}

TEST_F(NewChannelWindowTest, LocateDuringAnAddLookupIsAnsweredAsAnAdd)
{
    Fill("Weather Desk", "/bin/w", "12");
    form_->AddChannelClick();
    // The pending add keeps its mode. The single arrival then stores the channel, and no dialog
    // lists any lines.
    form_->LocateClick();
    DirectoryArrives();
    EXPECT_EQ(t_.settings->Read("Channels", "12", "0"), "Weather Desk");
    EXPECT_TRUE(t_.dialogs.shown.empty());
}

// The first lookup is an add and the second a locate on the same form. If the add mode outlasted
// its arrival, the second answer would be matched as an add and would not list the line.
TEST_F(NewChannelWindowTest, ModeReturnsToLocateOnceTheDirectoryArrived)
{
    Fill("Weather Desk", "/bin/w", "12");
    form_->AddChannelClick();
    DirectoryArrives();
    ASSERT_EQ(t_.settings->Read("Channels", "12", "0"), "Weather Desk");
    Fill("Weather Desk", "", "12");
    form_->LocateClick();
    DirectoryArrives();
    EXPECT_EQ(t_.dialogs.Messages(), (std::vector<std::string>{"(12) WEATHER DESK - THE WEATHER AT A GLANCE"}));
    EXPECT_EQ(Utf8(form_->numberBox->text()), "12");  // a locate leaves the boxes alone
}

// Cancel hides the form and empties the boxes but does not call off the lookup. The arrival is
// still handled as an add, now with an empty name and number, which no directory line matches, so
// the refusal message appears although the form is hidden.
TEST_F(NewChannelWindowTest, CancelDuringAnAddLookupLeavesTheEmptiedBoxesToBeMatched)
{
    Fill("Weather Desk", "/bin/w", "12");
    form_->AddChannelClick();
    form_->CancelClick();
    EXPECT_FALSE(form_->popup->isVisible());
    EXPECT_TRUE(form_->isHidden());
    DirectoryArrives();
    EXPECT_EQ(t_.dialogs.Messages(),
              (std::vector<std::string>{"Channel Not Found. Please Verify Channel Name and Number."}));
    EXPECT_EQ(t_.settings->ReadSection("Channels").size(), 1u);
}

TEST_F(NewChannelWindowTest, BrowsePutsTheChosenFileIntoTheActionBox)
{
    // Two answers for three clicks: the third finds none left and counts as cancelled, which
    // empties the box instead of keeping the earlier path.
    t_.dialogs.answers = {"/usr/local/bin/tv", "/home/u/My Programs/tv"};
    form_->BrowseClick();
    EXPECT_EQ(Utf8(form_->actionBox->text()), "/usr/local/bin/tv");
    // The action is a command line: a path with blanks is quoted, so it starts as one word.
    form_->BrowseClick();
    EXPECT_EQ(Utf8(form_->actionBox->text()), "'/home/u/My Programs/tv'");
    form_->BrowseClick();  // cancelled
    EXPECT_EQ(Utf8(form_->actionBox->text()), "");
}

class OfferTest : public NewChannelWindowTest {
protected:
    // The main view shows the page; the form fetches it again as the server sent it. The view's
    // own text is the engine's rendering, which never reaches the form.
    void Offer(const std::string& address, const std::string& text)
    {
        // The view gets a different name from the one the fetcher will deliver, so a form that
        // read the view's text would show "rendered" and fail the test.
        t_.MainView().documents[address] = "<html><body><pre>CHANNEL_NAME: rendered</pre></body></html>";
        t_.MainView().FinishLoad(address);
        FakeWebster& fetcher = t_.OfferFetcher();
        // Cleared so that a load seen after ChannelPageLoaded can only come from that call.
        fetcher.loads.clear();
        t_.suite().ChannelPageLoaded(address);
        // No load means the address was not taken for an offer, so there is nothing to deliver.
        if (fetcher.loads.empty()) {
            return;
        }
        EXPECT_EQ(fetcher.loads.back(), address);
        fetcher.documents[address] = text;
        fetcher.FinishLoad(address);
    }
};

TEST_F(OfferTest, OfferPageFillsAndShowsTheForm)
{
    form_->hide();
    // The lines end in a mix of LF and CR LF. If the lone LF after "Garden Show" did not count as
    // a line end, the action line would run on into the name.
    Offer("http://shows.example/add_chan.htm",
          "Welcome!\r\nchannel_name: Garden Show\nChannel_Action= http://garden.example/\r\nCHANNEL_NUMBER::44\r\n");
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(Utf8(form_->nameBox->text()), "Garden Show");
    EXPECT_EQ(Utf8(form_->actionBox->text()), "http://garden.example/");
    EXPECT_EQ(Utf8(form_->numberBox->text()), "44");
    EXPECT_FALSE(FileExists(AppendName(t_.appFolder, "chandata.txt")));
    EXPECT_TRUE(t_.settings->Read("Channels", "44", "0") == "0");  // nothing stored before "&Add Channel"
    EXPECT_EQ(t_.OfferFetcher().calls.back(), "DismissPage http://shows.example/add_chan.htm");
}

// The ampersands and angle brackets must come through as plain characters. Text taken from a
// rendered page could hold "&amp;" or lose "<Live>" as a tag.
TEST_F(OfferTest, EntitiesAndLineEndsArriveAsSent)
{
    form_->hide();
    Offer("http://shows.example/add_chan.txt",
          "CHANNEL_NAME: Tom & Jerry <Live>\nCHANNEL_ACTION: https://tv.example/?a=1&b=2\nCHANNEL_NUMBER: 45\n");
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(Utf8(form_->nameBox->text()), "Tom & Jerry <Live>");
    EXPECT_EQ(Utf8(form_->actionBox->text()), "https://tv.example/?a=1&b=2");
    EXPECT_EQ(Utf8(form_->numberBox->text()), "45");
}

// The values found are still put into their boxes, as the 9 shows, but without a name the form
// stays hidden.
TEST_F(OfferTest, OfferWithoutANameAndAnEmptyNameBoxIsNotShown)
{
    form_->hide();
    Offer("http://shows.example/ADD_CHAN", "CHANNEL_NUMBER: 9\r\n");
    EXPECT_TRUE(form_->isHidden());
    EXPECT_EQ(Utf8(form_->numberBox->text()), "9");
}

TEST_F(OfferTest, OtherPagesOnlyClearTheWorkFile)
{
    form_->hide();
    const std::string workFile = AppendName(t_.appFolder, "chandata.txt");
    // A leftover from before: it has to go even when the loaded page is no offer and nothing is
    // fetched.
    ASSERT_TRUE(WriteFileAtomic(workFile, "old\r\n"));
    Offer("http://shows.example/index.htm", "CHANNEL_NAME: Not an offer\r\n");
    EXPECT_FALSE(FileExists(workFile));
    EXPECT_TRUE(form_->isHidden());
    EXPECT_EQ(Utf8(form_->nameBox->text()), "");
}

}  // namespace
}  // namespace tess
