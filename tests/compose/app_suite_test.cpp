/*
 * Runs the mail composer inside a real AppSuite whose components are fakes, so calls cross the
 * suite, the composer and the main window. The tests follow the composer from not yet created,
 * through filled but hidden, to shown, and read back what lands in the application folder: the
 * preview page and the queued replies. The fixture's clock is set by hand, which makes the names
 * of the queue files predictable.
 */
#include "app/app_suite.h"
#include "compose/write_mail_window.h"
#include "platform/textfile.h"
#include "shell/main_window.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/test_platform.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tess {
namespace {

// The composer inside the real suite, on fake components.
class ComposerInSuiteTest : public PlatformTest<> {
protected:
    // If the host check fails, the test body is skipped but TearDown still runs; resetting the
    // empty pointer there does nothing.
    void SetUp() override
    {
        ASSERT_TRUE(host_.Valid());
        platform_.emplace(host_.Bind());
        suite_ = std::make_unique<AppSuite>(*platform_, components_);
        suite_->Start(false);
    }

    void TearDown() override { suite_.reset(); }

    // The order matters: members are destroyed in reverse, so the suite goes before the platform
    // and the components it was given.
    FakeComponentFactory components_;
    std::optional<Platform> platform_;
    std::unique_ptr<AppSuite> suite_;
};

TEST_F(ComposerInSuiteTest, FillCreatesTheWindowWithoutShowingIt)
{
    // Asking for the composer does not create it; filling it does.
    EXPECT_EQ(suite_->Composer(), nullptr);
    suite_->FillComposer("ann@x.org", "Re: news", "line 1\r\nline 2");
    WriteMailWindow* form = suite_->Composer();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(form->toBox->text(), QStringLiteral("ann@x.org"));
    EXPECT_EQ(form->subjectBox->text(), QStringLiteral("Re: news"));
    EXPECT_EQ(form->Body(), "line 1\r\nline 2");

    // The same window again: its other fields keep what they held.
    form->attachmentBox->setText(QStringLiteral("a.zip"));
    suite_->ShowComposer();
    EXPECT_EQ(suite_->Composer(), form);
    EXPECT_FALSE(form->isHidden());
    EXPECT_EQ(form->attachmentBox->text(), QStringLiteral("a.zip"));
}

TEST_F(ComposerInSuiteTest, ViewShowsThePreviewInTheMainWindowAndReturnMaximizes)
{
    suite_->ShowComposer();
    WriteMailWindow* form = suite_->Composer();
    ASSERT_NE(form, nullptr);
    // An ordinary show does not maximize, so the maximized state checked at the end must come from
    // the return after a view.
    EXPECT_FALSE(form->isMaximized());
    form->SetBody("<b>preview</b>");
    // The address box held the message last opened; it follows the view to the preview.
    ASSERT_NE(suite_->Main(), nullptr);
    suite_->SetAddressBox("tessmail:+1301.htm");
    form->ViewClick();
    EXPECT_EQ(suite_->Main()->FileEntryBox->text().toStdString(), "FILE://" + appFolder_ + "/view.htm");

    EXPECT_TRUE(form->isHidden());
    // The body was set without a line end, and the file gets one CR LF added.
    EXPECT_EQ(ReadFileBytes(appFolder_ + "/view.htm").value_or(""), "<b>preview</b>\r\n");
    // Both checks must stop the test on failure, since views[0] and back() are undefined on empty
    // containers.
    ASSERT_FALSE(components_.views.empty());
    ASSERT_FALSE(components_.views[0]->loads.empty());
    EXPECT_EQ(components_.views[0]->loads.back(), "FILE://" + appFolder_ + "/view.htm");

    // The main window's return button shows the composer again, maximized.
    suite_->ShowComposer();
    EXPECT_FALSE(form->isHidden());
    EXPECT_TRUE(form->isMaximized());
}

TEST_F(ComposerInSuiteTest, ComposeQueueWritesTheReplyAndLeavesTheDraftAlone)
{
    // The digits of the expected file name match this clock's month, day, minute and second
    // without padding: 12, 13, 40, 2 give q1213402.txt. The hour, 8, does not appear.
    clock_.now = LocalTime{2026, 12, 13, 8, 40, 2};
    // No window yet: the reply is queued without making one.
    suite_->ComposeQueue("ann@x.org", "Re: news", "thanks\r\nbye");
    EXPECT_EQ(suite_->Composer(), nullptr);
    EXPECT_EQ(ReadFileBytes(appFolder_ + "/queue/q121340" "2.txt").value_or("<missing>"),
              "FROM: ann@x.org\r\nSUBJECT: Re: news\r\n\r\n\r\n\r\nthanks\r\nbye\r\n");

    // A draft with an attachment and both lists is open while another reply is queued.
    ASSERT_TRUE(WriteFileAtomic(appFolder_ + "/cc.txt", "news@lists.example.org\r\n"));
    suite_->FillComposer("bob@x.org", "Draft", "half written");
    WriteMailWindow* form = suite_->Composer();
    ASSERT_NE(form, nullptr);
    form->ccListFileBox->setText(QString::fromUtf8(appFolder_ + "/cc.txt"));
    // Loads the list: ccAddressList later holds the one address of cc.txt without its CR LF.
    form->CcOptionClick();
    form->bccListFileBox->setText(QStringLiteral("/lists/bcc.txt"));
    form->attachmentBox->setText(QStringLiteral("/home/ann/secret.pdf"));
    // One second on, the next reply gets a name of its own, q1213403.txt.
    clock_.now.second = 3;
    suite_->ComposeQueue("stranger@y.org", "Re: offer", "no thanks");

    // The exact match also proves that nothing of the open draft, neither its lists nor its
    // attachment, slipped into the reply to someone else.
    EXPECT_EQ(ReadFileBytes(appFolder_ + "/queue/q121340" "3.txt").value_or("<missing>"),
              "FROM: stranger@y.org\r\nSUBJECT: Re: offer\r\n\r\n\r\n\r\nno thanks\r\n");
    EXPECT_EQ(form->toBox->text(), QStringLiteral("bob@x.org"));
    EXPECT_EQ(form->subjectBox->text(), QStringLiteral("Draft"));
    EXPECT_EQ(form->Body(), "half written");
    EXPECT_EQ(form->ccListFileBox->text().toStdString(), appFolder_ + "/cc.txt");
    EXPECT_EQ(form->bccListFileBox->text(), QStringLiteral("/lists/bcc.txt"));
    EXPECT_EQ(form->attachmentBox->text(), QStringLiteral("/home/ann/secret.pdf"));
    EXPECT_TRUE(form->cc_option->isChecked());
    EXPECT_EQ(form->ccAddressList, "news@lists.example.org");
    EXPECT_TRUE(form->isHidden());
    // The open window does take note of the queue. The action's visible flag is its own, so it can
    // be true while the window is hidden, and the list counts both files, including the one queued
    // before the window existed.
    EXPECT_TRUE(form->MenuAction(QStringLiteral("&Mail Queued"))->isVisible());
    EXPECT_EQ(form->queueFileList->count(), 2);
}

}  // namespace
}  // namespace tess
