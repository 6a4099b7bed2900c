// The Write Mail window sending through the real SMTP control to an aiosmtpd sink started on
// loopback by the test itself.
#include "compose/form2.h"
#include "components/curl_smtp_control.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "tests/compose/recording_suite.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/sending/mime_parts.h"
#include "tests/servers/smtp_sink_server.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tess {
namespace {

// Fakes, except for the SMTP control, which is the real one.
class RealSmtpFactory : public FakeComponentFactory {
public:
    std::unique_ptr<SmtpControl> CreateSmtp(SettingsStore& settings, std::function<std::string()> password) override
    {
        return std::make_unique<CurlSmtpControl>(settings, std::move(password));
    }
};

TEST(ComposeSendServerTest, ToAndCcListArriveWithTheAssembledSubjectAndBody)
{
    SmtpSinkServer sink({});
    ASSERT_TRUE(sink.Running()) << sink.Log();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string appFolder = dir.path().toUtf8().toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(appFolder + "/queue")));
    SqliteSettingsStore settings(appFolder + "/settings.sqlite3");
    ASSERT_TRUE(settings.Write("Settings", "SmtpPort", std::to_string(sink.Port())));
    FakeCredentialStore credentials;
    FakeLauncher launcher;
    FakeDialogs dialogs;
    FakeClock clock;
    RealSmtpFactory components;
    Platform platform{settings, credentials, launcher, dialogs, clock, appFolder};
    RecordingSuite suite(platform, components);
    suite.settings.smtp = "localhost";
    suite.settings.email = "ann@example.org";
    suite.settings.signature = "<i>Ann</i>";

    Form2 form(suite);
    form.Load();
    components.lookups.back()->addresses["localhost"] = "127.0.0.1";
    const std::string ccFile = appFolder + "/friends.txt";
    ASSERT_TRUE(WriteFileAtomic(ccFile, "cy@example.org\r\n\"Lee, Di\" <di@example.org>\r\n"));
    form.Text3->setText(QString::fromUtf8(ccFile));
    form.CcOptionClick();
    form.Fill("bob@example.org", "news", "hi\r\nthere");

    QSignalSpy status(form.SMTP2, &SmtpControl::SendStatus);
    form.Send();
    ASSERT_TRUE(status.wait(30000)) << sink.Log();
    EXPECT_EQ(status.takeFirst().at(0).toInt(), 0) << sink.Log();

    const auto messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages.front();
    EXPECT_EQ(m.mailFrom, "ann@example.org");
    EXPECT_EQ(m.recipients, (std::vector<std::string>{"bob@example.org", "cy@example.org", "di@example.org"}));
    EXPECT_EQ(HeaderValue(m.bytes, "To"), "bob@example.org");
    EXPECT_EQ(HeaderValue(m.bytes, "Cc"), "cy@example.org, \"Lee, Di\" <di@example.org>");
    EXPECT_EQ(HeaderValue(m.bytes, "Subject"), "<h3>news</h3>");
    EXPECT_EQ(HeaderValue(m.bytes, "X-Mailer"), "VantiroVision");
    EXPECT_EQ(BodyOf(m.bytes), "\r\n--><p>hi\r\nthere<p><i>Ann</i>\r\n");
    // Sent: the window is ready for the next message.
    EXPECT_TRUE(form.Text2->text().isEmpty());
    EXPECT_TRUE(form.Body().empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace tess
