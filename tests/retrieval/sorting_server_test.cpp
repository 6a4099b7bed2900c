// The sorting rules inside the real program's Suite, with the real POP3 control against dovecot on
// loopback: the rules are loaded from the settings store at start-up, the check window's timers
// run by the clock, and each action is seen where it lands.
#include "app/app_suite.h"
#include "components/curl_imap_control.h"
#include "components/curl_pop_control.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "platform/textfile.h"
#include "retrieval/mail_check_window.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/test_platform.h"
#include "tests/servers/dovecot_server.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tess {
namespace {

// Fakes for everything but the POP3 control; the mail host is localhost.
class ServerFactory : public FakeComponentFactory {
public:
    std::unique_ptr<PopControl> CreatePop() override
    {
        ++pops;
        return std::make_unique<CurlPopControl>();
    }
    std::unique_ptr<PopControl> CreateImap() override
    {
        ++pops;
        return std::make_unique<CurlImapControl>();
    }
    std::unique_ptr<HostLookup> CreateHostLookup() override
    {
        auto lookup = FakeComponentFactory::CreateHostLookup();
        lookups.back()->addresses["localhost"] = "127.0.0.1";
        return lookup;
    }
    int pops = 0;  // one per check cycle
};

std::string Mail(const std::string& from, const std::string& subject, const std::string& body)
{
    return "From: " + from + "\r\nSubject: " + subject + "\r\n\r\n" + body + "\r\n";
}

class SortingServerTest : public PlatformTest<> {
protected:
    SortingServerTest()
        : PlatformTest<>(AppFolderIn::TempItself)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(server_.Running()) << server_.Log();
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"Smtp", "localhost"},
                 {"User", server_.User()},
                 {"Email", "me@example.org"},
                 {"PopPort", std::to_string(server_.Pop3Port())},
                 {"MailCaFile", server_.CaFile()}})
            settings_->Write("Settings", key, value);
        platform_ = std::make_unique<Platform>(host_.Bind());
        clock_.now.day = 13;
        clock_.now.minute = 20;
    }
    void TearDown() override
    {
        suite_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Rule(int n, const std::string& search, const std::string& action, const std::string& next)
    {
        const std::string section = "Sort" + std::to_string(n);
        settings_->Write(section, "Search", search);
        settings_->Write(section, "Action", action);
        settings_->Write(section, "Next", next);
    }

    // Starts the program (which loads the rules) and checks mail until "You have new mail" or
    // another message box is shown, or every check window has gone.
    void CheckMail()
    {
        suite_ = std::make_unique<AppSuite>(*platform_, factory_);
        suite_->Start(false);
        suite_->MailPassword() = server_.Password();
        const std::size_t before = dialogs_.shown.size();
        suite_->GetmailBtn();
        QElapsedTimer elapsed;
        elapsed.start();
        while (dialogs_.shown.size() == before && elapsed.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (OpenChecks() == 0)
                break;
        }
        ASSERT_LT(elapsed.elapsed(), 60000) << "the check never ended";
    }

    int OpenChecks() const
    {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<MailCheckWindow*>(w); f && !f->Closed())
                ++open;
        return open;
    }

    std::vector<std::string> Files(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(AppendName(appFolder_, folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The stored messages' bytes, without the HTML wrapper's difference: plain mail only here.
    std::vector<std::string> StoredMail() const
    {
        std::vector<std::string> stored;
        for (const std::string& name : Files("mail"))
            stored.push_back(ReadFileBytes(AppendName(AppendName(appFolder_, "mail"), name)).value_or(""));
        std::sort(stored.begin(), stored.end());
        return stored;
    }

    // Three messages, the first deleted on the server by a Delete rule.
    void DeleteRuleCase();

    DovecotServer server_;
    ServerFactory factory_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<AppSuite> suite_;
};

TEST_F(SortingServerTest, DeleteRemovesTheMessageOnTheServerAndTheNextCycleFetchesTheRest)
{
    for (const bool imap : {false, true}) {
        SCOPED_TRACE(imap);
        if (imap) {
            settings_->Write("Settings", "MailProtocol", "IMAP");
            settings_->Write("Settings", "PopPort", std::to_string(server_.ImapPort()));
            std::filesystem::remove_all(AppendName(appFolder_, "mail"));
            settings_->DeleteSection("Mail");
            dialogs_.shown.clear();
            factory_.pops = 0;
        }
        DeleteRuleCase();
    }
}

void SortingServerTest::DeleteRuleCase()
{
    const std::string spam = Mail("Spammer <win@example.net>", "You WIN", "Claim it now.");
    const std::string first = Mail("Ann <ann@example.org>", "Lunch", "At noon.");
    const std::string second = Mail("Bob <bob@example.org>", "Notes", "Attached soon.");
    server_.AddMessage(spam);
    server_.AddMessage(first);
    server_.AddMessage(second);
    Rule(1, "WIN", "Delete", " ");
    CheckMail();

    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"You have new mail"});
    // Had the deletion not reached the server before the first connection ended, message 1 would
    // have come back in every new cycle and the check would never have ended.
    EXPECT_EQ(factory_.pops, 2);
    EXPECT_TRUE(server_.Messages().empty());
    EXPECT_EQ(StoredMail(), (std::vector<std::string>{first + "\r\n", second + "\r\n"}));
}

TEST_F(SortingServerTest, ReplyLeavesAQueueFileWithTheQuotedMessage)
{
    server_.AddMessage(Mail("Ann Lee <ann@example.org>", "Order 1234", "Ship it, please."));
    Rule(2, "Order ####", "Reply", "Your order is on its way.");
    CheckMail();

    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"You have new mail"});
    const std::vector<std::string> queued = Files("queue");
    ASSERT_EQ(queued.size(), 1u);
    const std::string file = ReadFileBytes(AppendName(AppendName(appFolder_, "queue"), queued[0])).value_or("");
    EXPECT_NE(file.find("Ann Lee <ann@example.org>"), std::string::npos) << file;
    EXPECT_NE(file.find("RE: Order 1234"), std::string::npos) << file;
    EXPECT_NE(file.find("<LI>Ship it, please."), std::string::npos) << file;
    EXPECT_NE(file.find("</ul><P>Your order is on its way."), std::string::npos) << file;
    EXPECT_EQ(Files("mail").size(), 1u);  // the message itself is kept
    EXPECT_TRUE(server_.Messages().empty());
}

TEST_F(SortingServerTest, ProgramAndListActOnOneMessage)
{
    const std::string listFile = appFolder_ + "/customers.txt";
    server_.AddMessage(Mail("Ann Lee <ann@example.org>", "Order 77", "Two boxes."));
    server_.AddMessage(Mail("Bob <bob@example.org>", "Hello", "Nothing to sort."));
    Rule(1, "Order", "Program", "/usr/bin/printf '%s' 'new order'");
    Rule(2, "Order", "List", listFile);
    CheckMail();

    ASSERT_EQ(launcher_.started.size(), 1u);
    EXPECT_EQ(launcher_.started[0].program, "/usr/bin/printf");
    EXPECT_EQ(launcher_.started[0].arguments, (std::vector<std::string>{"%s", "new order"}));
    EXPECT_EQ(ReadFileBytes(listFile), "Ann Lee <ann@example.org>\r\n");  // the From: value as cut
    EXPECT_EQ(Files("mail").size(), 2u);
    EXPECT_TRUE(server_.Messages().empty());
}

}  // namespace
}  // namespace tess
