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
class form11 : public QWidget {
    Q_OBJECT
public:
    explicit form11(Suite& suite, QWidget* parent = nullptr);
    ~form11() override;

    QLineEdit* Text1;  // name
    QLineEdit* Text2;  // program file or address
    QLineEdit* Text3;  // number
    QPushButton* Command1;  // browse
    QPushButton* Command2;  // "&Add Channel"
    QPushButton* Command3;  // "&Cancel"
    QPushButton* Command4;  // "&Locate Channel #"
    QTextEdit* popup;
    QRadioButton* Option1;  // checked while a lookup is in add mode
    std::unique_ptr<Webster> Webster1;  // fetches the directory, out of sight
    std::unique_ptr<Webster> Webster2;  // fetches offer pages as the server sent them, out of sight
    std::string dlog1FileName;          // the file dialog's file name

    // Event handlers.
    void Command1Click();
    void Command2Click();
    void Command3Click();
    void Command4Click();
    void Webster1PageLoaded(const std::string& address);
    // Fetches an offer page's bytes; when they arrive they fill the boxes (TakeOffer) and the
    // form shows if it then holds a name.
    void FetchOffer(const std::string& address);
    void Webster2PageLoaded(const std::string& address);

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
                            const std::function<form11&()>& form);

// The text a number box must hold: a 16-bit channel number.
inline constexpr const char* kChannelNumberRange = "Please Enter a Channel Number from -32768 to 32767";

}  // namespace tess
