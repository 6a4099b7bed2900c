#pragma once

#include "compose/body_commands.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tess {

class HostLookup;
class SmtpControl;
class Suite;

struct Platform;

// Writes a message of To, Subject and Body alone (no copies, no attachment) into the queue folder
// of the application folder, as the window's Queue writes it; tells the user when it cannot.
// False when nothing was written.
bool QueueMessageFile(Platform& platform, const std::string& to, const std::string& subject, const std::string& body);

// The Write Mail window: one outgoing message with its recipients, subject, attachment and
// mailing lists, and the commands that put HTML tags and form elements into its body.
class WriteMailWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit WriteMailWindow(Suite& suite);
    ~WriteMailWindow() override;

    // The load steps; run once, at the first use of the window.
    void Load();
    // Shows the window as it was last left; maximized when it comes back from a preview.
    void ShowWindow();
    // Sets To, Subject and Body (bytes, line breaks as CR LF); the other fields stay as they are.
    void Fill(const std::string& to, const std::string& subject, const std::string& body);

    // The Body field as bytes with CR LF line breaks, and setting it.
    std::string Body() const;
    void SetBody(const std::string& bytes);

    // "&Send": assembles the message from the fields and hands it to the SMTP control; the outcome arrives
    // as the SMTP control's SendStatus.
    void Send();
    // "&File/&Queue" and the hidden queue button: writes the message to the queue folder.
    void Queue();

    // ---- Sending
    void SmtpSendStatus(int code);
    // One BCC copy per tick; waits while the previous copy has not reported its status.
    void BcctimerTick();
    void CancelMailingClick();
    // "Commercial Mail": asks three questions and appends the commercial block to the Body.
    void CommercialClick();

    // ---- Mail queue
    void SendNextQueuedClick();
    void EditQueuedClick();
    void DeleteQueuedClick();
    // Double-click on an entry of the queue file list.
    void QueueFileDblClick(const QString& name);

    // ---- Tag commands: a menu command and its button call the same handler.
    void TagClick(TagCommand command);
    void ColourClick(ColourCommand command);
    void FontColourClick();
    // "Color Guide": starts the colour picker of the application folder.
    void ColorGuideClick();
    // Link, Image, Anchor: open the entry row; their "Add" buttons finish the command.
    void LinkClick(LinkCommand command);
    void LinkAddClick(LinkCommand command);
    void BackgroundClick(BackgroundCommand command);
    // "Cancel" of the entry row.
    void CancelClick();

    // ---- Form builder
    void FormClick();
    void AddformClick();
    void FormElementClick(FormElement element);

    // ---- Whole-message commands
    void PrintClick();
    void SaveClick();
    void ViewClick();
    void OpenClick();
    void CloseClick();
    void AddressBookClick();
    void AttachClick();

    // ---- Mailing lists
    void CcBrowseClick();
    void BccBrowseClick();
    void CcOptionClick();
    void CcOptionDblClick();
    // Makes these addresses the CC address list and turns "CC:" on, without a list file.
    void SetCcList(const std::string& ccList);
    void BccOptionClick();
    void BccOptionDblClick();

    // ---- Password protection: seals the Body at once under a password the user gives.
    void EncryptedOptionClick();
    void EncryptedOptionDblClick();

    // Reads the queue folder into the queue file list, which hides itself when the folder is empty.
    void RefreshQueueList();
    // A message was queued from outside the window: shows "&Mail Queued" and refreshes the list.
    void QueueChanged();

    // The menu entry at this path of captions, e.g. "&HTML Tags/Links/Link"; null if none.
    QAction* MenuAction(const QString& path) const;
    // The button with this caption (tag buttons and the rest); null if none.
    QPushButton* Button(const QString& caption) const;
    bool PreviewShown() const { return previewShown_; }

    // Fields.
    QLineEdit* toBox = nullptr;  // To
    QLineEdit* ccListFileBox = nullptr;  // CC mailing-list file
    QLineEdit* bccListFileBox = nullptr;  // BCC mailing-list file
    QLineEdit* subjectBox = nullptr;  // Subject
    QPlainTextEdit* bodyBox = nullptr;  // Body
    QLineEdit* attachmentBox = nullptr;  // Attachment
    QLineEdit* color_txt = nullptr;
    QLineEdit* url_txt = nullptr;  // the entry row's field

    // Hidden working fields.
    std::string ccAddressList;  // CC address list
    std::string smtpServerName;  // SMTP server name, read from the live preferences at each Send
    QListWidget* bccAddressList = nullptr;  // BCC address list
    QListWidget* queueFileList = nullptr;  // queue file list
    QTimer* bcctimer = nullptr;

    // The outside controls.
    SmtpControl* smtpControl = nullptr;
    HostLookup* hostLookup = nullptr;

    // Option groups.
    QRadioButton* html_option = nullptr;
    QRadioButton* textonly_option = nullptr;
    QRadioButton* person_option = nullptr;
    QRadioButton* commercial_option = nullptr;
    QRadioButton* normal_option = nullptr;
    QRadioButton* encrypted_option = nullptr;
    QRadioButton* cc_option = nullptr;
    QRadioButton* bcc_option = nullptr;

    // Buttons and the entry row.
    QPushButton* send_btn = nullptr;
    QPushButton* view_btn = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* print_btn = nullptr;
    QPushButton* close_btn = nullptr;
    QPushButton* attach_btn = nullptr;
    QPushButton* ccbrowse_btn = nullptr;
    QPushButton* bccbrowse_btn = nullptr;
    QPushButton* queue = nullptr;  // hidden
    QPushButton* link_btn = nullptr;
    QPushButton* image_btn = nullptr;
    QPushButton* anchor_btn = nullptr;
    QPushButton* form_btn = nullptr;
    QPushButton* addlink_btn = nullptr;
    QPushButton* addimage_btn = nullptr;
    QPushButton* addanchor_btn = nullptr;
    QPushButton* addform_btn = nullptr;
    QPushButton* cancel_btn = nullptr;
    QLabel* url_lbl = nullptr;
    QLabel* action_lbl = nullptr;

    // The form palette.
    QRadioButton* radio = nullptr;
    QCheckBox* check = nullptr;
    QLineEdit* textfield = nullptr;
    QPlainTextEdit* textarea = nullptr;
    QPushButton* submit_btn = nullptr;
    QPushButton* reset_btn = nullptr;

    // Menus shown and hidden at run time.
    QMenu* mailqueued_mnu = nullptr;
    QAction* cancelmailing_mnu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildControls();
    QAction* AddMenuAction(QMenu* menu, const QString& path, const QString& caption);
    QPushButton* AddButton(const QString& caption);
    // Replaces the Body's selection by what rule gives for it; false when the rule gives nothing.
    bool ApplyToSelection(const SelectionRule& rule);
    void OpenEntryRow(LinkCommand command);
    QPushButton* AddButtonOf(LinkCommand command) const;
    QPushButton* CommandButtonOf(LinkCommand command) const;
    void CloseFormRow();
    void SetListOptions(bool cc, bool bcc);
    // Asked by the SMTP control when it logs on: the mail password of this run, asked for once when unknown.
    std::string MailPassword();
    std::string QueueFolder() const;
    std::string MailFolder() const;
    // Clears the message fields and both lists, as reading a queued message starts.
    void ClearForQueuedMessage();
    // Reads the queued file name into the window; false (and told) when it cannot be read.
    bool ReadQueuedMessage(const std::string& name);
    // Turns "CC:" and "BCC:" on for a non-empty CC or BCC field, which loads their lists.
    void LoadListsOfQueuedMessage();
    // Removes the queued file whose message has now been sent.
    void RemoveSentQueueFile(const std::string& name);
    void ShowMaximizedOnScreen();
    std::string Field(const QLineEdit* field) const;
    void Tell(const std::string& text);

    Suite& suite_;
    std::unique_ptr<SmtpControl> smtp_;
    std::unique_ptr<HostLookup> lookup_;
    // A send or BCC copy has been handed to the SMTP control and its status has not come yet.
    bool awaitingStatus_ = false;
    // "Cancel Mai&ling" holds the BCC run until the next Send, even if a copy reports later.
    bool bccHeld_ = false;
    // The address of the BCC copy on its way, and those whose copy failed in this run.
    std::string bccCopyAddress_;
    std::vector<std::string> bccFailed_;
    // The queue file whose message Send Next put in the window, and the one whose message the SMTP control
    // is sending now: a queued file goes only once its message has been sent.
    std::string queuedMessageFile_;
    std::string sendingQueueFile_;
    bool loaded_ = false;
    bool previewShown_ = false;
    QHash<QString, QAction*> actions_;
    QHash<QString, QPushButton*> buttons_;
};

}  // namespace tess
