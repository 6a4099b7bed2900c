#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QByteArray;
class QUrl;
class QWidget;

namespace tess {

class CommercialNoticeWindow;
class MailList;
class Suite;
class Webster;
class WebEngineWebster;
struct DecodedMessage;

// The reading view's address of a stored message: "tessmail:" and the file name.
std::string ReadingAddress(const std::string& fileName);

// Senders whose remote pictures are always shown: the address in lower case as key, "1" as value.
inline constexpr const char* kRemotePicturesSection = "RemotePictures";
class SettingsStore;
bool RemotePicturesRemembered(SettingsStore& settings, const std::string& address);

// The main window's controls the mail view's commands work on.
struct MailViewControls {
    MailList* mailList = nullptr;  // the mail list
    QWidget* searchBar = nullptr;  // the search box over it (hidden with the list); may be null
    Webster* browserView = nullptr;               // the browser view
    QLineEdit* FileEntryBox = nullptr;         // the address box
    QWidget* icons[4] = {};     // open, reply, forward, delete (clicked() signals)
    QWidget* captions[4] = {};  // their captions
};

// Reading stored mail: opening a message in the browser view (after the commercial notice for a
// commercial one), replying, forwarding and deleting.
class MailReader : public QObject {
    Q_OBJECT
public:
    MailReader(Suite& suite, const MailViewControls& controls);
    ~MailReader() override;

    // The main window's hidden delete button.
    void DelBtn() { DeleteClicked(); }

public Q_SLOTS:
    // The four icons and a double-click on a row.
    void OpenClicked();
    void ReplyClicked();
    void ForwardClicked();
    void DeleteClicked();
    void RowDoubleClicked(int row);

public:

    void OpenMessage(const std::string& fileName);
    void RemoveMessage(const std::string& fileName);
    void DismissMessagePage();
    // The message cipher deciphers a stored message here once it exists.
    void DecipherMessage(const std::string& text);

    // The file name of the selected row; empty when no row is selected.
    std::string SelectedFile() const;
    CommercialNoticeWindow& Notice() { return *commercialNotice_; }

private:
    std::string MailFolder() const;
    // The browser view in front, icons and captions hidden; the list too when hideList.
    void ShowBrowserView(bool hideList);
    void ViewUrlChanged(const QUrl& url);
    // The reading view's pages: the decoded message, its pictures, its raw text.
    bool ServeReading(const QUrl& url, QByteArray& type, QByteArray& body);
    // The reading view's commands: saving an attachment.
    bool ReadingCommand(const QUrl& url);
    void SaveAttachment(const std::string& fileName, std::size_t index);
    // A link clicked in the message's frame: false when it must not be followed.
    bool BodyLink(const QUrl& url);
    // The decoded message of a stored file (the one opened last is kept).
    std::shared_ptr<const DecodedMessage> MessageOf(const std::string& name);
    // The stored file a reading view address names; empty when it names none.
    std::string ReadingFile(const QUrl& url) const;

    Suite& suite_;
    MailViewControls c_;
    std::unique_ptr<CommercialNoticeWindow> commercialNotice_;
    QPointer<WebEngineWebster> engine_;
    // The message OpenMessage decoded last, by file name and size, for the reading view.
    struct Decoded {
        std::string name;
        std::uintmax_t size = 0;
        std::shared_ptr<const DecodedMessage> message;
    };
    Decoded decoded_;
};

}  // namespace tess
