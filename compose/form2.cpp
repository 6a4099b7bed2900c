/*
 * Runs the mail-writing window: it builds the menus and controls, edits the body through
 * replacement rules, and passes the message to the SMTP control, the queue folder, a printer or a
 * file. Sending has two halves: Send() fills SMTP2 and marks a request as under way, and
 * SMTP2SendStatus later decides whether fields are cleared, a queue file is removed or a BCC run
 * goes on. That run takes its addresses from List1, one per timer tick. Text has bare line feeds
 * in the body box and CR LF outside it; ToBoxText and FromBoxText convert between the two.
 */
#include "compose/form2.h"

#include "compose/message_files.h"
#include "compose/outgoing.h"
#include "compose/print_job.h"
#include "compose/queue_file.h"
#include "components/component_factory.h"
#include "components/host_lookup.h"
#include "components/smtp_control.h"
#include "components/smtp_message.h"
#include "mailstore/cipher.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "retrieval/net_error.h"
#include "shell/main_layout.h"
#include "suite/suite.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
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

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace tess {
namespace {

const QColor kWindowBlue(0, 0, 192);

// Status codes that SMTP2SendStatus treats specially. A code with no branch of its own is shown to
// the user as a number, unless it belongs to a copy of a BCC run.
constexpr int kSent = 0;
constexpr int kNotConnected = 57;
constexpr int kIgnoredStatus = 12050;
// The control's answer to a request made while it was busy; the send under way goes on.
constexpr int kBusy = 11000;

// The body box holds "\n" line breaks; the message's bytes hold CR LF.
QString ToBoxText(const std::string& bytes)
{
    // CR LF and a lone CR each become one line feed, and a lone line feed passes through: "a", CR,
    // LF, "b", CR, "c" gives three lines. Skipping the LF after a CR is what keeps one CR LF from
    // showing as two line breaks.
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += bytes[i];
        }
    }
    return QString::fromUtf8(text);
}

// Turns box text into message bytes. QTextCursor::selectedText() marks line ends with U+2029
// rather than a line feed, so the separators are replaced first; otherwise a selection of several
// lines would lose its CR LF breaks. Two one-letter lines, 3 bytes with a line feed between them,
// come out as 4 bytes.
std::string FromBoxText(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const QByteArray utf8 = text.toUtf8();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(utf8.size()));
    for (const char c : utf8) {
        if (c == '\n') {
            bytes += "\r\n";
        } else {
            bytes += c;
        }
    }
    return bytes;
}

// getenv gives null for a variable that is not set, and a std::string must not be built from null.
// Unset and empty therefore look the same to the caller.
std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

Form2::Form2(Suite& suite)
    : suite_(suite)
{
    // The menus and controls must exist before the connections below, which use bcctimer,
    // cancelmailing_mnu, commercial_option, File1 and the actions that MenuAction() finds.
    setWindowTitle(QStringLiteral("Write Mail"));
    BuildMenus();
    BuildControls();
    resize(TwipsToPixels(11400), TwipsToPixels(9600));

    // The control receives a function, not the password itself, so MailPassword() can ask the user
    // at the moment the password is wanted.
    smtp_ = suite_.components().CreateSmtp(suite_.platform().settings, [this] { return MailPassword(); });
    lookup_ = suite_.components().CreateHostLookup();
    // Plain pointers into the objects that smtp_ and lookup_ hold. Replacing either object means
    // setting its pointer again, and for SMTP2 also the SendStatus connection.
    SMTP2 = smtp_.get();
    GetAdrs1 = lookup_.get();
    connect(SMTP2, &SmtpControl::SendStatus, this, &Form2::SMTP2SendStatus);
    connect(bcctimer, &QTimer::timeout, this, &Form2::BcctimerTick);
    connect(cancelmailing_mnu, &QAction::triggered, this, &Form2::CancelMailingClick);
    connect(commercial_option, &QRadioButton::clicked, this, &Form2::CommercialClick);
    const QString queued = QStringLiteral("&Mail Queued/");
    // The path must match the captions used in BuildMenus letter for letter, ampersands included.
    // MenuAction() gives null for an unknown path, and the menu item would then do nothing when
    // chosen.
    connect(MenuAction(queued + QStringLiteral("Send &Next Queued Mail")), &QAction::triggered, this,
            &Form2::SendNextQueuedClick);
    connect(MenuAction(queued + QStringLiteral("&Edit Queued Mail")), &QAction::triggered, this,
            &Form2::EditQueuedClick);
    connect(MenuAction(queued + QStringLiteral("&Delete Selected Mail")), &QAction::triggered, this,
            &Form2::DeleteQueuedClick);
    connect(File1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { File1DblClick(item ? item->text() : QString()); });
}

Form2::~Form2() = default;

// Files the action under its path plus caption, so "&Send" in "&File" is found as "&File/&Send". A
// second item with the same path and caption would replace the first in actions_, although both
// would stay in the menu.
QAction* Form2::AddMenuAction(QMenu* menu, const QString& path, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    actions_.insert(path + QLatin1Char('/') + caption, action);
    return action;
}

QAction* Form2::MenuAction(const QString& path) const
{
    return actions_.value(path, nullptr);
}

QPushButton* Form2::Button(const QString& caption) const
{
    return buttons_.value(caption, nullptr);
}

// The first button with a caption keeps that name: a later one with the same caption works on
// screen, but Button() goes on returning the first. The new button has no parent yet; it gets one
// when the layout it is put in is joined to the window's layouts.
QPushButton* Form2::AddButton(const QString& caption)
{
    auto* button = new QPushButton(caption);
    if (!buttons_.contains(caption)) {
        buttons_.insert(caption, button);
    }
    return button;
}

void Form2::BuildMenus()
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

    QAction* book = bar->addAction(QStringLiteral("&Address Book"));
    actions_.insert(QStringLiteral("&Address Book"), book);
    connect(book, &QAction::triggered, this, [this] { AddressBookClick(); });

    const QString tags = QStringLiteral("&HTML Tags");
    QMenu* tagMenu = bar->addMenu(tags);
    QHash<QString, QMenu*> submenus;
    // The order here is the order of the submenus. Each TagRule must name one of these in its
    // submenu field, because submenus.value() gives a null menu for an unknown name and
    // AddMenuAction uses the pointer without a check.
    for (const char* name : {"Text Size", "Text Effects", "Color", "Page Format", "Links", "Form"}) {
        submenus.insert(QString::fromUtf8(name), tagMenu->addMenu(QString::fromUtf8(name)));
    }
    const auto sub = [&](const char* name) { return tags + QLatin1Char('/') + QString::fromUtf8(name); };

    for (const TagRule& rule : TagRules()) {
        QMenu* menu = submenus.value(QString::fromUtf8(rule.submenu));
        // The command is copied so that the lambda holds its own value and does not depend on the
        // loop's reference when the menu item is chosen later.
        const TagCommand command = rule.command;
        connect(AddMenuAction(menu, sub(rule.submenu), QString::fromUtf8(rule.menu)), &QAction::triggered, this,
                [this, command] { TagClick(command); });
        // Items appear in the order they are added, so this test fixes where "Text Color" stands:
        // below the text effects whose rules come before Center and above those that come after
        // it.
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
        // A plain copy, since a C++17 lambda cannot capture a name that comes from a structured
        // binding.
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

    // Stays hidden until a BCC run starts. SMTP2SendStatus shows it after the first message is
    // sent, and BcctimerTick hides it when the list has run out.
    cancelmailing_mnu = bar->addAction(QStringLiteral("&Cancel Mailing"));
    actions_.insert(QStringLiteral("&Cancel Mailing"), cancelmailing_mnu);
    cancelmailing_mnu->setVisible(false);

    const QString queued = QStringLiteral("&Mail Queued");
    mailqueued_mnu = bar->addMenu(queued);
    actions_.insert(queued, mailqueued_mnu->menuAction());
    // These three items get their handlers in the constructor, looked up by path; a changed
    // caption has to be changed there too.
    AddMenuAction(mailqueued_mnu, queued, QStringLiteral("Send &Next Queued Mail"));
    AddMenuAction(mailqueued_mnu, queued, QStringLiteral("&Edit Queued Mail"));
    AddMenuAction(mailqueued_mnu, queued, QStringLiteral("&Delete Selected Mail"));
    mailqueued_mnu->menuAction()->setVisible(false);
}

void Form2::BuildControls()
{
    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, kWindowBlue);
    pal.setColor(QPalette::WindowText, Qt::white);
    client->setPalette(pal);
    setCentralWidget(client);
    // Labels get client as their parent, which gives them the white text on blue set in its
    // palette.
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
    Text7 = new QLineEdit(client);
    commands->addWidget(label("Attachment:"));
    commands->addWidget(Text7, 1);
    main->addLayout(commands);
    connect(send_btn, &QPushButton::clicked, this, [this] { Send(); });
    connect(view_btn, &QPushButton::clicked, this, [this] { ViewClick(); });
    connect(save_btn, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(print_btn, &QPushButton::clicked, this, [this] { PrintClick(); });
    connect(close_btn, &QPushButton::clicked, this, [this] { CloseClick(); });
    connect(attach_btn, &QPushButton::clicked, this, [this] { AttachClick(); });

    // Recipients and subject.
    auto* fields = new QGridLayout;
    Text2 = new QLineEdit(client);
    Text3 = new QLineEdit(client);
    Text9 = new QLineEdit(client);
    Text4 = new QLineEdit(client);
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
    fields->addWidget(Text2, 0, 2);
    fields->addWidget(ccbrowse_btn, 1, 0);
    fields->addWidget(cc_option, 1, 1);
    fields->addWidget(Text3, 1, 2);
    fields->addWidget(bccbrowse_btn, 2, 0);
    fields->addWidget(bcc_option, 2, 1);
    fields->addWidget(Text9, 2, 2);
    fields->addWidget(label("Subject:"), 3, 1);
    fields->addWidget(Text4, 3, 2);
    main->addLayout(fields);
    Text3->installEventFilter(this);
    Text9->installEventFilter(this);
    connect(ccbrowse_btn, &QPushButton::clicked, this, [this] { CcBrowseClick(); });
    connect(bccbrowse_btn, &QPushButton::clicked, this, [this] { BccBrowseClick(); });
    connect(cc_option, &QRadioButton::clicked, this, [this] { CcOptionClick(); });
    connect(bcc_option, &QRadioButton::clicked, this, [this] { BccOptionClick(); });

    // The three option groups.
    auto* options = new QHBoxLayout;
    // Builds one pair of radio buttons and hands them back through a and b; the first of the pair
    // starts switched on. Each pair has its own QButtonGroup, so choosing "Text-Only" does not
    // touch the "Commercial Mail" pair. EncryptedOptionDblClick also relies on the group, which it
    // reaches through encrypted_option->group().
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
    // Fills the grid nine buttons to a row: button 0 goes to row 0, column 0, button 8 to row 0,
    // column 8, button 9 to row 1, column 0, and button 20 to row 2, column 2.
    const auto place = [&](QPushButton* b) {
        grid->addWidget(b, n / 9, n % 9);
        ++n;
    };
    for (const TagRule& rule : TagRules()) {
        // A rule without a button caption is reached through its menu item alone.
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
    // The two labels share the one entry field url_txt. "URL" belongs to the link, image and
    // anchor row, "ACTION" to the form row, where the same field also supplies the name of a form
    // element.
    url_lbl = label("URL");
    action_lbl = label("ACTION");
    url_txt = new QLineEdit(client);
    // Four buttons with the same caption, one for each use of the entry row. Opening a row shows
    // the one that belongs to it and hides the others, so the caption is never ambiguous on
    // screen.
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
    // Standing alone, the sample can be switched off again in FormElementClick. The checked button
    // of an exclusive group refuses to be switched off.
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
    // Neither sample has a clicked signal, so eventFilter watches for the mouse release instead. A
    // QPlainTextEdit receives its mouse events on its viewport, which is why the filter sits there
    // and not on textarea itself.
    textfield->installEventFilter(this);
    textarea->viewport()->installEventFilter(this);
    connect(radio, &QRadioButton::clicked, this, [this] { FormElementClick(FormElement::OptionButton); });
    connect(check, &QCheckBox::clicked, this, [this] { FormElementClick(FormElement::Check); });
    connect(submit_btn, &QPushButton::clicked, this, [this] { FormElementClick(FormElement::SubmitButton); });
    connect(reset_btn, &QPushButton::clicked, this, [this] { FormElementClick(FormElement::ResetButton); });

    // The body.
    Text1 = new QPlainTextEdit(client);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    main->addWidget(Text1, 1);

    // Hidden working lists, the queue button and the BCC pacing timer.
    auto* side = new QVBoxLayout;
    // List1 holds the BCC addresses that have not been mailed yet, first to go at the top. File1
    // holds the names of the files in the queue folder.
    List1 = new QListWidget(client);
    File1 = new QListWidget(client);
    List1->setMaximumWidth(TwipsToPixels(3000));
    File1->setMaximumWidth(TwipsToPixels(3000));
    List1->hide();
    File1->hide();
    side->addWidget(List1);
    side->addWidget(File1);
    outer->addLayout(side);
    queue = new QPushButton(QStringLiteral("queu"), client);
    queue->hide();
    connect(queue, &QPushButton::clicked, this, [this] { Queue(); });
    // Ticks every two seconds once started. The start comes from SMTP2SendStatus, after the
    // message to the "To" address has gone out.
    bcctimer = new QTimer(this);
    bcctimer->setInterval(2000);
}

// Returning true keeps the event from the watched widget, while false lets it through. The address
// fields always get false, so a typed key reaches them even after the message box.
bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == Text3 || watched == Text9)) {
        // Addresses typed here would be taken for a file name; the at sign gives them away. The key
        // itself still goes into the emptied field.
        if (static_cast<QKeyEvent*>(event)->text() == QStringLiteral("@")) {
            Tell(kAtSignMessage);
            static_cast<QLineEdit*>(watched)->clear();
        }
        return false;
    }
    // By default a widget treats a double-click as another press, and the release after it would
    // click the option on again. Consuming the event leaves the option off. The first click of the
    // pair has already run the option's click handler by then.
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

void Form2::Load()
{
    // The setup runs once for the life of the window. When no SMTP host is set it ends after the
    // message, and later calls do not repeat it; Send() reads the settings afresh, so a host
    // entered afterwards is still used.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    RefreshQueueList();
    if (File1->count() > 0) {
        mailqueued_mnu->menuAction()->setVisible(true);
    }
    List1->clear();
    List1->hide();
    Text7->clear();
    person_option->setChecked(true);
    QDir::setCurrent(QString::fromUtf8(suite_.platform().appFolder));
    const std::string smtp = suite_.Settings().smtp;
    if (smtp.empty()) {
        Tell("Please Configure Your System Under Preferences Before Sending Mail");
        return;
    }
    Text6 = smtp;
    SetListOptions(false, false);
    Text8.clear();
    Text9->clear();
    Text3->clear();
    bcctimer->stop();
    List1->clear();
}

void Form2::ShowWindow()
{
    // ViewClick sets previewShown_ when it hides the window for the preview. The first return
    // after that is maximized, and later ones use the plain show().
    if (previewShown_) {
        previewShown_ = false;
        ShowMaximizedOnScreen();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void Form2::ShowMaximizedOnScreen()
{
    // Without a window manager "maximized" means nothing: cover the screen ourselves first.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    showMaximized();
}

void Form2::Fill(const std::string& to, const std::string& subject, const std::string& body)
{
    // A new message: a queued file Send Next took earlier is no longer the one in the window.
    queuedMessageFile_.clear();
    Text2->setText(QString::fromUtf8(to));
    Text4->setText(QString::fromUtf8(subject));
    SetBody(body);
}

std::string Form2::Body() const
{
    return FromBoxText(Text1->toPlainText());
}

// setPlainText also clears the undo history, so the user cannot step back to the earlier body,
// unlike after a tag command. The caret goes to the end, where the next tag without a selection is
// inserted.
void Form2::SetBody(const std::string& bytes)
{
    Text1->setPlainText(ToBoxText(bytes));
    Text1->moveCursor(QTextCursor::End);
}

// The text is returned untrimmed, so a field that holds a single space does not count as empty.
std::string Form2::Field(const QLineEdit* field) const
{
    return field->text().toUtf8().toStdString();
}

void Form2::Tell(const std::string& text)
{
    suite_.platform().dialogs.Message(text);
}

// password is a reference to the copy kept by suite_, so an answer is remembered and asked for
// once. An empty answer leaves it empty, and the next call asks again.
std::string Form2::MailPassword()
{
    std::string& password = suite_.MailPassword();
    if (password.empty()) {
        password = suite_.platform().dialogs.MaskedInput("Please Enter Password");
    }
    return password;
}

std::string Form2::QueueFolder() const
{
    return AppendName(suite_.platform().appFolder, "queue");
}

std::string Form2::MailFolder() const
{
    return AppendName(suite_.platform().appFolder, "mail");
}

// ---- Sending

void Form2::Send()
{
    // An empty "To" field ends the send without a word, while an empty subject is told. Both tests
    // come before the host lookup, so nothing has been changed when they stop the send.
    if (Text2->text().isEmpty()) {
        return;
    }
    if (Text4->text().isEmpty()) {
        Tell("Please Enter Subject");
        return;
    }
    // From here on each early return has to restore the cursor itself. Once SendMail has been
    // called, SMTP2SendStatus does it.
    setCursor(Qt::WaitCursor);
    // The host is taken from the live preferences at every send, so a host typed or corrected
    // after the window first opened is the one looked up and named to TLS.
    const LiveSettings live = suite_.Settings();
    Text6 = live.smtp;
    // LookupError belongs to the lookup just made, so it is read straight after ResolveHost and
    // before the address is used.
    const std::string address = GetAdrs1->ResolveHost(Text6);
    if (GetAdrs1->LookupError != 0) {
        unsetCursor();
        // The cast keeps the low 16 bits as a signed number: a code of 40000 would be shown as
        // -25536.
        Tell(CodeWithText(static_cast<std::int16_t>(GetAdrs1->LookupError)));
        return;
    }
    QDir::setCurrent(QString::fromUtf8(suite_.platform().appFolder));
    if (live.email.empty()) {
        unsetCursor();
        Tell("Configure Your Email Address Under Preferences");
        suite_.ShowPreferences();
        return;
    }
    // CcOptionClick may have left the bare email address here; each send replaces it with the text
    // made from name and address.
    SMTP2->SenderAddress = MailboxText(live.name, live.email);
    SMTP2->SenderUser = live.user;
    SMTP2->ServerAddress = address;
    const bool textOnly = textonly_option->isChecked();
    const std::string subject = Field(Text4);
    SMTP2->Subject = OutgoingSubject(subject, textOnly);
    // The CC list goes with the message only while its option is on.
    const std::string ccList = cc_option->isChecked() ? Text8 : std::string();
    SMTP2->Recipients = OutgoingRecipients(Field(Text2), ccList);
    // The wrapped form is made for this send only: the Body field keeps what the user wrote, so
    // a failed send can be sent again without wrapping it twice.
    const std::string assembled = OutgoingBody(Body(), textOnly ? live.signature2 : live.signature, textOnly);
    SMTP2->ServerName = live.smtp;
    SMTP2->BlankText.clear();
    SMTP2->AttachmentPath = Field(Text7);
    SMTP2->MailerName = kMailerName;
    SMTP2->BlankValue = 0;
    // The control takes one request at a time and answers a second one "busy" at once, leaving
    // the first to report: only a send made while idle is the one the next status belongs to.
    const bool accepted = !awaitingStatus_;
    // The queue file's name is copied because the window may hold another message by the time the
    // status comes, and the file to remove is the one that was sent. Clearing bccHeld_ lets a new
    // send start a BCC run after an earlier one was cancelled. A busy answer must change none of
    // these, as they describe the send still under way.
    if (accepted) {
        awaitingStatus_ = true;
        sendingQueueFile_ = queuedMessageFile_;
        bccHeld_ = false;
    }
    SMTP2->SendMail(address, subject, Field(Text2), ccList, assembled);
}

// Receives the outcome of Send() and of each BCC copy. A busy answer leaves awaitingStatus_ and
// sendingQueueFile_ alone, because the earlier request has still to report; any other code ends
// the request.
void Form2::SMTP2SendStatus(int code)
{
    if (code != kBusy) {
        awaitingStatus_ = false;
    }
    unsetCursor();
    if (code != kBusy) {
        // Taking the name out empties the member, so the file is tied to this one status. After a
        // failure the name is dropped too, but the file stays in the queue, and queuedMessageFile_
        // still names it for another try.
        const std::string sentFile = std::exchange(sendingQueueFile_, std::string());
        if (code == kSent && !sentFile.empty()) {
            RemoveSentQueueFile(sentFile);
        }
    }
    if (code == kSent) {
        // An address left in bccCopyAddress_ marks the request under way as a BCC copy. It is
        // cleared on success so that a later failure of an ordinary send is not counted as a
        // failed copy.
        bccCopyAddress_.clear();
        Text3->clear();
        Text8.clear();
        SMTP2->BlankText.clear();
        List1->hide();
        // With the BCC option on, the subject and body stay for the copies. Take two addresses, A
        // and B: the first status 0 puts A in "To" and starts the timer; a tick sends A and takes
        // it off the list; its status puts B in "To"; a tick sends B; its status leaves "To"
        // empty; the next tick finds no address and ends the run.
        if (bcc_option->isChecked()) {
            if (bccHeld_) {
                return;  // "&Cancel Mailing" came while this copy was on its way
            }
            List1->show();
            cancelmailing_mnu->setVisible(true);
            const QString first = List1->count() > 0 ? List1->item(0)->text() : QString();
            Text2->setText(first);
            SMTP2->Recipients = first.toUtf8().toStdString();
            SMTP2->BlankText.clear();
            // Starting a timer that already runs begins its interval anew, so after each
            // successful copy a full two seconds pass before the next tick.
            bcctimer->start();
        } else {
            Text1->clear();
            Text2->clear();
            Text3->clear();
            Text8.clear();
            Text4->clear();
            Text7->clear();
            List1->hide();
            cancelmailing_mnu->setVisible(false);
            Text9->clear();
            SetListOptions(false, false);
            queuedMessageFile_.clear();
        }
        return;
    }
    // This test stands before the BCC one, so a copy that ends with this code is not listed among
    // the failed addresses.
    if (code == kIgnoredStatus) {
        return;
    }
    if (code != kBusy && !bccCopyAddress_.empty()) {
        // A failed copy of a BCC run is told once, with the others, when the run ends: a box per
        // copy would pile up under the running timer.
        bccFailed_.push_back(std::exchange(bccCopyAddress_, std::string()));
        return;
    }
    if (code == kNotConnected) {
        Tell("Socket Not Connected");
        SMTP2->SetSendAction(0);
        SMTP2->SetConnectionCommand(8);
        SMTP2->SetConnectionCommand(5);
        return;
    }
    Tell(CodeAfterPrefix("ERROR (Send): ", code));
}

// Sends one copy per tick. Subject, body and attachment are not set again here: only the recipient
// changes between copies, and the rest is what Send() gave the control.
void Form2::BcctimerTick()
{
    if (awaitingStatus_) {
        return;  // the previous copy has not reported yet; the next tick tries again
    }
    // Blank lines of the list file are no addresses: they are passed over, not the end.
    while (List1->count() > 0 && List1->item(0)->text().trimmed().isEmpty()) {
        // takeItem removes the entry and hands over its ownership, so it has to be deleted here.
        delete List1->takeItem(0);
    }
    if (List1->count() > 0) {
        // The copy goes to the entry it removes, also when the previous copy failed and its
        // address was never replaced by this one.
        const QString first = List1->item(0)->text();
        Text2->setText(first);
        SMTP2->Recipients = first.toUtf8().toStdString();
        bccCopyAddress_ = SMTP2->Recipients;
        // Set before the request is made: were it set afterwards, a status that arrived during the
        // call would be overwritten and the run would wait for a report that had already come.
        awaitingStatus_ = true;
        SMTP2->SetSendAction(1);
        delete List1->takeItem(0);
        return;
    }
    // The list has run out and the last copy has reported, since a tick returns early while a
    // status is awaited. The message can therefore be cleared now.
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text4->clear();
    List1->hide();
    SetListOptions(false, false);
    bcctimer->stop();
    cancelmailing_mnu->setVisible(false);
    Text9->clear();
    if (!bccFailed_.empty()) {
        std::string addresses;
        for (const std::string& address : bccFailed_) {
            // The separator is empty for the first address, so two failures read "A, B" with no
            // comma in front.
            addresses += (addresses.empty() ? "" : ", ") + address;
        }
        bccFailed_.clear();
        Tell("These Addresses Were Not Mailed: " + addresses);
    }
}

// Stopping the timer is not enough when a copy is already on its way: its status 0 would start the
// timer again. bccHeld_ makes SMTP2SendStatus return before that point. List1 is hidden but not
// emptied, so the addresses not yet mailed remain in it.
void Form2::CancelMailingClick()
{
    bcctimer->stop();
    bccHeld_ = true;
    Tell("Mailing Canceled");
    List1->hide();
}

// Connected to clicked, which setChecked() does not emit, so the resets in Load and CloseClick ask
// no questions. An empty business name ends it with the body unchanged; an empty logo or catch
// line is passed on as it is.
void Form2::CommercialClick()
{
    Dialogs& dialogs = suite_.platform().dialogs;
    const std::string business = dialogs.Input("Enter Your Business Name", "Name");
    if (business.empty()) {
        return;
    }
    const std::string logo = dialogs.Input("Enter The URL To Your Logo (Must be GIF or BMP)", "LOGO");
    const std::string catchLine = dialogs.Input("Enter A One-Line Catch Message", "CATCH");
    // Moving this cursor to the end first puts the block after the whole body and drops any
    // selection, so nothing the user marked is replaced.
    QTextCursor cursor = Text1->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToBoxText(CommercialBlock(business, logo, catchLine)));
    Text1->setTextCursor(cursor);
}

// ---- Mail queue

void Form2::Queue()
{
    // A recipient and a body are required, and without them nothing happens. An empty subject is
    // accepted here, although Send() refuses one.
    if (Text2->text().isEmpty() || Text1->toPlainText().isEmpty()) {
        return;
    }
    const std::string folder = QueueFolder();
    MakeFolder(folder);
    QDir::setCurrent(QString::fromUtf8(folder));
    mailqueued_mnu->menuAction()->setVisible(true);
    QueuedMessage message;
    message.to = Field(Text2);
    message.subject = Field(Text4);
    // The CC and BCC fields hold the paths of list files, not addresses. The lists are read when
    // the queued message is loaded again, so changes made to the files in between take effect.
    message.cc = Field(Text3);
    message.bcc = Field(Text9);
    message.attachment = Field(Text7);
    message.body = Body();
    if (WriteQueueFile(folder, QueueFileName(suite_.platform().clock.Now()), QueueFileText(message)).empty()) {
        // The message stays in the window rather than being lost.
        Tell("Could Not Write The Message To The Queue Folder " + folder);
        return;
    }
    Text2->clear();
    Text4->clear();
    Text1->clear();
    Text3->clear();
    Text9->clear();
    Text7->clear();
    // A CC list left behind would go with the next, unrelated message.
    Text8.clear();
    SetListOptions(false, false);
    // The message now has a queue file of its own. Forgetting the one Send Next took keeps a later
    // send from removing that file.
    queuedMessageFile_.clear();
    RefreshQueueList();
}

// Queues a message without a window, writing the same kind of file as Form2::Queue. An empty
// recipient or body gives false with no message box, a failed write gives false with one. CC, BCC
// and attachment stay empty. A window that is already open shows the new file after
// QueueChanged().
bool QueueMessageFile(Platform& platform, const std::string& to, const std::string& subject, const std::string& body)
{
    if (to.empty() || body.empty()) {
        return false;
    }
    const std::string folder = AppendName(platform.appFolder, "queue");
    MakeFolder(folder);
    QueuedMessage message;
    message.to = to;
    message.subject = subject;
    message.body = body;
    if (WriteQueueFile(folder, QueueFileName(platform.clock.Now()), QueueFileText(message)).empty()) {
        platform.dialogs.Message("Could Not Write The Message To The Queue Folder " + folder);
        return false;
    }
    return true;
}

void Form2::QueueChanged()
{
    RefreshQueueList();
    if (File1->count() > 0) {
        mailqueued_mnu->menuAction()->setVisible(true);
    }
}

// Clearing the list deletes its items and loses the selection, so a caller that needs the selected
// name must take it before calling this.
void Form2::RefreshQueueList()
{
    File1->clear();
    for (const std::string& name : QueueFileNames(QueueFolder())) {
        File1->addItem(QString::fromUtf8(name));
    }
    if (File1->count() == 0) {
        File1->hide();
    }
}

// Also empties both address lists and switches their options off, so recipients loaded for the
// message before do not go along with the queued one.
void Form2::ClearForQueuedMessage()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text4->clear();
    Text9->clear();
    Text7->clear();
    Text8.clear();
    List1->clear();
    SetListOptions(false, false);
    queuedMessageFile_.clear();
}

// The fields are cleared before the file is read, so after a failure the window is empty and holds
// no mix of two messages. The options stay off and queuedMessageFile_ stays empty; the callers
// take care of these afterwards.
bool Form2::ReadQueuedMessage(const std::string& name)
{
    ClearForQueuedMessage();
    const std::string folder = QueueFolder();
    QDir::setCurrent(QString::fromUtf8(folder));
    const std::string path = AppendName(folder, name);
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Tell("Could Not Read The Queued Message " + path);
        return false;
    }
    const QueuedMessage message = ReadQueueFile(*bytes);
    Text2->setText(QString::fromUtf8(message.to));
    Text4->setText(QString::fromUtf8(message.subject));
    Text3->setText(QString::fromUtf8(message.cc));
    Text9->setText(QString::fromUtf8(message.bcc));
    Text7->setText(QString::fromUtf8(message.attachment));
    SetBody(message.body);
    return true;
}

void Form2::LoadListsOfQueuedMessage()
{
    // The click handlers report a missing path, so they are called just for the fields that have
    // one. On success they also switch the option on, which Send() needs to see.
    if (!Text3->text().isEmpty()) {
        CcOptionClick();
    }
    if (!Text9->text().isEmpty()) {
        BccOptionClick();
    }
}

void Form2::RemoveSentQueueFile(const std::string& name)
{
    const std::string path = AppendName(QueueFolder(), name);
    // A file that is already gone is the wanted result, so ENOENT is no error. errno is tested
    // directly after remove, before another call can change it.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
        Tell("The Message Was Sent But Could Not Be Removed From The Queue: " + path);
    }
    // The window may hold another queued message by now; its name must survive, or that message's
    // file would stay in the queue after it is sent.
    if (queuedMessageFile_ == name) {
        queuedMessageFile_.clear();
    }
    RefreshQueueList();
    if (File1->count() == 0) {
        mailqueued_mnu->menuAction()->setVisible(false);
    }
}

void Form2::SendNextQueuedClick()
{
    ClearForQueuedMessage();
    QDir::setCurrent(QString::fromUtf8(QueueFolder()));
    RefreshQueueList();
    if (File1->count() == 0) {
        mailqueued_mnu->menuAction()->setVisible(false);
        return;
    }
    // The oldest message goes first; its file stays in the queue until the message has been
    // sent (status 0).
    const std::string name = OldestQueueFile(QueueFolder());
    if (name.empty() || !ReadQueuedMessage(name)) {
        return;
    }
    // Set after ReadQueuedMessage, which clears it, and before Send(), which copies it to
    // sendingQueueFile_. In any other place the file would not be removed after the message is
    // sent.
    queuedMessageFile_ = name;
    LoadListsOfQueuedMessage();
    // Without a recipient the message stays in the window unsent, and its queue file is kept.
    if (!Text2->text().isEmpty()) {
        Send();
    }
    RefreshQueueList();
    if (File1->count() > 0) {
        QDir::setCurrent(QString::fromUtf8(MailFolder()));
    } else {
        mailqueued_mnu->menuAction()->setVisible(false);
    }
}

void Form2::EditQueuedClick()
{
    RefreshQueueList();
    File1->setVisible(File1->count() > 0);
}

void Form2::File1DblClick(const QString& name)
{
    // An empty name stands for a double-click without an item.
    if (name.isEmpty()) {
        mailqueued_mnu->menuAction()->setVisible(false);
        File1->hide();
        return;
    }
    // Opening a message this way leaves queuedMessageFile_ empty, so a send from the window does
    // not remove the queue file, as it would after "Send &Next Queued Mail".
    if (!ReadQueuedMessage(name.toUtf8().toStdString())) {
        return;
    }
    File1->hide();
    LoadListsOfQueuedMessage();
    QDir::setCurrent(QString::fromUtf8(MailFolder()));
}

void Form2::DeleteQueuedClick()
{
    if (File1->isHidden()) {
        Tell("Please Press Edit Queued Mail And Selected A Message (By Clicking It Once) Before Choosing The "
             "Delete Option");
        return;
    }
    const QListWidgetItem* selected = File1->currentItem();
    // A list can have a current item that is not selected, so both are tested; otherwise a file
    // the user never marked could be deleted.
    if (!selected || !selected->isSelected()) {
        return;
    }
    // The path is built now because RefreshQueueList below deletes the item that selected points
    // to.
    const std::string path = AppendName(QueueFolder(), selected->text().toUtf8().toStdString());
    if (!FileExists(path)) {
        Tell("File Not Found");
        return;
    }
    if (std::remove(path.c_str()) != 0) {
        Tell("Could Not Delete " + path);
        return;
    }
    RefreshQueueList();
    File1->hide();
    QDir::setCurrent(QString::fromUtf8(MailFolder()));
}

// ---- Tag commands

bool Form2::ApplyToSelection(const SelectionRule& rule)
{
    // The way by which the tag, colour, link and form commands change the body. The rule sees the
    // selection with CR LF breaks, or an empty string when nothing is selected, and its result
    // replaces the selection. A rule that wraps in "[" and "]" turns "x" into "[x]" with the caret
    // after "]". If the rule gives nothing, the body stays untouched and false is returned.
    QTextCursor cursor = Text1->textCursor();
    const std::optional<std::string> replacement = rule(FromBoxText(cursor.selectedText()));
    if (!replacement) {
        return false;
    }
    // insertText removes the selected text first, and both changes count as one step for undo.
    cursor.insertText(ToBoxText(*replacement));
    Text1->setTextCursor(cursor);
    return true;
}

// The result is ignored because TagReplacement gives a text for each command, so there is no
// refusal to report.
void Form2::TagClick(TagCommand command)
{
    ApplyToSelection([command](const std::string& selection) { return TagReplacement(command, selection); });
}

void Form2::ColourClick(ColourCommand command)
{
    const std::string colour = Field(color_txt);
    // The selection is not handed to ColourReplacement, so any marked text is replaced by the tag,
    // not wrapped in it. The rule gives nothing when the colour field is empty, and that leads to
    // the message.
    if (!ApplyToSelection([&](const std::string&) { return ColourReplacement(command, colour); })) {
        Tell(kColourMissingMessage);
    }
}

void Form2::FontColourClick()
{
    const std::string answer = suite_.platform().dialogs.Input(kFontColourPrompt, kFontColourTitle);
    // If the rule gives nothing for the answer, the body stays as it is and, unlike in
    // ColourClick, no message follows.
    ApplyToSelection([&](const std::string& selection) { return FontColourReplacement(answer, selection); });
}

void Form2::ColorGuideClick()
{
    const std::string program = AppendName(suite_.platform().appFolder, "htmlclrp");
    if (!suite_.platform().launcher.Start(program, {})) {
        Tell("Could Not Start The Color Guide " + program);
    }
}

QPushButton* Form2::AddButtonOf(LinkCommand command) const
{
    switch (command) {
    case LinkCommand::Link:
        return addlink_btn;
    case LinkCommand::Image:
        return addimage_btn;
    case LinkCommand::Anchor:
        return addanchor_btn;
    }
    // Each LinkCommand has its own case above; this return gives the function a result on the
    // remaining path. A new command needs a case here and in CommandButtonOf.
    return addlink_btn;
}

QPushButton* Form2::CommandButtonOf(LinkCommand command) const
{
    switch (command) {
    case LinkCommand::Link:
        return link_btn;
    case LinkCommand::Image:
        return image_btn;
    case LinkCommand::Anchor:
        return anchor_btn;
    }
    return link_btn;
}

void Form2::OpenEntryRow(LinkCommand command)
{
    // One row open at a time: whatever was open for another command gives way.
    for (QWidget* w : std::initializer_list<QWidget*>{action_lbl, addlink_btn, addimage_btn, addanchor_btn,
                                                      addform_btn, radio, check, textfield, textarea, submit_btn,
                                                      reset_btn}) {
        w->hide();
    }
    url_txt->show();
    url_lbl->show();
    AddButtonOf(command)->show();
    cancel_btn->show();
    // Leaves just the button of the open command enabled. The menu items are not disabled, so
    // another command can still be chosen from the menu while a row is open, which is why the row
    // is first cleared of everything else.
    for (QPushButton* b : {form_btn, link_btn, image_btn, anchor_btn}) {
        b->setEnabled(b == CommandButtonOf(command));
    }
}

void Form2::LinkClick(LinkCommand command)
{
    OpenEntryRow(command);
}

void Form2::LinkAddClick(LinkCommand command)
{
    const std::string entry = Field(url_txt);
    ApplyToSelection(
        [&](const std::string& selection) { return LinkReplacement(command, entry, selection); });
    // Hiding this one Add button is enough, since OpenEntryRow has hidden the others. The entry is
    // cleared after use, while CancelClick keeps it.
    url_txt->hide();
    url_lbl->hide();
    AddButtonOf(command)->hide();
    url_txt->clear();
    for (QPushButton* b : {form_btn, link_btn, image_btn, anchor_btn}) {
        b->setEnabled(true);
    }
    cancel_btn->hide();
}

void Form2::BackgroundClick(BackgroundCommand command)
{
    const BackgroundRule& rule = BackgroundRuleOf(command);
    const std::string answer = suite_.platform().dialogs.Input(rule.prompt, rule.title);
    // The selection is ignored, so the inserted text takes the place of whatever was marked.
    ApplyToSelection([&](const std::string&) { return BackgroundReplacement(command, answer); });
}

void Form2::CancelClick()
{
    // The entry keeps its text, so it shows again when the row next opens.
    for (QWidget* w : std::initializer_list<QWidget*>{url_txt, url_lbl, action_lbl, addlink_btn, addimage_btn,
                                                      addanchor_btn, addform_btn, radio, check, textfield,
                                                      textarea, submit_btn, reset_btn, cancel_btn}) {
        w->hide();
    }
    for (QPushButton* b : {link_btn, image_btn, anchor_btn, form_btn}) {
        b->setEnabled(true);
    }
}

// ---- Form builder

void Form2::FormClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{url_lbl, addlink_btn, addimage_btn, addanchor_btn}) {
        w->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{action_lbl, url_txt, addform_btn, radio, check, textfield,
                                                      textarea, submit_btn, reset_btn, cancel_btn}) {
        w->show();
    }
    // OpenEntryRow disables this button for the link commands, so it has to be enabled again when
    // the form row is reached from the menu.
    form_btn->setEnabled(true);
    for (QPushButton* b : {link_btn, image_btn, anchor_btn}) {
        b->setEnabled(false);
    }
}

// Leaves the text in url_txt to the caller: AddformClick clears it, whereas FormElementClick keeps
// it, so the same name is there when the row next opens.
void Form2::CloseFormRow()
{
    for (QWidget* w : std::initializer_list<QWidget*>{action_lbl, url_txt, addform_btn, radio, check, textfield,
                                                      textarea, submit_btn, reset_btn, cancel_btn}) {
        w->hide();
    }
    for (QPushButton* b : {link_btn, image_btn, anchor_btn}) {
        b->setEnabled(true);
    }
}

void Form2::AddformClick()
{
    const std::string action = Field(url_txt);
    ApplyToSelection([&](const std::string& selection) { return FormActionReplacement(action, selection); });
    CloseFormRow();
    url_txt->clear();
}

void Form2::FormElementClick(FormElement element)
{
    const std::string name = Field(url_txt);
    // The entry field serves as the element's name here, and as the action in AddformClick.
    if (!ApplyToSelection(
            [&](const std::string& selection) { return FormElementReplacement(element, name, selection); })) {
        // Tell() takes a std::string, which must not be built from null. An element that can be
        // refused therefore needs a missingName text in its rule.
        Tell(FormElementRuleOf(element).missingName);
    }
    CloseFormRow();
    if (element == FormElement::OptionButton) {
        // The click that chose the sample has also switched it on; it is switched off so that the
        // palette shows it unmarked next time.
        radio->setChecked(false);
    }
}

// ---- Whole-message commands

void Form2::PrintClick()
{
    // The temporary file goes into the process's current folder, which other commands change:
    // ViewClick and Send() set the application folder, Queue() the queue folder and
    // DeleteQueuedClick the mail folder.
    const std::string temp = AppendName(QDir::currentPath().toUtf8().toStdString(), kPrintFileName);
    std::remove(temp.c_str());
    if (!WriteFileAtomic(temp, PrintFileText(Field(Text2), Field(Text4), Body()))) {
        Tell("Could Not Write " + temp);
        return;
    }
    // What is printed comes from the file as read back, not from the fields. The file is removed
    // both when reading fails and after printing.
    const std::optional<std::string> written = ReadFileBytes(temp);
    if (!written) {
        std::remove(temp.c_str());
        Tell("Could Not Read " + temp);
        return;
    }
    const std::string pdf = FreeFileName(AppendName(suite_.platform().appFolder, "printout.pdf"));
    const PrintOutcome outcome = PrintOnDefaultPrinter(PrintedLines(*written), pdf);
    std::remove(temp.c_str());
    // Just the PDF fallback and a failure are told; any other outcome ends without a message.
    if (outcome.kind == PrintOutcome::SavedAsPdf) {
        Tell("No Printer Found. The Message Was Printed To " + outcome.pdfPath);
    } else if (outcome.kind == PrintOutcome::Failed) {
        Tell("Could Not Print The Message");
    }
}

void Form2::SaveClick()
{
    const std::string path = suite_.platform().dialogs.SaveFile("Save Message", HomeFolder());
    if (path.empty()) {
        return;
    }
    // Saves the body as it stands in the box. The signature that Send() passes to OutgoingBody is
    // not part of it.
    if (!WriteFileAtomic(path, SavedMessageText(Field(Text2), Field(Text4), Body()))) {
        Tell("Could Not Save " + path);
        return;
    }
    Tell("File Saved");
}

void Form2::ViewClick()
{
    const std::string appFolder = suite_.platform().appFolder;
    QDir::setCurrent(QString::fromUtf8(appFolder));
    const std::string preview = AppendName(appFolder, kPreviewFileName);
    std::remove(preview.c_str());
    // Written before the window is hidden, so that after a failure the user still has the message
    // in front of them.
    if (!WriteFileAtomic(preview, PreviewText(Body()))) {
        Tell("Could Not Write " + preview);
        return;
    }
    hide();
    // Makes the next ShowWindow() bring the window back maximized.
    previewShown_ = true;
    suite_.ShowInBrowserView(FileAddress(preview));
    suite_.ShowReturnButton();
}

void Form2::OpenClick()
{
    const std::string path = suite_.platform().dialogs.OpenFile("Open", HomeFolder());
    if (path.empty()) {
        return;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Tell("Could Not Read " + path);
        return;
    }
    // Replaces the whole body; "To", the subject and the list fields keep their contents.
    SetBody(BodyFromFile(*bytes));
}

// Hides the window without destroying it. Load() does its work once, so the fields and options
// have to be brought back to their starting state here for the next message.
void Form2::CloseClick()
{
    // The queued file Send Next took stays queued: a later send is another message.
    queuedMessageFile_.clear();
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text8.clear();
    Text9->clear();
    Text4->clear();
    Text7->clear();
    normal_option->setChecked(true);
    hide();
    List1->clear();
    SetListOptions(false, false);
    person_option->setChecked(true);
    html_option->setChecked(true);
}

void Form2::AddressBookClick()
{
    Launcher& launcher = suite_.platform().launcher;
    const std::string path = EnvOrEmpty("PATH");
    // The lookup captures path by reference, which holds because path lives until the end of this
    // method. VISUAL is passed as an empty string when it is not set.
    const auto command =
        TextEditorCommand(EnvOrEmpty("VISUAL"), [&path](const std::string& name) { return FoundOnPath(name, path); });
    bool started = false;
    if (command) {
        // The first element is the program and the rest are its arguments, so a command that is
        // present must have at least one element.
        started = launcher.Start(command->front(), std::vector<std::string>(command->begin() + 1, command->end()));
    } else {
        // No editor known by name: let the desktop open a new empty list file with its own choice.
        const std::string file = FreeFileName(AppendName(suite_.platform().appFolder, "maillist.txt"));
        // The && keeps xdg-open from being started for a file that could not be written; either
        // failure leads to the one message below.
        started = WriteFileAtomic(file, "") && launcher.Start("xdg-open", {file});
    }
    if (!started) {
        Tell("Could Not Start A Text Editor");
    }
}

void Form2::AttachClick()
{
    const std::string path = suite_.platform().dialogs.OpenFile("Attach", HomeFolder());
    if (!path.empty()) {
        Text7->setText(QString::fromUtf8(path));
    }
}

// ---- Mailing lists

void Form2::SetListOptions(bool cc, bool bcc)
{
    // setChecked() does not emit clicked, so neither list file is read and no message box appears.
    // The marks change, while Text8 and List1 keep their contents.
    cc_option->setChecked(cc);
    bcc_option->setChecked(bcc);
}

void Form2::CcBrowseClick()
{
    // Just fills in the path. The file is read when CcOptionClick runs, so a list loaded before
    // stays in force until the option is clicked again.
    const std::string path = suite_.platform().dialogs.OpenFile("CC Mailing List", HomeFolder());
    if (!path.empty()) {
        Text3->setText(QString::fromUtf8(path));
    }
}

void Form2::BccBrowseClick()
{
    const std::string path = suite_.platform().dialogs.OpenFile("BCC Mailing List", HomeFolder());
    if (!path.empty()) {
        Text9->setText(QString::fromUtf8(path));
    }
}

// Loads the CC list from the file named in Text3 into Text8, which Send() uses while the option is
// on. LoadListsOfQueuedMessage calls this without a click, so it switches the option on itself;
// the three failures switch it off again.
void Form2::CcOptionClick()
{
    cc_option->setChecked(true);
    // A failed load leaves no list in force, not even the one loaded before.
    Text8.clear();
    const std::string path = Field(Text3);
    if (path.empty()) {
        Tell(kNoListPathMessage);
        cc_option->setChecked(false);
        return;
    }
    if (!FileExists(path)) {
        Tell(kFileNameInvalid);
        cc_option->setChecked(false);
        // A path that names no file is cleared, while one that exists but cannot be read stays, so
        // the user can try it again.
        Text3->clear();
        return;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Tell("Could Not Read The Mailing List File " + path);
        cc_option->setChecked(false);
        return;
    }
    Text8 = CcAddressList(*bytes);
    // Lets a missing email address be noticed now and not first at the send. The list stays loaded
    // in either case.
    SMTP2->SenderAddress = suite_.Settings().email;
    if (SMTP2->SenderAddress.empty()) {
        Tell("Configure Your Email Address Under Preferences");
        suite_.ShowPreferences();
    }
}

// Takes the addresses themselves, without a list file, so Text3 is not touched. An empty list
// switches the option off.
void Form2::SetCcList(const std::string& ccList)
{
    Text8 = ccList;
    cc_option->setChecked(!ccList.empty());
}

// The path stays in Text3, so a single click loads the list again.
void Form2::CcOptionDblClick()
{
    cc_option->setChecked(false);
    Text8.clear();
}

// Fills List1 from the file named in Text9. The list is emptied first, so a load that fails leaves
// no addresses of an earlier file to be mailed.
void Form2::BccOptionClick()
{
    List1->clear();
    bcc_option->setChecked(true);
    const std::string path = Field(Text9);
    if (path.empty()) {
        Tell(kNoListPathMessage);
        bcc_option->setChecked(false);
        return;
    }
    if (!FileExists(path)) {
        Tell(kFileNameInvalid);
        bcc_option->setChecked(false);
        // The field gets a space, not an empty text: the next click passes the path.empty() test
        // and is answered by the file check instead.
        Text9->setText(QStringLiteral(" "));
        return;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Tell("Could Not Read The Mailing List File " + path);
        bcc_option->setChecked(false);
        return;
    }
    // The user's own file is replaced by its rewritten form, and the entries are taken from that
    // same text, so file and list agree. If it cannot be written, no address is loaded. The order
    // of the entries is the order in which the copies go out.
    const std::string rewritten = BccRewrite(*bytes);
    if (!WriteFileAtomic(path, rewritten)) {
        Tell("Could Not Rewrite The Mailing List File " + path);
        bcc_option->setChecked(false);
        return;
    }
    for (const std::string& entry : BccEntries(rewritten)) {
        List1->addItem(QString::fromUtf8(entry));
    }
}

void Form2::BccOptionDblClick()
{
    bcc_option->setChecked(false);
    List1->clear();
}

// ---- Password protection

void Form2::EncryptedOptionClick()
{
    // An empty body is refused before a password is asked for. Switching the option off on each
    // refusal keeps it from showing "Encrypted " over a body that was not enciphered.
    if (Body().empty()) {
        Tell("Please Enter Your Message Before Pressing This Button");
        EncryptedOptionDblClick();
        return;
    }
    Dialogs& dialogs = suite_.platform().dialogs;
    std::string password = dialogs.MaskedInput("Please Enter Decryption Password", "Recipient Password");
    // size() counts bytes, not letters, so a letter that takes two bytes counts twice. A short
    // password gets one more try; a second short one, or an empty answer, leaves the body as it
    // was.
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

void Form2::EncryptedOptionDblClick()
{
    // Neither "Normal " nor "Encrypted " stays on; the Body is not changed back.
    QButtonGroup* buttons = encrypted_option->group();
    // An exclusive group does not let its checked button be switched off, so the rule is lifted
    // while both go off. It is restored afterwards, so the next choice again switches its partner
    // off.
    buttons->setExclusive(false);
    normal_option->setChecked(false);
    encrypted_option->setChecked(false);
    buttons->setExclusive(true);
}

}  // namespace tess
