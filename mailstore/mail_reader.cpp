#include "mailstore/mail_reader.h"

#include "components/webengine_webster.h"
#include "components/webster.h"
#include "mailstore/cipher.h"
#include "mailstore/commercial.h"
#include "mailstore/form7.h"
#include "mailstore/message_store.h"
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
#include <QListWidget>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

namespace tess {

namespace {

const char* const kFileNotFound = "File Not Found";

}  // namespace

MailReader::MailReader(Suite& suite, const MailViewControls& controls)
    : suite_(suite)
    , c_(controls)
    , form7_(std::make_unique<Form7>(suite, controls.FileEntryBox, controls.Webster1))
{
    // By signature rather than by type, so that this library needs none of the main window's.
    connect(c_.icons[0], SIGNAL(clicked()), this, SLOT(OpenClicked()));
    connect(c_.icons[1], SIGNAL(clicked()), this, SLOT(ReplyClicked()));
    connect(c_.icons[2], SIGNAL(clicked()), this, SLOT(ForwardClicked()));
    connect(c_.icons[3], SIGNAL(clicked()), this, SLOT(DeleteClicked()));
    connect(c_.List1, &QListWidget::itemDoubleClicked, this, &MailReader::RowDoubleClicked);

    // Stored mail is outside input: the view runs no scripts and reads no other local files
    // while it shows a message, and goes back to the web's usual settings when it leaves one.
    if (dynamic_cast<WebEngineWebster*>(c_.Webster1)) {
        if (auto* view = qobject_cast<QWebEngineView*>(c_.Webster1->Widget()))
            connect(view, &QWebEngineView::urlChanged, this, &MailReader::ViewUrlChanged);
    }
}

void MailReader::ViewUrlChanged(const QUrl& url)
{
    const std::string path = url.toLocalFile().toUtf8().toStdString();
    // The Write Mail window's preview ("view.htm") shows quoted mail too.
    const bool message = url.isLocalFile() && (path.rfind(MailFolder() + "/", 0) == 0 ||
                                               path == AppendName(suite_.platform().appFolder, "view.htm"));
    static_cast<WebEngineWebster*>(c_.Webster1)->SetMailSafeMode(message);
}

MailReader::~MailReader() = default;

std::string MailReader::MailFolder() const
{
    return AppendName(suite_.platform().appFolder, "mail");
}

std::string MailReader::MessageAddress(const std::string& fileName) const
{
    return FileAddress(AppendName(MailFolder(), fileName));
}

std::string MailReader::SelectedFile() const
{
    const int row = c_.List1->currentRow();
    const QListWidgetItem* item = c_.List1->currentItem();
    if (row < 0 || !item || !item->isSelected() || static_cast<std::size_t>(row) >= c_.List2->size())
        return {};
    return (*c_.List2)[static_cast<std::size_t>(row)];
}

void MailReader::ShowBrowserView(bool hideList)
{
    QWidget* view = c_.Webster1->Widget();
    view->show();
    view->raise();
    for (int i = 0; i < 4; ++i) {
        c_.icons[i]->hide();
        c_.captions[i]->hide();
    }
    if (hideList)
        c_.List1->hide();
}

void MailReader::OpenClicked()
{
    const std::string name = SelectedFile();
    if (name.empty() || !FileExists(AppendName(MailFolder(), name))) {
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    OpenMessage(name);
    ShowBrowserView(false);
}

void MailReader::RowDoubleClicked(QListWidgetItem* item)
{
    const int row = c_.List1->row(item);
    std::string name;
    if (row >= 0 && static_cast<std::size_t>(row) < c_.List2->size())
        name = (*c_.List2)[static_cast<std::size_t>(row)];
    OpenMessage(name);
    ShowBrowserView(false);
}

void MailReader::OpenMessage(const std::string& fileName)
{
    form7_->Clear();
    const std::string address = fileName.empty() ? std::string() : MessageAddress(fileName);
    c_.FileEntryBox->setText(QString::fromUtf8(address));
    if (fileName.empty())
        return;
    const auto bytes = ReadFileBytes(AppendName(MailFolder(), fileName));
    if (!bytes || !FileExists(AppendName(MailFolder(), fileName))) {
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    CommercialBlock block;
    std::string text;
    text.reserve(bytes->size());
    for (const std::string& line : SplitLines(*bytes)) {
        TestCommercialLine(line, block);
        if (line.rfind("#ICON#", 0) == 0) {
            if (block.logoShown)
                form7_->LoadLogo(block.logo);
            else
                form7_->HideLogo();
        }
        text += line;
    }
    form7_->company_lbl->setText(QString::fromUtf8(block.business));
    form7_->Text2->setPlainText(QString::fromUtf8(block.message));
    if (text.find("ENCRYPTED") != std::string::npos)
        DecipherMessage(text);
    if (block.commercial) {
        form7_->ShowNotice(block.logoLoaded);
        return;
    }
    if (auto* engine = dynamic_cast<WebEngineWebster*>(c_.Webster1))
        engine->SetMailSafeMode(true);
    c_.Webster1->SetPageAddress(address);
}

void MailReader::DecipherMessage(const std::string& text)
{
    if (text.find("DECRYPTED") != std::string::npos)
        return;  // a decrypted copy holds both markers
    Dialogs& dialogs = suite_.platform().dialogs;
    std::string password = dialogs.MaskedInput("Enter Decryption Password");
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
    if (!WriteFileAtomic(path, DecryptedCopy(text, *body))) {
        dialogs.Message("The Decrypted Message Could Not Be Saved As: " + path);
        return;
    }
    const std::string name = path.substr(path.rfind('/') + 1);
    platform.settings.Write(kMailIndexSection, "DECRYPTED:" + name + "....", name);
    suite_.RefreshMailList();
    dialogs.Message("Decrypted Message Saved As: " + path);
}

void MailReader::DismissMessagePage()
{
    c_.Webster1->DismissPage("file://" + AppendName(MailFolder(), SelectedFile()));
}

void MailReader::ReplyClicked()
{
    ShowBrowserView(true);
    DismissMessagePage();
    const std::string name = SelectedFile();
    if (name.empty())
        return;
    std::string to;
    std::string subject;
    std::string body;
    suite_.ReadComposer(to, subject, body);
    const std::string path = AppendName(MailFolder(), name);
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        suite_.FillComposer(to, subject, "<ul>");
        suite_.platform().dialogs.Message(path);
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    const QuotedMessage reply = QuoteReply(*bytes);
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
    const std::string forwardTo = suite_.platform().dialogs.Input("Enter Forwarding Address", "Forward To:");
    std::string to;
    std::string subject;
    std::string body;
    suite_.ReadComposer(to, subject, body);
    const auto bytes = ReadFileBytes(AppendName(MailFolder(), name));
    if (!bytes) {
        suite_.FillComposer(forwardTo, subject, body + "<ul>");
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    const QuotedMessage forward = QuoteForward(*bytes, body);
    suite_.FillComposer(forwardTo, forward.subject.value_or(subject), forward.body);
    suite_.ShowComposer();
}

void MailReader::DeleteClicked()
{
    DismissMessagePage();
    RemoveMessage(SelectedFile());
}

void MailReader::RemoveMessage(const std::string& fileName)
{
    const std::string path = AppendName(MailFolder(), fileName);
    if (fileName.empty() || !FileExists(path)) {
        suite_.platform().dialogs.Message(kFileNotFound);
        return;
    }
    std::remove(path.c_str());
    const int row = c_.List1->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= c_.List2->size())
        return;
    suite_.platform().settings.DeleteKey(kMailIndexSection, c_.List1->item(row)->text().toUtf8().toStdString());
    c_.List2->erase(c_.List2->begin() + row);
    delete c_.List1->takeItem(row);
}

}  // namespace tess
