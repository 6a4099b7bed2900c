// The reading view in the real web engine: a multipart message opened from the mail list shows
// its decoded text and picture, an attachment is saved through the save dialog byte for byte, and
// no remote picture is fetched until the user asks for it.
#include "components/webengine_webster.h"
#include "mailstore/mail_reader.h"
#include "mailstore/message_store.h"
#include "mailstore/mime_message.h"
#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

constexpr int kWaitMs = 20000;
// How long the view is watched for a request that must not come.
constexpr int kWatchMs = 1500;

// Keeps the first line of every request sent to it on 127.0.0.1 and answers with no content.
class Listener {
public:
    Listener()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const std::string request = socket->readAll().toStdString();
                    requests_.push_back(request.substr(0, request.find("\r\n")));
                    socket->write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    const std::vector<std::string>& Requests() const { return requests_; }

private:
    QTcpServer server_;
    std::vector<std::string> requests_;
};

const char* const kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";
const char* const kPdfBase64 = "JVBERi0xLjQKJeLjz9MKMSAwIG9iajw8Pj5lbmRvYmoKJSVFT0YK";
const std::string kPdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\n%%EOF\n", 39);

std::string Message(const std::string& listener)
{
    return "From: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <jm@example.org>\r\n"
           "To: ann@example.org\r\n"
           "Date: Mon, 14 Dec 2026 09:30:00 +0100\r\n"
           "Subject: =?ISO-8859-1?Q?Quartalsbericht_f=FCr_Dezember?=\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
           "--outer\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
           "--alt\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nplain figures\r\n"
           "--alt\r\nContent-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
           "--rel\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
           "<html><body><p id=3D\"t\">Die Zahlen f=C3=BCr Dezember</p>"
           "<img id=3D\"chart\" src=3D\"cid:chart@x\" width=3D\"20\" height=3D\"20\">"
           "<img src=3D\"" + listener + "/remote.png\"></body></html>\r\n"
           "--rel\r\nContent-Type: image/png\r\nContent-ID: <chart@x>\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           kPng + "\r\n--rel--\r\n--alt--\r\n"
           "--outer\r\nContent-Type: application/pdf; name=\"bericht.pdf\"\r\n"
           "Content-Disposition: attachment; filename=\"bericht.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           kPdfBase64 + "\r\n--outer--\r\n";
}

class ReadingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_ = std::make_unique<WebEngineWebster>(&host_, QString::fromUtf8(suite_.appFolder + "/web"));
        controls_.List1 = new QListWidget(&host_);
        controls_.List2 = &list2_;
        controls_.Webster1 = view_.get();
        controls_.FileEntryBox = new QLineEdit(&host_);
        for (int i = 0; i < 4; ++i) {
            controls_.icons[i] = new QPushButton(&host_);
            controls_.captions[i] = new QLineEdit(&host_);
        }
        view_->Widget()->resize(800, 600);
        host_.resize(800, 600);
        host_.show();
        reader_ = std::make_unique<MailReader>(suite_, controls_);
    }

    void TearDown() override
    {
        reader_.reset();
        view_.reset();
    }

    // Fills the list as the main window does: decoded rows, the raw key beside each.
    void Refresh()
    {
        controls_.List1->clear();
        list2_.clear();
        for (const auto& [key, value] : suite_.settings->ReadSection("Mail")) {
            auto* item = new QListWidgetItem(
                QString::fromUtf8(MailListRowOf(AppendName(suite_.mailFolder, value), key)));
            item->setData(Qt::UserRole, QByteArray::fromStdString(key));
            controls_.List1->addItem(item);
            list2_.push_back(value);
        }
    }

    QWebEnginePage* Page() { return static_cast<QWebEngineView*>(view_->Widget())->page(); }

    // A value of the page, read in a script world of our own (the page's scripts are off).
    QVariant Evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        Page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        return result;
    }

    // Clicks the link whose text is text, with the mouse, as the user would.
    void ClickLink(const QString& text)
    {
        const QVariantList box =
            Evaluate(QStringLiteral("(function(){for (const a of document.querySelectorAll('a'))"
                                    "if (a.textContent === '%1') { a.scrollIntoView(); const r = a.getBoundingClientRect();"
                                    "return [r.left + r.width / 2, r.top + r.height / 2]; } return [];})()")
                         .arg(text))
                .toList();
        ASSERT_EQ(box.size(), 2) << text.toStdString();
        const QPoint at(static_cast<int>(box[0].toDouble()), static_cast<int>(box[1].toDouble()));
        QWidget* target = view_->Widget()->focusProxy() ? view_->Widget()->focusProxy() : view_->Widget();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    }

    // TESS_SHOT_DIR, when set, names a folder that collects the pictures of the gui tests.
    static void Shoot(QWidget* widget, const char* name)
    {
        const char* folder = std::getenv("TESS_SHOT_DIR");
        if (folder != nullptr && *folder != '\0')
            widget->grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name));
    }

    MailSuite suite_;
    QWidget host_;
    Listener listener_;
    std::unique_ptr<WebEngineWebster> view_;
    std::vector<std::string> list2_;
    MailViewControls controls_;
    std::unique_ptr<MailReader> reader_;
};

TEST_F(ReadingViewTest, MultipartMessageFromTheListShowsAttachmentsAndWaitsForRemotePictures)
{
    const std::string name = StoreMessage(*suite_.settings, suite_.mailFolder, Message(listener_.Base()), suite_.clock.now);
    ASSERT_FALSE(name.empty());
    const std::string stored = ReadFileBytes(AppendName(suite_.mailFolder, name)).value_or("");
    Refresh();
    ASSERT_EQ(controls_.List1->count(), 1);
    EXPECT_EQ(controls_.List1->item(0)->text().toStdString(),
              "J\xC3\xB6rg M\xC3\xBCller....Quartalsbericht f\xC3\xBCr Dezember");

    QSignalSpy loaded(view_.get(), &Webster::PageLoaded);
    reader_->RowDoubleClicked(controls_.List1->item(0));
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_EQ(view_->PageAddress(), ReadingAddress(name));
    EXPECT_EQ(Evaluate(QStringLiteral("document.getElementById('t').textContent")).toString().toStdString(),
              "Die Zahlen f\xC3\xBCr Dezember");
    EXPECT_EQ(Evaluate(QStringLiteral("document.body.innerText.indexOf('plain figures')")).toInt(), -1);
    // The cid: picture came from the message itself.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(QStringLiteral("document.getElementById('chart').naturalWidth")).toInt() == 1; },
        kWaitMs));
    Shoot(view_->Widget(), "reading-view.png");
    const std::string text = Evaluate(QStringLiteral("document.body.innerText")).toString().toStdString();
    EXPECT_NE(text.find("bericht.pdf (application/pdf, 39 bytes)"), std::string::npos) << text;
    EXPECT_EQ(text.find("=?"), std::string::npos);
    QTest::qWait(kWatchMs);
    EXPECT_EQ(listener_.Requests(), std::vector<std::string>{}) << "nothing leaves before the user asks";

    // Save: through the save dialog, byte for byte; the view stays on the message.
    const std::string saved = AppendName(suite_.appFolder, "saved.pdf");
    suite_.dialogs.answers.push_back(saved);
    ClickLink(QStringLiteral("Save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FileExists(saved); }, kWaitMs));
    EXPECT_EQ(ReadFileBytes(saved), kPdf);
    ASSERT_FALSE(suite_.dialogs.shown.empty());
    EXPECT_EQ(suite_.dialogs.shown.back().kind, "save");
    EXPECT_EQ(view_->PageAddress(), ReadingAddress(name));

    // An attachment is never saved into the mail folder.
    suite_.dialogs.answers.push_back(AppendName(suite_.mailFolder, name));
    ClickLink(QStringLiteral("Save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return suite_.dialogs.Messages().size() == 1; }, kWaitMs));
    EXPECT_EQ(ReadFileBytes(AppendName(suite_.mailFolder, name)), stored);

    // Remote pictures: fetched once the user asks.
    ClickLink(QStringLiteral("Show remote pictures"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener_.Requests().empty(); }, kWaitMs));
    EXPECT_EQ(listener_.Requests().front().rfind("GET /remote.png ", 0), 0u) << listener_.Requests().front();

    // The raw message: the stored file as it is.
    ClickLink(QStringLiteral("Show raw message"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Evaluate(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("--outer"));
        },
        kWaitMs));
    EXPECT_EQ(ReadFileBytes(AppendName(suite_.mailFolder, name)), stored) << "the stored file never changes";

    if (std::getenv("TESS_SHOT_DIR") != nullptr) {
        // The mail list of a few everyday senders, decoded.
        const char* const more[] = {
            "From: =?ISO-8859-1?Q?Fran=E7oise_Dupr=E9?= <fd@example.fr>\r\nSubject: =?UTF-8?Q?R=C3=A9union_?="
            "=?UTF-8?Q?de_lundi?=\r\n\r\nx\r\n",
            "From: =?UTF-8?B?zp3Or866zr/PgiDOoM6xz4DOsc60z4zPgM6/z4XOu86/z4I=?= <np@example.gr>\r\n"
            "Subject: =?UTF-8?B?zqDPgc+MzrPPgc6xzrzOvM6xIM+Dz4XOvc61zrTPgc6vzr/PhQ==?=\r\n\r\nx\r\n",
            "From: Ann Lee <ann@example.org>\r\nSubject: Lunch on Friday\r\n\r\nx\r\n",
        };
        for (const char* message : more) {
            suite_.clock.now.second++;
            StoreMessage(*suite_.settings, suite_.mailFolder, message, suite_.clock.now);
        }
        Refresh();
        view_->Widget()->hide();
        controls_.List1->setGeometry(0, 0, 480, 160);
        controls_.List1->show();
        Shoot(controls_.List1, "mail-list-decoded.png");
    }
}

}  // namespace
}  // namespace tess
