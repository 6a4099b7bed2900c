/*
 * Drives the FTP window against fakes: the test presses a button or calls its handler, reads what
 * the window asked of the fake control, and then emits the control's or the lookup's signal to
 * play the answer. No network or timer wait is involved, so each check follows directly on the
 * step before it. The fixture's LogOn brings the window to the logged-on state, and the
 * table-driven tests build on it with one row per command, event, failure or address. The fake's
 * listing must be set before a signal that makes the window read it, and a dialog's answer before
 * the press that opens it.
 */
#include "ftp/ftp_window.h"
#include "ftp/picture_button.h"
#include "tests/fakes/qt_text.h"
#include "tests/fakes/window_test.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tess {
namespace {

// A Unix long listing as a server sends it, with CRLF line ends and a "total" line that is no
// entry. The first letter tells folder from file and the name is the ninth field; "my notes.txt"
// checks that a name goes on past its blank.
const std::string kListing =
    "total 3\r\n"
    "drwxr-xr-x   2 root     root         4096 Dec 13 18:26 subdir\r\n"
    "-rw-r--r--   1 root     root           22 Dec 13 18:25 readme.txt\r\n"
    "-rw-r--r--   1 root     root           22 Dec 13 18:25 my notes.txt\r\n";

// The window, its settings, dialogs and components come from WindowTest, so a test can prepare
// settings and answers before it first asks for Form().
class FtpWindowTest : public WindowTest<FtpWindow> {
protected:
    FtpWindow& Form() { return TheWindow(); }

    // The window's first control and first lookup. at() throws while there is none, so tests call
    // Form() before they use these.
    FakeFtpControl& Ftp() { return *components_.ftps.at(0); }
    FakeHostLookup& Lookup() { return *components_.lookups.at(0); }

    // Logs on to "ftp.example" through the lookup, the control answering with kListing.
    void LogOn(const std::string& path = "")
    {
        // A path goes in by OpenAddress, as from a link; without one the server box is filled as
        // if typed.
        if (!path.empty()) {
            Form().OpenAddress("ftp.example", path);
        } else {
            Form().server_txt->setText(QStringLiteral("ftp.example"));
        }
        Form().LogonClicked();
        Q_EMIT Lookup().AddressFound("192.0.2.7");
        // Set before the signal, because the window fills its lists from it while it handles
        // LoggedOn.
        Ftp().listing = kListing;
        Q_EMIT Ftp().LoggedOn();
    }

    std::string Status() { return Utf8(Form().noticeBox->toPlainText()); }
};

TEST_F(FtpWindowTest, OpensReadyForAnAnonymousBinaryLogon)
{
    FtpWindow& f = Form();
    EXPECT_EQ(Utf8(f.windowTitle()), "Tessarine FTP");
    EXPECT_TRUE(f.transferTypeOptions[2]->isChecked());
    // The index of the option button is also the number the control gets: 1 for ASCII, 2 for
    // Binary.
    EXPECT_EQ(Ftp().TransferType, 2);
    EXPECT_EQ(f.dirlist->count(), 0);
    EXPECT_EQ(f.filelist->count(), 0);
    EXPECT_EQ(Utf8(f.username_txt->text()), "anonymous");
    EXPECT_EQ(Utf8(f.password_txt->text()), "guest@tessarine.invalid");
    EXPECT_EQ(f.password_txt->echoMode(), QLineEdit::Password);
    // The window is never shown here, so isVisible() would be false for each widget; isVisibleTo
    // asks whether the box would show along with the window.
    EXPECT_FALSE(f.linkedPathBox->isVisibleTo(&f));
    EXPECT_FALSE(f.transferProgressTimer->isActive());
    EXPECT_EQ(f.transferProgressTimer->interval(), 100);
    EXPECT_FALSE(f.BusyPointer());
    // The off-window controls lie beyond the fixed window's right edge.
    for (QWidget* w : std::initializer_list<QWidget*>{f.logonButton, f.logoffButton, f.statusButton, f.systemButton, f.sendStringButton,
                                                      f.deleteFileButton, f.cancelTransferButton, f.cancelRequestButton, f.statusReplyBox, f.systemReplyBox, f.failureRecordBox}) {
        EXPECT_GE(w->x(), f.width());
    }
}

TEST_F(FtpWindowTest, AnonymousPasswordComesFromTheSettings)
{
    // Written before Form() is first called, since the window puts the password in its box when it
    // opens.
    settings_->Write("Settings", kDefaultFtpPasswordKey, "me@example.org");
    EXPECT_EQ(Utf8(Form().password_txt->text()), "me@example.org");
}

TEST_F(FtpWindowTest, LogonLooksUpTheServerAndListsTheDirectory)
{
    Form().server_txt->setText(QStringLiteral("ftp.example"));
    Form().username_txt->setText(QStringLiteral("tess"));
    Form().password_txt->setText(QStringLiteral("pw"));
    Form().LogonClicked();
    // Pressing Logon only starts the lookup. The control gets its Logon call when the address
    // arrives, and the pointer stays busy over both steps.
    EXPECT_TRUE(Form().BusyPointer());
    EXPECT_EQ(Lookup().lookups, std::vector<std::string>{"ftp.example"});
    Q_EMIT Lookup().AddressFound("192.0.2.7");
    EXPECT_EQ(Status(), "192.0.2.7");
    EXPECT_EQ(Ftp().calls, std::vector<std::string>{"Logon 192.0.2.7 tess pw"});
    Ftp().listing = kListing;
    Q_EMIT Ftp().LoggedOn();
    EXPECT_EQ(Status(), "Logged In!");
    // The listing has no ".." line; the window puts it in front itself.
    EXPECT_EQ(Items(Form().dirlist), (std::vector<std::string>{"..", "subdir"}));
    EXPECT_EQ(Items(Form().filelist), (std::vector<std::string>{"readme.txt", "my notes.txt"}));
    EXPECT_FALSE(Form().BusyPointer());

    // The off-window Logon does the same.
    Form().logonButton->click();
    EXPECT_EQ(Lookup().lookups.size(), 2u);
}

// One path handed over with an address, and what the log-on then does with it: fetch it as a file
// or list the directory.
struct LinkedCase {
    const char* path;
    // The save dialog's answer; empty means the user cancelled. "unused" stands where no dialog is
    // expected, and would turn up in a GetFile call if one came.
    const char* saveAnswer;
    const char* expectedCall;  // null: nothing fetched
    // Whether the log-on fills the directory list.
    bool listed;
};

class FtpWindowLinkedTest : public FtpWindowTest, public ::testing::WithParamInterface<LinkedCase> {};

TEST_P(FtpWindowLinkedTest, FetchesTheLinkedFileAfterLogon)
{
    const LinkedCase& c = GetParam();
    dialogs_.answers = {c.saveAnswer};
    LogOn(c.path);
    // The first call is the Logon itself, so the comparison starts after it. Listing at log-on
    // leaves no call in the record, which is why a listed case expects none.
    std::vector<std::string> calls(Ftp().calls.begin() + 1, Ftp().calls.end());
    if (c.expectedCall) {
        EXPECT_EQ(calls, std::vector<std::string>{c.expectedCall});
        EXPECT_TRUE(Form().transferProgressTimer->isActive());
        EXPECT_TRUE(Form().BusyPointer());
    } else {
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(Form().transferProgressTimer->isActive());
        EXPECT_FALSE(Form().BusyPointer());
    }
    EXPECT_EQ(Form().dirlist->count() > 0, c.listed);
    // The option buttons keep the user's choice whatever type the fetch used.
    EXPECT_TRUE(Form().transferTypeOptions[2]->isChecked());
}

// The rows show how the type follows the extension: .txt and .HTML, in either case of letters, are
// fetched as 1 (ASCII) and .zip as 2 (Binary). A path without an extension, or no path, lists the
// directory. A cancelled save dialog neither fetches nor lists.
INSTANTIATE_TEST_SUITE_P(
    Paths, FtpWindowLinkedTest,
    ::testing::Values(LinkedCase{"pub/readme.txt", "/tmp/r.txt", "GetFile pub/readme.txt /tmp/r.txt 1", false},
                      LinkedCase{"docs/INDEX.HTML", "/tmp/i.html", "GetFile docs/INDEX.HTML /tmp/i.html 1", false},
                      LinkedCase{"pub/tool.zip", "/tmp/t.zip", "GetFile pub/tool.zip /tmp/t.zip 2", false},
                      LinkedCase{"pub/tool.zip", "", nullptr, false},
                      LinkedCase{"pub/dir", "unused", nullptr, true},
                      LinkedCase{"", "unused", nullptr, true}));

TEST_F(FtpWindowTest, LinkedFetchTypeStaysForTheNextGetUntilAnOptionIsClicked)
{
    // Used up in order, one for each of the three fetches below.
    dialogs_.answers = {"/tmp/r.txt", "/tmp/again.txt", "/tmp/third.bin"};
    LogOn("pub/readme.txt");
    Q_EMIT Ftp().FileReceived("pub/readme.txt", "/tmp/r.txt");
    EXPECT_EQ(Status(), "File Saved");
    // The log-on fetched the file instead of listing, so the window asks for the directory once
    // the file has come.
    EXPECT_EQ(Ftp().calls.back(), "ListDir");
    // The fake does not answer the ListDir, so the list is still empty and needs an entry to
    // select.
    Form().filelist->addItem(QStringLiteral("other.bin"));
    Form().filelist->setCurrentRow(0);
    Form().GetClicked();
    // The control still has type 1 from the .txt fetch, although the option buttons show Binary.
    EXPECT_EQ(Ftp().calls.back(), "GetFile other.bin /tmp/again.txt 1");
    // Binary is already checked, but a click counts all the same and sets the control's type back
    // to 2.
    Form().transferTypeOptions[2]->click();
    Form().GetClicked();
    EXPECT_EQ(Ftp().calls.back(), "GetFile other.bin /tmp/third.bin 2");

    // The path stays for a second log-on in the same window.
    EXPECT_EQ(Utf8(Form().linkedPathBox->text()), "pub/readme.txt");
}

// One way to give a command: what is pressed, what the user answers, which dialogs must appear and
// in what order, and the call that must reach the control.
struct CommandCase {
    const char* what;
    std::function<void(FtpWindow&)> press;
    std::vector<std::string> answers;
    std::vector<std::string> prompts;  // "kind:text"
    std::string call;
    std::string status;  // noticeBox afterwards ("-" when unchanged)
};

class FtpWindowCommandTest : public FtpWindowTest, public ::testing::WithParamInterface<CommandCase> {};

// Each case starts logged on, with "readme.txt" selected and a marker in the status line, so that
// a command which leaves the status alone can be told from one that writes it.
TEST_P(FtpWindowCommandTest, AsksAndRequests)
{
    const CommandCase& c = GetParam();
    LogOn();
    Form().filelist->setCurrentRow(0);  // "readme.txt"
    Form().noticeBox->setPlainText(QStringLiteral("before"));
    dialogs_.answers.assign(c.answers.begin(), c.answers.end());
    c.press(Form());
    std::vector<std::string> prompts;
    for (const auto& s : dialogs_.shown) {
        prompts.push_back(s.kind + ":" + s.text);
    }
    EXPECT_EQ(prompts, c.prompts) << c.what;
    // Only the last call is compared. If the command had sent nothing, that would still be the
    // Logon and the case would fail.
    EXPECT_EQ(Ftp().calls.back(), c.call) << c.what;
    EXPECT_EQ(Status(), c.status == "-" ? "before" : c.status) << c.what;
}

// File dialogs show no text, hence "save:" and "open:". The double-click rows act on the item they
// are given and not on the selected one: row 1 is "my notes.txt" while "readme.txt" is selected.
// The cancel commands write their status at once; the others leave it until the control's event
// comes.
INSTANTIATE_TEST_SUITE_P(
    Commands, FtpWindowCommandTest,
    ::testing::Values(
        CommandCase{"ChDir", [](FtpWindow& f) { f.chDirButton->click(); }, {"sub"}, {"input:New Directory"}, "ChangeDir sub", "-"},
        CommandCase{"dirlist double-click", [](FtpWindow& f) { f.DirlistDoubleClicked(f.dirlist->item(0)); }, {}, {}, "ChangeDir ..", "-"},
        CommandCase{"MkDir", [](FtpWindow& f) { f.mkDirButton->click(); }, {"new"}, {"input:Enter New Directory Name"}, "MakeDir new", "-"},
        CommandCase{"RmDir", [](FtpWindow& f) { f.rmDirButton->click(); }, {"old"}, {"input:Enter Directory Name to Remove"}, "RemoveDir old", "-"},
        CommandCase{"Rename", [](FtpWindow& f) { f.renameButton->click(); }, {"b.txt"}, {"input:RENAME To"}, "RenameFile readme.txt b.txt", "-"},
        CommandCase{"Delete picture", [](FtpWindow& f) { f.DeleteClicked(); }, {}, {}, "DeleteFile readme.txt", "-"},
        CommandCase{"DeleteFile", [](FtpWindow& f) { f.deleteFileButton->click(); }, {"x.bin"}, {"input:Filename to Delete"}, "DeleteFile x.bin", "-"},
        CommandCase{"Get", [](FtpWindow& f) { f.getButton->click(); }, {"/tmp/a"}, {"save:"}, "GetFile readme.txt /tmp/a 2", "-"},
        CommandCase{"filelist double-click", [](FtpWindow& f) { f.FilelistDoubleClicked(f.filelist->item(1)); }, {"/tmp/n"}, {"save:"}, "GetFile my notes.txt /tmp/n 2", "-"},
        CommandCase{"Send", [](FtpWindow& f) { f.sendButton->click(); }, {"up.txt", "/tmp/up.txt"}, {"input:Remote File Name", "open:"}, "SendFile up.txt /tmp/up.txt 2", "-"},
        CommandCase{"Send in ASCII", [](FtpWindow& f) { f.transferTypeOptions[1]->click(); f.sendButton->click(); }, {"up.txt", "/tmp/up.txt"}, {"input:Remote File Name", "open:"}, "SendFile up.txt /tmp/up.txt 1", "-"},
        CommandCase{"SendString", [](FtpWindow& f) { f.sendStringButton->click(); }, {"NOOP"}, {"input:Enter a string to send to FTP server"}, "SendString NOOP", "-"},
        CommandCase{"Status", [](FtpWindow& f) { f.statusButton->click(); }, {}, {}, "QueryStatus", "-"},
        CommandCase{"System", [](FtpWindow& f) { f.systemButton->click(); }, {}, {}, "QuerySystem", "-"},
        CommandCase{"Cancel picture", [](FtpWindow& f) { f.CancelClicked(); }, {}, {}, "CancelRequest", "Request Canceled"},
        CommandCase{"CancelRequest", [](FtpWindow& f) { f.cancelRequestButton->click(); }, {}, {}, "CancelRequest", "Request Canceled"},
        CommandCase{"CancelTransfer", [](FtpWindow& f) { f.cancelTransferButton->click(); }, {}, {}, "CancelTransfer", "Transfer Canceled"},
        CommandCase{"Logoff", [](FtpWindow& f) { f.logoffButton->click(); }, {}, {}, "Logoff", "-"}));

// Get has no answer for its save dialog. Send gets its remote name but no local file, so it stops
// at the second dialog. Neither may leave a call, a busy pointer or a running timer.
TEST_F(FtpWindowTest, CancelledFileDialogsEndTheCommandQuietly)
{
    LogOn();
    std::size_t before = Ftp().calls.size();
    Form().filelist->setCurrentRow(0);
    Form().GetClicked();
    dialogs_.answers = {"remote.txt"};
    Form().SendClicked();
    EXPECT_EQ(Ftp().calls.size(), before);
    EXPECT_FALSE(Form().BusyPointer());
    EXPECT_FALSE(Form().transferProgressTimer->isActive());
}

TEST_F(FtpWindowTest, TransferShowsProgressUntilTheFileArrives)
{
    LogOn();
    Form().transferProgressLabel->setText(QStringLiteral("old"));
    dialogs_.answers = {"/tmp/readme.txt"};
    // A count left from an earlier transfer; Get must set it to 0, or the new transfer's progress
    // would start at 99.
    Ftp().bytes = 99;
    Form().filelist->setCurrentRow(0);
    Form().GetClicked();
    EXPECT_EQ(Ftp().bytes, 0);
    EXPECT_EQ(Utf8(Form().transferProgressLabel->text()), "");
    EXPECT_TRUE(Form().transferProgressTimer->isActive());
    Ftp().bytes = 123456;
    // The tick is called directly, so the test need not wait for the timer's 100 ms.
    Form().TransferProgressTick();
    EXPECT_EQ(Utf8(Form().transferProgressLabel->text()), "Transfered: 123456");
    Q_EMIT Ftp().FileReceived("readme.txt", "/tmp/readme.txt");
    EXPECT_FALSE(Form().transferProgressTimer->isActive());
    EXPECT_EQ(Utf8(Form().transferProgressLabel->text()), "");
    EXPECT_FALSE(Form().BusyPointer());
}

// One signal of the control and what the window makes of it.
struct EventCase {
    const char* what;
    std::function<void(FakeFtpControl&)> fire;
    std::string status;  // "-" when unchanged
    // Whether the event makes the window fill its lists again from the control's listing.
    bool relisted;
};

// Runs one signal per row; the rows need not be in an order, since each gets a new fixture.
class FtpWindowEventTest : public FtpWindowTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(FtpWindowEventTest, AnswersTheControlsEvents)
{
    const EventCase& c = GetParam();
    LogOn();
    // The status, both lists, the timer and the label are set to known values first, so that
    // whatever the event changes or leaves alone can be seen.
    Form().noticeBox->setPlainText(QStringLiteral("before"));
    Form().dirlist->clear();
    Form().filelist->clear();
    // Other names than in kListing, so the lists can only match if they were read again. The first
    // line, "h", stands in the place of "total" and is skipped; the name is again the ninth field.
    Ftp().listing = "h\r\ndrwx 1 a b 0 Jan 1 00:00 fresh\r\n-rw 1 a b 0 Jan 1 00:00 new.bin\r\n";
    Form().transferProgressTimer->start();
    Form().transferProgressLabel->setText(QStringLiteral("Transfered: 5"));
    Form().LogonClicked();  // the busy pointer shows
    c.fire(Ftp());
    EXPECT_EQ(Status(), c.status == "-" ? "before" : c.status) << c.what;
    if (c.relisted) {
        EXPECT_EQ(Items(Form().dirlist), (std::vector<std::string>{"..", "fresh"})) << c.what;
        EXPECT_EQ(Items(Form().filelist), std::vector<std::string>{"new.bin"}) << c.what;
    } else {
        EXPECT_EQ(Form().dirlist->count(), 0) << c.what;
    }
}

// Events that change the server's directory bring a new listing. A received file changes nothing
// there and lists nothing, as the log-on has already done so. InfoReply leaves the status line
// alone, since its text goes to the off-window boxes.
INSTANTIATE_TEST_SUITE_P(
    Events, FtpWindowEventTest,
    ::testing::Values(
        EventCase{"DirChanged", [](FakeFtpControl& f) { Q_EMIT f.DirChanged("/sub"); }, "Retrieving Directory List", true},
        EventCase{"DirMade", [](FakeFtpControl& f) { Q_EMIT f.DirMade("x"); }, "Directory Added", true},
        EventCase{"DirRemoved", [](FakeFtpControl& f) { Q_EMIT f.DirRemoved("x"); }, "Directory Removed", true},
        EventCase{"FileDeleted", [](FakeFtpControl& f) { Q_EMIT f.FileDeleted("x"); }, "File Deleted", true},
        EventCase{"FileRenamed", [](FakeFtpControl& f) { Q_EMIT f.FileRenamed("a.txt", "b.txt", 250); }, "RENAME : a.txt / b.txt / 250", true},
        EventCase{"FileSent", [](FakeFtpControl& f) { Q_EMIT f.FileSent("/tmp/a", "a"); }, "File Sent", true},
        EventCase{"FileReceived", [](FakeFtpControl& f) { Q_EMIT f.FileReceived("a", "/tmp/a"); }, "File Saved", false},
        EventCase{"StringSent", [](FakeFtpControl& f) { Q_EMIT f.StringSent("NOOP", "OK", 200); }, "SendString : NOOP/OK/200", false},
        EventCase{"InfoReply", [](FakeFtpControl& f) { Q_EMIT f.InfoReply("SYSTEM", "UNIX", 215); }, "-", false},
        EventCase{"RequestFailed", [](FakeFtpControl& f) { Q_EMIT f.RequestFailed("No such file", 550); }, "No such file", false}));

TEST_F(FtpWindowTest, RepliesAndFailuresGoToTheOffWindowBoxes)
{
    LogOn();
    Q_EMIT Ftp().InfoReply("STATUS", "all well", 211);
    Q_EMIT Ftp().InfoReply("SYSTEM", "UNIX Type: L8", 215);
    // A reply of another kind must change neither box; both are compared after it.
    Q_EMIT Ftp().InfoReply("OTHER", "ignored", 200);
    EXPECT_EQ(Utf8(Form().statusReplyBox->toPlainText()), "STATUS:all well / 211");
    EXPECT_EQ(Utf8(Form().systemReplyBox->toPlainText()), "TYPE:UNIX Type: L8 / 215");
    dialogs_.answers = {"new"};
    Form().MkDirClicked();
    EXPECT_TRUE(Form().BusyPointer());
    Q_EMIT Ftp().RequestFailed("Permission denied.", 550);
    // The record box keeps text and code as "text/code", and the failure ends the busy pointer
    // that MkDir set.
    EXPECT_EQ(Utf8(Form().failureRecordBox->toPlainText()), "Permission denied./550");
    EXPECT_FALSE(Form().BusyPointer());
}

// A failure as the control reports it, and what the user then reads.
struct FailureCase {
    const char* what;
    std::string text;
    int code;
    // Either the control's own text or the window's fixed sentence for that code.
    std::string status;
    bool counting;  // the transfer's progress goes on
};

class FtpWindowFailureTest : public FtpWindowTest, public ::testing::WithParamInterface<FailureCase> {};

// A failed fetch: the status line tells why, and no success text or running counter stays.
TEST_P(FtpWindowFailureTest, ShowsTheFailureAndStopsTheCounter)
{
    const FailureCase& c = GetParam();
    LogOn();
    // Leaves "File Saved" in the status line, so the test can show that a later failure replaces
    // it.
    Q_EMIT Ftp().FileReceived("readme.txt", "/tmp/earlier");
    ASSERT_EQ(Status(), "File Saved");
    dialogs_.answers = {"/tmp/readme.txt"};
    Form().filelist->setCurrentRow(0);
    Form().GetClicked();
    // Gives the label "Transfered: 512", which must vanish when the fetch has failed and stay when
    // it goes on.
    Ftp().bytes = 512;
    Form().TransferProgressTick();
    Q_EMIT Ftp().RequestFailed(c.text, c.code);
    EXPECT_EQ(Status(), c.status) << c.what;
    EXPECT_EQ(Form().transferProgressTimer->isActive(), c.counting) << c.what;
    EXPECT_EQ(Utf8(Form().transferProgressLabel->text()), c.counting ? "Transfered: 512" : "") << c.what;
    // The record always has the control's own words, even where the status line shows a fixed
    // sentence for the code.
    EXPECT_EQ(Utf8(Form().failureRecordBox->toPlainText()), c.text + "/" + std::to_string(c.code)) << c.what;
    // The pointer is freed in the row where the fetch goes on, too.
    EXPECT_FALSE(Form().BusyPointer()) << c.what;
}

// For 550, 504 and 42 the status line repeats the control's text; for 61, 101, 1013, 24 and 11000
// it shows the window's own sentence. Only 11000 leaves timer and label running: it turns down a
// second request, while the first is still at work.
INSTANTIATE_TEST_SUITE_P(
    Failures, FtpWindowFailureTest,
    ::testing::Values(
        FailureCase{"the server's reply", "No such file or directory.", 550, "No such file or directory.", false},
        FailureCase{"a network failure in the table's words", "Couldn't connect to server", 61,
                    "The requested connection has been refused by the remote host.", false},
        FailureCase{"a cut connection", "Transferred a partial file", 101, "Socket has been disconnected.", false},
        FailureCase{"no safe connection", "No safe connection: SSL peer certificate was not OK", 1013,
                    "Unable to connect to remote.", false},
        FailureCase{"a local file that cannot be written", "The local file cannot be written", 24, "Generic file error.",
                    false},
        FailureCase{"a cancelled request", "Request canceled", 42, "Request canceled", false},
        FailureCase{"EBCDIC", "EBCDIC transfers are not supported.", 504, "EBCDIC transfers are not supported.", false},
        FailureCase{"refused while the fetch goes on", "The FTP control is busy", 11000,
                    "Requested operation already being executed.  Retry the request or continue.", true}));

TEST_F(FtpWindowTest, AnUnknownHostSaysSo)
{
    Form().server_txt->setText(QStringLiteral("no-such-host.invalid"));
    Form().LogonClicked();
    // Set before the signal, since the window reads the error when the empty address arrives.
    Lookup().LookupError = 1001;
    Q_EMIT Lookup().AddressFound("");
    EXPECT_EQ(Status(), "Host not found.");
    // Without an address there is no Logon call, so no user name or password is passed on.
    EXPECT_TRUE(Ftp().calls.empty());
    EXPECT_FALSE(Form().BusyPointer());
}

// One text for the server box, followed through the lookup to the address the control connects to.
struct HostCase {
    const char* typed;
    const char* looked;   // the name looked up
    const char* address;  // what the lookup answers
    const char* logon;    // the control's HostAddress
};

class FtpWindowHostTest : public FtpWindowTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(FtpWindowHostTest, LooksUpTheNameAndConnectsToThePort)
{
    const HostCase& c = GetParam();
    Form().server_txt->setText(QString::fromUtf8(c.typed));
    Form().LogonClicked();
    // The lookup gets the bare name: outer blanks, port and brackets are taken off.
    EXPECT_EQ(Lookup().lookups, std::vector<std::string>{c.looked});
    Q_EMIT Lookup().AddressFound(c.address);
    // The port comes back only here, joined to the address that the lookup found.
    EXPECT_EQ(Ftp().calls, std::vector<std::string>{std::string("Logon ") + c.logon + " anonymous guest@tessarine.invalid"});
    EXPECT_EQ(Ftp().ServerName, c.looked) << "the certificate is checked against the name typed";
}

// With a port typed, an IPv6 answer is put in brackets: "2001:db8::7" and 2121 become
// "[2001:db8::7]:2121", as its own colons would otherwise run into the port. An IPv6 address typed
// without brackets is taken whole, and its last "7" is not read as a port.
INSTANTIATE_TEST_SUITE_P(
    Boxes, FtpWindowHostTest,
    ::testing::Values(HostCase{"ftp.example.org", "ftp.example.org", "192.0.2.7", "192.0.2.7"},
                      HostCase{" ftp.example.org:2121 ", "ftp.example.org", "192.0.2.7", "192.0.2.7:2121"},
                      HostCase{"127.0.0.1:2121", "127.0.0.1", "127.0.0.1", "127.0.0.1:2121"},
                      HostCase{"ftp6.example.org:2121", "ftp6.example.org", "2001:db8::7", "[2001:db8::7]:2121"},
                      HostCase{"[2001:db8::7]:21", "2001:db8::7", "2001:db8::7", "[2001:db8::7]:21"},
                      HostCase{"2001:db8::7", "2001:db8::7", "2001:db8::7", "2001:db8::7"}));

TEST_F(FtpWindowTest, AnFtpAddressWithAPortConnectsToIt)
{
    // The port of an address handed over must take the same way as a typed one: off for the
    // lookup, on again for the control.
    Form().OpenAddress("ftp.example.org:2121", "pub");
    Form().LogonClicked();
    EXPECT_EQ(Lookup().lookups, std::vector<std::string>{"ftp.example.org"});
    Q_EMIT Lookup().AddressFound("192.0.2.7");
    EXPECT_EQ(Ftp().HostAddress, "192.0.2.7:2121");
}

// A user and password in an address go to their own boxes (the password masked), never stay in
// the server box; "sftp://" chooses SFTP, typed or handed over.
TEST_F(FtpWindowTest, AnAddressFillsEachBoxWithItsOwnPart)
{
    // OpenAddress splits at once: "ann" and "pw" leave the server box, which keeps "host:2121".
    Form().OpenAddress("ann:pw@host:2121", "dir");
    EXPECT_EQ(Form().server_txt->text(), QStringLiteral("host:2121"));
    EXPECT_EQ(Form().username_txt->text(), QStringLiteral("ann"));
    EXPECT_EQ(Form().password_txt->text(), QStringLiteral("pw"));
    EXPECT_EQ(Form().password_txt->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Form().linkedPathBox->text(), QStringLiteral("dir"));
    EXPECT_EQ(Form().protocolBox->currentIndex(), 0);
    Form().LogonClicked();
    Q_EMIT Lookup().AddressFound("192.0.2.7");
    EXPECT_EQ(Ftp().HostAddress, "192.0.2.7:2121");
    EXPECT_EQ(Ftp().Protocol, FtpControl::Scheme::Ftp);
    EXPECT_EQ(Ftp().calls.back(), "Logon 192.0.2.7:2121 ann pw");

    // A typed address is only split when Logon is pressed. Its user replaces "ann", and the
    // protocol changes from FTP to SFTP for this log-on.
    Form().server_txt->setText(QStringLiteral("sftp://bob@files.example.org"));
    Form().LogonClicked();
    EXPECT_EQ(Form().server_txt->text(), QStringLiteral("files.example.org"));
    EXPECT_EQ(Form().username_txt->text(), QStringLiteral("bob"));
    EXPECT_EQ(Form().protocolBox->currentText(), QStringLiteral("SFTP"));
    Q_EMIT Lookup().AddressFound("192.0.2.8");
    EXPECT_EQ(Ftp().HostAddress, "192.0.2.8") << "the control picks SFTP's port";
    EXPECT_EQ(Ftp().Protocol, FtpControl::Scheme::Sftp);
}

TEST_F(FtpWindowTest, EncryptionIsOnlyGivenUpWhenTheUserAgrees)
{
    settings_->Write("Settings", kFtpCaFileKey, "/etc/tess/ca.pem");
    // Both answers run in the same window, "No" first, so the second round also shows that a
    // refusal does not stop the question from being asked again.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        Form().server_txt->setText(QStringLiteral("ftp.example"));
        Form().username_txt->setText(QStringLiteral("tess"));
        Form().password_txt->setText(QStringLiteral("secret"));
        // Calls and dialogs are counted per round, so both records start empty.
        Ftp().calls.clear();
        dialogs_.shown.clear();
        Form().LogonClicked();
        Q_EMIT Lookup().AddressFound("192.0.2.7");
        // Each log-on starts without the user's agreement; it is set only after a "Yes".
        EXPECT_FALSE(Ftp().PlainPasswordAgreed);
        EXPECT_EQ(Ftp().TrustedCaFile, "/etc/tess/ca.pem");
        dialogs_.answers = {answer};
        Q_EMIT Ftp().RequestFailed("This server does not offer encryption.", FtpControl::kNoEncryption);
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].kind, "yesno");
        EXPECT_EQ(dialogs_.shown[0].text, "This server does not offer encryption. Send your password unencrypted?");
        if (std::string(answer) == "No") {
            EXPECT_EQ(Ftp().calls.size(), 1u) << "no second log-on";
            EXPECT_EQ(Status(), "This server does not offer encryption.");
            EXPECT_FALSE(Form().BusyPointer());
        } else {
            // After "Yes" the window logs on again by itself with the same address, user and
            // password, and stays busy until that log-on is answered.
            EXPECT_EQ(Ftp().calls, (std::vector<std::string>{"Logon 192.0.2.7 tess secret", "Logon 192.0.2.7 tess secret"}));
            EXPECT_TRUE(Ftp().PlainPasswordAgreed);
            EXPECT_TRUE(Form().BusyPointer());
        }
    }
    // The same answer from any other request asks nothing.
    dialogs_.shown.clear();
    // Once LoggedOn has come, no log-on is pending, so the same code is an ordinary failure and
    // must not lead to the question.
    Q_EMIT Ftp().LoggedOn();
    Q_EMIT Ftp().RequestFailed("This server does not offer encryption.", FtpControl::kNoEncryption);
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(FtpWindowTest, EmptyAnswersAndNoSelectionSendNothing)
{
    LogOn();
    const std::size_t before = Ftp().calls.size();
    // The answers are empty for each press, so a command that needs a name gets none.
    // clearSelection leaves the current row as it was, so Delete has to go by the selection; going
    // by the current row, it would delete "readme.txt".
    const std::function<void()> presses[] = {
        [&] { Form().chDirButton->click(); },   // ChDir
        [&] { Form().mkDirButton->click(); },   // MkDir
        [&] { Form().rmDirButton->click(); },  // RmDir
        [&] { Form().deleteFileButton->click(); },   // DeleteFile
        [&] { Form().filelist->setCurrentRow(0); Form().renameButton->click(); },  // Rename, no new name
        [&] { Form().filelist->clearSelection(); Form().renameButton->click(); },  // Rename, nothing selected
        [&] { Form().filelist->clearSelection(); Form().DeleteClicked(); },     // Delete, nothing selected
    };
    for (const auto& press : presses) {
        dialogs_.answers.clear();
        press();
        EXPECT_EQ(Ftp().calls.size(), before);
        EXPECT_FALSE(Form().BusyPointer());
    }
    // A command dropped for want of a name also leaves the status line as it was.
    EXPECT_EQ(Status(), "Logged In!");
}

TEST_F(FtpWindowTest, GetWithNothingSelectedAsksForAFile)
{
    LogOn();
    Form().filelist->clearSelection();
    Form().getButton->click();
    EXPECT_EQ(Status(), "Please select a file to get.");
    EXPECT_TRUE(dialogs_.shown.empty()) << "no save dialog";
    // The last call is still the Logon, so nothing was fetched. Unlike Rename and Delete, Get
    // tells the user what is missing.
    EXPECT_EQ(Ftp().calls.back(), "Logon 192.0.2.7 anonymous guest@tessarine.invalid");
    EXPECT_FALSE(Form().transferProgressTimer->isActive());
    EXPECT_FALSE(Form().BusyPointer());
}

TEST_F(FtpWindowTest, LogoffEmptiesTheFieldsAndHidesThePath)
{
    // A path without an extension, so the directory is listed and there are lists to empty.
    LogOn("pub/dir");
    Form().failureRecordBox->setPlainText(QStringLiteral("old failure"));
    Form().LogoffClicked();
    EXPECT_EQ(Ftp().calls.back(), "Logoff");
    // The lists are empty as soon as Logoff is pressed; the boxes are checked after the control
    // has answered with LoggedOff.
    EXPECT_EQ(Form().dirlist->count(), 0);
    EXPECT_EQ(Form().filelist->count(), 0);
    Q_EMIT Ftp().LoggedOff();
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Utf8(Form().failureRecordBox->toPlainText()), "");
    EXPECT_EQ(Utf8(Form().linkedPathBox->text()), "");
    EXPECT_EQ(Utf8(Form().server_txt->text()), "");
    EXPECT_FALSE(Form().linkedPathBox->isVisibleTo(&Form()));
    EXPECT_FALSE(Form().BusyPointer());
}

TEST_F(FtpWindowTest, CloseHidesAndEmptiesButStaysLoggedOn)
{
    LogOn("pub/dir");
    // Shown first, or isVisible() would be false before Close was pressed and prove nothing.
    Form().show();
    Form().failureRecordBox->setPlainText(QStringLiteral("old failure"));
    Form().closeButton->click();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(Form().dirlist->count(), 0);
    EXPECT_EQ(Form().filelist->count(), 0);
    EXPECT_EQ(Utf8(Form().server_txt->text()), "");
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Utf8(Form().failureRecordBox->toPlainText()), "");
    EXPECT_EQ(Utf8(Form().linkedPathBox->text()), "");
    EXPECT_FALSE(Form().linkedPathBox->isVisibleTo(&Form()));
    // Close clears the same boxes as a log-off but sends no Logoff, so the control's session
    // outlives the hidden window.
    EXPECT_EQ(std::count(Ftp().calls.begin(), Ftp().calls.end(), "Logoff"), 0);
}

}  // namespace
}  // namespace tess
