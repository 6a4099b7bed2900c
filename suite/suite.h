#pragma once

#include <array>
#include <string>

namespace tess {

struct Platform;
class ComponentFactory;

// The incoming protocols the preferences offer ("MailProtocol"); anything else is POP3.
inline constexpr const char* kPop3Protocol = "POP3";
inline constexpr const char* kImapProtocol = "IMAP";

// The preferences window's boxes as the rest of the program reads them (a blank box reads " ").
struct LiveSettings {
    std::string name;
    std::string email;
    std::string smtp;  // the SMTP host; also the incoming server when mailHost is empty
    std::string mailHost;            // the incoming server, trimmed; empty: smtp
    std::string mailProtocol = kPop3Protocol;  // kPop3Protocol or kImapProtocol
    std::string user;
    std::string popPort;   // the incoming port, POP3 or IMAP; empty: the protocol's default
    std::string smtpPort;  // empty: the default port
    std::string telnet;
    std::string gopher;
    std::string news;
    std::string signature;   // HTML mail
    std::string signature2;  // text mail
    std::string realAudio;
    std::string vdo;
    std::string types[4];  // user-defined file types
    std::string opens[4];  // the programs that open them
    bool typeOn[4] = {false, false, false, false};
    bool leaveOnServer = false;  // "Leave a copy of messages on the server"
};

// One sorting rule as the sorting window's three fields hold it (a never-saved rule: blanks).
struct SortRuleFields {
    std::string search;
    std::string action;    // "Reply", "Delete", "Program", "List"; anything else does nothing
    std::string location;  // reply text, command line or list file path
};

// What the windows offer each other. Windows never include each other's headers; they reach the
// others through this interface, which the application implements with the real windows. Every
// window is created at its first use and from then on only shown and hidden.
class Suite {
public:
    virtual ~Suite() = default;

    virtual Platform& platform() = 0;
    virtual ComponentFactory& components() = 0;

    // The mail password held in memory for this run; empty until entered.
    virtual std::string& MailPassword() = 0;

    // ---- Main window
    // Toggles between browser view and mail view.
    virtual void OldmailBtn() = 0;
    // Closes the mail check window if it is loaded and opens it anew, which starts a mail check.
    virtual void GetmailBtn() = 0;
    // Deletes the message selected in the mail list.
    virtual void DelBtn() = 0;
    // Starts the voice chat program.
    virtual void Telephone() = 0;
    // Loads address into the browser view with the load indicator and status poll running.
    virtual void LoadIntoBrowser(const std::string& address) = 0;
    // Shows address in the browser view without starting the indicator (messages, previews), and
    // in the address box.
    virtual void ShowInBrowserView(const std::string& address) = 0;
    // The main window's address box.
    virtual void SetAddressBox(const std::string& text) = 0;
    // Shows the main window's "Return To &Writing" button.
    virtual void ShowReturnButton() = 0;
    // Reads the stored mail index into the mail list again.
    virtual void RefreshMailList() = 0;

    // ---- Preferences window
    virtual void ShowPreferences() = 0;
    virtual LiveSettings Settings() = 0;

    // ---- Write Mail window
    virtual void ShowComposer() = 0;
    // Fills To, Subject and Body (creating the window if need be, without showing it).
    virtual void FillComposer(const std::string& to, const std::string& subject, const std::string& body) = 0;
    // The Write Mail window's To, Subject and Body as they stand (replying and forwarding keep
    // what they do not replace; forwarding adds to the Body).
    virtual void ReadComposer(std::string& /*to*/, std::string& /*subject*/, std::string& /*body*/) {}
    // Fills the window as FillComposer does and presses its hidden queue button.
    virtual void ComposeQueue(const std::string& to, const std::string& subject, const std::string& body) = 0;
    // Puts these addresses in the Write Mail window's CC address list and turns its "CC:" on.
    virtual void SetComposerCc(const std::string& /*ccList*/) {}

    // ---- Mail check and sorting windows
    // Shows the mail check window (a check starts when it opens).
    virtual void ShowMailCheck() = 0;
    virtual void ShowSorting() = 0;
    // Fills the sorting window's rule fields from the settings store (creating it, not shown).
    virtual void LoadSortRules() {}
    // The two rules in force: the sorting window's fields; empty search texts when it has none.
    virtual std::array<SortRuleFields, 2> SortRules() { return {}; }

    // ---- Channels, FTP, store
    virtual void ShowChannels() = 0;
    // Shows the channel changer with number in its readout and presses its "&Enter".
    virtual void TuneChannel(const std::string& number) = 0;
    // The main window's page arrival, for pages that offer a channel.
    virtual void ChannelPageLoaded(const std::string& address) = 0;
    virtual void ShowFtp() = 0;
    // Shows the FTP window for host with the remote path (may be empty); does not log on.
    virtual void OpenFtpAddress(const std::string& host, const std::string& path) = 0;
    // Shows the store window for a store document address.
    virtual void OpenStore(const std::string& address) = 0;

    // ---- Help
    virtual void ShowAbout() = 0;

    // Ends the program at once: every window closes, nothing is saved and nothing is asked.
    virtual void Exit() = 0;

    // ---- Mail check
    // A mail check is under way or waits for an answer in one of its boxes.
    virtual bool MailCheckBusy() { return false; }
    // The main window shows the mail list rather than the browser view.
    virtual bool MailViewShown() { return false; }

    // ---- Write Mail window
    // Whether the Write Mail window holds text not yet sent (To, Subject or Body); false while it
    // has not been made.
    virtual bool ComposerHoldsUnsentText() { return false; }
};

}  // namespace tess
