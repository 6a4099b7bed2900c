#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace tess {

class Suite;
class Webster;

// The New Channel Form: a channel name, action and number, checked against the channel directory
// before the channel is stored.
class NewChannelWindow : public QWidget {
    Q_OBJECT
public:
    explicit NewChannelWindow(Suite& suite, QWidget* parent = nullptr);
    ~NewChannelWindow() override;

    QLineEdit* nameBox;  // name
    QLineEdit* actionBox;  // program file or address
    QLineEdit* numberBox;  // number
    QPushButton* browseButton;  // browse
    QPushButton* addChannelButton;  // "&Add Channel"
    QPushButton* cancelButton;  // "&Cancel"
    QPushButton* locateButton;  // "&Locate Channel #"
    QTextEdit* popup;
    QRadioButton* addModeOption;  // checked while a lookup is in add mode
    std::unique_ptr<Webster> directoryFetcher;  // fetches the directory, out of sight
    std::unique_ptr<Webster> offerFetcher;  // fetches offer pages as the server sent them, out of sight
    std::string browsedFileName;          // the file dialog's file name

    // Event handlers.
    void BrowseClick();
    void AddChannelClick();
    void CancelClick();
    void LocateClick();
    void DirectoryPageLoaded(const std::string& address);
    // Fetches an offer page's bytes; when they arrive they fill the boxes (TakeOffer) and the
    // form shows if it then holds a name.
    void FetchOffer(const std::string& address);
    void OfferPageLoaded(const std::string& address);

    // Fills the boxes from the lines of a channel offer page; boxes the page does not name keep
    // their text.
    void TakeOffer(const std::vector<std::string>& lines);

private:
    void FetchDirectory();
    void SetBusy(bool busy);
    void AddModeArrived(const std::string& directory);
    void LocateModeArrived(const std::string& directory);
    void ForgetDirectory();

    Suite& suite_;
    bool busy_ = false;
};

// The main window's page arrival: a page whose address offers a channel is fetched again as the
// server sent it (the view holds only the engine's rendering) and fills the form (created through
// form when needed). The work file in workFolder is cleared for every page.
void ChannelOfferPageLoaded(const std::string& address, const std::string& workFolder,
                            const std::function<NewChannelWindow&()>& form);

// The text a number box must hold: a 16-bit channel number.
inline constexpr const char* kChannelNumberRange = "Please Enter a Channel Number from -32768 to 32767";

}  // namespace tess
