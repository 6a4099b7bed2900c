/*
 * Holds the mail account, signature and helper program settings in widgets, moves them to and from
 * the settings store, and starts timed mail checks according to them. LoadFromStore fills the
 * boxes, Live copies their present text into a plain struct whether or not it was saved, and
 * SaveClicked writes them back under the keys LoadFromStore reads. The mail password takes a
 * separate path: it sits in Suite, and ReadSavedPassword and SaveClicked exchange it with the
 * keyring. A one-minute timer compares the clock with nextCheckAt, which loading, saving and the
 * tick itself move forward. BuildControls must come first, because the other methods work on the
 * widgets it creates.
 */
#include "shell/preferences_window.h"

#include "mailstore/mail_reader.h"
#include "platform/clock.h"
#include "platform/credential_store.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "shell/address_rules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

namespace tess {

namespace {

const char* const kSection = "Settings";
// One space rather than an empty string: LoadFromStore shows it for a missing value or a stored
// "0". Text does not trim, so Live and SaveClicked pass the space on as it stands.
const char* const kBlank = " ";

std::string Text(const QLineEdit* box)
{
    return box->text().toUtf8().toStdString();
}

void SetText(QLineEdit* box, const std::string& text)
{
    box->setText(QString::fromUtf8(text));
}

// Multi-line values are stored with CR LF line ends; the box shows plain line breaks.
std::string Multiline(const QPlainTextEdit* box)
{
    // Going byte by byte through UTF-8 is sound here, since no byte of a multi-byte character
    // equals '\n'. The text "a\nb" comes out as the four bytes "a\r\nb".
    const std::string plain = box->toPlainText().toUtf8().toStdString();
    std::string out;
    for (char c : plain) {
        if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes Multiline: a stored "a\r\nb" shows as "a\nb". Only a CR directly before an LF is dropped;
// a lone CR, also one at the very end, is kept, and the length test stops the look-ahead from
// running past the last byte.
void SetMultiline(QPlainTextEdit* box, const std::string& stored)
{
    std::string plain;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') {
            continue;
        }
        plain += stored[i];
    }
    box->setPlainText(QString::fromUtf8(plain));
}

// An exclusive group cannot lose its last tick; lift the rule for a moment.
void Untick(QRadioButton* option)
{
    // The four intervals share one group, while each user option has a group of its own, so this
    // works for both kinds. Unticking emits toggled but not clicked, so UserOptionClicked can call
    // this without being entered again.
    QButtonGroup* group = option->group();
    if (group != nullptr) {
        group->setExclusive(false);
    }
    option->setChecked(false);
    if (group != nullptr) {
        group->setExclusive(true);
    }
}

// These texts serve both as the entries of protocol_box and as the values stored under
// "MailProtocol". POP3 goes in at index 0 and IMAP at index 1; the tests for index 1 in Live,
// SaveClicked and ProtocolChosen depend on that order.
const char* const kPop3 = kPop3Protocol;
const char* const kImap = kImapProtocol;

// The label starts without a parent; the layout it is added to hands it to its group box, which
// then deletes it. It carries its own colour because the window's style sheet covers group boxes,
// radio buttons and check boxes but not labels.
QLabel* WhiteLabel(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

}  // namespace

PreferencesWindow::PreferencesWindow(Suite& suite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , suite_(suite)
{
    setWindowTitle(QStringLiteral("System Preferences"));
    BuildControls();
    // The first protocol was selected while the box was being filled, before its signal was
    // connected, so the port's placeholder has to be set by hand once.
    ProtocolChosen();
    autoCheckTimer = new QTimer(this);
    // With the one-minute option each tick is a check, so this period is that interval itself. The
    // longer intervals are counted in clock minutes, which needs a look at the clock once a
    // minute.
    autoCheckTimer->setInterval(60000);
    connect(autoCheckTimer, &QTimer::timeout, this, &PreferencesWindow::AutoCheckTick);
    // Checks run only while "Check Email Every:" is on, whatever interval is ticked.
    connect(autoCheckToggle, &QCheckBox::toggled, autoCheckTimer, [this](bool on) {
        // toggled, unlike clicked, also fires when code changes the box: the tick set by
        // LoadFromStore starts the timer, and the untick in AutoCheckClicked stops it.
        if (on) {
            autoCheckTimer->start();
        } else {
            autoCheckTimer->stop();
        }
    });
}

// Nothing is released by hand: the widgets, button groups, validators and timer have Qt parents
// that lead back to this window.
PreferencesWindow::~PreferencesWindow() = default;

// Called once, by the constructor. Signals are connected at the end, when the widgets exist and
// have their first values, so that setting up triggers no handler.
void PreferencesWindow::BuildControls()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setStyleSheet(QStringLiteral("QGroupBox { color: white; font-weight: bold; }"
                                 "QRadioButton, QCheckBox { color: white; }"));

    auto* root = new QGridLayout(this);

    // Email Configuration
    auto* mail = new QGroupBox(QStringLiteral("Email Configuration"), this);
    auto* mailGrid = new QGridLayout(mail);
    name_txt = new QLineEdit(mail);
    email_txt = new QLineEdit(mail);
    smtp_txt = new QLineEdit(mail);
    mailhost_txt = new QLineEdit(mail);
    mailhost_txt->setPlaceholderText(QStringLiteral("the SMTP host"));
    user_txt = new QLineEdit(mail);
    popport_txt = new QLineEdit(mail);
    smtpport_txt = new QLineEdit(mail);
    // An empty box counts as unfinished input for the validator and is not refused. That leaves
    // the placeholder visible and lets SaveClicked take emptiness to mean the protocol's usual
    // port.
    popport_txt->setValidator(new QIntValidator(1, 65535, popport_txt));
    smtpport_txt->setValidator(new QIntValidator(1, 65535, smtpport_txt));
    protocol_box = new QComboBox(mail);
    protocol_box->addItems({QString::fromUtf8(kPop3), QString::fromUtf8(kImap)});
    protocol_box->setAccessibleName(QStringLiteral("Incoming protocol"));
    // The order here is the order on screen, from row 0 for the name to row 6 for the SMTP port.
    // The incoming port, in row 5, takes columns 1 and 2 and leaves 3 and 4 to the protocol; the
    // other boxes span all four.
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Name:", name_txt},         {"Email Address:", email_txt}, {"Incoming Mail Server:", mailhost_txt},
        {"SMTP Host:", smtp_txt},    {"Username:", user_txt},       {"POP3 Port:", popport_txt},
        {"SMTP Port:", smtpport_txt},
    };
    int row = 0;
    for (const auto& [caption, box] : rows) {
        QLabel* label = WhiteLabel(caption);
        mailGrid->addWidget(label, row, 0);
        if (box == popport_txt) {
            // The protocol is chosen beside the port it speaks on.
            popport_lbl = label;
            mailGrid->addWidget(box, row, 1, 1, 2);
            mailGrid->addWidget(protocol_box, row, 3, 1, 2);
        } else {
            mailGrid->addWidget(box, row, 1, 1, 4);
        }
        ++row;
    }
    savePasswordCheck = new QCheckBox(QStringLiteral("  Save Password (Use With Caution)"), mail);
    mailGrid->addWidget(savePasswordCheck, row++, 0, 1, 5);
    // Tab goes down the boxes as they stand, the protocol beside its port.
    QWidget* const order[] = {name_txt, email_txt, mailhost_txt, smtp_txt,     user_txt,
                              popport_txt, protocol_box, smtpport_txt, savePasswordCheck};
    // setTabOrder links just one pair, so the chain is laid neighbour by neighbour, and each call
    // has to build on the one before it.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    autoCheckToggle = new QCheckBox(QStringLiteral("Check Email Every:"), mail);
    mailGrid->addWidget(autoCheckToggle, row++, 0, 1, 5);
    everyMinuteOption = new QRadioButton(QStringLiteral("1"), mail);
    everyFiveMinutesOption = new QRadioButton(QStringLiteral("5"), mail);
    everyTenMinutesOption = new QRadioButton(QStringLiteral("10"), mail);
    everyThirtyMinutesOption = new QRadioButton(QStringLiteral("30 minute(s)"), mail);
    // One shared group makes the four intervals exclude each other, so TickedInterval finds at
    // most one. It also gives Untick a group whose rule it can lift.
    auto* intervals = new QButtonGroup(this);
    int column = 1;
    for (QRadioButton* option : {everyMinuteOption, everyFiveMinutesOption, everyTenMinutesOption, everyThirtyMinutesOption}) {
        intervals->addButton(option);
        mailGrid->addWidget(option, row, column++);
    }
    leaveOnServerCheck = new QCheckBox(QStringLiteral("Leave a copy of messages on the server"), mail);
    // The interval buttons all went into the current row without moving it on, hence the increment
    // before use.
    mailGrid->addWidget(leaveOnServerCheck, ++row, 0, 1, 5);
    root->addWidget(mail, 0, 0);

    // Signature File
    auto* signatures = new QGroupBox(QStringLiteral("Signature File"), this);
    auto* signatureBox = new QVBoxLayout(signatures);
    signature_txt = new QPlainTextEdit(signatures);
    signature_txt2 = new QPlainTextEdit(signatures);
    signatureBox->addWidget(WhiteLabel("HTML Email"));
    signatureBox->addWidget(signature_txt);
    signatureBox->addWidget(WhiteLabel("TEXT Email"));
    signatureBox->addWidget(signature_txt2);
    root->addWidget(signatures, 0, 1);

    // Helper Applications
    auto* helpers = new QGroupBox(QStringLiteral("Helper Applications"), this);
    auto* helperGrid = new QGridLayout(helpers);
    gopher_txt = new QLineEdit(helpers);
    news_txt = new QLineEdit(helpers);
    telnet_txt = new QLineEdit(helpers);
    realAudioBox = new QLineEdit(helpers);
    vdoPlayerBox = new QLineEdit(helpers);
    // The order decides the button numbers: gopher gets browse_btn[0] and the VDO player
    // browse_btn[4]. BrowseClicked maps the same numbers back to boxes, so a change here needs the
    // same change there.
    const std::pair<const char*, QLineEdit*> programs[] = {
        {"Gopher Client ", gopher_txt}, {"Newsgroup  Client ", news_txt}, {"Telnet  Client ", telnet_txt},
        {"Real Audio", realAudioBox},          {"VDO Player", vdoPlayerBox},
    };
    row = 0;
    for (const auto& [caption, box] : programs) {
        helperGrid->addWidget(WhiteLabel(caption), row, 0);
        helperGrid->addWidget(box, row, 1);
        browse_btn[row] = new QPushButton(QStringLiteral("..."), helpers);
        helperGrid->addWidget(browse_btn[row], row, 2);
        ++row;
    }
    root->addWidget(helpers, 1, 0);

    // User Defined
    auto* user = new QGroupBox(QStringLiteral("User Defined"), this);
    auto* userGrid = new QGridLayout(user);
    for (int n = 0; n < 4; ++n) {
        user_option[n] = new QRadioButton(user);
        // A group for each button keeps the four independent. Radio buttons under one parent and
        // without a group would exclude each other, and only one user-defined type could be on at
        // a time.
        auto* group = new QButtonGroup(this);
        group->addButton(user_option[n]);
        type_txt[n] = new QLineEdit(user);
        open_txt[n] = new QLineEdit(user);
        // Slots 0 to 4 belong to the helper applications, so these rows take 5 to 8.
        browse_btn[5 + n] = new QPushButton(QStringLiteral("..."), user);
        userGrid->addWidget(user_option[n], n, 0);
        userGrid->addWidget(WhiteLabel("Type"), n, 1);
        userGrid->addWidget(type_txt[n], n, 2);
        userGrid->addWidget(WhiteLabel("Open:"), n, 3);
        userGrid->addWidget(open_txt[n], n, 4);
        userGrid->addWidget(browse_btn[5 + n], n, 5);
    }
    root->addWidget(user, 1, 1);

    // Senders whose remote pictures the reading view shows at once; forgetting one takes effect
    // at the next message.
    auto* remote = new QGroupBox(QStringLiteral("Always Show Remote Pictures From"), this);
    auto* remoteRow = new QHBoxLayout(remote);
    remote_list = new QListWidget(remote);
    remote_list->setMaximumHeight(70);
    forget_btn = new QPushButton(QStringLiteral("&Forget"), remote);
    remoteRow->addWidget(remote_list, 1);
    remoteRow->addWidget(forget_btn, 0, Qt::AlignTop);
    root->addWidget(remote, 2, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    save_btn = new QPushButton(QStringLiteral("&Save"), this);
    cancel_btn = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(save_btn);
    buttons->addWidget(cancel_btn);
    root->addLayout(buttons, 3, 0, 1, 2);
    root->setSizeConstraint(QLayout::SetFixedSize);

    connect(save_btn, &QPushButton::clicked, this, &PreferencesWindow::SaveClicked);
    connect(forget_btn, &QPushButton::clicked, this, &PreferencesWindow::ForgetClicked);
    connect(cancel_btn, &QPushButton::clicked, this, &PreferencesWindow::CancelClicked);
    // setChecked does not emit clicked, so the password prompt and the interval test are not set
    // off when code changes a box. LoadFromStore therefore calls AutoCheckClicked and
    // UserOptionClicked itself. The protocol's index signal does fire for changes made by code.
    connect(savePasswordCheck, &QCheckBox::clicked, this, &PreferencesWindow::SavePasswordClicked);
    connect(protocol_box, &QComboBox::currentIndexChanged, this, &PreferencesWindow::ProtocolChosen);
    connect(autoCheckToggle, &QCheckBox::clicked, this, &PreferencesWindow::AutoCheckClicked);
    for (int n = 0; n < 4; ++n) {
        // UserOptionClicked counts from 1, like the sections "Helper1" to "Helper4", while
        // BrowseClicked counts from 0. The loop variable is captured by value, so each button
        // keeps its own number.
        connect(user_option[n], &QRadioButton::clicked, this, [this, n] { UserOptionClicked(n + 1); });
    }
    for (int n = 0; n < 9; ++n) {
        connect(browse_btn[n], &QPushButton::clicked, this, [this, n] { BrowseClicked(n); });
    }
    for (QRadioButton* option : {everyMinuteOption, everyFiveMinutesOption, everyTenMinutesOption, everyThirtyMinutesOption, user_option[0], user_option[1],
                                 user_option[2], user_option[3]}) {
        option->installEventFilter(this);
    }
}

// Catches double-clicks on the eight radio buttons. Returning true withholds the event from the
// button, which would otherwise take it as another press and tick itself again on release.
bool PreferencesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto* option = qobject_cast<QRadioButton*>(watched)) {
            OptionDoubleClicked(option);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the list from the store, where the sender's address is the key and the value is not
// needed here. Clearing first avoids duplicates when this runs again, and it also drops the
// selection.
void PreferencesWindow::LoadRemoteSenders()
{
    remote_list->clear();
    for (const auto& [address, value] : suite_.platform().settings.ReadSection(kRemotePicturesSection))
        remote_list->addItem(QString::fromUtf8(address));
    forget_btn->setEnabled(remote_list->count() > 0);
}

void PreferencesWindow::showEvent(QShowEvent* event)
{
    LoadRemoteSenders();
    QWidget::showEvent(event);
}

void PreferencesWindow::ForgetClicked()
{
    // A list can have a current item that is not selected, for instance one that only has the
    // keyboard focus, so both are tested before anything is deleted.
    const QListWidgetItem* item = remote_list->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    // The address is taken from the item before the reload, which deletes the items and leaves the
    // pointer dangling.
    suite_.platform().settings.DeleteKey(kRemotePicturesSection, item->text().toUtf8().toStdString());
    LoadRemoteSenders();
}

void PreferencesWindow::LoadFromStore()
{
    LoadRemoteSenders();
    Platform& platform = suite_.platform();
    SettingsStore& settings = platform.settings;
    // A missing key and a stored "0" both mean "not set" and give a single space: with no "Name"
    // the box holds " ", with "Ann" it holds "Ann".
    auto read = [&settings](const char* key) {
        const std::string value = settings.Read(kSection, key, "0");
        return value == "0" ? std::string(kBlank) : value;
    };

    SetText(name_txt, read("Name"));

    SetText(realAudioBox, read("RealAudio"));
    SetText(vdoPlayerBox, read("VDO"));
    SetText(email_txt, read("Email"));
    SetText(smtp_txt, read("Smtp"));
    // Read without the blank, as are the two ports below: a space would hide the placeholder that
    // tells what an empty box stands for.
    SetText(mailhost_txt, settings.Read(kSection, "MailHost", ""));
    // Anything but IMAP is the POP3 of older settings.
    protocol_box->setCurrentIndex(settings.Read(kSection, "MailProtocol", kPop3) == kImap ? 1 : 0);
    SetText(user_txt, read("User"));
    SetText(popport_txt, settings.Read(kSection, "PopPort", ""));
    SetText(smtpport_txt, settings.Read(kSection, "SmtpPort", ""));

    const std::string minutes = settings.Read(kSection, "Minutes", "0");
    // Only these four exact texts count. Anything else, such as "15", gives 0, and then no
    // interval is ticked and automatic checking is not turned on.
    const int interval = minutes == "1" ? 1 : minutes == "5" ? 5 : minutes == "10" ? 10 : minutes == "30" ? 30 : 0;
    if (interval != 0) {
        QRadioButton* option = interval == 1 ? everyMinuteOption : interval == 5 ? everyFiveMinutesOption : interval == 10 ? everyTenMinutesOption : everyThirtyMinutesOption;
        // The interval first, so that the check of "Check Email Every:" finds one.
        option->setChecked(true);
        // Ticking the box starts the timer through toggled. AutoCheckClicked has to be called
        // separately, as clicked is not emitted here.
        autoCheckToggle->setChecked(true);
        AutoCheckClicked();
        // The one-minute interval needs no target minute, because AutoCheckTick then checks at
        // each tick.
        if (interval != 1) {
            SetNextCheckFromNow(interval);
        }
    }

    SetText(telnet_txt, read("Telnet"));
    SetText(gopher_txt, read("Gopher"));
    SetText(news_txt, read("News"));
    SetMultiline(signature_txt, read("Signature"));
    SetMultiline(signature_txt2, read("Signature2"));

    for (int n = 0; n < 4; ++n) {
        const std::string section = "Helper" + std::to_string(n + 1);
        const std::string type = settings.Read(section, "Type", "0");
        const std::string program = settings.Read(section, "Open", "0");
        // Left truly empty instead of a single space, because UserOptionClicked tests with isEmpty
        // and a space would pass as an entry.
        SetText(type_txt[n], type == "0" ? "" : type);
        SetText(open_txt[n], program == "0" ? "" : program);
        if (type != "0") {
            user_option[n]->setChecked(true);
            // Runs after both boxes are filled, since it reads them. A stored type without its
            // program is unticked again here, with a message to the user.
            UserOptionClicked(n + 1);
        }
    }
    leaveOnServerCheck->setChecked(settings.Read(kSection, "LeaveOnServer", "0") == "1");
}

void PreferencesWindow::ReadSavedPassword()
{
    Platform& platform = suite_.platform();
    std::string saved;
    const CredentialStore::Result keyring = platform.credentials.Read(saved);
    // Only a keyring that did not answer counts as unknown. Any other result settles the matter,
    // so a later Save with the box unticked may remove the entry.
    savedPasswordUnknown_ = keyring == CredentialStore::Result::Unavailable;
    // The password is set first, so that ticking the box finds it and asks nothing.
    if (keyring == CredentialStore::Result::Ok && !saved.empty()) {
        // A password already in memory wins over the saved one, so one typed before the keyring
        // was read is not overwritten.
        if (suite_.MailPassword().empty()) {
            suite_.MailPassword() = saved;
        }
        savePasswordCheck->setChecked(true);
    }
}

LiveSettings PreferencesWindow::Live() const
{
    LiveSettings live;
    live.name = Text(name_txt);
    live.email = Text(email_txt);
    live.smtp = Text(smtp_txt);
    // Trimmed as in SaveClicked, so that a box holding only spaces counts as empty.
    live.mailHost = mailhost_txt->text().trimmed().toUtf8().toStdString();
    live.mailProtocol = protocol_box->currentIndex() == 1 ? kImap : kPop3;
    live.user = Text(user_txt);
    live.popPort = Text(popport_txt);
    live.smtpPort = Text(smtpport_txt);
    live.telnet = Text(telnet_txt);
    live.gopher = Text(gopher_txt);
    live.news = Text(news_txt);
    live.signature = Multiline(signature_txt);
    live.signature2 = Multiline(signature_txt2);
    live.realAudio = Text(realAudioBox);
    live.vdo = Text(vdoPlayerBox);
    for (int n = 0; n < 4; ++n) {
        // Type and program are copied even when the option is off; typeOn tells the reader whether
        // they apply.
        live.types[n] = Text(type_txt[n]);
        live.opens[n] = Text(open_txt[n]);
        live.typeOn[n] = user_option[n]->isChecked();
    }
    live.leaveOnServer = leaveOnServerCheck->isChecked();
    return live;
}

// The buttons exclude each other, so the order of the tests does not matter. None is ticked after
// a double-click on the chosen one, and the result is then 0.
int PreferencesWindow::TickedInterval() const
{
    if (everyMinuteOption->isChecked()) {
        return 1;
    }
    if (everyFiveMinutesOption->isChecked()) {
        return 5;
    }
    if (everyTenMinutesOption->isChecked()) {
        return 10;
    }
    if (everyThirtyMinutesOption->isChecked()) {
        return 30;
    }
    return 0;
}

// Counts from the present minute and replaces whatever was planned before. The minute is kept as
// text so that an empty string can mean that no check is planned.
void PreferencesWindow::SetNextCheckFromNow(int interval)
{
    nextCheckAt = std::to_string(NextCheckMinute(suite_.platform().clock.Now().minute, interval));
}

void PreferencesWindow::SavePasswordClicked()
{
    // Once the user has clicked the box, its state is a decision, so SaveClicked may remove the
    // keyring's entry even if the keyring could not be read earlier.
    savedPasswordUnknown_ = false;
    if (!savePasswordCheck->isChecked() || !suite_.MailPassword().empty()) {
        return;
    }
    Dialogs& dialogs = suite_.platform().dialogs;
    // Reached only when the box was just ticked and no password is in memory. An empty answer
    // unticks the box again, so a tick made by the user stands only with a password behind it.
    suite_.MailPassword() = dialogs.MaskedInput("Please Enter Password", "Password");
    if (suite_.MailPassword().empty()) {
        dialogs.Message("Password Required");
        savePasswordCheck->setChecked(false);
    }
}

// Turns automatic checking off again when no interval is ticked. Unticking stops the timer through
// toggled, and the planned minute is dropped with it.
void PreferencesWindow::AutoCheckClicked()
{
    if (TickedInterval() == 0) {
        suite_.platform().dialogs.Message("Please Select Interval");
        autoCheckToggle->setChecked(false);
        nextCheckAt.clear();
    }
}

// A type can be switched on only with both its boxes filled. n runs from 1 to 4 and is used as an
// array index without a range check, so callers must keep to it.
void PreferencesWindow::UserOptionClicked(int n)
{
    const int i = n - 1;
    if (type_txt[i]->text().isEmpty() || open_txt[i]->text().isEmpty()) {
        suite_.platform().dialogs.Message("Please enter the type and file before pressing");
        Untick(user_option[i]);
    }
}

void PreferencesWindow::OptionDoubleClicked(QRadioButton* option)
{
    // Unticking an interval leaves "Check Email Every:" on and the timer running; AutoCheckTick
    // then sees interval 0 and does nothing.
    Untick(option);
}

void PreferencesWindow::BrowseClicked(int n)
{
    // Same order as the browse_btn numbers set in BuildControls. Numbers 3 and 4, tested below,
    // are the two players.
    QLineEdit* boxes[] = {gopher_txt, news_txt, telnet_txt, realAudioBox, vdoPlayerBox,
                          open_txt[0], open_txt[1], open_txt[2], open_txt[3]};
    // The players' buttons start afresh, so Cancel there empties the box; the others start from
    // the dialog's last name, which Cancel then puts back.
    if (n == 3 || n == 4) {
        dialogFileName_.clear();
    }
    // Starts at the file last chosen with one of these buttons, or in the home folder when none is
    // remembered. The name is kept in memory only.
    const std::string start = dialogFileName_.empty() ? HomeFolder() : dialogFileName_;
    const std::string chosen = suite_.platform().dialogs.OpenFile("Open", start);
    // Cancel leaves the box as it was: a dismissed dialog never changes the configuration.
    if (chosen.empty()) {
        return;
    }
    dialogFileName_ = chosen;
    SetText(boxes[n], chosen);
}

void PreferencesWindow::SaveClicked()
{
    Platform& platform = suite_.platform();
    SettingsStore& settings = platform.settings;
    // Has to be a named object: it lives until the method returns and so spans the writes and
    // deletes below, while a temporary would be gone at the end of this line.
    const SettingsBurst burst(settings);

    settings.Write(kSection, "Name", Text(name_txt));

    // With the box ticked and a password in memory, the keyring is written. Ticked without a
    // password, the entry is removed; unticked, it is removed and the copy in memory is cleared as
    // well. Removal is skipped while savedPasswordUnknown_ is set, which is also its value before
    // ReadSavedPassword has run.
    if (savePasswordCheck->isChecked() && !suite_.MailPassword().empty()) {
        if (platform.credentials.Write(suite_.MailPassword()) != CredentialStore::Result::Ok) {
            // The password stays in memory for this run; say so once, not at every Save.
            if (!toldNoKeyring_) {
                toldNoKeyring_ = true;
                platform.dialogs.Message("Your password could not be saved in the desktop keyring. "
                                         "It is kept until you quit Tessarine.");
            }
        }
    } else {
        // Unticked, or ticked with the password emptied since: nothing stays in the keyring. A
        // keyring that did not answer at start-up may hold a password the box never showed.
        if (!savedPasswordUnknown_) {
            platform.credentials.Remove();
        }
        if (!savePasswordCheck->isChecked()) {
            suite_.MailPassword().clear();
        }
    }

    settings.Write(kSection, "Email", Text(email_txt));
    settings.Write(kSection, "Smtp", Text(smtp_txt));
    settings.Write(kSection, "User", Text(user_txt));
    settings.Write(kSection, "MailProtocol", protocol_box->currentIndex() == 1 ? kImap : kPop3);
    // Empty boxes mean the usual: the SMTP host for incoming mail, the protocol's ports. The keys go.
    for (const auto& [key, box] : {std::pair<const char*, QLineEdit*>{"MailHost", mailhost_txt},
                                   std::pair<const char*, QLineEdit*>{"PopPort", popport_txt},
                                   std::pair<const char*, QLineEdit*>{"SmtpPort", smtpport_txt}}) {
        // Holds the host in the first round and a port in the other two. Spaces alone count as
        // empty and delete the key, so LoadFromStore finds nothing and the placeholder shows
        // again.
        const std::string port = box->text().trimmed().toUtf8().toStdString();
        if (port.empty()) {
            settings.DeleteKey(kSection, key);
        } else {
            settings.Write(kSection, key, port);
        }
    }

    if (autoCheckToggle->isChecked()) {
        const int interval = TickedInterval();
        // If the interval was double-clicked away, this writes "0", which LoadFromStore reads as
        // no automatic checking.
        settings.Write(kSection, "Minutes", std::to_string(interval));
        // Saving restarts the wait from the present minute, even when the interval is unchanged.
        if (interval == 5 || interval == 10 || interval == 30) {
            SetNextCheckFromNow(interval);
        }
    } else {
        settings.DeleteKey(kSection, "Minutes");
    }

    settings.Write(kSection, "Telnet", Text(telnet_txt));
    settings.Write(kSection, "Gopher", Text(gopher_txt));
    settings.Write(kSection, "Signature", Multiline(signature_txt));
    settings.Write(kSection, "Signature2", Multiline(signature_txt2));
    settings.Write(kSection, "News", Text(news_txt));

    // An option that is off loses its stored type and program. Their text stays in the boxes for
    // this run, but the next start finds no keys and shows them empty.
    for (int n = 0; n < 4; ++n) {
        const std::string section = "Helper" + std::to_string(n + 1);
        if (user_option[n]->isChecked()) {
            settings.Write(section, "Type", Text(type_txt[n]));
            settings.Write(section, "Open", Text(open_txt[n]));
        } else {
            settings.DeleteKey(section, "Type");
            settings.DeleteKey(section, "Open");
        }
    }

    settings.Write(kSection, "RealAudio", Text(realAudioBox));
    settings.Write(kSection, "VDO", Text(vdoPlayerBox));
    settings.Write(kSection, "LeaveOnServer", leaveOnServerCheck->isChecked() ? "1" : "0");

    // Hidden before FirstSaved is emitted, so whatever the receiver shows does not compete with
    // this window.
    hide();

    // Asked once per run also when the store cannot keep the mark.
    if (!firstSaveSeen_ && settings.Read(kSection, "Accessed", "0") == "0") {
        // Written before the signal goes out, so that a Save made while the signal is being
        // handled finds the mark in the store and does not emit again.
        settings.Write(kSection, "Accessed", "FIRST");
        Q_EMIT FirstSaved();
    }
    firstSaveSeen_ = true;
}

void PreferencesWindow::CancelClicked()
{
    // Edits stay in the boxes and are used for the rest of the run; the store is unchanged.
    hide();
}

// Runs once a minute. With 5 ticked and nextCheckAt at "17", the ticks at minutes 13 to 16 do
// nothing; the one at 17 checks mail and plans the next check.
void PreferencesWindow::AutoCheckTick()
{
    // The timer is stopped while the box is off, so this matters when the method is called
    // directly.
    if (!autoCheckToggle->isChecked()) {
        return;
    }
    if (everyMinuteOption->isChecked()) {
        CheckMail();
        return;
    }
    const int interval = TickedInterval();
    if (interval == 0) {
        return;
    }
    // An empty nextCheckAt equals no minute, so with the longer intervals nothing is due until
    // LoadFromStore or SaveClicked has planned a check.
    const int minute = suite_.platform().clock.Now().minute;
    if (nextCheckAt == std::to_string(minute)) {
        CheckMail();
        // Counted from the minute read before the check, so time spent in CheckMail does not shift
        // the plan. It moves on even when CheckMail skipped its turn because another check was
        // busy.
        nextCheckAt = std::to_string(NextCheckMinute(minute, interval));
    }
}

// Changes only the caption and the placeholder. A port already typed stays in the box and applies
// to the newly chosen protocol.
void PreferencesWindow::ProtocolChosen()
{
    const bool imap = protocol_box->currentIndex() == 1;
    popport_lbl->setText(imap ? QStringLiteral("IMAP Port:") : QStringLiteral("POP3 Port:"));
    popport_txt->setPlaceholderText(imap ? QStringLiteral("143, or 993 for TLS") : QStringLiteral("110, or 995 for TLS"));
}

void PreferencesWindow::CheckMail()
{
    // A check still running, or waiting for an answer in one of its boxes, is left alone: the
    // next check comes at the next interval.
    if (!suite_.MailCheckBusy()) {
        suite_.GetmailBtn();
    }
}

}  // namespace tess
