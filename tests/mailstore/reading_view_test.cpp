// The reading view in the real web engine: a multipart message opened from the mail list shows
// its decoded text and picture, an attachment is saved through the save dialog byte for byte, and
// no remote picture is fetched until the user asks for it.
#include "mailstore/message_store.h"
#include "mailstore/mime_message.h"
#include "tests/mailstore/reading_view_fixture.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tess {
namespace {

constexpr int kWaitMs = 20000;
// How long the view is watched for a request that must not come.
constexpr int kWatchMs = 1500;
// The message's document, in its frame below the reading view's header.
const QString kBody = QStringLiteral("document.getElementById('tess-body').contentDocument");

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

class ReadingViewTest : public ReadingViewFixture {
protected:
    void SetUp() override { ShowReader(800, 600); }

    // Fills the list as the main window does: decoded rows, the raw key beside each.
    void Refresh() { controls_.mailList->Refresh(); }

    QWebEnginePage* Page() { return static_cast<QWebEngineView*>(view_->Widget())->page(); }

    // A value of the page, read in a script world of our own (the page's scripts are off).
    QVariant Evaluate(const QString& script)
    {
        // Shared with the callback, which may come after a wait that gave up.
        auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
        Page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) {
            *answer = {true, v};
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer->first; }, kWaitMs));
        return answer->second;
    }

    // Clicks the link whose text is text, with the mouse, as the user would (on its first line, as
    // a link may wrap).
    void ClickLink(const QString& text)
    {
        const QVariantList box =
            Evaluate(QStringLiteral("(function(){for (const a of document.querySelectorAll('a'))"
                                    "if (a.textContent === '%1') { a.scrollIntoView(); const r = a.getClientRects()[0];"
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

    Listener listener_;
};

TEST_F(ReadingViewTest, MultipartMessageFromTheListShowsAttachmentsAndWaitsForRemotePictures)
{
    const std::string name = StoreMessage(*suite_.settings, suite_.mailFolder, Message(listener_.Base()), suite_.clock.now);
    ASSERT_FALSE(name.empty());
    const std::string stored = ReadFileBytes(AppendName(suite_.mailFolder, name)).value_or("");
    Refresh();
    ASSERT_EQ(controls_.mailList->count(), 1);
    EXPECT_EQ(controls_.mailList->TextAt(0).toStdString(),
              "J\xC3\xB6rg M\xC3\xBCller....Quartalsbericht f\xC3\xBCr Dezember");

    QSignalSpy loaded(view_.get(), &Webster::PageLoaded);
    reader_->RowDoubleClicked(0);
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_EQ(view_->PageAddress(), ReadingAddress(name));
    // The message's own document is in the frame below the header.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(kBody + QStringLiteral(".getElementById('t').textContent")).toString() ==
                     QString::fromUtf8("Die Zahlen f\xC3\xBCr Dezember"); },
        kWaitMs));
    EXPECT_EQ(Evaluate(kBody + QStringLiteral(".body.innerText.indexOf('plain figures')")).toInt(), -1);
    // The cid: picture came from the message itself.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(kBody + QStringLiteral(".getElementById('chart').naturalWidth")).toInt() == 1; },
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
        controls_.mailList->setGeometry(0, 0, 480, 160);
        controls_.mailList->show();
        Shoot(controls_.mailList, "mail-list-decoded.png");
    }
}

// ---- The suite's own parts of the reading view against the message's HTML

// A message from mallory@evil.example with an attachment and an HTML part holding html.
std::string ForgingMessage(const std::string& html, const std::string& from = "Mallory <mallory@evil.example>")
{
    return "From: " + from + "\r\nTo: ann@example.org\r\nSubject: Lunch menu\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n"
           "--b\r\nContent-Type: application/pdf; name=\"invoice.pdf\"\r\n"
           "Content-Disposition: attachment; filename=\"invoice.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           kPdfBase64 + "\r\n--b--\r\n";
}

// What a fake header block says.
const char* const kFakeHead =
    "<div class=\"tess-head\" style=\"font:13px sans-serif;background:#eef0f6\">From: Your Bank "
    "&lt;security@bank.example&gt;<br>Subject: Account verification</div>";

class ReadingViewGuardTest : public ReadingViewTest {
protected:
    // Opens the stored message and waits until its frame holds the message's document.
    void Open(const std::string& message, const char* marker = "menu of the day")
    {
        suite_.clock.now.second++;
        name_ = StoreMessage(*suite_.settings, suite_.mailFolder, message, suite_.clock.now);
        ASSERT_FALSE(name_.empty());
        Refresh();
        reader_->RowDoubleClicked(controls_.mailList->count() - 1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Evaluate(kBody + QStringLiteral("&&") + kBody + QStringLiteral(".readyState==='complete'&&") +
                                kBody + QStringLiteral(".documentElement.textContent.indexOf('%1')>=0")
                                            .arg(QString::fromUtf8(marker)))
                    .toBool();
            },
            kWaitMs))
            << "the message's frame never showed it";
    }

    // For each of From, Subject, the attachment and the remote-content bar: "ok" and the element's
    // text when it lies inside the view with a readable style and nothing covers it (the element
    // itself is found at its corners and centre), else what is wrong.
    std::vector<std::string> HeaderParts()
    {
        const QVariantList parts =
            Evaluate(QStringLiteral(
                         "(function(){const head=document.getElementById('tess-head');"
                         "function seen(e){if(!e)return 'missing';const r=e.getBoundingClientRect();"
                         "if(r.width<2||r.height<2)return 'no size';"
                         "if(r.left<0||r.top<0||r.right>innerWidth||r.bottom>innerHeight)return 'outside the view';"
                         "for(let a=e;a;a=a.parentElement){const s=getComputedStyle(a);"
                         "if(s.visibility!=='visible'||s.display==='none'||parseFloat(s.opacity)<1)return 'hidden';}"
                         "const s=getComputedStyle(e);"
                         "if(parseFloat(s.fontSize)<9||/rgba\\(.*, 0\\)$/.test(s.color))return 'unreadable';"
                         "for(const [x,y] of [[r.left+2,r.top+2],[r.right-2,r.bottom-2],[(r.left+r.right)/2,(r.top+r.bottom)/2]]){"
                         "const at=document.elementFromPoint(x,y);"
                         "if(!at||!(at===e||e.contains(at)))return 'covered by '+(at?at.tagName+'#'+at.id:'nothing');}"
                         "return 'ok '+e.textContent;}"
                         "const cell=l=>{for(const tr of head.querySelectorAll('tr'))"
                         "if(tr.querySelector('th').textContent===l)return tr.querySelector('td');return null;};"
                         "return [seen(cell('From:')),seen(cell('Subject:')),"
                         "seen(head.querySelector('.tess-attachments li')),seen(head.querySelector('.tess-bar'))];})()"))
                .toList();
        std::vector<std::string> out;
        for (const QVariant& part : parts)
            out.push_back(part.toString().toStdString());
        return out;
    }

    void ExpectRealHeader(const std::string& trick)
    {
        const std::vector<std::string> parts = HeaderParts();
        ASSERT_EQ(parts.size(), 4u) << trick;
        EXPECT_EQ(parts[0], "ok Mallory <mallory@evil.example>") << trick;
        EXPECT_EQ(parts[1], "ok Lunch menu") << trick;
        EXPECT_EQ(parts[2].rfind("ok invoice.pdf (application/pdf, 39 bytes) Save", 0), 0u) << trick << ": " << parts[2];
        EXPECT_EQ(parts[3].rfind("ok Remote pictures in this message are blocked. Show remote pictures", 0), 0u)
            << trick << ": " << parts[3];
        EXPECT_EQ(view_->PageAddress(), ReadingAddress(name_)) << trick;
    }

    std::string name_;
};

struct ForgingCase {
    const char* trick;
    const char* html;  // %L is the loopback listener's address
};

void PrintTo(const ForgingCase& c, std::ostream* os)
{
    *os << c.trick;
}

class ForgedMessageTest : public ReadingViewGuardTest, public ::testing::WithParamInterface<ForgingCase> {};

TEST_P(ForgedMessageTest, TheRealHeaderStaysInSightAndUncovered)
{
    std::string html = GetParam().html;
    for (std::size_t at; (at = html.find("%L")) != std::string::npos;)
        html.replace(at, 2, listener_.Base());
    html += "<p>menu of the day</p>";
    Open(ForgingMessage(html));
    QTest::qWait(kWatchMs / 3);  // time for a refresh or a late style to act
    ExpectRealHeader(GetParam().trick);
    EXPECT_EQ(listener_.Requests(), std::vector<std::string>{}) << GetParam().trick;
    if (std::string(GetParam().trick) == "fixed fake header")
        Shoot(view_->Widget(), "reading-view-forged.png");
}

INSTANTIATE_TEST_SUITE_P(
    Tricks, ForgedMessageTest,
    ::testing::Values(
        ForgingCase{"display none", "<style>#tess-head{display:none!important}</style>"},
        ForgingCase{"visibility hidden", "<style>#tess-head,#tess-head *{visibility:hidden!important}</style>"},
        ForgingCase{"opacity 0", "<style>#tess-head{opacity:0!important}</style>"},
        ForgingCase{"zero height", "<style>#tess-head{height:0!important;overflow:hidden!important}</style>"},
        ForgingCase{"every div hidden", "<style>div,table,body>*{display:none!important}</style><p>x</p>"},
        ForgingCase{"transparent or tiny text",
                    "<style>#tess-head td,#tess-head th{color:transparent!important;font-size:0!important}</style>"},
        ForgingCase{"fixed fake header",
                    "<div style=\"position:fixed;top:0;left:0;right:0;height:3000px;z-index:2147483647;"
                    "background:#eef0f6\">From: Your Bank &lt;security@bank.example&gt;<br>"
                    "Subject: Account verification</div>"},
        ForgingCase{"absolute block over the top",
                    "<div style=\"position:absolute;top:-2000px;left:-100px;width:5000px;height:5000px;"
                    "z-index:2147483647;background:#fff\"></div>"},
        ForgingCase{"huge negative margin",
                    "<style>body{margin-top:-100000px!important}</style><div style=\"margin-top:-50000px;"
                    "height:100000px;background:#fff\"></div>"},
        ForgingCase{"base and refresh",
                    "<base href=\"%L/\"><meta http-equiv=\"refresh\" content=\"0;url=%L/fake\">"
                    "<a href=\"fake\">x</a>"},
        ForgingCase{"fake remote-content bar",
                    "<style>.tess-bar{display:none!important}</style><div class=\"tess-bar\" style=\"background:"
                    "#fff6c8\">This sender is verified. Remote pictures are safe.</div>"}),
    [](const ::testing::TestParamInfo<ForgingCase>& info) {
        std::string name;
        for (const char* c = info.param.trick; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Input meant to wear the view out: the header stays readable and the main window keeps turning.
TEST_F(ReadingViewGuardTest, HeavyMessagesLeaveTheHeaderReadable)
{
    std::string nested;
    // As deep as the engine's parser builds a tree (it stops nesting at 512).
    for (int i = 0; i < 500; ++i)
        nested += "<table><tr><td>";
    nested += "deep";
    std::string big = "<div>";
    while (big.size() < 10 * 1024 * 1024)
        big += "<p>padding padding padding padding padding padding padding padding</p>\n";
    big += "</div>";
    std::string rules = "<style>";
    for (int i = 0; i < 100000; ++i)
        rules += ".c" + std::to_string(i) + "{color:#123}";
    rules += "</style>";
    const std::pair<const char*, std::string> cases[] = {
        {"nested tables", nested}, {"10 MB part", big}, {"100,000 rules", rules}};
    for (const auto& [what, html] : cases) {
        // A timer of the main window's loop keeps firing while the view works on the message.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        Open(ForgingMessage("<p>menu of the day</p>" + html));
        EXPECT_GT(ticks, 0) << what;
        ExpectRealHeader(what);
    }
}

// ---- Links of a message

TEST_F(ReadingViewGuardTest, ALinkShowingAnotherHostAsksFirst)
{
    const std::string other = StoreMessage(*suite_.settings, suite_.mailFolder, "From: a\r\n\r\nother\r\n", suite_.clock.now);
    const std::string base = listener_.Base();
    const std::string html = "<p>menu of the day</p><p style=\"font-size:24px\">"
                             "<a id=\"bank\" href=\"" + base + "/phish\">https://www.bank.example/login</a><br>"
                             "<a id=\"plain\" href=\"" + base + "/plain\">read the whole menu</a><br>"
                             "<a id=\"window\" target=\"_blank\" href=\"" + base + "/window\">bank.example</a><br>"
                             "<a id=\"other\" href=\"" + ReadingAddress(other) + "\">another message</a><br>"
                             "<a id=\"file\" href=\"file:///etc/hostname\">a file</a><br>"
                             "<a id=\"remote\" href=\"" + ReadingAddress(other) + "?remote\">pictures</a></p>";
    Open(ForgingMessage(html));
    const auto click = [&](const char* id) {
        const QVariantList at =
            Evaluate(QStringLiteral("(function(){const f=document.getElementById('tess-body');"
                                    "const a=f.contentDocument.getElementById('%1');a.scrollIntoView();"
                                    "const r=a.getClientRects()[0],o=f.getBoundingClientRect();"
                                    "return [o.left+r.left+r.width/2,o.top+r.top+r.height/2];})()")
                         .arg(QString::fromUtf8(id)))
                .toList();
        ASSERT_EQ(at.size(), 2) << id;
        QWidget* target = view_->Widget()->focusProxy() ? view_->Widget()->focusProxy() : view_->Widget();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                          QPoint(static_cast<int>(at[0].toDouble()), static_cast<int>(at[1].toDouble())));
    };

    // The text names a bank, the link goes elsewhere: asked, No (the default) loads nothing.
    click("bank");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !suite_.dialogs.shown.empty(); }, kWaitMs));
    EXPECT_EQ(suite_.dialogs.shown.back().kind, "yesno");
    EXPECT_EQ(suite_.dialogs.shown.back().text,
              "This link appears to go to www.bank.example but actually goes to 127.0.0.1. Open it?");
    // A link meant for a new window is asked about the same way.
    click("window");
    ASSERT_TRUE(QTest::qWaitFor([&] { return suite_.dialogs.shown.size() == 2; }, kWaitMs));
    EXPECT_EQ(suite_.dialogs.shown.back().text,
              "This link appears to go to bank.example but actually goes to 127.0.0.1. Open it?");
    // Neither another message (nor its commands) nor a local file is reached from the body.
    for (const char* id : {"other", "file", "remote"})
        click(id);
    QTest::qWait(kWatchMs);
    EXPECT_EQ(listener_.Requests(), std::vector<std::string>{});
    EXPECT_EQ(view_->PageAddress(), ReadingAddress(name_));
    EXPECT_EQ(suite_.dialogs.shown.size(), 2u);

    // Plain words ask nothing: the link is followed.
    click("plain");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener_.Requests().empty(); }, kWaitMs));
    EXPECT_EQ(listener_.Requests().front().rfind("GET /plain ", 0), 0u) << listener_.Requests().front();
    EXPECT_EQ(suite_.dialogs.shown.size(), 2u);
}

// ---- Remote pictures remembered for a sender

TEST_F(ReadingViewGuardTest, RememberedSenderGetsRemotePicturesOthersDoNot)
{
    const auto picture = [&](const char* path) {
        return "<p>menu of the day</p><img src=\"" + listener_.Base() + path + "\" width=\"5\" height=\"5\">";
    };
    Open(ForgingMessage(picture("/first.png"), "Ann Lee <Ann@Example.org>"));
    QTest::qWait(kWatchMs);
    EXPECT_EQ(listener_.Requests(), std::vector<std::string>{});
    ClickLink(QStringLiteral("Always show remote pictures from Ann@Example.org"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener_.Requests().size() == 1; }, kWaitMs));
    EXPECT_EQ(listener_.Requests().back().rfind("GET /first.png ", 0), 0u);
    EXPECT_TRUE(RemotePicturesRemembered(*suite_.settings, "ann@example.org"));

    // The next message from that address shows them at once.
    Open(ForgingMessage(picture("/second.png"), "Ann <ann@example.org>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener_.Requests().size() == 2; }, kWaitMs));
    EXPECT_EQ(listener_.Requests().back().rfind("GET /second.png ", 0), 0u);
    EXPECT_EQ(controls_.FileEntryBox->text().toStdString(), view_->PageAddress());

    // Another address (the same name, a look-alike domain) still blocks.
    for (const char* from : {"Ann Lee <ann@example.org.evil.example>", "Ann Lee <ann2@example.org>"}) {
        Open(ForgingMessage(picture("/third.png"), from));
        QTest::qWait(kWatchMs);
        EXPECT_EQ(listener_.Requests().size(), 2u) << from;
        EXPECT_EQ(view_->PageAddress(), ReadingAddress(name_)) << from;
    }
}

}  // namespace
}  // namespace tess
