#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs xdotool with args; true when it succeeded.
bool Xdotool(const QStringList& args)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// The colour picker on a real display: accepting its dialog puts the colour on the clipboard as
// "#rrggbb", and the picker keeps it there until another program takes the clipboard.
TEST(ColourPicker, AcceptedColourGoesToTheClipboard)
{
    QProcess picker;
    picker.start(QStringLiteral(HTMLCLRP_PATH), {});
    ASSERT_TRUE(picker.waitForStarted(10000));

    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) {
        found = Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("HTML Color Guide")});
        if (!found) {
            QTest::qWait(100);
        }
    }
    ASSERT_TRUE(found) << "the colour dialog did not appear";
    // The dialog starts on white; Return accepts it.
    ASSERT_TRUE(Xdotool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("HTML Color Guide"),
                         QStringLiteral("windowfocus"), QStringLiteral("%1")}));
    QTest::qWait(200);
    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    QClipboard* clipboard = QGuiApplication::clipboard();
    QString text;
    for (int i = 0; i < 100 && text != QStringLiteral("#ffffff"); ++i) {
        QTest::qWait(100);
        text = clipboard->text();
    }
    EXPECT_EQ(text, QStringLiteral("#ffffff"));
    EXPECT_EQ(picker.state(), QProcess::Running);

    // Once another program owns the clipboard the picker has nothing left to keep and ends.
    clipboard->setText(QStringLiteral("something else"));
    EXPECT_TRUE(picker.waitForFinished(10000));
    if (picker.state() != QProcess::NotRunning) {
        picker.kill();
        picker.waitForFinished(5000);
    }
}

}  // namespace
