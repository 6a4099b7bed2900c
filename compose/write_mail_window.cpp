/*
 * Builds the mail composing window and holds its start-up, text access and body encryption. The
 * constructor creates the menus first, then the controls, and last the SMTP and host lookup
 * objects, because the final connections need the actions and widgets to exist. Menu actions and
 * captioned buttons are also entered in two hashes, and the constructor finds the mail queue
 * actions again through theirs. User input reaches the handlers through Qt signals or, where a
 * widget has no fitting signal, through eventFilter. Load then brings a built window to its
 * starting state from the suite's settings and the queue folder. Body and SetBody convert between
 * the edit box and plain bytes, and the encryption step works through them.
 */
#include "compose/write_mail_window.h"
#include "compose/write_mail_box_text.h"

#include "components/component_factory.h"
#include "components/host_lookup.h"
#include "components/smtp_control.h"
#include "compose/message_files.h"
#include "mailstore/cipher.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "shell/main_layout.h"
#include "suite/suite.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tess {
namespace {

const QColor kWindowBlue(0, 0, 192);

}  // namespace

// The build calls must stay ahead of the connections: bcctimer, cancelmailing_mnu,
// commercial_option and queueFileList are null until then, and MenuAction finds nothing in an
// empty hash. Connecting a null sender compiles and merely logs a warning at run time, so a wrong
// order would show up as a command that does nothing.
WriteMailWindow::WriteMailWindow(Suite& suite)
    : suite_(suite)
{
    setWindowTitle(QStringLiteral("Write Mail"));
    BuildMenus();
    BuildControls();
    // Sizes are given in twips, 1/1440 of an inch, so 11400 by 9600 is about 7.9 by 6.7 inches. At
    // 15 twips to the pixel that would be 760 by 640 pixels.
    resize(TwipsToPixels(11400), TwipsToPixels(9600));

    // The SMTP control gets a callback instead of a password, so the user is asked when a logon
    // needs it and not when the window is built. The callback captures this, so it may be called
    // only while the window exists; the window owning the control through smtp_ fits that.
    smtp_ = suite_.components().CreateSmtp(suite_.platform().settings, [this] { return MailPassword(); });
    lookup_ = suite_.components().CreateHostLookup();
    // The public pointers are plain aliases for the objects that smtp_ and lookup_ own. Nobody may
    // delete through them, and they dangle if the owning pointers are ever reset.
    smtpControl = smtp_.get();
    hostLookup = lookup_.get();
    connect(smtpControl, &SmtpControl::SendStatus, this, &WriteMailWindow::SmtpSendStatus);
    connect(bcctimer, &QTimer::timeout, this, &WriteMailWindow::BcctimerTick);
    connect(cancelmailing_mnu, &QAction::triggered, this, &WriteMailWindow::CancelMailingClick);
    connect(commercial_option, &QRadioButton::clicked, this, &WriteMailWindow::CommercialClick);
    // These paths must match the captions in BuildMenus letter for letter, ampersands included.
    // Renaming an entry there without changing it here makes MenuAction return null and leaves the
    // entry without a handler.
    const QString queued = QStringLiteral("&Mail Queued/");
    connect(MenuAction(queued + QStringLiteral("Send &Next Queued Mail")), &QAction::triggered, this,
            &WriteMailWindow::SendNextQueuedClick);
    connect(MenuAction(queued + QStringLiteral("&Edit Queued Mail")), &QAction::triggered, this,
            &WriteMailWindow::EditQueuedClick);
    connect(MenuAction(queued + QStringLiteral("&Delete Selected Mail")), &QAction::triggered, this,
            &WriteMailWindow::DeleteQueuedClick);
    connect(queueFileList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { QueueFileDblClick(item ? item->text() : QString()); });
}

// Defined here and not in the header because the header only forward-declares SmtpControl and
// HostLookup. Destroying the unique_ptr members needs the complete types, which this file
// includes.
WriteMailWindow::~WriteMailWindow() = default;

// Adds the entry and records it under its path and caption joined by a slash, so path "&HTML
// Tags/Links" and caption "Link" give the key "&HTML Tags/Links/Link". A second entry with the
// same key would replace the first in the hash, though both would stay in the menu. The menu must
// not be null.
QAction* WriteMailWindow::AddMenuAction(QMenu* menu, const QString& path, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    actions_.insert(path + QLatin1Char('/') + caption, action);
    return action;
}

QAction* WriteMailWindow::MenuAction(const QString& path) const
{
    return actions_.value(path, nullptr);
}

QPushButton* WriteMailWindow::Button(const QString& caption) const
{
    return buttons_.value(caption, nullptr);
}

// The first button with a caption keeps the hash entry; a later one with the same caption is still
// created and returned, but Button will not find it. The button starts without a parent and gets
// one when its layout is joined to the client widget's layout, so each result has to be placed in
// a layout.
QPushButton* WriteMailWindow::AddButton(const QString& caption)
{
    auto* button = new QPushButton(caption);
    if (!buttons_.contains(caption)) {
        buttons_.insert(caption, button);
    }
    return button;
}

// Most entries come from the rule tables, so a new tag, colour, background or form element gets
// its menu entry from its table row. Each connection captures its command by value, since the loop
// variables are gone by the time the user picks an entry.
void WriteMailWindow::BuildMenus()
{
    QMenuBar* bar = menuBar();
    const QString file = QStringLiteral("&File");
    QMenu* fileMenu = bar->addMenu(file);
    connect(AddMenuAction(fileMenu, file, QStringLiteral("&Send")), &QAction::triggered, this, [this] { Send(); });
    connect(AddMenuAction(fileMenu, file, QStringLiteral("&Open")), &QAction::triggered, this, [this] { OpenClick(); });
    connect(AddMenuAction(fileMenu, file, QStringLiteral("&Print")), &QAction::triggered, this, [this] { PrintClick(); });
    connect(AddMenuAction(fileMenu, file, QStringLiteral("Sa&ve")), &QAction::triggered, this, [this] { SaveClick(); });
    connect(AddMenuAction(fileMenu, file, QStringLiteral("&View")), &QAction::triggered, this, [this] { ViewClick(); });
    connect(AddMenuAction(fileMenu, file, QStringLiteral("&Queue")), &QAction::triggered, this, [this] { Queue(); });
    connect(AddMenuAction(fileMenu, file, QStringLiteral("&Close")), &QAction::triggered, this, [this] { CloseClick(); });

    // Access keys of the menu bar stay clear of the buttons' ("&Attach", "&Cancel / Close"): a
    // shared one reaches neither.
    QAction* book = bar->addAction(QStringLiteral("Address &Book"));
    // Top-level actions have no parent path, so they are stored under their bare caption.
    actions_.insert(QStringLiteral("Address &Book"), book);
    connect(book, &QAction::triggered, this, [this] { AddressBookClick(); });

    const QString tags = QStringLiteral("&HTML Tags");
    QMenu* tagMenu = bar->addMenu(tags);
    // Maps a submenu's name to its menu. Each tag rule's submenu must be one of these six names:
    // value() yields null for any other, and AddMenuAction would then call through a null menu.
    QHash<QString, QMenu*> submenus;
    for (const char* name : {"Text Size", "Text Effects", "Color", "Page Format", "Links", "Form"}) {
        submenus.insert(QString::fromUtf8(name), tagMenu->addMenu(QString::fromUtf8(name)));
    }
    const auto sub = [&](const char* name) { return tags + QLatin1Char('/') + QString::fromUtf8(name); };

    for (const TagRule& rule : TagRules()) {
        QMenu* menu = submenus.value(QString::fromUtf8(rule.submenu));
        const TagCommand command = rule.command;
        connect(AddMenuAction(menu, sub(rule.submenu), QString::fromUtf8(rule.menu)), &QAction::triggered, this,
                [this, command] { TagClick(command); });
        // Entries are appended as the loop runs, so hooking on to the Center rule fixes the place
        // of "Text Color": after the Text Effects entries of earlier rules and before those of
        // later ones. Moving Center within the table moves this entry too.
        if (command == TagCommand::Center) {
            // The font colour question sits with the text effects.
            connect(AddMenuAction(submenus.value(QStringLiteral("Text Effects")), sub("Text Effects"),
                                  QStringLiteral("Text Color")),
                    &QAction::triggered, this, [this] { FontColourClick(); });
        }
    }
    for (const ColourRule& rule : ColourRules()) {
        const ColourCommand command = rule.command;
        connect(AddMenuAction(submenus.value(QStringLiteral("Color")), sub("Color"), QString::fromUtf8(rule.menu)),
                &QAction::triggered, this, [this, command] { ColourClick(command); });
    }
    connect(AddMenuAction(submenus.value(QStringLiteral("Color")), sub("Color"), QStringLiteral("Color Guide")),
            &QAction::triggered, this, [this] { ColorGuideClick(); });

    QMenu* links = submenus.value(QStringLiteral("Links"));
    const std::pair<LinkCommand, const char*> linkItems[] = {
        {LinkCommand::Link, "Link"}, {LinkCommand::Image, "Image"}, {LinkCommand::Anchor, "Anchor"}};
    for (const auto& [command, caption] : linkItems) {
        // A structured binding cannot be captured by a lambda in C++17, hence the named copy.
        const LinkCommand c = command;
        connect(AddMenuAction(links, sub("Links"), QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, c] { LinkClick(c); });
    }
    for (const BackgroundRule& rule : BackgroundRules()) {
        const BackgroundCommand command = rule.command;
        connect(AddMenuAction(links, sub("Links"), QString::fromUtf8(rule.menu)), &QAction::triggered, this,
                [this, command] { BackgroundClick(command); });
    }

    QMenu* form = submenus.value(QStringLiteral("Form"));
    connect(AddMenuAction(form, sub("Form"), QStringLiteral("Form")), &QAction::triggered, this,
            [this] { FormClick(); });
    for (const FormElementRule& rule : FormElementRules()) {
        const FormElement element = rule.element;
        connect(AddMenuAction(form, sub("Form"), QString::fromUtf8(rule.menu)), &QAction::triggered, this,
                [this, element] { FormElementClick(element); });
    }

    cancelmailing_mnu = bar->addAction(QStringLiteral("Cancel Mai&ling"));
    actions_.insert(QStringLiteral("Cancel Mai&ling"), cancelmailing_mnu);
    cancelmailing_mnu->setVisible(false);

    // These three entries get no handler here; the constructor looks them up by path and connects
    // them. The menu's own action is stored as well, so the menu as a whole can be reached through
    // MenuAction. It starts hidden and Load shows it when the queue list has entries.
    const QString queued = QStringLiteral("&Mail Queued");
    mailqueued_mnu = bar->addMenu(queued);
    actions_.insert(queued, mailqueued_mnu->menuAction());
    AddMenuAction(mailqueued_mnu, queued, QStringLiteral("Send &Next Queued Mail"));
    AddMenuAction(mailqueued_mnu, queued, QStringLiteral("&Edit Queued Mail"));
    AddMenuAction(mailqueued_mnu, queued, QStringLiteral("&Delete Selected Mail"));
    mailqueued_mnu->menuAction()->setVisible(false);
}

// Creates the widgets row by row, from the command buttons down to the body, with the hidden lists
// in a column at the side. Everything hangs under the client widget or the window, so Qt's parent
// ownership deletes it and the member pointers own nothing.
void WriteMailWindow::BuildControls()
{
    auto* client = new QWidget(this);
    // Without this the client widget would not be sure to paint the blue set in its palette. The
    // white WindowText is inherited by the labels, which keeps them readable on it.
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, kWindowBlue);
    pal.setColor(QPalette::WindowText, Qt::white);
    client->setPalette(pal);
    setCentralWidget(client);
    const auto label = [client](const char* text) { return new QLabel(QString::fromUtf8(text), client); };

    auto* outer = new QHBoxLayout(client);
    auto* main = new QVBoxLayout;
    outer->addLayout(main, 1);

    // Whole-message buttons and the attachment.
    auto* commands = new QHBoxLayout;
    send_btn = AddButton(QStringLiteral("&Send"));
    view_btn = AddButton(QStringLiteral("&View"));
    save_btn = AddButton(QStringLiteral("Sav&e"));
    print_btn = AddButton(QStringLiteral("&Print"));
    close_btn = AddButton(QStringLiteral("&Cancel / Close"));
    attach_btn = AddButton(QStringLiteral("&Attach"));
    for (QPushButton* b : {send_btn, view_btn, save_btn, print_btn, close_btn, attach_btn}) {
        commands->addWidget(b);
    }
    attachmentBox = new QLineEdit(client);
    commands->addWidget(label("Attachment:"));
    commands->addWidget(attachmentBox, 1);
    main->addLayout(commands);
    connect(send_btn, &QPushButton::clicked, this, [this] { Send(); });
    connect(view_btn, &QPushButton::clicked, this, [this] { ViewClick(); });
    connect(save_btn, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(print_btn, &QPushButton::clicked, this, [this] { PrintClick(); });
    connect(close_btn, &QPushButton::clicked, this, [this] { CloseClick(); });
    connect(attach_btn, &QPushButton::clicked, this, [this] { AttachClick(); });

    // Recipients and subject.
    auto* fields = new QGridLayout;
    toBox = new QLineEdit(client);
    ccListFileBox = new QLineEdit(client);
    bccListFileBox = new QLineEdit(client);
    subjectBox = new QLineEdit(client);
    ccbrowse_btn = new QPushButton(client);
    bccbrowse_btn = new QPushButton(client);
    for (QPushButton* b : {ccbrowse_btn, bccbrowse_btn}) {
        b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        b->setToolTip(QStringLiteral("Mailing list file"));
    }
    cc_option = new QRadioButton(QStringLiteral("CC:"), client);
    bcc_option = new QRadioButton(QStringLiteral("BCC:"), client);
    for (QRadioButton* option : {cc_option, bcc_option}) {
        // Each stands alone: a click turns it on, a double-click off.
        option->setAutoExclusive(false);
        option->installEventFilter(this);
    }
    fields->addWidget(label("To:"), 0, 1);
    fields->addWidget(toBox, 0, 2);
    fields->addWidget(ccbrowse_btn, 1, 0);
    fields->addWidget(cc_option, 1, 1);
    fields->addWidget(ccListFileBox, 1, 2);
    fields->addWidget(bccbrowse_btn, 2, 0);
    fields->addWidget(bcc_option, 2, 1);
    fields->addWidget(bccListFileBox, 2, 2);
    fields->addWidget(label("Subject:"), 3, 1);
    fields->addWidget(subjectBox, 3, 2);
    main->addLayout(fields);
    ccListFileBox->installEventFilter(this);
    bccListFileBox->installEventFilter(this);
    connect(ccbrowse_btn, &QPushButton::clicked, this, [this] { CcBrowseClick(); });
    connect(bccbrowse_btn, &QPushButton::clicked, this, [this] { BccBrowseClick(); });
    connect(cc_option, &QRadioButton::clicked, this, [this] { CcOptionClick(); });
    connect(bcc_option, &QRadioButton::clicked, this, [this] { BccOptionClick(); });

    // The three option groups.
    auto* options = new QHBoxLayout;
    // Makes one exclusive pair and writes the two new buttons into the member pointers passed by
    // reference. The first of the pair starts checked, so the window opens with HTML,
    // Person-to-Person and Normal on. The explicit QButtonGroup matters later:
    // EncryptedOptionDblClick fetches it through group() to switch its exclusivity.
    const auto group = [&](const char* first, const char* second, QRadioButton*& a, QRadioButton*& b) {
        auto* box = new QWidget(client);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        a = new QRadioButton(QString::fromUtf8(first), box);
        b = new QRadioButton(QString::fromUtf8(second), box);
        auto* buttons = new QButtonGroup(box);
        buttons->addButton(a);
        buttons->addButton(b);
        a->setChecked(true);
        row->addWidget(a);
        row->addWidget(b);
        options->addWidget(box);
    };
    group("HTML", "Text-Only", html_option, textonly_option);
    group("Person-to-Person", "Commercial Mail", person_option, commercial_option);
    group("Normal ", "Encrypted ", normal_option, encrypted_option);
    connect(encrypted_option, &QRadioButton::clicked, this, [this] { EncryptedOptionClick(); });
    encrypted_option->installEventFilter(this);
    options->addStretch();
    main->addLayout(options);

    // The tag buttons.
    auto* grid = new QGridLayout;
    int n = 0;
    // Fills the grid left to right, nine buttons to a row. The tenth button has n = 9 and lands at
    // row 1, column 0; n = 13 gives row 1, column 4. Buttons therefore appear in the order of the
    // place calls.
    const auto place = [&](QPushButton* b) {
        grid->addWidget(b, n / 9, n % 9);
        ++n;
    };
    for (const TagRule& rule : TagRules()) {
        // A tag rule without a button caption exists in the menu alone and takes no cell in the
        // grid.
        if (!rule.button) {
            continue;
        }
        QPushButton* b = AddButton(QString::fromUtf8(rule.button));
        const TagCommand command = rule.command;
        connect(b, &QPushButton::clicked, this, [this, command] { TagClick(command); });
        place(b);
    }
    for (const ColourRule& rule : ColourRules()) {
        QPushButton* b = AddButton(QString::fromUtf8(rule.button));
        const ColourCommand command = rule.command;
        connect(b, &QPushButton::clicked, this, [this, command] { ColourClick(command); });
        place(b);
    }
    QPushButton* guide = AddButton(QStringLiteral("Color Guide"));
    connect(guide, &QPushButton::clicked, this, [this] { ColorGuideClick(); });
    place(guide);
    link_btn = AddButton(QStringLiteral("Link"));
    image_btn = AddButton(QStringLiteral("Image"));
    anchor_btn = AddButton(QStringLiteral("Anchor"));
    form_btn = AddButton(QStringLiteral("Form"));
    connect(link_btn, &QPushButton::clicked, this, [this] { LinkClick(LinkCommand::Link); });
    connect(image_btn, &QPushButton::clicked, this, [this] { LinkClick(LinkCommand::Image); });
    connect(anchor_btn, &QPushButton::clicked, this, [this] { LinkClick(LinkCommand::Anchor); });
    connect(form_btn, &QPushButton::clicked, this, [this] { FormClick(); });
    for (QPushButton* b : {link_btn, image_btn, anchor_btn, form_btn}) {
        place(b);
    }
    main->addLayout(grid);

    // Colour field and the entry row.
    auto* entry = new QHBoxLayout;
    entry->addWidget(label("Color:"));
    color_txt = new QLineEdit(client);
    color_txt->setMaximumWidth(TwipsToPixels(1800));
    entry->addWidget(color_txt);
    // One row serves the link, image, anchor and form commands: they share the field, and each has
    // its own "Add" button, which is how the click tells which command to finish. The four look
    // alike, so no more than the one that belongs to the running command should be visible.
    url_lbl = label("URL");
    action_lbl = label("ACTION");
    url_txt = new QLineEdit(client);
    addlink_btn = new QPushButton(QStringLiteral("Add"), client);
    addimage_btn = new QPushButton(QStringLiteral("Add"), client);
    addanchor_btn = new QPushButton(QStringLiteral("Add"), client);
    addform_btn = new QPushButton(QStringLiteral("Add"), client);
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), client);
    entry->addWidget(url_lbl);
    entry->addWidget(action_lbl);
    entry->addWidget(url_txt, 1);
    for (QPushButton* b : {addlink_btn, addimage_btn, addanchor_btn, addform_btn, cancel_btn}) {
        entry->addWidget(b);
    }
    // All parts of the row start hidden. The element type is spelled out because the list mixes
    // labels, a line edit and buttons, from which the compiler could not deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{url_lbl, action_lbl, url_txt, addlink_btn, addimage_btn,
                                                      addanchor_btn, addform_btn, cancel_btn}) {
        w->hide();
    }
    main->addLayout(entry);
    connect(addlink_btn, &QPushButton::clicked, this, [this] { LinkAddClick(LinkCommand::Link); });
    connect(addimage_btn, &QPushButton::clicked, this, [this] { LinkAddClick(LinkCommand::Image); });
    connect(addanchor_btn, &QPushButton::clicked, this, [this] { LinkAddClick(LinkCommand::Anchor); });
    connect(addform_btn, &QPushButton::clicked, this, [this] { AddformClick(); });
    connect(cancel_btn, &QPushButton::clicked, this, [this] { CancelClick(); });

    // The form palette.
    auto* palette = new QHBoxLayout;
    radio = new QRadioButton(QStringLiteral("Option1"), client);
    radio->setAutoExclusive(false);
    check = new QCheckBox(QStringLiteral("Check1"), client);
    textfield = new QLineEdit(QStringLiteral("text"), client);
    textfield->setReadOnly(true);
    textfield->setMaximumWidth(TwipsToPixels(1200));
    textarea = new QPlainTextEdit(QStringLiteral("text\narea"), client);
    textarea->setReadOnly(true);
    textarea->setMaximumSize(TwipsToPixels(1200), TwipsToPixels(720));
    submit_btn = new QPushButton(QStringLiteral("Submit"), client);
    reset_btn = new QPushButton(QStringLiteral("Reset"), client);
    for (QWidget* w : std::initializer_list<QWidget*>{radio, check, textfield, textarea, submit_btn, reset_btn}) {
        palette->addWidget(w);
        w->hide();
    }
    palette->addStretch();
    main->addLayout(palette);
    // Neither text widget has a clicked signal, so eventFilter turns a mouse release into one. For
    // the text area the filter goes on the viewport, because that child widget receives the mouse
    // events of a scrolling editor; a filter on the text area itself would miss them.
    textfield->installEventFilter(this);
    textarea->viewport()->installEventFilter(this);
    connect(radio, &QRadioButton::clicked, this, [this] { FormElementClick(FormElement::OptionButton); });
    connect(check, &QCheckBox::clicked, this, [this] { FormElementClick(FormElement::Check); });
    connect(submit_btn, &QPushButton::clicked, this, [this] { FormElementClick(FormElement::SubmitButton); });
    connect(reset_btn, &QPushButton::clicked, this, [this] { FormElementClick(FormElement::ResetButton); });

    // The body.
    bodyBox = new QPlainTextEdit(client);
    bodyBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    bodyBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bodyBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    main->addWidget(bodyBox, 1);

    // Hidden working lists, the queue button and the BCC pacing timer.
    auto* side = new QVBoxLayout;
    bccAddressList = new QListWidget(client);
    queueFileList = new QListWidget(client);
    bccAddressList->setMaximumWidth(TwipsToPixels(3000));
    queueFileList->setMaximumWidth(TwipsToPixels(3000));
    bccAddressList->hide();
    queueFileList->hide();
    side->addWidget(bccAddressList);
    side->addWidget(queueFileList);
    outer->addLayout(side);
    queue = new QPushButton(QStringLiteral("queu"), client);
    queue->hide();
    connect(queue, &QPushButton::clicked, this, [this] { Queue(); });
    bcctimer = new QTimer(this);
    // Sets the pace in milliseconds without starting the timer. At one copy per tick, 30 BCC
    // addresses take at least 60 seconds.
    bcctimer->setInterval(2000);
}

// Returning true swallows the event, while false lets the widget handle it as usual. The release
// branch dereferences textarea, which is created after the first filters are installed; that holds
// because mouse events cannot arrive before the window is built and shown.
bool WriteMailWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == ccListFileBox || watched == bccListFileBox)) {
        // Addresses typed here would be taken for a file name; the at sign gives them away. The key
        // itself still goes into the emptied field.
        if (static_cast<QKeyEvent*>(event)->text() == QStringLiteral("@")) {
            Tell(kAtSignMessage);
            static_cast<QLineEdit*>(watched)->clear();
        }
        return false;
    }
    // Qt delivers a double-click as press, release, double-click, release, so the first click has
    // already reached the button when this runs. Swallowing the double-click event keeps the
    // button from taking it as a second press and changing the state that the handler has just
    // set.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == cc_option) {
            CcOptionDblClick();
            return true;
        }
        if (watched == bcc_option) {
            BccOptionDblClick();
            return true;
        }
        if (watched == encrypted_option) {
            EncryptedOptionDblClick();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == textfield) {
            FormElementClick(FormElement::TextField);
            return true;
        }
        if (watched == textarea->viewport()) {
            FormElementClick(FormElement::TextArea);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Load, show, fill

void WriteMailWindow::Load()
{
    if (loaded_) {
        return;
    }
    // Set before the server check below, so a load that stops for want of an SMTP server still
    // counts as done, and a later call neither repeats it nor shows the message again.
    loaded_ = true;
    RefreshQueueList();
    // RefreshQueueList has to run first, since the count decides whether the queue menu appears.
    if (queueFileList->count() > 0) {
        mailqueued_mnu->menuAction()->setVisible(true);
    }
    bccAddressList->clear();
    bccAddressList->hide();
    attachmentBox->clear();
    person_option->setChecked(true);
    // Changes the current directory of the whole process, so relative file names resolve against
    // the application folder from here on.
    QDir::setCurrent(QString::fromUtf8(suite_.platform().appFolder));
    const std::string smtp = suite_.Settings().smtp;
    if (smtp.empty()) {
        Tell("Please Configure Your System Under Preferences Before Sending Mail");
        return;
    }
    smtpServerName = smtp;
    SetListOptions(false, false);
    ccAddressList.clear();
    bccListFileBox->clear();
    ccListFileBox->clear();
    bcctimer->stop();
    bccAddressList->clear();
}

// The preview flag is used up here: the first call after a preview maximizes the window, and the
// next one shows it as it is. Raising and activating bring a window forward that is already open
// behind others.
void WriteMailWindow::ShowWindow()
{
    if (previewShown_) {
        previewShown_ = false;
        ShowMaximizedOnScreen();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void WriteMailWindow::ShowMaximizedOnScreen()
{
    // Without a window manager "maximized" means nothing: cover the screen ourselves first.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    showMaximized();
}

void WriteMailWindow::Fill(const std::string& to, const std::string& subject, const std::string& body)
{
    // A new message: a queued file Send Next took earlier is no longer the one in the window.
    queuedMessageFile_.clear();
    toBox->setText(QString::fromUtf8(to));
    subjectBox->setText(QString::fromUtf8(subject));
    SetBody(body);
}

// The edit box separates lines with a bare LF, and FromBoxText turns its text into the byte form
// that the rest of the class works with. SetBody makes the opposite conversion.
std::string WriteMailWindow::Body() const
{
    return FromBoxText(bodyBox->toPlainText());
}

// Replacing the whole text drops the undo history and puts the cursor at the start. It is moved to
// the end so that what is typed or inserted next follows the existing text.
void WriteMailWindow::SetBody(const std::string& bytes)
{
    bodyBox->setPlainText(ToBoxText(bytes));
    bodyBox->moveCursor(QTextCursor::End);
}

// Gives the field's text as UTF-8 exactly as typed; surrounding blanks are not trimmed, so a field
// holding one space does not count as empty.
std::string WriteMailWindow::Field(const QLineEdit* field) const
{
    return field->text().toUtf8().toStdString();
}

void WriteMailWindow::Tell(const std::string& text)
{
    suite_.platform().dialogs.Message(text);
}

// The reference points into the suite, so an answer typed here is kept there and later calls
// return it without asking. An empty answer leaves the password empty, which means the next call
// asks again.
std::string WriteMailWindow::MailPassword()
{
    std::string& password = suite_.MailPassword();
    if (password.empty()) {
        password = suite_.platform().dialogs.MaskedInput("Please Enter Password");
    }
    return password;
}

// Builds the path only; it neither creates the folder nor checks that it exists. The same goes for
// MailFolder.
std::string WriteMailWindow::QueueFolder() const
{
    return AppendName(suite_.platform().appFolder, "queue");
}

std::string WriteMailWindow::MailFolder() const
{
    return AppendName(suite_.platform().appFolder, "mail");
}

// ---- Password protection

void WriteMailWindow::EncryptedOptionClick()
{
    if (Body().empty()) {
        Tell("Please Enter Your Message Before Pressing This Button");
        EncryptedOptionDblClick();
        return;
    }
    Dialogs& dialogs = suite_.platform().dialogs;
    std::string password = dialogs.MaskedInput("Please Enter Decryption Password", "Recipient Password");
    // The length is counted in bytes of the string. A first answer that is too short, an empty one
    // included, brings one more prompt with the rule in it; a second one ends the command.
    if (password.size() < kMinPasswordLength) {
        password = dialogs.MaskedInput("Password Must Be 5 Or More Letters", "Recipient Password");
        if (password.size() < kMinPasswordLength) {
            EncryptedOptionDblClick();
            return;
        }
    }
    // The password seals the body; it is never written into it.
    SetBody(EncipherBody(Body(), password));
}

void WriteMailWindow::EncryptedOptionDblClick()
{
    // Neither "Normal " nor "Encrypted " stays on; the Body is not changed back.
    QButtonGroup* buttons = encrypted_option->group();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // both are cleared. Turning it back on checks nothing by itself: the pair stays blank until
    // the next click, and from then on one button excludes the other again.
    buttons->setExclusive(false);
    normal_option->setChecked(false);
    encrypted_option->setChecked(false);
    buttons->setExclusive(true);
}

}  // namespace tess
