// The main window's mail view as the README shows it: the list in the browser view's place with a
// date beside each row, and a search narrowing it. With TESS_SHOT_DIR set, the pictures are saved
// there as mail-view.png and mail-search.png.
#include "mailstore/mail_list.h"
#include "mailstore/mail_search_bar.h"
#include "mailstore/message_store.h"
#include "mailstore/search_index.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "tests/shell/shell_harness.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <string>

namespace tess {
namespace {

class MailViewShot : public ShellTest {
protected:
    void Save(MainWindow& form, const char* name)
    {
        const QImage shot = form.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* keep = std::getenv("TESS_SHOT_DIR"); keep && *keep) {
            EXPECT_TRUE(shot.save(QString::fromUtf8(keep) + QStringLiteral("/") + QString::fromUtf8(name)));
        }
    }
};

TEST_F(MailViewShot, ListWithDatesAndASearch)
{
    const std::string mail = AppendName(appFolder_, "mail");
    ASSERT_TRUE(MakeFolder(mail));
    const char* const people[] = {"Ann Lee", "Bruno Diaz", "Chen Wei", "Dora Marsh", "Emil Stahl", "Fatou Sow"};
    const char* const subjects[] = {"Garden plan for spring", "Invoice 2291", "Concert on Friday",
                                    "Holiday photos", "Minutes of the board", "Re: Garden tools"};
    LocalTime now;
    now.day = 14;
    for (int n = 0; n < 36; ++n) {
        now.minute = n;
        const std::string text = std::string("From: ") + people[n % 6] + " <p" + std::to_string(n % 6) +
                                 "@example.org>\r\nSubject: " + subjects[(n * 5) % 6] + "\r\nDate: " +
                                 std::to_string(1 + n % 28) + " Nov 2026 " + std::to_string(8 + n % 10) +
                                 ":15:00 +0000\r\n\r\nSome words, number " + std::to_string(n) +
                                 ".\r\n";
        ASSERT_FALSE(StoreMessage(Settings(), mail, text, now).empty());
    }
    MainWindow& form = Start();
    form.resize(1000, 700);
    form.show();
    StartPageShown();
    form.ToggleMailView();
    // The start page's address names the test's temporary folder: not for the pictures.
    form.FileEntryBox->clear();
    QApplication::processEvents();

    // The list fills the browser view's place and shows its dates.
    ASSERT_TRUE(form.MailViewShown());
    EXPECT_GT(form.mailList->width(), form.width() * 3 / 4);
    EXPECT_GT(form.mailList->height(), form.height() / 2);
    ASSERT_EQ(form.mailList->count(), 36);
    EXPECT_FALSE(form.mailList->DateAt(0).isEmpty());
    Save(form, "mail-view.png");

    // Ctrl+F goes to the search box; typed words narrow the list once the index is built.
    QAction* find = nullptr;
    for (QAction* action : form.KeyActions()) {
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F))
            find = action;
    }
    ASSERT_NE(find, nullptr);
    form.activateWindow();
    find->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form.focusWidget(), form.mailSearch->Box());
    QElapsedTimer waited;
    waited.start();
    while ((!form.mailSearch->Index() || form.mailSearch->Index()->Syncing()) && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::keyClicks(form.mailSearch->Box(), QStringLiteral("garden"));
    QTest::qWait(400);
    EXPECT_EQ(form.mailList->count(), 12);
    EXPECT_EQ(form.mailSearch->Status()->text(), QStringLiteral("12 messages found"));
    Save(form, "mail-search.png");
}

}  // namespace
}  // namespace tess
