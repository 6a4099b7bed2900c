/*
 * Opens, answers, forwards and deletes stored messages for the mail view, and supplies the browser
 * view with the pages it shows of them. OpenMessage reads and decodes the file, keeps the result
 * in decoded_, and hands the view a reading address; the view then calls back into ServeReading,
 * which builds the page from decoded_ or reads the file again. Links and commands on that page
 * come back through BodyLink and ReadingCommand. Reply and forward read the file afresh and fill
 * the composer, while decrypting and deleting also change the mail index and the list.
 */
#include "mailstore/mail_reader.h"

#include "components/webengine_webster.h"
#include "components/webster.h"
#include "mailstore/cipher.h"
#include "mailstore/commercial.h"
#include "mailstore/commercial_notice_window.h"
#include "mailstore/html_text.h"
#include "mailstore/link_check.h"
#include "mailstore/mail_list.h"
#include "mailstore/message_store.h"
#include "mailstore/mime_message.h"
#include "mailstore/quoting.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/settings_store.h"
#include "platform/textfile.h"
#include "suite/suite.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineView>

#include <cstdio>

namespace tess {

namespace {

const char* const kFileNotFound = "File Not Found";

// Changes only A to Z, so the bytes of UTF-8 letters stay whole. Addresses are written and looked
// up through it, which makes their case irrelevant.
std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A message without MIME headers as the reading view shows it, for quoting: the stored file's
// wrapper is gone already (MessageTextOf), and an HTML body (this suite's "-->" opening) becomes
// its text, so that none of its markup or remote references is quoted into a new message.
std::string VisibleText(const std::string& messageText)
{
    // The first empty line parts the headers from the body; without one the whole text is taken as
    // body.
    const std::size_t split = messageText.find("\r\n\r\n");
    const std::size_t bodyAt = split == std::string::npos ? 0 : split + 4;
    const std::string body = messageText.substr(bodyAt);
    const std::string html = WithoutOpeningMarker(body);
    // Nothing was taken off the front, so the body is not HTML in the suite's form and is quoted
    // as it stands.
    if (html == body)
        return messageText;
    std::string text;
    for (char c : HtmlToText(html)) {
        // Qt's text ends lines with "\n" alone; this restores the "\r\n" of the stored message.
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return messageText.substr(0, bodyAt) + text + "\r\n";
}

}  // namespace

std::string ReadingAddress(const std::string& fileName)
{
    // Built through QUrl so that a "?", "#" or "%" in a file name is encoded and cannot start a
    // query. ReadingFile gets the plain name back from the decoded path.
    QUrl url;
    url.setScheme(QString::fromLatin1(kReadingScheme));
    url.setPath(QString::fromUtf8(fileName));
    return url.toString(QUrl::FullyEncoded).toUtf8().toStdString();
}

MailReader::MailReader(Suite& suite, const MailViewControls& controls)
    : suite_(suite)
    , c_(controls)
    , commercialNotice_(std::make_unique<CommercialNoticeWindow>(suite, controls.FileEntryBox, controls.browserView))
{
    // By signature rather than by type, so that this library needs none of the main window's.
    connect(c_.icons[0], SIGNAL(clicked()), this, SLOT(OpenClicked()));
    // The icons stand in a fixed order: open, reply, forward, delete. Connections by signature are
    // looked up at run time, so a slot renamed here still compiles but no longer answers.
    connect(c_.icons[1], SIGNAL(clicked()), this, SLOT(ReplyClicked()));
    connect(c_.icons[2], SIGNAL(clicked()), this, SLOT(ForwardClicked()));
    connect(c_.icons[3], SIGNAL(clicked()), this, SLOT(DeleteClicked()));
    connect(c_.mailList, &MailList::RowActivated, this, &MailReader::RowDoubleClicked);

    // Stored mail is outside input: the view runs no scripts and reads no other local files
    // while it shows a message, and goes back to the web's usual settings when it leaves one.
    if (auto* engine = dynamic_cast<WebEngineWebster*>(c_.browserView)) {
        // Kept so that the destructor can take the callbacks back. With another kind of browser
        // view none of this is set up.
        engine_ = engine;
        if (auto* view = qobject_cast<QWebEngineView*>(c_.browserView->Widget()))
            connect(view, &QWebEngineView::urlChanged, this, &MailReader::ViewUrlChanged);
        ReadingSource source;
        source.serve = [this](const QUrl& url, QByteArray& type, QByteArray& body) {
            return ServeReading(url, type, body);
        };
        source.command = [this](const QUrl& url) { return ReadingCommand(url); };
        source.bodyLink = [this](const QUrl& url) { return BodyLink(url); };
        engine->SetReadingSource(std::move(source));
    }
}

// Runs at each change of the view's address and chooses between the settings for mail and those
// for the web.
void MailReader::ViewUrlChanged(const QUrl& url)
{
    // Empty for an address that is not a local file. The "/" added to the folder below keeps a
    // neighbour such as "mailbox" from passing as "mail".
    const std::string path = url.toLocalFile().toUtf8().toStdString();
    // The Write Mail window's preview ("view.htm") shows quoted mail too.
    const bool message = url.scheme() == QLatin1String(kReadingScheme) ||
                         (url.isLocalFile() && (path.rfind(MailFolder() + "/", 0) == 0 ||
                                                path == AppendName(suite_.platform().appFolder, "view.htm")));
    static_cast<WebEngineWebster*>(c_.browserView)->SetMailSafeMode(message);
}

MailReader::~MailReader()
{
    // The callbacks hold a pointer to this reader, so they are withdrawn before it goes.
    if (engine_)
        engine_->SetReadingSource({});
}

// Turns a reading address into the name of an existing file in the mail folder, or an empty
// string. Every way in from a page passes through here.
std::string MailReader::ReadingFile(const QUrl& url) const
{
    if (url.scheme() != QLatin1String(kReadingScheme))
        return {};
    // path() has its percent codes decoded, so an encoded slash is tested below as a slash.
    // "a.htm" passes, while "../a.htm" fails on its first dot and "sub/a.htm" on the slash.
    const std::string name = url.path().toUtf8().toStdString();
    // A bare name of the mail folder, nothing above or below it.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return {};
    return FileExists(AppendName(MailFolder(), name)) ? name : std::string();
}

// Answers one request of the view. "raw" asks for the stored bytes, "cid" for a picture inside the
// message, and neither for the whole page; "remote" only changes an option of that page. False
// means there is nothing to serve.
bool MailReader::ServeReading(const QUrl& url, QByteArray& type, QByteArray& body)
{
    const std::string name = ReadingFile(url);
    if (name.empty())
        return false;
    const std::string path = AppendName(MailFolder(), name);
    const QUrlQuery query(url);
    const bool page = !query.hasQueryItem(QStringLiteral("raw")) && !query.hasQueryItem(QStringLiteral("cid"));
    ReadingPageOptions options;
    options.base = ReadingAddress(name);
    options.remoteAllowed = query.hasQueryItem(QStringLiteral("remote"));
    // The message just opened was decoded by OpenMessage; stored files never change in place.
    if (page && decoded_.message && decoded_.name == name && decoded_.message->parsed &&
        static_cast<std::uintmax_t>(QFileInfo(QString::fromUtf8(path)).size()) == decoded_.size) {
        type = "text/html";
        options.sender = decoded_.message->fromAddress;
        body = QByteArray::fromStdString(ReadingPage(*decoded_.message, std::string(), options));
        return true;
    }
    const auto bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    // The bytes go out as plain text, just as they are in the file and with the wrapper that
    // MessageTextOf would take off.
    if (query.hasQueryItem(QStringLiteral("raw"))) {
        type = "text/plain";
        body = QByteArray::fromStdString(*bytes);
        return true;
    }
    const std::string text = MessageTextOf(*bytes);
    if (query.hasQueryItem(QStringLiteral("cid"))) {
        const std::string cid = query.queryItemValue(QStringLiteral("cid"), QUrl::FullyDecoded).toUtf8().toStdString();
        std::string partType;
        // partType is filled by the call along with the picture's bytes.
        const auto picture = PictureBytes(text, cid, partType);
        if (!picture)
            return false;
        // Only pictures are served as what they say they are; anything else cannot render.
        type = partType.rfind("image/", 0) == 0 && partType.find("svg") == std::string::npos
                   ? QByteArray::fromStdString(partType)
                   : QByteArray("application/octet-stream");
        body = QByteArray::fromStdString(*picture);
        return true;
    }
    type = "text/html";
    const DecodedMessage message = DecodeMessage(text);
    options.sender = message.fromAddress;
    body = QByteArray::fromStdString(ReadingPage(message, text, options));
    return true;
}

// Gives the message kept by OpenMessage when it is still the right one, else decodes the file
// without replacing what is kept. Null when the file cannot be read. The shared pointer keeps the
// message alive for the caller even if another one is opened meanwhile.
std::shared_ptr<const DecodedMessage> MailReader::MessageOf(const std::string& name)
{
    const std::string path = AppendName(MailFolder(), name);
    if (decoded_.message && decoded_.name == name &&
        static_cast<std::uintmax_t>(QFileInfo(QString::fromUtf8(path)).size()) == decoded_.size)
        return decoded_.message;
    const auto bytes = ReadFileBytes(path);
    if (!bytes)
        return nullptr;
    return std::make_shared<const DecodedMessage>(DecodeMessage(MessageTextOf(*bytes)));
}

// Decides whether a link clicked in a message's body is followed: true lets it go ahead, false
// stops it.
bool MailReader::BodyLink(const QUrl& url)
{
    // A message's link goes to the web or to a mail address; never to a local file or to another
    // stored message (nor to this one's commands, which are the header's).
    static const QStringList followed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                         QStringLiteral("mailto")};
    if (!followed.contains(url.scheme().toLower()))
        return false;
    // The message is known by the page now in the view, since the link itself does not say where
    // it came from. If that page is no stored message, there is no HTML to compare with and the
    // link is followed without a question.
    const std::string name = ReadingFile(QUrl(QString::fromUtf8(c_.browserView->PageAddress())));
    const auto message = name.empty() ? nullptr : MessageOf(name);
    if (!message)
        return true;
    std::string html;
    // All HTML pieces are joined, so the clicked link is found whichever piece holds it.
    for (const MimeBodyPiece& piece : message->body) {
        if (piece.html)
            html += piece.text;
    }
    const std::string question = LinkQuestion(html, url);
    // The dialog appears only when there is a question; the user's "no" then stops the link.
    return question.empty() || suite_.platform().dialogs.YesNo(question);
}

bool RemotePicturesRemembered(SettingsStore& settings, const std::string& address)
{
    // A message without a sender address is never remembered, and any value but "1" counts as no.
    return !address.empty() && settings.Read(kRemotePicturesSection, LowerAscii(address), "") == "1";
}

// Handles addresses that stand for an action. True means the action was dealt with here; false
// leaves the address to be loaded as a page, which is why "always" returns false after writing the
// setting.
bool MailReader::ReadingCommand(const QUrl& url)
{
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("always")) && query.hasQueryItem(QStringLiteral("remote"))) {
        // Remembered, then shown with remote pictures as "Show remote pictures" would.
        const std::string name = ReadingFile(url);
        const auto message = name.empty() ? nullptr : MessageOf(name);
        if (message && !message->fromAddress.empty())
            suite_.platform().settings.Write(kRemotePicturesSection, LowerAscii(message->fromAddress), "1");
        return false;
    }
    if (!query.hasQueryItem(QStringLiteral("save")))
        return false;
    const std::string name = ReadingFile(url);
    bool ok = false;
    // A missing number, "abc" or "-1" leaves ok false. Nothing is saved then, but the address
    // still counts as handled and is not loaded.
    const qulonglong index = query.queryItemValue(QStringLiteral("save")).toULongLong(&ok);
    if (!name.empty() && ok)
        SaveAttachment(name, static_cast<std::size_t>(index));
    return true;
}

// Reads and decodes the file again, so index must count attachments in the order DecodeMessage
// lists them.
void MailReader::SaveAttachment(const std::string& fileName, std::size_t index)
{
    const auto bytes = ReadFileBytes(AppendName(MailFolder(), fileName));
    if (!bytes)
        return;
    const std::string text = MessageTextOf(*bytes);
    const DecodedMessage message = DecodeMessage(text);
    // The index comes from an address, so it may lie past the last attachment.
    if (index >= message.attachments.size())
        return;
    const auto content = AttachmentBytes(text, index);
    if (!content)
        return;
    Dialogs& dialogs = suite_.platform().dialogs;
    // The name given in the message is only the dialog's proposal; the path the user picks is the
    // one used.
    const std::string start = AppendName(QDir::homePath().toUtf8().toStdString(), message.attachments[index].name);
    const std::string path = dialogs.SaveFile("Save Attachment", start);
    if (path.empty())
        return;
    // The mail folder holds messages only; an attachment there could take a message's place.
    const QString folder = QFileInfo(QString::fromUtf8(path)).absoluteDir().canonicalPath();
    if (folder == QDir(QString::fromUtf8(MailFolder())).canonicalPath()) {
        dialogs.Message("Attachments are not saved in the mail folder.");
        return;
    }
    if (!WriteFileAtomic(path, *content))
        dialogs.Message("The attachment could not be saved as: " + path);
}

std::string MailReader::MailFolder() const
{
    return AppendName(suite_.platform().appFolder, "mail");
}

std::string MailReader::SelectedFile() const
{
    // A current row that is not selected does not count. The empty name is then reported as a
    // missing file by open and delete, and ends reply and forward quietly.
    if (!c_.mailList->RowSelected())
        return {};
    return c_.mailList->FileAt(c_.mailList->currentRow());
}

// Brings the page to the front and hides the icons and captions. Reply and forward also hide the
// list, while opening a message leaves it.
void MailReader::ShowBrowserView(bool hideList)
{
    QWidget* view = c_.browserView->Widget();
    view->show();
    view->raise();
    for (int i = 0; i < 4; ++i) {
        c_.icons[i]->hide();
        c_.captions[i]->hide();
    }
    if (hideList) {
        c_.mailList->hide();
        // The search bar is optional and may be null.
        if (c_.searchBar)
            c_.searchBar->hide();
    }
}

void MailReader::OpenClicked()
{
    const std::string name = SelectedFile();
    // Tested before the view is brought forward, so a missing file leaves the list on screen as it
    // was.
    if (name.empty() || !FileExists(AppendName(MailFolder(), name))) {
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    OpenMessage(name);
    ShowBrowserView(false);
}

void MailReader::RowDoubleClicked(int row)
{
    // The number is that of a row shown, which FileAt turns into the right message even during a
    // search.
    OpenMessage(c_.mailList->FileAt(row));
    ShowBrowserView(false);
}

void MailReader::OpenMessage(const std::string& fileName)
{
    // Takes away what the last message left in the notice, before any return below.
    commercialNotice_->Clear();
    const std::string address = fileName.empty() ? std::string() : ReadingAddress(fileName);
    c_.FileEntryBox->setText(QString::fromUtf8(address));
    if (fileName.empty())
        return;
    const auto bytes = ReadFileBytes(AppendName(MailFolder(), fileName));
    if (!bytes || !FileExists(AppendName(MailFolder(), fileName))) {
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    // Filled line by line by testLine, so its state at the end is the sum of all lines tested. The
    // logo is loaded or hidden as soon as an "#ICON#" line is met, not at the end.
    CommercialBlock block;
    const auto testLine = [&](const std::string& line) {
        TestCommercialLine(line, block);
        if (line.rfind("#ICON#", 0) == 0) {
            if (block.logoShown)
                commercialNotice_->LoadLogo(block.logo);
            else
                commercialNotice_->HideLogo();
        }
    };
    // The stored lines, joined without their breaks; only a line that begins with "#" can be one
    // of the commercial block's. One pass, without a list of lines: a message may weigh megabytes.
    const std::string& b = *bytes;
    std::string text;
    text.reserve(b.size());
    // Lines end at "\r", and a "\n" right after it is skipped: "ab\r\ncd" becomes "abcd". A marker
    // broken across two lines is thus whole again for the searches below.
    for (std::size_t start = 0; start < b.size();) {
        std::size_t end = b.find('\r', start);
        // The last line may have no break and then runs to the end.
        if (end == std::string::npos)
            end = b.size();
        if (end > start && b[start] == '#')
            testLine(b.substr(start, end - start));
        text.append(b, start, end - start);
        start = end + 1;
        if (start < b.size() && b[start] == '\n')
            ++start;
    }
    // A quoted-printable or base64 body hides the markers from the stored lines: the decoded
    // lines are tested after them (a later line wins). The decoded message is kept for the
    // reading view, which asks for it next.
    const std::string messageText = MessageTextOf(b);
    // Decoded even when the message is not MIME, since the sender's address is needed below and
    // the view needs the message.
    auto decoded = std::make_shared<DecodedMessage>(DecodeMessage(messageText));
    if (LooksLikeMime(messageText)) {
        const std::string body = BodyText(*decoded, nullptr);
        for (const std::string& line : SplitLines(body))
            testLine(line);
        // The decoded body replaces the stored text only when it alone shows the marker, so that
        // DecipherMessage gets the form it can read.
        if (text.find("ENCRYPTED") == std::string::npos && body.find("ENCRYPTED") != std::string::npos)
            text = body;
    }
    // Must be set before the address goes to the view, as ServeReading looks here. The size is
    // that of the file's bytes, which is what it is later compared with.
    decoded_ = {fileName, b.size(), decoded};
    // A sender the user trusts with remote pictures gets them at once: the address asks for them,
    // so the view's guard lets them through exactly as after "Show remote pictures".
    std::string shown = address;
    if (RemotePicturesRemembered(suite_.platform().settings, decoded->fromAddress))
        shown += "?remote";
    commercialNotice_->company_lbl->setText(QString::fromUtf8(block.business));
    commercialNotice_->catchMessageBox->setPlainText(QString::fromUtf8(block.message));
    // Comes before the page is shown. The copy it makes is a new message of its own, and the
    // encrypted one is still displayed afterwards.
    if (text.find("ENCRYPTED") != std::string::npos)
        DecipherMessage(text);
    // A commercial message shows its notice instead of a page, so the view is given no address.
    if (block.commercial) {
        commercialNotice_->ShowNotice(block.logoLoaded);
        return;
    }
    // Switched on before the address is set, so the page already loads under the mail settings;
    // ViewUrlChanged would set them only once the address has changed.
    if (auto* engine = dynamic_cast<WebEngineWebster*>(c_.browserView))
        engine->SetMailSafeMode(true);
    c_.FileEntryBox->setText(QString::fromUtf8(shown));
    c_.browserView->SetPageAddress(shown);
}

// Asks for the password, opens the encrypted text and stores the result as a further message; the
// original file is left alone.
void MailReader::DecipherMessage(const std::string& text)
{
    if (text.find("DECRYPTED") != std::string::npos)
        return;  // a decrypted copy holds both markers
    Dialogs& dialogs = suite_.platform().dialogs;
    std::string password = dialogs.MaskedInput("Enter Decryption Password");
    // A password that is too short gets one more try, and a second short one ends the matter
    // without a message.
    if (password.size() < kMinPasswordLength) {
        password = dialogs.MaskedInput("Password Must Be 5 Or More Letters");
        if (password.size() < kMinPasswordLength)
            return;
    }
    const std::optional<std::string> body = OpenArmour(text, password);
    if (!body) {
        dialogs.Message("Invalid Password");
        return;
    }
    Platform& platform = suite_.platform();
    const std::string path = FreeFileName(AppendName(MailFolder(), DecryptedCopyName(platform.clock.Now())));
    // The file is written before the index entry, so a failed write leaves no entry that points to
    // nothing.
    if (!WriteFileAtomic(path, DecryptedCopy(text, *body))) {
        dialogs.Message("The Decrypted Message Could Not Be Saved As: " + path);
        return;
    }
    // The index holds bare file names: ".../mail/x.htm" becomes "x.htm".
    const std::string name = path.substr(path.rfind('/') + 1);
    platform.settings.Write(kMailIndexSection, "DECRYPTED:" + name + "....", name);
    // The entry was written straight into the settings, so the list has to be told to read it.
    suite_.RefreshMailList();
    dialogs.Message("Decrypted Message Saved As: " + path);
}

void MailReader::DismissMessagePage()
{
    c_.browserView->DismissPage(ReadingAddress(SelectedFile()));
}

void MailReader::ReplyClicked()
{
    // The page comes forward and is dismissed before the selection is tested, so this happens even
    // when nothing is selected.
    ShowBrowserView(true);
    DismissMessagePage();
    const std::string name = SelectedFile();
    if (name.empty())
        return;
    std::string to;
    std::string subject;
    std::string body;
    // What is in the composer now is the fallback: a recipient or subject that the quote does not
    // supply keeps its present value.
    suite_.ReadComposer(to, subject, body);
    const std::string path = AppendName(MailFolder(), name);
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        // An unreadable file leaves recipient and subject as they were, but the text becomes just
        // the opening tag.
        suite_.FillComposer(to, subject, "<ul>");
        suite_.platform().dialogs.Message(path);
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    const std::string messageText = MessageTextOf(*bytes);
    // An empty DecodedMessage stands for "not MIME"; its parsed flag then picks the plain quoting,
    // as it does for a MIME message that could not be parsed.
    const DecodedMessage decoded = LooksLikeMime(messageText) ? DecodeMessage(messageText) : DecodedMessage();
    const QuotedMessage reply = decoded.parsed ? QuoteReplyDecoded(decoded, BodyText(decoded, HtmlToText))
                                               : QuoteReply(VisibleText(messageText));
    suite_.FillComposer(reply.to.value_or(to), reply.subject.value_or(subject), reply.body);
    suite_.ShowComposer();
}

void MailReader::ForwardClicked()
{
    ShowBrowserView(true);
    DismissMessagePage();
    const std::string name = SelectedFile();
    if (name.empty())
        return;
    // The address typed here becomes the recipient in both cases below, whatever the composer
    // held.
    const std::string forwardTo = suite_.platform().dialogs.Input("Enter Forwarding Address", "Forward To:");
    std::string to;
    std::string subject;
    std::string body;
    suite_.ReadComposer(to, subject, body);
    const auto bytes = ReadFileBytes(AppendName(MailFolder(), name));
    if (!bytes) {
        // Unlike a reply, a forward keeps the text already in the composer and adds to it; the
        // quoting below is handed that text too.
        suite_.FillComposer(forwardTo, subject, body + "<ul>");
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    const std::string messageText = MessageTextOf(*bytes);
    const DecodedMessage decoded = LooksLikeMime(messageText) ? DecodeMessage(messageText) : DecodedMessage();
    const QuotedMessage forward = decoded.parsed
                                      ? QuoteForwardDecoded(decoded, BodyText(decoded, HtmlToText), body)
                                      : QuoteForward(VisibleText(messageText), body);
    suite_.FillComposer(forwardTo, forward.subject.value_or(subject), forward.body);
    suite_.ShowComposer();
}

void MailReader::DeleteClicked()
{
    // Has to come first: it finds the page by the selected row, and that row is gone after the
    // removal.
    DismissMessagePage();
    RemoveMessage(SelectedFile());
}

// Removes the file, then its index entry, then its row. The last two go by the list's current row
// and not by fileName, so the caller must pass the file of that row.
void MailReader::RemoveMessage(const std::string& fileName)
{
    const std::string path = AppendName(MailFolder(), fileName);
    if (fileName.empty() || !FileExists(path)) {
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    std::remove(path.c_str());
    const int row = c_.mailList->currentRow();
    // With no current row the file is gone, but entry and row stay as they are.
    if (row < 0 || row >= c_.mailList->count())
        return;
    // The row shows the decoded key; the entry is found by the raw key kept beside it.
    suite_.platform().settings.DeleteKey(kMailIndexSection, c_.mailList->KeyAt(row));
    // Comes after the key was read from this same row. Entry and row go together, so the next
    // refresh finds the counts equal and need not compare the whole section.
    c_.mailList->RemoveRow(row);
}

}  // namespace tess
