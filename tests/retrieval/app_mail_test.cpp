// The mail windows inside the real program's Suite, on fake components: the mail check window's
// life through Getmail_btn and the envelopes icon, and the mail view's commands on the main window.
#include "app/app_suite.h"
#include "mailstore/mail_list.h"
#include "mailstore/mail_reader.h"
#include "mailstore/message_store.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "retrieval/mail_check_window.h"
#include "shell/main_window.h"
#include "shell/preferences_window.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/test_platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QEventLoop>
#include <QRadioButton>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace tess {
namespace {

class AppMailTest : public PlatformTest<> {
protected:
    AppMailTest()
        : PlatformTest<>(AppFolderIn::TempItself)
    {
    }

    void SetUp() override
    {
        platform_ = std::make_unique<Platform>(host_.Bind());
        suite_ = std::make_unique<AppSuite>(*platform_, components_);
        suite_->Start(false);
    }
    void TearDown() override
    {
        suite_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The mail check windows that exist and are not closed.
    std::vector<MailCheckWindow*> OpenChecks() const
    {
        std::vector<MailCheckWindow*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<MailCheckWindow*>(w); f && !f->Closed())
                open.push_back(f);
        return open;
    }

    FakeComponentFactory components_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<AppSuite> suite_;
};

TEST_F(AppMailTest, GetmailReplacesTheCycleAndTheWindowGoesAtItsEnd)
{
    suite_->GetmailBtn();
    ASSERT_EQ(OpenChecks().size(), 1u);
    QPointer<MailCheckWindow> first = OpenChecks()[0];
    EXPECT_TRUE(first->isVisible());

    // The envelopes icon shows the window that is loaded rather than starting again.
    suite_->ShowMailCheck();
    ASSERT_EQ(OpenChecks().size(), 1u);
    EXPECT_EQ(OpenChecks()[0], first.data());

    // Getmail_btn closes it and opens a fresh one.
    suite_->GetmailBtn();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(OpenChecks().size(), 1u);
    QPointer<MailCheckWindow> second = OpenChecks()[0];
    EXPECT_TRUE(second->logonTimer->isActive());

    // "&Close" ends it; the window and its control go.
    second->CloseClicked();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(OpenChecks().empty());
}

// A server that closes before it answers: the same window tries once more, then tells; no fresh
// cycle opens by itself (which used to repeat every few seconds for as long as the program ran).
TEST_F(AppMailTest, NotConnectedTriesOnceMoreThenTells)
{
    settings_->Write("Settings", "Smtp", "mail.example.org");
    suite_->MailPassword() = "secret";
    suite_->GetmailBtn();
    QPointer<MailCheckWindow> first = OpenChecks().at(0);
    // The preferences window's boxes are empty here: the cycle stops on its first refusal.
    first->LogonTick();
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    first->popControl->AccountUser = "ann";
    static_cast<FakePopControl*>(first->popControl)->FinishLogon(57);
    EXPECT_TRUE(first->logonTimer->isActive());  // the one retry, a second later
    first->logonTimer->stop();  // (its log-on is answered alike)
    first->popControl->AccountUser = "ann";
    static_cast<FakePopControl*>(first->popControl)->FinishLogon(57);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(dialogs_.Messages().size(), 2u);
    EXPECT_NE(dialogs_.Messages().back().find("ERROR (Logon):  57"), std::string::npos);
    EXPECT_FALSE(first->logonTimer->isActive());
    ASSERT_EQ(OpenChecks().size(), 1u);
    EXPECT_FALSE(suite_->MailCheckBusy());
}

// While a check stores messages the list is rebuilt at most once a quarter second: the first
// refresh shows at once, the next ones come together, and the check's end shows every message.
// Outside a check nothing is held back.
TEST_F(AppMailTest, MailListRebuildsAreSpacedDuringACheck)
{
    settings_->Write("Settings", "Smtp", "mail.example.org");
    PreferencesWindow& prefs = *suite_->Preferences();
    prefs.smtp_txt->setText(QStringLiteral("mail.example.org"));
    prefs.user_txt->setText(QStringLiteral("ann"));
    suite_->MailPassword() = "secret";
    MainWindow& main = *suite_->Main();
    const std::string mailFolder = AppendName(appFolder_, "mail");
    int stored = 0;
    const auto storeAndRefresh = [&] {
        clock_.now.second = ++stored;
        StoreMessage(*settings_, mailFolder, "From: a\r\nSubject: " + std::to_string(stored) + "\r\n\r\nx\r\n",
                     clock_.now);
        suite_->RefreshMailList();
    };
    // The list has been read (the mail view shown once), so that each refresh shows on its own.
    ASSERT_EQ(main.mailList->count(), 0);

    suite_->GetmailBtn();
    QPointer<MailCheckWindow> check = OpenChecks().at(0);
    components_.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
    check->LogonTick();
    ASSERT_TRUE(suite_->MailCheckBusy());
    storeAndRefresh();
    storeAndRefresh();
    storeAndRefresh();
    EXPECT_EQ(main.mailList->count(), 1);
    QElapsedTimer waited;
    waited.start();
    while (main.mailList->count() < 3 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(main.mailList->count(), 3);
    storeAndRefresh();
    EXPECT_EQ(main.mailList->count(), 3);

    check->CloseClicked();
    EXPECT_EQ(main.mailList->count(), 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    storeAndRefresh();
    storeAndRefresh();
    EXPECT_EQ(main.mailList->count(), 6);
}

TEST_F(AppMailTest, MailViewCommandsOnTheMainWindow)
{
    MainWindow& main = *suite_->Main();
    const std::string mailFolder = AppendName(appFolder_, "mail");
    clock_.now.day = 2;
    const std::string first = StoreMessage(*settings_, mailFolder, "From: a\r\nSubject: one\r\n\r\nx\r\n", clock_.now);
    clock_.now.second = 1;
    const std::string second = StoreMessage(*settings_, mailFolder, "From: b\r\nSubject: two\r\n\r\ny\r\n", clock_.now);
    suite_->RefreshMailList();
    ASSERT_EQ(main.mailList->count(), 2);

    Q_EMIT main.mailList->RowActivated(1);
    EXPECT_EQ(components_.views.at(0)->loads.back(), ReadingAddress(second));
    EXPECT_EQ(main.FileEntryBox->text().toUtf8().toStdString(), ReadingAddress(second));
    EXPECT_FALSE(main.MailViewShown());

    main.mailList->setCurrentRow(0);
    suite_->DelBtn();
    EXPECT_FALSE(FileExists(AppendName(mailFolder, first)));
    ASSERT_EQ(main.mailList->count(), 1);
    EXPECT_EQ(main.mailList->AllFiles(), std::vector<std::string>{second});

    // The Delete picture of the mail view does the same.
    main.mailList->setCurrentRow(0);
    ASSERT_TRUE(QMetaObject::invokeMethod(main.MailViewIcon(3), "clicked"));
    EXPECT_FALSE(FileExists(AppendName(mailFolder, second)));
    EXPECT_EQ(main.mailList->count(), 0);
    EXPECT_TRUE(settings_->ReadSection("Mail").empty());
}

// The preferences window's check timer (interval 1) under a check that waits for the server or
// for the user: it starts no second cycle, and "You have new mail" shows the mail list once.
TEST_F(AppMailTest, CheckTimerLeavesABusyCheckAlone)
{
    settings_->Write("Settings", "Smtp", "mail.example.org");
    PreferencesWindow& prefs = *suite_->Preferences();
    prefs.smtp_txt->setText(QStringLiteral("mail.example.org"));
    prefs.user_txt->setText(QStringLiteral("ann"));
    prefs.autoCheckToggle->setChecked(true);  // "Check Email Every:"
    prefs.everyMinuteOption->setChecked(true);
    suite_->MailPassword() = "secret";
    MainWindow& main = *suite_->Main();
    ASSERT_FALSE(main.MailViewShown());

    suite_->GetmailBtn();
    QPointer<MailCheckWindow> check = OpenChecks().at(0);
    components_.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
    auto& pop = *static_cast<FakePopControl*>(check->popControl);
    check->LogonTick();
    ASSERT_EQ(pop.calls.back(), "Logon ann secret 192.0.2.10");
    // Waiting for the log-on.
    prefs.AutoCheckTick();
    EXPECT_EQ(OpenChecks(), std::vector<MailCheckWindow*>{check.data()});

    pop.FinishLogon(0);
    const std::string text = "From: a\r\nSubject: one\r\n\r\nx\r\n";
    pop.Deliver(text, 0, static_cast<long>(text.size()));
    pop.FinishDelete(0);
    int boxes = 0;
    dialogs_.whileOpen = [&] {
        ++boxes;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        // Under "You have new mail".
        prefs.AutoCheckTick();
        EXPECT_EQ(OpenChecks(), std::vector<MailCheckWindow*>{check.data()});
    };
    pop.Deliver("", 227, 0);
    dialogs_.whileOpen = nullptr;
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(main.MailViewShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(check.isNull());

    // The next cycle announces its mail with the list already shown: the list stays.
    suite_->GetmailBtn();
    QPointer<MailCheckWindow> next = OpenChecks().at(0);
    components_.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
    auto& pop2 = *static_cast<FakePopControl*>(next->popControl);
    next->LogonTick();
    pop2.FinishLogon(0);
    pop2.Deliver(text, 0, static_cast<long>(text.size()));
    pop2.FinishDelete(0);
    pop2.Deliver("", 227, 0);
    EXPECT_TRUE(main.MailViewShown());

    // A check stopped idle on a refusal is replaced by the timer's next check.
    suite_->GetmailBtn();
    QPointer<MailCheckWindow> refused = OpenChecks().at(0);
    components_.lookups.back()->addresses = {{"mail.example.org", "192.0.2.10"}};
    refused->LogonTick();
    static_cast<FakePopControl*>(refused->popControl)->FinishLogon(1013);
    EXPECT_FALSE(refused->Busy());
    prefs.AutoCheckTick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(refused.isNull());
    EXPECT_EQ(OpenChecks().size(), 1u);
}

}  // namespace
}  // namespace tess
