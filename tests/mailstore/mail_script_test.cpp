// A stored message shown in the real browser view: its scripts do not run, while an ordinary page
// opened after it in the same view runs its own.
#include "components/webengine_webster.h"
#include "mailstore/mail_reader.h"
#include "mailstore/message_store.h"
#include "tests/mailstore/mail_suite.h"

#include "platform/paths.h"
#include "platform/textfile.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tess {
namespace {

constexpr int kWaitMs = 20000;

TEST(MailScript, StoredMessageRunsNoScript)
{
    MailSuite suite;
    QWidget host;
    WebEngineWebster view(&host, QString::fromUtf8(suite.appFolder + "/web"));
    MailViewControls controls;
    controls = suite.MailView(&host, &view);
    view.Widget()->resize(640, 480);
    host.resize(640, 480);
    host.show();
    MailReader reader(suite, controls);

    const std::string script = "<script>document.title = 'Scripted';</script>";
    const std::string name = StoreMessage(*suite.settings, suite.mailFolder,
                                          "From: a\r\nSubject: <b>hi</b>\r\n\r\n-->\r\n<p>Body</p>" + script + "\r\n",
                                          suite.clock.now);
    ASSERT_FALSE(name.empty());
    QSignalSpy loaded(&view, &Webster::PageLoaded);
    reader.OpenMessage(name);
    ASSERT_TRUE(loaded.wait(kWaitMs));
    QTest::qWait(1000);  // watch a while for a script that must not run
    EXPECT_EQ(view.PageTitle(""), "<b>hi</b>");  // the reading view's title: the subject as text
    EXPECT_NE(view.DocumentText("", 0, 100000).find("Body"), std::string::npos);

    // An ordinary page afterwards gets the web's usual settings back.
    const std::string page = AppendName(suite.appFolder, "page.htm");
    ASSERT_TRUE(WriteFileAtomic(page, "<html><head><title>Quiet</title></head><body>" + script + "</body></html>"));
    view.SetPageAddress(FileAddress(page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.PageTitle("") == "Scripted"; }, kWaitMs));

    // And the message again: still quiet.
    loaded.clear();
    reader.OpenMessage(name);
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_EQ(view.PageTitle(""), "<b>hi</b>");
}

TEST(MailScript, WriteMailPreviewRunsNoScript)
{
    MailSuite suite;
    QWidget host;
    WebEngineWebster view(&host, QString::fromUtf8(suite.appFolder + "/web"));
    MailViewControls controls;
    controls = suite.MailView(&host, &view);
    host.resize(640, 480);
    host.show();
    MailReader reader(suite, controls);

    // The preview of a reply that quotes a stranger's message with a script in it.
    const std::string preview = AppendName(suite.appFolder, "view.htm");
    ASSERT_TRUE(WriteFileAtomic(preview, "<html><head><title>Quiet</title></head><body>&gt; quoted"
                                         "<script>document.title = 'Scripted';</script></body></html>\r\n"));
    QSignalSpy loaded(&view, &Webster::PageLoaded);
    view.SetPageAddress(FileAddress(preview));
    ASSERT_TRUE(loaded.wait(kWaitMs));
    QTest::qWait(1000);  // watch a while for a script that must not run
    EXPECT_EQ(view.PageTitle(""), "Quiet");
}

}  // namespace
}  // namespace tess
